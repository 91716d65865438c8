/*
 * Runs HTTP transfers through libcurl, with one multi handle shared by the whole process. Create
 * configures a transfer and adds it, but the bytes move in Pump, and the delegate is called from
 * there: OnResponse, OnData for the pieces, then OnFinish or OnFail. A callback that wants to stop
 * records a reason and returns 0, which makes curl end the transfer; Complete then reports that
 * reason. Cancel takes a transfer out without telling the delegate. The shared handle and its
 * count have no lock, so calls must stay on one thread.
 */
#include "platform/url_connection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <string_view>

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"

namespace FW51 {
namespace {

// Applied to the first address and to redirects alike, so a server cannot send the transfer on to
// another protocol.
constexpr const char kProtocols[] = "http,https";
constexpr long kMaxRedirects = 10;
constexpr std::string_view kStatusLinePrefix = "HTTP/";
constexpr std::string_view kLocationHeader = "location:";
constexpr std::string_view kContentTypeHeader = "content-type:";
// Without these curl would add a form content type to every POST and an Expect header to
// large ones; a request sends only the header fields it names.
constexpr const char kNoContentType[] = "Content-Type:";
constexpr const char kNoExpect[] = "Expect:";

constexpr const char kLimitTrace[] = "HTTP transfer from %s stopped: %s";
constexpr const char kTooLarge[] = "the reply is larger than %lld bytes";
constexpr const char kCallbackFailed[] = "the reply could not be kept";

// A positive number setting, else the default.
int64_t PositiveSetting(const char* name, int64_t fallback) {
  // Missing or non-numeric text parses to 0 and so takes the default, as do negative numbers. A
  // limit therefore cannot be switched off by setting it to 0, which curl would read as no limit.
  const str text = TPlatform::GetSetting(name, str());
  const long long value = std::strtoll(text.c_str(), nullptr, 10);
  return value > 0 ? value : fallback;
}

// The address up to its query or fragment: queries may carry what a trace line should not.
std::string WithoutQuery(const std::string& url) { return url.substr(0, url.find_first_of("?#")); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           // tolower is undefined for negative values, which a plain char above 7F may be, hence
           // the casts.
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The process-wide multi handle; lives until the process ends.
struct TMulti {
  // Null if curl could not create it; Create and Pump check for that before use.
  CURLM* multi = nullptr;
  // Connections added and not yet finished or cancelled. Create raises it and Cancel lowers it,
  // under the guard of mRunning.
  int running = 0;

  TMulti() {
    curl_global_init(CURL_GLOBAL_DEFAULT);
    multi = curl_multi_init();
  }
  ~TMulti() {
    curl_multi_cleanup(multi);
    curl_global_cleanup();
  }
};

// Built on first use, so curl's global set-up comes before any handle is created here.
TMulti& Multi() {
  static TMulti multi;
  return multi;
}

}  // namespace

// Read anew by each Create, so a changed setting applies from the next transfer on.
TUrlLimits TUrlLimits::FromSettings() {
  TUrlLimits limits;
  limits.maxReplyBytes = PositiveSetting(kMaxReplySetting, kDefaultMaxReplyBytes);
  limits.timeLimitMs = PositiveSetting(kTimeLimitSetting, kDefaultTimeLimitMs);
  limits.lowSpeedBytes = PositiveSetting(kLowSpeedSetting, kDefaultLowSpeedBytes);
  limits.lowSpeedSeconds = PositiveSetting(kLowSpeedTimeSetting, kDefaultLowSpeedSeconds);
  return limits;
}

// Owns what curl merely points to. The header list and the error buffer are not copied by curl, so
// they must live as long as the easy handle.
struct TUrlConnection::TImpl {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  char error[CURL_ERROR_SIZE] = {};

