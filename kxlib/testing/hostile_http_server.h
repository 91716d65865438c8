#pragma once
// A raw HTTP server on 127.0.0.1 that misbehaves once its header block is out: it answers every
// request with status 200 and no length, then sends chunkBytes every intervalMs for as long as
// the client reads (a body without end, a trickle) or, with chunkBytes 0, nothing at all. Each
// connection has its own thread; the server's end closes them all within about 50 ms.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kxtest {

class THostileHttpServer {
 public:
  // A body as fast as the client takes it.
  static constexpr size_t kEndlessChunk = 64 * 1024;

  THostileHttpServer(size_t chunkBytes, int intervalMs);
  ~THostileHttpServer();
  THostileHttpServer(const THostileHttpServer&) = delete;
  THostileHttpServer& operator=(const THostileHttpServer&) = delete;

  int Port() const { return mPort; }
  // "127.0.0.1:<port>"
  std::string Host() const;
  // "http://127.0.0.1:<port>" followed by the path.
  std::string Url(const std::string& path) const;
  // The request lines ("GET /a HTTP/1.1") of the requests read so far, oldest first.
  std::vector<std::string> RequestLines() const;
  // Body bytes sent on every connection.
  int64_t BytesSent() const { return mBytesSent.load(); }

 private:
  void Accept();
  void Serve(int fd);

  const size_t mChunkBytes;
  const int mIntervalMs;
  int mListenFd = -1;
  int mPort = -1;
  std::atomic<bool> mStop{false};
  std::atomic<int64_t> mBytesSent{0};
  mutable std::mutex mMutex;
  std::vector<std::string> mRequestLines;
  std::vector<std::thread> mConnections;
  std::thread mAcceptor;
};

}  // namespace kxtest
