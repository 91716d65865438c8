#include "testing/x_server.h"

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cctype>
#include <chrono>

namespace kxtest {
namespace {

// The descriptor on which the server writes its display number once clients can connect.
constexpr int kDisplayFd = 3;
constexpr int kStartTimeoutMs = 10000;

// The text the descriptor carries up to its first line end; empty when it ends first or nothing
// comes within the time. Closes the descriptor.
std::string ReadLine(int fd, int timeoutMs) {
  std::string text;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    pollfd wait = {fd, POLLIN, 0};
    if (left.count() <= 0 || poll(&wait, 1, static_cast<int>(left.count())) <= 0) break;
    char buffer[64];
    const ssize_t read = ::read(fd, buffer, sizeof buffer);
    if (read <= 0) break;
    text.append(buffer, static_cast<size_t>(read));
    if (const size_t lineEnd = text.find('\n'); lineEnd != std::string::npos) {
      close(fd);
      return text.substr(0, lineEnd);
    }
  }
  close(fd);
  return "";
}

// Whether a client can connect to the display's local socket now.
bool Accepts(const std::string& number) {
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_un address = {};
  address.sun_family = AF_UNIX;
  const std::string path = "/tmp/.X11-unix/X" + number;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  const bool connected =
      connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0;
  close(fd);
  return connected;
}

bool IsNumber(const std::string& text) {
  if (text.empty()) return false;
  for (const char c : text) {
    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

TXServer::~TXServer() { mProcess.Kill(SIGTERM); }

bool TXServer::Start(const std::string& screen, const std::string& logFile) {
  if (mProcess.IsRunning()) return false;
  const int fd = mProcess.StartWithPipe({kProgram, "-displayfd", std::to_string(kDisplayFd),
                                         "-screen", "0", screen, "-nolisten", "tcp"},
                                        {}, logFile, kDisplayFd);
  if (fd < 0) return false;
  const std::string number = ReadLine(fd, kStartTimeoutMs);
  if (!IsNumber(number) || mProcess.Wait(0).has_value() || !mProcess.IsRunning()) {
    mProcess.Kill(SIGKILL);
    return false;
  }
  // Servers started side by side pass over each other's displays: the one it named answers
  // before a client is sent to it.
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kStartTimeoutMs);
  while (!Accepts(number)) {
    if (std::chrono::steady_clock::now() >= end || !mProcess.IsRunning()) {
      mProcess.Kill(SIGKILL);
      return false;
    }
    usleep(20000);
  }
  mDisplay = ":" + number;
  return true;
}

}  // namespace kxtest