  ~TImpl() {
    // The easy handle goes first, since it still refers to the list.
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

TUrlConnection::TUrlConnection(TUrlConnectionDelegate* delegate)
    : mImpl(std::make_unique<TImpl>()), mDelegate(delegate) {}

// Takes the easy handle out of the multi handle before mImpl is destroyed and frees it.
TUrlConnection::~TUrlConnection() { Cancel(); }

// Returns null when curl refuses a handle or an option, and the delegate is not called in that
// case. On success the caller owns the connection, and destroying it cancels the transfer.
std::unique_ptr<TUrlConnection> TUrlConnection::Create(const TUrlRequest& request,
                                                       TUrlConnectionDelegate* delegate) {
  TMulti& multi = Multi();
  if (!delegate || !multi.multi) return nullptr;
  std::unique_ptr<TUrlConnection> connection(new TUrlConnection(delegate));
  TImpl& impl = *connection->mImpl;
  impl.easy = curl_easy_init();
  if (!impl.easy) return nullptr;
  CURL* easy = impl.easy;

  bool hasContentType = false;
  for (const std::string& line : request.headers) {
    hasContentType = hasContentType || StartsWithNoCase(line, kContentTypeHeader);
    // curl drops a header written "Name:" and sends "Name;" as an empty field.
    std::string field = line;
    // A caller's "C:" becomes "C;", so the empty field is really sent.
    if (!field.empty() && field.back() == ':') field.back() = ';';
    impl.headers = curl_slist_append(impl.headers, field.c_str());
  }
  if (request.SendsBody() && !hasContentType) {
    impl.headers = curl_slist_append(impl.headers, kNoContentType);
  }
  impl.headers = curl_slist_append(impl.headers, kNoExpect);

  bool ok = impl.headers != nullptr;
  // After the first refused option, ok stays false and the remaining ones are skipped; the result
  // is checked once, before the handle is added.
  auto set = [&](CURLoption option, auto value) {
    ok = ok && curl_easy_setopt(easy, option, value) == CURLE_OK;
  };
  set(CURLOPT_URL, request.url.c_str());
  set(CURLOPT_PRIVATE, static_cast<void*>(connection.get()));
  set(CURLOPT_NOSIGNAL, 1L);
  set(CURLOPT_PROTOCOLS_STR, kProtocols);
  set(CURLOPT_REDIR_PROTOCOLS_STR, kProtocols);
  set(CURLOPT_FOLLOWLOCATION, 1L);
  set(CURLOPT_MAXREDIRS, kMaxRedirects);
  set(CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
  const TUrlLimits limits = TUrlLimits::FromSettings();
  // A positive limit in the request wins over the setting; the reply cap below follows the same
  // rule.
  const int64_t timeLimitMs = request.timeLimitMs > 0 ? request.timeLimitMs : limits.timeLimitMs;
  set(CURLOPT_TIMEOUT_MS, static_cast<long>(timeLimitMs));
  set(CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(limits.lowSpeedBytes));
  set(CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.lowSpeedSeconds));
  set(CURLOPT_ERRORBUFFER, impl.error);
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, &TUrlConnection::HeaderCallback);
  set(CURLOPT_HEADERDATA, static_cast<void*>(connection.get()));
  set(CURLOPT_WRITEFUNCTION, &TUrlConnection::WriteCallback);
  set(CURLOPT_WRITEDATA, static_cast<void*>(connection.get()));
  set(CURLOPT_HTTPHEADER, impl.headers);
  if (request.SendsBody()) {
    // The size must be set before the copy: curl then takes that many bytes, where it would
    // otherwise stop at the first zero byte. The copy also frees the transfer from the lifetime of
    // the request.
    const std::string& body = request.hasBody ? request.body : std::string();
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_COPYPOSTFIELDS, body.c_str());
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
  // PUT and DELETE merely replace the method name; whether a body goes with them was settled
  // above.
  switch (request.method) {
    case TUrlRequest::kHead:
      set(CURLOPT_NOBODY, 1L);
      break;
    case TUrlRequest::kPut:
      set(CURLOPT_CUSTOMREQUEST, "PUT");
      break;
    case TUrlRequest::kDelete:
      set(CURLOPT_CUSTOMREQUEST, "DELETE");
      break;
    case TUrlRequest::kGetOrPost:
      break;
  }
  connection->mAnyStatus = request.anyStatus;
  connection->mMaxReplyBytes =
      request.maxReplyBytes > 0 ? request.maxReplyBytes : limits.maxReplyBytes;
  connection->mTraceUrl = WithoutQuery(request.url);
  if (!ok || curl_multi_add_handle(multi.multi, easy) != CURLM_OK) return nullptr;
  // Set only after the handle was added, so the destructor on an earlier return neither removes a
  // foreign handle nor lowers the count.
  connection->mRunning = true;
  ++multi.running;
  return connection;
}

// Harmless to repeat, and on a connection that has already finished, because mRunning lets the
// removal and the count happen just once.
void TUrlConnection::Cancel() {
  if (!mRunning) return;
  mRunning = false;
  TMulti& multi = Multi();
  curl_multi_remove_handle(multi.multi, mImpl->easy);
  --multi.running;
}

void TUrlConnection::Pump(int waitMs) {
  TMulti& multi = Multi();
  if (!multi.multi) return;
  // Waits up to waitMs for network activity; with 0 the call just does what can be done at once.
  if (waitMs > 0) curl_multi_poll(multi.multi, nullptr, 0, waitMs, nullptr);
  int stillRunning = 0;
  curl_multi_perform(multi.multi, &stillRunning);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    // Copied out now, because Cancel below invalidates the message.
    const CURLcode result = message->data.result;
    void* self = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &self);
    auto* connection = static_cast<TUrlConnection*>(self);
    // The message is gone once the handle leaves the multi handle.
    connection->Cancel();
    // The connection has already left the multi handle and the running count when the delegate
    // hears of the end. Nothing here touches it afterwards, in case the delegate lets go of it.
    connection->Complete(result);
  }
}

int TUrlConnection::GetRunningCount() { return Multi().running; }

void TUrlConnection::Abort(const std::string& reason) {
  // The first reason wins, since later ones are usually consequences of it.
  if (mAbortReason.empty()) mAbortReason = reason;
}

void TUrlConnection::AbortForLimit(const std::string& reason) {
  // Returns early so that a transfer already stopped does not write a second trace line.
  if (!mAbortReason.empty()) return;
  TSystem::DebugOut(str::Format(kLimitTrace, mTraceUrl.c_str(), reason.c_str()));
  Abort(reason);
}

// An exception must not travel through curl's C code, so it is caught and remembered here.
// Returning 0 for a non-empty line makes curl stop, and Complete turns the flag into a failure.
size_t TUrlConnection::HeaderCallback(char* bytes, size_t size, size_t count, void* self) noexcept {
  auto* connection = static_cast<TUrlConnection*>(self);
  try {
    return connection->OnHeaderLine(bytes, size * count);
  } catch (...) {
    connection->mCallbackThrew = true;
    return 0;
  }
}

size_t TUrlConnection::WriteCallback(char* bytes, size_t size, size_t count, void* self) noexcept {
  auto* connection = static_cast<TUrlConnection*>(self);
  try {
    return connection->OnBody(bytes, size * count);
  } catch (...) {
    connection->mCallbackThrew = true;
    return 0;
  }
}

// Gets one header line per call, for interim responses and redirects as well as the final one. The
// status line resets the redirect state, and the blank line at the end of a block decides what the
// response is.
size_t TUrlConnection::OnHeaderLine(char* bytes, size_t length) {
  const std::string_view line(bytes, length);
  if (mCallbackThrew || !mAbortReason.empty()) return 0;
  // Trailers after the final response change nothing.
  if (mAnnounced) return length;
  if (line.starts_with(kStatusLinePrefix)) {
    mSawLocation = false;
    mInRedirect = false;
    return length;
  }
  if (StartsWithNoCase(line, kLocationHeader)) mSawLocation = true;
  if (line != "\r\n" && line != "\n") return length;

  // The end of one response's header block.
  CURL* easy = mImpl->easy;
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  if (code < 200) return length;  // an interim response
  // A 3xx without a Location is not a redirect to follow: a 304 goes on to the status check and
  // fails unless the request accepts any status.
  if (code >= 300 && code < 400 && mSawLocation) {
    mInRedirect = true;  // curl follows it; its body is dropped
    return length;
  }
  if (code > 299 && !mAnyStatus) {
    Abort("HTTP status " + std::to_string(code));
    return 0;
  }
  TUrlResponse response;
  const char* url = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) response.url = url;
  // Stays -1 when the server announces no length. Such a reply passes the check below and is
  // capped by OnBody instead.
  curl_off_t expected = -1;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) == CURLE_OK) {
    response.expectedLength = expected;
  }
  if (response.expectedLength > mMaxReplyBytes) {
    AbortForLimit(str::Format(kTooLarge, static_cast<long long>(mMaxReplyBytes)).c_str());
    return 0;
  }
  response.statusCode = static_cast<int>(code);
  mAnnounced = true;
  mDelegate->OnResponse(*this, response);
  return length;
}

