/*
 * Builds HTTP requests from a URL, form fields and header lines, and tracks their transfers for an
 * owner that polls. TSimpleHttp passes its calls to one THttpData, which creates either a
 * connection or a download, and both report to a TConnectionDelegate. The delegate's status moves
 * once, from 0 to 1 or 2, and its callbacks do nothing after that. Fields, headers and limits must
 * be set before Send, because the request is built from them at the start. The silence limit takes
 * effect only when the status is polled.
 */
#include "platform/simple_http.h"

#include <string_view>

#include "core/file.h"
#include "script/clock.h"

namespace {

constexpr size_t kInitialReplyCapacity = 1024;

uint32_t Now() { return FW51::TClock::GetPlatformTime(); }

std::string ToStd(const FW51::str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

}  // namespace

// TGoodClock

uint32_t TGoodClock::GetElapsedMs() const {
  if (paused) return pausedElapsedMs;
  // Unsigned arithmetic keeps the difference right when the platform time wraps: a start at
  // 4294967290 and a reading at 10 give 16 ms.
  return Now() + offsetMs - startMs - pausedTotalMs;
}

void TGoodClock::Start() {
  if (!paused) return;
  if (started) {
    // Resume from the frozen reading: the paused span no longer counts.
    paused = false;
    // The flag is cleared first so that GetElapsedMs gives the live reading. Frozen at 300 and
    // live at 1000, the clock adds 700 to the paused total and runs on from 300.
    pausedTotalMs += GetElapsedMs() - pausedElapsedMs;
    return;
  }
  paused = false;
  started = true;
  startMs = Now();
  offsetMs = 0;
  pausedElapsedMs = 0;
  pausedTotalMs = 0;
}

// Sets up a clock frozen at 0 and lets Start resume it, so time that passes between the two
// readings is counted as paused.
void TGoodClock::Restart() {
  startMs = Now();
  offsetMs = 0;
  pausedElapsedMs = 0;
  pausedTotalMs = 0;
  paused = true;
  started = true;
  Start();
}

// TConnectionDelegate

TConnectionDelegate::TConnectionDelegate() {
  mReceivedData.reserve(kInitialReplyCapacity);
  mClock.Restart();
}

int TConnectionDelegate::networkStatus() {
  // Every response and chunk restarts the clock, so this measures silence and not the whole
  // transfer; a slow but steady reply does not fail here.
  if (Running() && mClock.GetElapsedMs() >= kInactivityLimitMs) {
    mDownloadedSoFar = 0;
    mReceivedData.clear();
    mStatus = 2;
  }
  return mStatus;
}

int TConnectionDelegate::expectedContentLength() const {
  return mDownloadLength == -1 ? 0 : mDownloadLength;
}

int TConnectionDelegate::currentContentLength() const {
  // -1 means that no download data has been reported, so the size in memory counts. It fits an int
  // because OnData refuses chunks that would pass INT32_MAX.
  return mDownloadedSoFar != -1 ? mDownloadedSoFar : static_cast<int>(mReceivedData.size());
}

const char* TConnectionDelegate::getFinalUrl() const {
  return mHasResponse ? mRedirectedUrl.c_str() : nullptr;
}

void TConnectionDelegate::TakeResponse(const FW51::TUrlResponse& response) {
  mRedirectedUrl = response.url;
  mHasResponse = true;
  // A length that is unknown or too large for an int is kept as -1, which expectedContentLength
  // reports as 0.
  mDownloadLength = response.expectedLength < 0 || response.expectedLength > INT32_MAX
                        ? -1
                        : static_cast<int>(response.expectedLength);
  mClock.Restart();
}

void TConnectionDelegate::OnResponse(FW51::TUrlConnection&, const FW51::TUrlResponse& response) {
  if (!Running()) return;
  // A further response starts the reply over, so bytes that came with an earlier one do not end up
  // in front of it.
  mReceivedData.clear();
  TakeResponse(response);
}

// Returns false to refuse a chunk, either after the end or when the reply would outgrow an int.
// The room left is found by subtraction, which cannot wrap because the stored size stays within
// the limit.
bool TConnectionDelegate::OnData(FW51::TUrlConnection&, const char* bytes, size_t count) {
  if (!Running()) return false;
  // The reply is counted in an int, like every length of this client.
  if (count > static_cast<size_t>(INT32_MAX) - mReceivedData.size()) return false;
  mReceivedData.append(bytes, count);
  mClock.Restart();
  return true;
}

void TConnectionDelegate::OnFail(FW51::TUrlConnection&, const std::string&) {
  if (!Running()) return;
  mReceivedData.clear();
  mStatus = 2;
}

void TConnectionDelegate::OnFinish(FW51::TUrlConnection&) {
  if (Running()) mStatus = 1;
}

void TConnectionDelegate::OnDownloadResponse(FW51::TUrlDownload&,
                                             const FW51::TUrlResponse& response) {
  if (Running()) TakeResponse(response);
}

void TConnectionDelegate::OnDownloadData(FW51::TUrlDownload&, size_t length) {
  if (!Running()) return;
  mClock.Restart();
  // The -1 mark counts as 0, so a first chunk of 500 bytes gives 500 and not 499. The sum is made
  // in 64 bits so that it can be held at INT32_MAX instead of overflowing.
  const int64_t total =
      (mDownloadedSoFar == -1 ? 0 : mDownloadedSoFar) + static_cast<int64_t>(length);
  mDownloadedSoFar = total > INT32_MAX ? INT32_MAX : static_cast<int>(total);
}

void TConnectionDelegate::OnDownloadFail(FW51::TUrlDownload&, const std::string&) {
  if (!Running()) return;
  mStatus = 2;
  mDownloadedSoFar = 0;
}

void TConnectionDelegate::OnDownloadFinish(FW51::TUrlDownload&) {
  if (Running()) mStatus = 1;
}

namespace FW51 {
namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";
constexpr std::string_view kEscaped = " \"#$%&+,/:;<=>?@[\\]^`{|}";

bool NeedsEscape(unsigned char c) {
  return c < 0x20 || c >= 0x7F || kEscaped.find(static_cast<char>(c)) != std::string_view::npos;
}

}  // namespace

// Works byte by byte and stops at the first zero byte. "a&b" becomes "a%26b", as 0x26 splits into
// the digits 2 and 6; a space becomes %20, not a plus sign.
str UrlEncode(const str& text) {
  const char* bytes = text.c_str();
  std::string out;
  out.reserve(static_cast<size_t>(text.ByteLength()));
  for (const char* p = bytes; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (!NeedsEscape(c)) {
      out.push_back(*p);
      continue;
    }
    out.push_back('%');
    out.push_back(kHexDigits[c >> 4]);
    out.push_back(kHexDigits[c & 0xF]);
  }
  return str(out.c_str(), static_cast<int>(out.size()));
}

// THttpData

THttpData::THttpData(const str& url, bool isPost, const str& destination)
    : url(url), destination(destination), isPost(isPost), headerText(kDefaultHeaderText) {}

THttpData::~THttpData() { Stop(); }

// Fields "a" with "1 2" and "b" with "x&y" give "a=1%202&b=x%26y".
void THttpData::AddField(const str& name, const str& value) {
  if (!body.IsEmpty()) body.Append("&");
  // Names are the caller's own and go as they are; only values are escaped.
  body.Append(name);
  body.Append("=");
  body.Append(UrlEncode(value));
}

// With the field a=2, "p" becomes "p?a=2" and "p?x=1#top" becomes "p?x=1&a=2#top". A URL that
// already ends in "?" or "&" gets no second separator. A POST keeps its URL, since its fields
// travel in the body.
str THttpData::GetUrl() const {
  if (isPost || body.IsEmpty()) return url;
  std::string address = ToStd(url);
  // The query goes before a fragment.
  std::string fragment;
  if (const size_t hash = address.find('#'); hash != std::string::npos) {
    fragment = address.substr(hash);
    address.resize(hash);
  }
  if (address.find('?') == std::string::npos) {
    address.push_back('?');
  } else if (address.back() != '?' && address.back() != '&') {
    address.push_back('&');
  }
  address += ToStd(body);
  address += fragment;
  return str(address.c_str(), static_cast<int>(address.size()));
}

bool THttpData::GetBodyData(std::string& out) const {
  if (!isPost) return false;
  // A raw body wins over the fields even when it is empty, so such a POST still reports a body.
  if (hasRawBody) {
    out = rawBody;
    return true;
  }
  if (body.IsEmpty()) return false;
  out = ToStd(body);
  return true;
}

TUrlRequest THttpData::BuildRequest() const {
  TUrlRequest request;
  request.url = ToStd(GetUrl());
  request.isPost = isPost;
  request.hasBody = GetBodyData(request.body);
  request.maxReplyBytes = maxReplyBytes;
  request.timeLimitMs = timeLimitMs;
  // Lines end at CR or LF; runs of them and empty lines separate nothing.
  const std::string text = ToStd(headerText);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // A line without a colon is dropped. In "A:1\r\nB:2" the LF after the CR yields an empty line,
    // which falls out the same way.
    if (line.find(':') != std::string::npos) request.headers.push_back(line);
    start = end + 1;
  }
  return request;
}

