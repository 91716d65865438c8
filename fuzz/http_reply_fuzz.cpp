// Server replies: the input is the raw answer of an HTTP server (status line, header fields,
// body, any framing), served by a local socket to every connection the engine makes. Every
// request goes through it as the proxy, so redirects to any address come back here and nothing
// leaves the machine. One input is read four ways: an in-memory GET, a GET into a file, the
// post-settings fetch (which then reads the file it wrote), and a metrics post.
// Checks beyond "no crash": a reply is never longer than the bytes served; a file transfer
// leaves its file only when it completed with a body, and never a ".part" file; a failed
// metrics post keeps its record.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "core/file.h"
#include "core/platform.h"
#include "core/system.h"
#include "platform/metrics_manager.h"
#include "platform/post_settings.h"
#include "platform/simple_http.h"
#include "platform/url_connection.h"

using namespace FW51;

namespace {

constexpr const char kUrl[] = "http://fuzz.invalid/reply";
constexpr const char kReplyFile[] = "user:reply.xml";
constexpr const char kPostSettingsFile[] = "user:postsettings.xml";
constexpr const char kMetricsFile[] = "user:metrics.dat";
constexpr size_t kMaxRequestBytes = 1 << 16;
constexpr int kReadWaitMs = 2000;

std::mutex gReplyMutex;
std::string gReply;

// Plain storage, so that it outlives every destructor run before the exit handler.
char gRoot[4096];

void RemoveScratch() {
  std::error_code ec;
  std::filesystem::remove_all(gRoot, ec);
}

// Reads one request: the header block, then as many body bytes as it announces.
void ReadRequest(int socket) {
  std::string request;
  size_t wanted = std::string::npos;
  char buffer[4096];
  while (request.size() < kMaxRequestBytes &&
         (wanted == std::string::npos || request.size() < wanted)) {
    pollfd ready{socket, POLLIN, 0};
    if (poll(&ready, 1, kReadWaitMs) <= 0) return;
    const ssize_t got = recv(socket, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<size_t>(got));
    const size_t end = request.find("\r\n\r\n");
    if (wanted != std::string::npos || end == std::string::npos) continue;
    size_t body = 0;
    std::string lower = request.substr(0, end);
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (const size_t field = lower.find("\r\ncontent-length:"); field != std::string::npos) {
      body = std::strtoul(lower.c_str() + field + 17, nullptr, 10);
    }
    wanted = end + 4 + body;
  }
}

void Serve(int listener) {
  for (;;) {
    const int client = accept(listener, nullptr, nullptr);
    if (client < 0) continue;
    ReadRequest(client);
    std::string reply;
    {
      std::lock_guard lock(gReplyMutex);
      reply = gReply;
    }
    for (size_t sent = 0; sent < reply.size();) {
      const ssize_t put = send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
      if (put <= 0) break;
      sent += static_cast<size_t>(put);
    }
    shutdown(client, SHUT_WR);
    close(client);
  }
}

// Starts the server and points every protocol's proxy at it; makes the scratch folders.
void Setup() {
  static bool done = false;
  if (done) return;
  done = true;
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      listen(listener, 16) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::abort();
  }
  std::thread(Serve, listener).detach();
  const std::string proxy = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port));
  for (const char* name : {"http_proxy", "https_proxy", "HTTPS_PROXY", "ALL_PROXY", "all_proxy"}) {
    setenv(name, proxy.c_str(), 1);
  }
  unsetenv("no_proxy");
  unsetenv("NO_PROXY");

  std::error_code ec;
  const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
  const std::string pattern = (base / "kxhttpfuzz-XXXXXX").string();
  if (pattern.size() >= sizeof gRoot) std::abort();
  pattern.copy(gRoot, pattern.size());
  if (!mkdtemp(gRoot)) std::abort();
  std::atexit(RemoveScratch);
  const std::string root = gRoot;
  std::filesystem::create_directories(root + "/user", ec);
  std::filesystem::create_directories(root + "/cache", ec);
  SetFolderRoots((root + "/user").c_str(), "", "", (root + "/cache").c_str());
  static TSystem::TDebugOutHook quiet([](std::string_view) {});
}

int Wait(TSimpleHttp& client) {
  int status = client.GetStatus();
  while (status == 0) {
    TUrlConnection::Pump(10);
    status = client.GetStatus();
  }
  return status;
}

void InMemory(size_t served) {
  TSimpleHttp client;
  client.Request(kUrl, false, str());
  client.Send();
  if (Wait(client) != 1) return;
  const int length = client.GetReplyLength();
  if (length < 0 || static_cast<size_t>(length) > served) __builtin_trap();
  if (length > 0 && !client.GetReplyData()) __builtin_trap();
}

void IntoFile(size_t served) {
  const std::string native = GetNativePath(kReplyFile, 0).c_str();
  std::error_code ec;
  std::filesystem::remove(native, ec);
  TSimpleHttp client;
  client.Request(kUrl, false, kReplyFile);
  client.Send();
  const int status = Wait(client);
  const bool exists = std::filesystem::exists(native, ec);
  if (std::filesystem::exists(native + ".part", ec)) __builtin_trap();
  if (status == 1 && client.GetReplyLength() > 0) {
    if (!exists) __builtin_trap();
    const auto size = std::filesystem::file_size(native, ec);
    if (ec || size > served || size != static_cast<size_t>(client.GetReplyLength())) {
      __builtin_trap();
    }
  } else if (exists) {
    // A failure, or an empty reply (which leaves what the file held: nothing here).
    __builtin_trap();
  }
  std::filesystem::remove(native, ec);
}

void FetchPostSettings() {
  DeleteFile(kPostSettingsFile);
  (void)PostSettings(true);
  DeleteFile(kPostSettingsFile);
}

void PostMetrics() {
  {
    TMetricsManager manager(kMetricsFile);
    manager.RecordMetric("tap", "{\"x\":1}");
    manager.PostMetrics();
    manager.Idle();
    while (manager.IsPosting()) {
      TUrlConnection::Pump(10);
      manager.Idle();
    }
    // A post that failed keeps its record for later; one that succeeded removed it.
    if (manager.GetRecords().size() > 1) __builtin_trap();
  }
  DeleteFile(kMetricsFile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 16)) return 0;
  Setup();
  {
    std::lock_guard lock(gReplyMutex);
    gReply.assign(reinterpret_cast<const char*>(data), size);
  }
  TPlatform::ClearSettings();
  TPlatform::SetSetting("site", "fuzz.invalid");
  TPlatform::SetSetting("postmetrics", "1");
  TPlatform::SetSetting("metricsurl", "http://fuzz.invalid/metrics");
  InMemory(size);
  IntoFile(size);
  FetchPostSettings();
  PostMetrics();
  return 0;
}
