#pragma once
// One HTTP transfer on libcurl's multi interface. Transfers run only inside Pump, which the frame
// loop calls once per frame on the main thread, so a transfer's delegate hears of it only
// between two frames, never while its owner reads its state.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace FW51 {

// What a transfer sends.
struct TUrlRequest {
  // Methods besides GET and POST, which isPost chooses between; any of these overrides isPost.
  enum TMethod : uint8_t {
    kGetOrPost = 0,
    kHead = 1,    // the header only; no body is read
    kPut = 2,     // sends the body as a POST does
    kDelete = 3,  // sends no body
  };

  std::string url;
  bool isPost = false;
  TMethod method = kGetOrPost;
  // POST and PUT: the body, sent when hasBody is set (an empty body otherwise).
  bool hasBody = false;
  std::string body;
  // Header lines "Name:value", sent as given. A POST or PUT gets no content type unless one is
  // here.
  std::vector<std::string> headers;
  // The final response is announced and the transfer finishes whatever its status; without it a
  // status outside 2xx fails the transfer.
  bool anyStatus = false;
  // Limits; 0 (or less) takes the engine's default, TUrlLimits::FromSettings.
  // A reply announcing or delivering more body bytes than this fails.
  int64_t maxReplyBytes = 0;
  // The whole transfer, from its start to the last byte, in milliseconds.
  int64_t timeLimitMs = 0;

  // The request carries a body (POST or PUT).
  bool SendsBody() const { return method == kPut || (method == kGetOrPost && isPost); }
};

// The limits every transfer has. A transfer that passes one fails, with a trace line.
struct TUrlLimits {
  static constexpr int64_t kDefaultMaxReplyBytes = 64 << 20;
  static constexpr int64_t kDefaultTimeLimitMs = 600000;
  static constexpr int64_t kDefaultLowSpeedBytes = 1024;
  static constexpr int64_t kDefaultLowSpeedSeconds = 20;
  // Settings that replace the defaults (a value that is not a positive number keeps them).
  static constexpr const char kMaxReplySetting[] = "httpmaxreply";
  static constexpr const char kTimeLimitSetting[] = "httptimelimit";
  static constexpr const char kLowSpeedSetting[] = "httplowspeed";
  static constexpr const char kLowSpeedTimeSetting[] = "httplowspeedtime";

  int64_t maxReplyBytes = kDefaultMaxReplyBytes;
  int64_t timeLimitMs = kDefaultTimeLimitMs;
  // Fewer than lowSpeedBytes a second, on average over lowSpeedSeconds, fail the transfer.
  int64_t lowSpeedBytes = kDefaultLowSpeedBytes;
  int64_t lowSpeedSeconds = kDefaultLowSpeedSeconds;

  // The defaults with the settings applied; read when a transfer is created.
  static TUrlLimits FromSettings();
};

// The final response of a transfer, after redirects.
struct TUrlResponse {
  std::string url;              // the address it came from
  int64_t expectedLength = -1;  // announced body length, -1 when unknown
  int statusCode = 0;
};

class TUrlConnection;

// Receives a transfer's events, in this order: OnResponse, OnData for every chunk, then
// OnFail or OnFinish. A reply with a status outside 2xx is a failure without OnResponse, unless
// the request asked for any status.
// The callbacks run inside TUrlConnection::Pump and must not delete the connection.
class TUrlConnectionDelegate {
 public:
  virtual ~TUrlConnectionDelegate() = default;
  virtual void OnResponse(TUrlConnection& connection, const TUrlResponse& response) = 0;
  // False aborts the transfer, which then fails.
  virtual bool OnData(TUrlConnection& connection, const char* bytes, size_t count) = 0;
  virtual void OnFail(TUrlConnection& connection, const std::string& error) = 0;
  virtual void OnFinish(TUrlConnection& connection) = 0;
};

class TUrlConnection {
 public:
  // Timeout before the connection is made, in milliseconds.
  static constexpr long kConnectTimeoutMs = 15000;

  // Starts the transfer (it runs from the next Pump); null when it cannot be created. The
  // delegate must outlive the connection. Redirects are followed; only http and https are
  // spoken; certificates are always checked.
  static std::unique_ptr<TUrlConnection> Create(const TUrlRequest& request,
                                                TUrlConnectionDelegate* delegate);
  // Cancels a running transfer.
  ~TUrlConnection();
  TUrlConnection(const TUrlConnection&) = delete;
  TUrlConnection& operator=(const TUrlConnection&) = delete;

  // Stops the transfer; no callback follows.
  void Cancel();
  // True until the transfer finished, failed or was cancelled.
  bool IsRunning() const { return mRunning; }

  // Moves every running transfer on and delivers their callbacks. With waitMs > 0 it first
  // waits up to that long for network activity (the wait also passes when nothing runs).
  static void Pump(int waitMs = 0);
  // Number of transfers that are running.
  static int GetRunningCount();

 private:
  struct TImpl;
  explicit TUrlConnection(TUrlConnectionDelegate* delegate);

  // curl's callbacks; no exception leaves them (one fails the transfer instead).
  static size_t HeaderCallback(char* bytes, size_t size, size_t count, void* self) noexcept;
  static size_t WriteCallback(char* bytes, size_t size, size_t count, void* self) noexcept;
  size_t OnHeaderLine(char* bytes, size_t length);
  size_t OnBody(char* bytes, size_t length);
  // The transfer ended with curl's result; tells the delegate.
  void Complete(int result);
  // Fails the transfer at the next chance: the running callback answers an abort.
  void Abort(const std::string& reason);
  // Fails the transfer because a limit was passed, with a trace line.
  void AbortForLimit(const std::string& reason);

  std::unique_ptr<TImpl> mImpl;
  TUrlConnectionDelegate* mDelegate;
  bool mRunning = false;
  // Per header block: whether it is a redirect being followed, and whether the final response
  // was announced.
  bool mSawLocation = false;
  bool mInRedirect = false;
  bool mAnnounced = false;
  bool mAnyStatus = false;
  int64_t mMaxReplyBytes = 0;
  int64_t mReceivedBytes = 0;
  std::string mAbortReason;
  // A callback threw; the transfer fails without a reason of its own.
  bool mCallbackThrew = false;
  // The address without its query, for trace lines.
  std::string mTraceUrl;
};

}  // namespace FW51