void THttpData::Start() {
  if (destination.IsEmpty()) {
    StartConnection();
  } else {
    StartDownload();
  }
}

void THttpData::StartConnection() {
  // The delegate must exist first, because the transfer receives a plain pointer to it.
  delegate = std::make_unique<TConnectionDelegate>();
  connection = TUrlConnection::Create(BuildRequest(), delegate.get());
  if (connection) return;
  startFailed = true;
  delegate.reset();
}

void THttpData::StartDownload() {
  // Replies are written only into the user's and the cache folders.
  const str native = IsWritablePath(destination) ? GetNativePath(destination, 0) : str();
  if (native.IsEmpty()) {
    startFailed = true;
    return;
  }
  delegate = std::make_unique<TConnectionDelegate>();
  download = TUrlDownload::Create(BuildRequest(), delegate.get());
  if (download && download->SetDestination(ToStd(native), true)) return;
  startFailed = true;
  // The download goes before the delegate it points to.
  download.reset();
  delegate.reset();
}

// Transfers are destroyed before the delegate they report to. Clearing startFailed matters too, as
// GetStatus would otherwise keep returning 2 after a later start that succeeds.
void THttpData::Stop() {
  connection.reset();
  download.reset();
  delegate.reset();
  startFailed = false;
}

int THttpData::GetStatus() {
  if (startFailed) return 2;
  if (!delegate) return 0;
  const int status = delegate->networkStatus();
  if (status == 2) {
    // A transfer that timed out here is still running: end it (a download deletes its part).
    if (connection) connection->Cancel();
    if (download) download->Cancel();
  }
  return status;
}