size_t TUrlConnection::OnBody(char* bytes, size_t length) {
  if (mCallbackThrew || !mAbortReason.empty()) return 0;
  // Claims the bytes of a redirect's body as taken, so that curl carries on while the delegate
  // never sees them.
  if (!mAnnounced || mInRedirect) return length;
  // Checked before the delegate stores anything, so a reply never grows past its cap.
  if (static_cast<int64_t>(length) > mMaxReplyBytes - mReceivedBytes) {
    // With a cap of 1000 and 900 bytes received, a piece of 100 still fits and one of 101 ends
    // here. Comparing with the remainder avoids a sum that could overflow.
    AbortForLimit(str::Format(kTooLarge, static_cast<long long>(mMaxReplyBytes)).c_str());
    return 0;
  }
  mReceivedBytes += static_cast<int64_t>(length);
  if (length == 0 || mDelegate->OnData(*this, bytes, length)) return length;
  Abort("the reply could not be stored");
  return 0;
}

// Ends in exactly one OnFail or OnFinish. The recorded reason is looked at before curl's result,
// because a stopped callback shows up there merely as a general write error.
void TUrlConnection::Complete(int result) {
  if (mCallbackThrew) AbortForLimit(kCallbackFailed);
  if (!mAbortReason.empty()) {
    mDelegate->OnFail(*this, mAbortReason);
    return;
  }
  if (result != CURLE_OK) {
    // curl's buffer holds the more detailed text but may be empty, in which case the standard text
    // for the code is used.
    const std::string error = mImpl->error[0] ? std::string(mImpl->error)
                                              : curl_easy_strerror(static_cast<CURLcode>(result));
    // The time limit, the low-speed limit or the connection's time-out.
    if (result == CURLE_OPERATION_TIMEDOUT) {
      TSystem::DebugOut(str::Format(kLimitTrace, mTraceUrl.c_str(), error.c_str()));
    }
    mDelegate->OnFail(*this, error);
    return;
  }
  if (!mAnnounced) {
    // A reply whose header block never ended the usual way (a redirect that was not followed).
    long code = 0;
    curl_easy_getinfo(mImpl->easy, CURLINFO_RESPONSE_CODE, &code);
    mDelegate->OnFail(*this, "HTTP status " + std::to_string(code));
    return;
  }
  mDelegate->OnFinish(*this);
}

}  // namespace FW51
