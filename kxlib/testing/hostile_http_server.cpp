/*
 * Listens on a free loopback port and gives each accepted connection its own thread, which reads
 * one request, sends a fixed header block and then streams filler or stays silent. The constructor
 * binds the socket and starts the acceptor thread; Accept starts the connection threads and Serve
 * runs the exchange. Their loops wait through Wait, which gives up after kPollMs, so mStop is
 * looked at again soon even when the peer does nothing. The recorded request lines are shared
 * between threads under mMutex.
 */
#include "testing/hostile_http_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace kxtest {
namespace {

constexpr const char kLoopback[] = "127.0.0.1";
constexpr int kPollMs = 50;
constexpr size_t kMaxHead = 64 * 1024;
constexpr char kHead[] =
    "HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n\r\n";

// Waits up to kPollMs for the events; false on an error or hang-up.
bool Wait(int fd, short events, bool& ready) {
  pollfd entry{fd, events, 0};
  const int n = poll(&entry, 1, kPollMs);
  // An interrupted poll counts as a quiet interval: ready keeps the caller's value and the loop
  // goes round again.
  if (n < 0) return errno == EINTR;
  ready = n > 0 && (entry.revents & events) != 0;
  return (entry.revents & (POLLERR | POLLNVAL)) == 0;
}

// The value of Content-Length in a header block, 0 when absent.
size_t ContentLength(const std::string& head) {
  static constexpr char kName[] = "content-length:";
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const size_t at = lower.find(kName);
  // Lowering keeps the length, so an offset found in the copy also fits the original. For
  // "Content-Length: 12" the 15 characters of the name are skipped, and strtoul passes over the
  // space and yields 12.
  return at == std::string::npos ? 0
                                 : std::strtoul(head.c_str() + at + sizeof kName - 1, nullptr, 10);
}

}  // namespace

THostileHttpServer::THostileHttpServer(size_t chunkBytes, int intervalMs)
    : mChunkBytes(chunkBytes), mIntervalMs(intervalMs) {
  mListenFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  // Port 0 lets the system choose a free port; getsockname below reads the choice back for mPort.
  address.sin_port = 0;
  inet_pton(AF_INET, kLoopback, &address.sin_addr);
  socklen_t length = sizeof address;
  if (mListenFd < 0 ||
      bind(mListenFd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(mListenFd, 16) != 0 ||
      getsockname(mListenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    std::perror("THostileHttpServer");
    std::abort();
  }
  mPort = ntohs(address.sin_port);
  mAcceptor = std::thread([this] { Accept(); });
}

THostileHttpServer::~THostileHttpServer() {
  // The order matters: once the acceptor is joined, nothing appends to mConnections, so the loop
  // can walk it without a lock. The listening socket closes last, when no thread polls it.
  mStop = true;
  mAcceptor.join();
  for (std::thread& connection : mConnections) connection.join();
  close(mListenFd);
}

std::string THostileHttpServer::Host() const {
  return std::string(kLoopback) + ":" + std::to_string(mPort);
}

std::string THostileHttpServer::Url(const std::string& path) const {
  return "http://" + Host() + path;
}

std::vector<std::string> THostileHttpServer::RequestLines() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mRequestLines;
}

void THostileHttpServer::Accept() {
  while (!mStop) {
    bool ready = false;
    if (!Wait(mListenFd, POLLIN, ready)) return;
    if (!ready) continue;
    const int fd = accept4(mListenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    // Only this thread touches the list of connections until the destructor joins it.
    mConnections.emplace_back([this, fd] {
      Serve(fd);
      close(fd);
    });
  }
}

void THostileHttpServer::Serve(int fd) {
  // The request: its header block and the body it announces.
  std::string request;
  size_t headEnd = std::string::npos;
  while (!mStop) {
    // The 4 is the blank line's "\r\n\r\n". With headEnd 50 and a Content-Length of 10, the
    // request is complete at 64 bytes.
    if (headEnd != std::string::npos &&
        request.size() >= headEnd + 4 + ContentLength(request.substr(0, headEnd))) {
      break;
    }
    bool ready = false;
    if (!Wait(fd, POLLIN, ready)) return;
    if (!ready) continue;
    char buffer[4096];
    const ssize_t got = recv(fd, buffer, sizeof buffer, 0);
    if (got <= 0) return;
    request.append(buffer, static_cast<size_t>(got));
    // Searches everything received so far, so a terminator split over two reads is still found.
    if (headEnd == std::string::npos) headEnd = request.find("\r\n\r\n");
    if (headEnd == std::string::npos && request.size() > kMaxHead) return;
  }
  if (mStop) return;
  {
    std::lock_guard<std::mutex> lock(mMutex);
    // Recorded before the reply goes out, so a client that has seen the header block finds its
    // request in RequestLines.
    mRequestLines.push_back(request.substr(0, request.find("\r\n")));
  }
  // MSG_NOSIGNAL turns a write to a closed connection into an error; SIGPIPE would end the whole
  // test process.
  if (send(fd, kHead, sizeof kHead - 1, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof kHead - 1)) {
    return;
  }

  const std::string chunk(mChunkBytes, 'x');
  auto due = std::chrono::steady_clock::now();
  while (!mStop) {
    bool ready = false;
    if (mChunkBytes == 0 || std::chrono::steady_clock::now() < due) {
      // Silent, or waiting for the next chunk: only a closed connection ends this.
      if (!Wait(fd, POLLIN, ready)) return;
      char buffer[256];
      // Further bytes from the client are read and dropped; a result of 0 means it has closed its
      // side.
      if (ready && recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) == 0) return;
      continue;
    }
    if (!Wait(fd, POLLOUT, ready)) return;
    if (!ready) continue;
    // A send may take only part of the chunk. The rest needs no tracking because every body byte
    // is the same, and mBytesSent adds what was really taken.
    const ssize_t sent = send(fd, chunk.data(), chunk.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (sent <= 0) return;
    mBytesSent += sent;
    due = std::chrono::steady_clock::now() + std::chrono::milliseconds(mIntervalMs);
  }
}

}  // namespace kxtest
