#include "platform/url_connection.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace FW51 {
namespace {

constexpr const char kProtocols[] = "http,https";
constexpr long kMaxRedirects = 10;
constexpr std::string_view kStatusLinePrefix = "HTTP/";
constexpr std::string_view kLocationHeader = "location:";
constexpr std::string_view kContentTypeHeader = "content-type:";
// Without these curl would add a form content type to every POST and an Expect header to
// large ones; a request sends only the header fields it names.
constexpr const char kNoContentType[] = "Content-Type:";
constexpr const char kNoExpect[] = "Expect:";

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
           return std::tolower(static_cast<unsigned char>(a)) ==
                  std::tolower(static_cast<unsigned char>(b));
         });
}

// The process-wide multi handle; lives until the process ends.
struct TMulti {
  CURLM* multi = nullptr;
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

TMulti& Multi() {
  static TMulti multi;
  return multi;
}

}  // namespace

struct TUrlConnection::TImpl {
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;

  ~TImpl() {
    if (easy) curl_easy_cleanup(easy);
    curl_slist_free_all(headers);
  }
};

TUrlConnection::TUrlConnection(TUrlConnectionDelegate* delegate)
    : mImpl(std::make_unique<TImpl>()), mDelegate(delegate) {}

TUrlConnection::~TUrlConnection() { Cancel(); }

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
    if (!field.empty() && field.back() == ':') field.back() = ';';
    impl.headers = curl_slist_append(impl.headers, field.c_str());
  }
  if (request.SendsBody() && !hasContentType) {
    impl.headers = curl_slist_append(impl.headers, kNoContentType);
  }
  impl.headers = curl_slist_append(impl.headers, kNoExpect);

  bool ok = impl.headers != nullptr;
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
  set(CURLOPT_SSL_VERIFYPEER, 1L);
  set(CURLOPT_SSL_VERIFYHOST, 2L);
  set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
  set(CURLOPT_HEADERFUNCTION, &TUrlConnection::HeaderCallback);
  set(CURLOPT_HEADERDATA, static_cast<void*>(connection.get()));
  set(CURLOPT_WRITEFUNCTION, &TUrlConnection::WriteCallback);
  set(CURLOPT_WRITEDATA, static_cast<void*>(connection.get()));
  set(CURLOPT_HTTPHEADER, impl.headers);
  if (request.SendsBody()) {
    const std::string& body = request.hasBody ? request.body : std::string();
    set(CURLOPT_POST, 1L);
    set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    set(CURLOPT_COPYPOSTFIELDS, body.c_str());
  } else {
    set(CURLOPT_HTTPGET, 1L);
  }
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
  connection->mMaxReplyBytes = request.maxReplyBytes > 0 ? request.maxReplyBytes : 0;
  if (!ok || curl_multi_add_handle(multi.multi, easy) != CURLM_OK) return nullptr;
  connection->mRunning = true;
  ++multi.running;
  return connection;
}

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
  if (waitMs > 0) curl_multi_poll(multi.multi, nullptr, 0, waitMs, nullptr);
  int stillRunning = 0;
  curl_multi_perform(multi.multi, &stillRunning);
  int left = 0;
  while (CURLMsg* message = curl_multi_info_read(multi.multi, &left)) {
    if (message->msg != CURLMSG_DONE) continue;
    CURL* easy = message->easy_handle;
    const CURLcode result = message->data.result;
    void* self = nullptr;
    curl_easy_getinfo(easy, CURLINFO_PRIVATE, &self);
    auto* connection = static_cast<TUrlConnection*>(self);
    // The message is gone once the handle leaves the multi handle.
    connection->Cancel();
    connection->Complete(result);
  }
}

int TUrlConnection::GetRunningCount() { return Multi().running; }

void TUrlConnection::Abort(const std::string& reason) {
  if (mAbortReason.empty()) mAbortReason = reason;
}

size_t TUrlConnection::HeaderCallback(char* bytes, size_t size, size_t count, void* self) {
  auto* connection = static_cast<TUrlConnection*>(self);
  const size_t length = size * count;
  const std::string_view line(bytes, length);
  if (!connection->mAbortReason.empty()) return 0;
  // Trailers after the final response change nothing.
  if (connection->mAnnounced) return length;
  if (line.starts_with(kStatusLinePrefix)) {
    connection->mSawLocation = false;
    connection->mInRedirect = false;
    return length;
  }
  if (StartsWithNoCase(line, kLocationHeader)) connection->mSawLocation = true;
  if (line != "\r\n" && line != "\n") return length;

  // The end of one response's header block.
  CURL* easy = connection->mImpl->easy;
  long code = 0;
  curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &code);
  if (code < 200) return length;  // an interim response
  if (code >= 300 && code < 400 && connection->mSawLocation) {
    connection->mInRedirect = true;  // curl follows it; its body is dropped
    return length;
  }
  if (code > 299 && !connection->mAnyStatus) {
    connection->Abort("HTTP status " + std::to_string(code));
    return 0;
  }
  TUrlResponse response;
  const char* url = nullptr;
  if (curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) response.url = url;
  curl_off_t expected = -1;
  if (curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &expected) == CURLE_OK) {
    response.expectedLength = expected;
  }
  if (connection->mMaxReplyBytes > 0 && response.expectedLength > connection->mMaxReplyBytes) {
    connection->Abort("the reply is larger than " + std::to_string(connection->mMaxReplyBytes) +
                      " bytes");
    return 0;
  }
  response.statusCode = static_cast<int>(code);
  connection->mAnnounced = true;
  connection->mDelegate->OnResponse(*connection, response);
  return length;
}

size_t TUrlConnection::WriteCallback(char* bytes, size_t size, size_t count, void* self) {
  auto* connection = static_cast<TUrlConnection*>(self);
  const size_t length = size * count;
  if (!connection->mAbortReason.empty()) return 0;
  if (!connection->mAnnounced || connection->mInRedirect) return length;
  // Checked before the delegate stores anything, so a capped reply never grows past its cap.
  const int64_t max = connection->mMaxReplyBytes;
  if (max > 0 && static_cast<int64_t>(length) > max - connection->mReceivedBytes) {
    connection->Abort("the reply is larger than " + std::to_string(max) + " bytes");
    return 0;
  }
  connection->mReceivedBytes += static_cast<int64_t>(length);
  if (length == 0 || connection->mDelegate->OnData(*connection, bytes, length)) return length;
  connection->Abort("the reply could not be stored");
  return 0;
}

void TUrlConnection::Complete(int result) {
  if (!mAbortReason.empty()) {
    mDelegate->OnFail(*this, mAbortReason);
    return;
  }
  if (result != CURLE_OK) {
    mDelegate->OnFail(*this, curl_easy_strerror(static_cast<CURLcode>(result)));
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
