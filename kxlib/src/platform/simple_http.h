#pragma once
// The engine's polled HTTP client. A TSimpleHttp carries one request at a time; its owner
// starts it on the main thread and reads its status once per frame until it is done (1) or
// failed (2). The reply is kept in memory, or written to a file named by a virtual path under
// "user:" or "cache:". Transfers move on only in TUrlConnection::Pump, once per frame.
#include <cstdint>
#include <memory>
#include <string>

#include "core/str.h"
#include "platform/url_connection.h"
#include "platform/url_download.h"

// A millisecond stopwatch on the platform time (FW51::TClock::GetPlatformTime) that can be
// frozen and resumed.
class TGoodClock {
 public:
  // Milliseconds run so far; the frozen reading while paused.
  uint32_t GetElapsedMs() const;
  // Runs the clock: from 0 the first time, else on from its frozen reading.
  void Start();
  // Back to 0 and running.
  void Restart();

 private:
  bool paused = true;
  bool started = false;
  uint32_t startMs = 0;
  uint32_t offsetMs = 0;
  uint32_t pausedElapsedMs = 0;
  uint32_t pausedTotalMs = 0;
};

// The receiver of one request's transfer: its status, the bytes of an in-memory reply, the
// counts, and the inactivity clock. Once done or failed it ignores the transfer.
class TConnectionDelegate : public FW51::TUrlConnectionDelegate, public FW51::TUrlDownloadDelegate {
 public:
  // A transfer fails when this long passes before its response, or between two chunks.
  static constexpr uint32_t kInactivityLimitMs = 15000;

  // Status 0, the clock running from now.
  TConnectionDelegate();

  // 0 in progress, 1 done, 2 failed. A running transfer that has been silent for
  // kInactivityLimitMs fails here, dropping what it received.
  int networkStatus();
  const std::string& receivedData() const { return mReceivedData; }
  // The transfer completed (the status last read or set is 1).
  bool IsDone() const { return mStatus == 1; }
  // The length announced by the response, 0 when unknown.
  int expectedContentLength() const;
  // Bytes written by a download, else bytes received in memory.
  int currentContentLength() const;
  // The address of the last response (after redirects); null before any response.
  const char* getFinalUrl() const;

  // In-memory transfer.
  void OnResponse(FW51::TUrlConnection& connection, const FW51::TUrlResponse& response) override;
  bool OnData(FW51::TUrlConnection& connection, const char* bytes, size_t count) override;
  void OnFail(FW51::TUrlConnection& connection, const std::string& error) override;
  void OnFinish(FW51::TUrlConnection& connection) override;

  // File transfer.
  void OnDownloadResponse(FW51::TUrlDownload& download,
                          const FW51::TUrlResponse& response) override;
  void OnDownloadData(FW51::TUrlDownload& download, size_t length) override;
  void OnDownloadFail(FW51::TUrlDownload& download, const std::string& error) override;
  void OnDownloadFinish(FW51::TUrlDownload& download) override;

 private:
  void TakeResponse(const FW51::TUrlResponse& response);
  bool Running() const { return mStatus == 0; }

  std::string mReceivedData;
  int mStatus = 0;
  int mDownloadLength = -1;
  int mDownloadedSoFar = -1;
  TGoodClock mClock;
  std::string mRedirectedUrl;
  bool mHasResponse = false;
};

namespace FW51 {

// A form value escaped for a URL query or a form body: the characters
// space " # $ % & + , / : ; < = > ? @ [ \ ] ^ ` { | }, control characters and every byte above
// 127 become "%" and two upper-case hexadecimal digits; everything else is copied.
str UrlEncode(const str& text);

// One request and its transfer.
class THttpData {
 public:
  static constexpr const char kDefaultHeaderText[] =
      "Content-Type:application/x-www-form-urlencoded";

