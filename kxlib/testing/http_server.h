#pragma once
// A real HTTP server on 127.0.0.1 for tests (cpp-httplib), on a free port, serving on its own
// thread. Register the routes, Start, point the client at Url(...); every request that reaches
// a route registered through Get or Post is recorded as it arrived.
#include <httplib.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kxtest {

struct TRecordedRequest {
  std::string method;
  std::string target;  // path and query exactly as sent
  std::string path;    // decoded path
  std::string body;
  httplib::Headers headers;

  // The value of a header field (names ignore case), "" when absent.
  std::string Header(const std::string& name) const;
  bool HasHeader(const std::string& name) const;
};

class THttpServer {
 public:
  using THandler = std::function<void(const httplib::Request&, httplib::Response&)>;

  // Binds a free port on 127.0.0.1; serving starts with Start. With tls the server speaks https
  // with a self-signed certificate for 127.0.0.1 that no client trusts.
  explicit THttpServer(bool tls = false);
  // Releases held handlers, stops serving and joins the thread.
  ~THttpServer();
  THttpServer(const THttpServer&) = delete;
  THttpServer& operator=(const THttpServer&) = delete;

  // Routes, recorded; register them before Start.
  void Get(const std::string& pattern, THandler handler);
  void Post(const std::string& pattern, THandler handler);
  // The underlying server, for anything else (also before Start).
  httplib::Server& Raw() { return *mServer; }

  void Start();

  int Port() const { return mPort; }
  // "127.0.0.1:<port>"
  std::string Host() const;
  // "http://127.0.0.1:<port>" (https with tls) followed by the path (which starts with "/").
  std::string Url(const std::string& path) const;

  // The requests recorded so far, oldest first.
  std::vector<TRecordedRequest> Requests() const;

  // Called from a handler: blocks it until Release or the server's end (a stalled reply).
  void Hold();
  void Release();

 private:
  THandler Recorded(THandler handler);

  std::unique_ptr<httplib::Server> mServer;
  bool mTls;
  int mPort = -1;
  std::thread mThread;
  mutable std::mutex mMutex;
  std::condition_variable mReleased;
  bool mReleasedFlag = false;
  std::vector<TRecordedRequest> mRequests;
};

// Pumps the engine's HTTP transfers (FW51::TUrlConnection::Pump) until done answers true;
// false when timeoutMs of real time pass first.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs = 10000);

}  // namespace kxtest
