#include "testing/http_server.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <utility>

#include "platform/url_connection.h"
#include "testing/test_support.h"

namespace kxtest {

constexpr const char kLoopback[] = "127.0.0.1";
constexpr const char kCertificate[] = "kxlib/testing/testdata/loopback_cert.pem";
constexpr const char kPrivateKey[] = "kxlib/testing/testdata/loopback_key.pem";

std::unique_ptr<httplib::Server> MakeServer(bool tls) {
  if (!tls) return std::make_unique<httplib::Server>();
  return std::make_unique<httplib::SSLServer>(SourcePath(kCertificate).c_str(),
                                              SourcePath(kPrivateKey).c_str());
}

std::string TRecordedRequest::Header(const std::string& name) const {
  const auto it = headers.find(name);  // httplib compares header names without case
  return it == headers.end() ? std::string() : it->second;
}

bool TRecordedRequest::HasHeader(const std::string& name) const {
  return headers.find(name) != headers.end();
}

THttpServer::THttpServer(bool tls) : mServer(MakeServer(tls)), mTls(tls) {
  if (!mServer->is_valid()) {
    std::fprintf(stderr, "THttpServer: the server could not be set up\n");
    std::abort();
  }
  // One request per connection: a connection kept alive would hold the server's end for the
  // keep-alive time.
  mServer->set_keep_alive_max_count(1);
  mPort = mServer->bind_to_any_port(kLoopback);
  if (mPort <= 0) {
    std::fprintf(stderr, "THttpServer: cannot bind %s\n", kLoopback);
    std::abort();
  }
}

THttpServer::~THttpServer() {
  Release();
  // httplib closes its socket only once serving, so a server never started starts first.
  Start();
  mServer->stop();
  if (mThread.joinable()) mThread.join();
}

THttpServer::THandler THttpServer::Recorded(THandler handler) {
  return [this, handler = std::move(handler)](const httplib::Request& request,
                                              httplib::Response& response) {
    {
      std::lock_guard<std::mutex> lock(mMutex);
      mRequests.push_back(
          {request.method, request.target, request.path, request.body, request.headers});
    }
    handler(request, response);
  };
}

void THttpServer::Get(const std::string& pattern, THandler handler) {
  mServer->Get(pattern, Recorded(std::move(handler)));
}

void THttpServer::Post(const std::string& pattern, THandler handler) {
  // Read through a content reader: httplib refuses form bodies above 8 KiB otherwise.
  mServer->Post(pattern, [recorded = Recorded(std::move(handler))](
                             const httplib::Request& request, httplib::Response& response,
                             const httplib::ContentReader& reader) {
    httplib::Request whole = request;
    reader([&](const char* data, size_t length) {
      whole.body.append(data, length);
      return true;
    });
    recorded(whole, response);
  });
}

void THttpServer::Start() {
  if (mThread.joinable()) return;
  // The socket listens since the bind, so no request is lost before the thread runs; waiting
  // until it serves makes a stop right after the start reliable.
  mThread = std::thread([this] { mServer->listen_after_bind(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!mServer->is_running() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

std::string THttpServer::Host() const {
  return std::string(kLoopback) + ":" + std::to_string(mPort);
}

std::string THttpServer::Url(const std::string& path) const {
  return (mTls ? "https://" : "http://") + Host() + path;
}

std::vector<TRecordedRequest> THttpServer::Requests() const {
  std::lock_guard<std::mutex> lock(mMutex);
  return mRequests;
}

void THttpServer::Hold() {
  std::unique_lock<std::mutex> lock(mMutex);
  mReleased.wait(lock, [this] { return mReleasedFlag; });
}

void THttpServer::Release() {
  {
    std::lock_guard<std::mutex> lock(mMutex);
    mReleasedFlag = true;
  }
  mReleased.notify_all();
}

bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    FW51::TUrlConnection::Pump(5);
  }
  return true;
}

}  // namespace kxtest