int THttpData::GetReceivedLength() const {
  return delegate && (connection || download) ? delegate->currentContentLength() : 0;
}

// The pointer leads into the delegate's own buffer, which no longer changes once done but goes
// away with Stop, a new Send or a new Request. A download gives null, as its reply is in the file.
const uint8_t* THttpData::GetReplyData() const {
  if (!connection || !delegate || !delegate->IsDone()) return nullptr;
  return reinterpret_cast<const uint8_t*>(delegate->receivedData().data());
}

void THttpData::SetRawBody(const uint8_t* bytes, int count) {
  // Null bytes bring the form fields back into use, while a non-null pointer with a count of 0 or
  // less sets an empty raw body.
  hasRawBody = bytes != nullptr;
  rawBody.assign(reinterpret_cast<const char*>(bytes), bytes && count > 0 ? count : 0);
}

// TSimpleHttp

void TSimpleHttp::Request(const str& url, bool isPost, const str& destination) {
  // Ends the old transfer before the new request is built; the assignment alone would destroy the
  // old one only afterwards.
  mRequest.reset();
  mRequest = std::make_unique<THttpData>(url, isPost, destination);
}

void TSimpleHttp::AddField(const str& name, const str& value) {
  if (mRequest) mRequest->AddField(name, value);
}

void TSimpleHttp::SetMaxReplyLength(int64_t bytes) {
  if (mRequest) mRequest->SetMaxReplyLength(bytes);
}

void TSimpleHttp::SetTimeLimit(int64_t milliseconds) {
  if (mRequest) mRequest->SetTimeLimit(milliseconds);
}

void TSimpleHttp::Send() {
  if (!mRequest) return;
  // Drops the earlier transfer and its reply but keeps URL, fields, headers and limits, so sending
  // again repeats the same request.
  mRequest->Stop();
  mRequest->Start();
}

void TSimpleHttp::PostData(const char* url, const char* headerText, const uint8_t* bytes,
                           int byteCount) {
  Request(str(url), true, str());
  // A new request starts with the form content type, so even a null header text must overwrite it,
  // here with an empty string.
  mRequest->SetHeaderText(headerText ? str(headerText) : str());
  mRequest->SetRawBody(bytes, byteCount);
  Send();
}

// Without a request the status is 2, not 0, so an owner that polls until the end does not wait
// forever.
int TSimpleHttp::GetStatus() { return mRequest ? mRequest->GetStatus() : 2; }

int TSimpleHttp::GetReplyLength() const { return mRequest ? mRequest->GetReceivedLength() : 0; }

const uint8_t* TSimpleHttp::GetReplyData() const {
  return mRequest ? mRequest->GetReplyData() : nullptr;
}

}  // namespace FW51