  THttpData(const str& url, bool isPost, const str& destination);
  virtual ~THttpData();
  THttpData(const THttpData&) = delete;
  THttpData& operator=(const THttpData&) = delete;

  // Appends "name=value" to the form fields, joined by "&": the value escaped, the name as it
  // is (names are the caller's own).
  void AddField(const str& name, const str& value);
  // The transfer address: a GET with fields adds them as the query ("?", or "&" after a query
  // the URL already has).
  str GetUrl() const;
  // The body of a POST: the raw body when one is set, else the form fields; false for a GET
  // or when there is nothing to send.
  bool GetBodyData(std::string& out) const;
  TUrlRequest BuildRequest() const;

  // Starts the transfer (in memory without a destination, else into the file); a transfer
  // that cannot start reads status 2.
  void Start();
  void StartConnection();
  void StartDownload();
  // Cancels the transfer and forgets it; no callback reaches the request afterwards.
  void Stop();

  // 2 when the start failed, 0 before a start, else the transfer's status.
  int GetStatus();
  // Bytes received so far (written, for a file); 0 without a transfer.
  int GetReceivedLength() const;
  // The in-memory reply once done, else null. Not terminated; GetReceivedLength bytes.
  const uint8_t* GetReplyData() const;

  // Replaces the header lines (separated by CR and/or LF, each "Name:value").
  void SetHeaderText(const str& text) { headerText = text; }
  // The bytes to POST instead of the form fields; copied.
  void SetRawBody(const uint8_t* bytes, int count);
  // A reply of more bytes fails the transfer; 0 takes the default (TUrlLimits).
  void SetMaxReplyLength(int64_t bytes) { maxReplyBytes = bytes; }
  // The transfer fails when it has not ended this many milliseconds after its start; 0 takes
  // the default (TUrlLimits).
  void SetTimeLimit(int64_t milliseconds) { timeLimitMs = milliseconds; }

 private:
  str url;
  str destination;
  bool isPost;
  str body;
  str headerText;
  bool hasRawBody = false;
  std::string rawBody;
  int64_t maxReplyBytes = 0;
  int64_t timeLimitMs = 0;
  std::unique_ptr<TConnectionDelegate> delegate;
  std::unique_ptr<TUrlConnection> connection;
  std::unique_ptr<TUrlDownload> download;
  bool startFailed = false;
};

class TSimpleHttp {
 public:
  TSimpleHttp() = default;
  virtual ~TSimpleHttp() = default;
  TSimpleHttp(const TSimpleHttp&) = delete;
  TSimpleHttp& operator=(const TSimpleHttp&) = delete;

  // Replaces the current request (cancelling its transfer) by a new one; nothing is sent yet.
  // An empty destination keeps the reply in memory; otherwise it names the file, which must
  // lie under "user:" or "cache:".
  void Request(const str& url, bool isPost, const str& destination);
  // Adds a form field to the current request; nothing without one.
  void AddField(const str& name, const str& value);
  // Caps the current request's reply (written or in memory): a larger one fails the transfer.
  // 0 takes the default cap (TUrlLimits, 64 MiB); nothing without a request.
  void SetMaxReplyLength(int64_t bytes);
  // Limits the current request's whole transfer to this many milliseconds; 0 takes the default
  // (TUrlLimits); nothing without a request.
  void SetTimeLimit(int64_t milliseconds);
  // Starts the current request from the beginning; nothing without one.
  void Send();
  // Sends the bytes as a POST with the header lines (null: no header field of its own).
  void PostData(const char* url, const char* headerText, const uint8_t* bytes, int byteCount);

  // 0 in progress (or not sent), 1 done, 2 failed or no request.
  int GetStatus();
  // Bytes received; 0 without a request.
  int GetReplyLength() const;
  // The in-memory reply once done (GetReplyLength bytes, not terminated), else null.
  const uint8_t* GetReplyData() const;

 private:
  std::unique_ptr<THttpData> mRequest;
};

}  // namespace FW51
