#pragma once
// The core services' own polled HTTP client: GET, HEAD, POST, PUT and DELETE with the caller's
// header lines. Unlike the engine's download client, any HTTP status finishes the transfer: the
// owner reads the code. One request per client; a new call cancels and replaces the old one.
// Transfers move on only in FW51::TUrlConnection::Pump, once per frame; the owner polls.
#include <cstdint>
#include <memory>
#include <string>

#include "core/str.h"
#include "platform/simple_http.h"
#include "platform/url_connection.h"

// Times a transfer from its response on the platform time.
using TStopwatch = TGoodClock;

// Receives one transfer: its status, the response code and the body received so far.
class TMyConnectionDelegate : public FW51::TUrlConnectionDelegate {
 public:
  // No response within this long of the request fails it.
  static constexpr uint32_t kRequestTimeoutMs = 15000;
  // A body still arriving this long after its response header fails.
  static constexpr uint32_t kTransferLimitMs = 14999;

  // Running (0), the request clock started now.
  TMyConnectionDelegate();

  // 0 running, 1 finished, 2 failed. Applies the two time limits to a running transfer first;
  // a finished transfer stays finished.
  int networkStatus();
  const std::string& receivedData() const { return mReceivedData; }
  int currentContentLength() const { return static_cast<int>(mReceivedData.size()); }
  // The HTTP status of the response; 0 before one arrived.
  int getHttpResponseCode() const { return mHttpResponseCode; }
  bool IsFinished() const { return mStatus == 1; }

  void OnResponse(FW51::TUrlConnection& connection, const FW51::TUrlResponse& response) override;
  bool OnData(FW51::TUrlConnection& connection, const char* bytes, size_t count) override;
  void OnFail(FW51::TUrlConnection& connection, const std::string& error) override;
  void OnFinish(FW51::TUrlConnection& connection) override;

 private:
  void Fail();

  std::string mReceivedData;
  int mStatus = 0;
  int mHttpResponseCode = 0;
  bool mHasResponse = false;
  TStopwatch mRequestClock;
  TStopwatch mClock;
};

namespace FW51 {

// One request and its transfer.
class TMyHttpData {
 public:
  enum TMethod { kGet = 0, kHead = 1, kPost = 2, kPut = 3, kDelete = 4 };
  // Replies are small documents; a larger one fails the transfer.
  static constexpr int64_t kMaxReplyBytes = 1 << 20;

  // The body (POST and PUT only) is copied; null counts as empty.
  TMyHttpData(const str& url, int method, const str& headerText, const uint8_t* body,
              int bodyLength);
  virtual ~TMyHttpData();
  TMyHttpData(const TMyHttpData&) = delete;
  TMyHttpData& operator=(const TMyHttpData&) = delete;

  // The transfer's request: the method, the body for POST and PUT, one header field per line
  // of the header text (name before its first ":", the rest the value; a later line of the
  // same name replaces the value; a line without ":" or without a name is ignored).
  TUrlRequest BuildRequest() const;
  // Starts the transfer; when it cannot be created the start-failed flag is set.
  void Start();
  // Ends the transfer, if any; no callback follows.
  void Cancel();

  // 2 when the start failed, else the delegate's status (2 also without a transfer).
  int GetStatus();
  int GetReplyLength() const;
  // The body once finished (GetReplyLength bytes, not terminated), else null.
  const uint8_t* GetReplyData() const;
  int GetResponseCode() const;

 private:
  str url;
  int method;
  str headerText;
  std::string body;
  std::unique_ptr<TMyConnectionDelegate> delegate;
  std::unique_ptr<TUrlConnection> connection;
  bool startFailed = false;
};

class TMySimpleHttp {
 public:
  TMySimpleHttp() = default;
  virtual ~TMySimpleHttp();
  TMySimpleHttp(const TMySimpleHttp&) = delete;
  TMySimpleHttp& operator=(const TMySimpleHttp&) = delete;

  // Each replaces the current request (cancelling its transfer) and sends the new one.
  void Get(const str& url, const str& headerText);
  void Head(const str& url, const str& headerText);
  void Delete(const str& url, const str& headerText);
  void Post(const str& url, const str& headerText, const uint8_t* body, int bodyLength);
  void Put(const str& url, const str& headerText, const uint8_t* body, int bodyLength);

  // 0 running, 1 finished (whatever the HTTP status), 2 failed or no request.
  int GetStatus();
  // Bytes received; 0 without a request.
  int GetReplyLength() const;
  // The body once finished, else null; valid until the next request or the client's end.
  const uint8_t* GetReplyData() const;
  // The HTTP status; 0 without a response.
  int GetResponseCode() const;

 private:
  void Send(int method, const str& url, const str& headerText, const uint8_t* body, int bodyLength);

  std::unique_ptr<TMyHttpData> request;
};

}  // namespace FW51
