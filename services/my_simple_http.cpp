/*
 * Sends an HTTP request and lets the caller poll for its outcome instead of waiting. TMySimpleHttp
 * keeps one TMyHttpData, replaced on each send, which turns method, header text and body into a
 * TUrlRequest and owns the connection and its delegate. The connection reports to the delegate,
 * whose status moves once from 0, running, to 1, finished, or 2, failed. GetStatus has to be
 * called repeatedly, because the time limits take effect when it is called; the reply can be read
 * after status 1.
 */
#include "services/my_simple_http.h"

#include <algorithm>
#include <cctype>
#include <string_view>
#include <utility>
#include <vector>

namespace {

std::string ToStd(const FW51::str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

// Ignores case. The casts matter, because tolower is undefined for a negative char.
bool SameName(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) ==
                  std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// TMyConnectionDelegate

TMyConnectionDelegate::TMyConnectionDelegate() {
  mReceivedData.reserve(1024);
  mRequestClock.Restart();
}

// Until a response comes, the time is measured from the delegate's construction; after it, from
// that response. A status other than 0 is final and is no longer checked against a limit.
int TMyConnectionDelegate::networkStatus() {
  if (mStatus == 0) {
    const bool late = mHasResponse ? mClock.GetElapsedMs() > kTransferLimitMs
                                   : mRequestClock.GetElapsedMs() >= kRequestTimeoutMs;
    if (late) Fail();
  }
  return mStatus;
}

void TMyConnectionDelegate::Fail() {
  mReceivedData.clear();
  mReceivedData.shrink_to_fit();
  mStatus = 2;
}

// A further response starts over: bytes of the earlier one are dropped and the transfer clock
// restarts.
void TMyConnectionDelegate::OnResponse(FW51::TUrlConnection&, const FW51::TUrlResponse& response) {
  if (mStatus != 0) return;
  mReceivedData.clear();
  mHttpResponseCode = response.statusCode;
  mHasResponse = true;
  mClock.Restart();
}

// Returns false once the status is settled, so bytes that arrive late are not stored.
bool TMyConnectionDelegate::OnData(FW51::TUrlConnection&, const char* bytes, size_t count) {
  if (mStatus != 0) return false;
  mReceivedData.append(bytes, count);
  return true;
}

void TMyConnectionDelegate::OnFail(FW51::TUrlConnection&, const std::string&) {
  if (mStatus == 0) Fail();
}

void TMyConnectionDelegate::OnFinish(FW51::TUrlConnection&) {
  if (mStatus == 0) mStatus = 1;
}

namespace FW51 {

// TMyHttpData

TMyHttpData::TMyHttpData(const str& url, int method, const str& headerText, const uint8_t* body,
                         int bodyLength)
    : url(url), method(method), headerText(headerText) {
  // The body is copied, so the caller's buffer need not outlive the constructor. Other methods
  // ignore a body.
  if ((method == kPost || method == kPut) && body && bodyLength > 0) {
    this->body.assign(reinterpret_cast<const char*>(body), static_cast<size_t>(bodyLength));
  }
}

TMyHttpData::~TMyHttpData() { Cancel(); }

TUrlRequest TMyHttpData::BuildRequest() const {
  TUrlRequest request;
  request.url = ToStd(url);
  request.anyStatus = true;
  request.maxReplyBytes = kMaxReplyBytes;
  switch (method) {
    case kHead:
      request.method = TUrlRequest::kHead;
      break;
    case kPost:
      request.isPost = true;
      break;
    case kPut:
      request.method = TUrlRequest::kPut;
      break;
    case kDelete:
      request.method = TUrlRequest::kDelete;
      break;
    default:
      break;
  }
  if (request.SendsBody()) {
    request.hasBody = true;
    request.body = body;
  }

  // Lines end at CR or LF; runs of them separate nothing.
  std::vector<std::pair<std::string, std::string>> fields;
  const std::string text = ToStd(headerText);
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == std::string::npos) end = text.size();
    const std::string_view line(text.data() + start, end - start);
    start = end + 1;
    const size_t colon = line.find(':');
    // A line without a colon, or with nothing before it, is dropped. Colons after the first belong
    // to the value.
    if (colon == std::string_view::npos || colon == 0) continue;
    const std::string name(line.substr(0, colon));
    std::string value(line.substr(colon + 1));
    // A repeated name, in whatever case, replaces the value but keeps the first spelling and
    // place: "Accept: a" followed by "ACCEPT: b" sends "Accept: b".
    auto same = std::find_if(fields.begin(), fields.end(),
                             [&](const auto& field) { return SameName(field.first, name); });
    if (same != fields.end()) {
      same->second = std::move(value);
    } else {
      fields.emplace_back(name, std::move(value));
    }
  }
  for (const auto& [name, value] : fields) request.headers.push_back(name + ":" + value);
  return request;
}

void TMyHttpData::Start() {
  // The delegate has to exist first, because the connection is given a bare pointer to it.
  delegate = std::make_unique<TMyConnectionDelegate>();
  connection = TUrlConnection::Create(BuildRequest(), delegate.get());
  if (connection) return;
  startFailed = true;
  delegate.reset();
}

// The connection goes before the delegate it points to; the other order would leave it with a
// dangling pointer.
void TMyHttpData::Cancel() {
  connection.reset();
  delegate.reset();
  startFailed = false;
}

// Also 2 before Start and after Cancel, when there is no delegate.
int TMyHttpData::GetStatus() {
  if (startFailed || !delegate) return 2;
  const int status = delegate->networkStatus();
  // A transfer failed by a time limit is still running: end it.
  if (status == 2 && connection) connection->Cancel();
  return status;
}

int TMyHttpData::GetReplyLength() const {
  return connection && delegate ? delegate->currentContentLength() : 0;
}

// Null until the transfer has finished, while GetReplyLength does not wait for that. The pointer
// leads into the delegate's own buffer and ends with it, at Cancel, the next Send or destruction.
const uint8_t* TMyHttpData::GetReplyData() const {
  if (!connection || !delegate || !delegate->IsFinished()) return nullptr;
  return reinterpret_cast<const uint8_t*>(delegate->receivedData().data());
}

int TMyHttpData::GetResponseCode() const { return delegate ? delegate->getHttpResponseCode() : 0; }

// TMySimpleHttp

TMySimpleHttp::~TMySimpleHttp() = default;

void TMySimpleHttp::Send(int method, const str& url, const str& headerText, const uint8_t* body,
                         int bodyLength) {
  // Ends the old request and its connection before the new one is made; the assignment alone would
  // let both exist together.
  request.reset();
  request = std::make_unique<TMyHttpData>(url, method, headerText, body, bodyLength);
  request->Cancel();
  request->Start();
}

void TMySimpleHttp::Get(const str& url, const str& headerText) {
  Send(TMyHttpData::kGet, url, headerText, nullptr, 0);
}

void TMySimpleHttp::Head(const str& url, const str& headerText) {
  Send(TMyHttpData::kHead, url, headerText, nullptr, 0);
}

void TMySimpleHttp::Delete(const str& url, const str& headerText) {
  Send(TMyHttpData::kDelete, url, headerText, nullptr, 0);
}

void TMySimpleHttp::Post(const str& url, const str& headerText, const uint8_t* body,
                         int bodyLength) {
  Send(TMyHttpData::kPost, url, headerText, body, bodyLength);
}

void TMySimpleHttp::Put(const str& url, const str& headerText, const uint8_t* body,
                        int bodyLength) {
  Send(TMyHttpData::kPut, url, headerText, body, bodyLength);
}

int TMySimpleHttp::GetStatus() { return request ? request->GetStatus() : 2; }

int TMySimpleHttp::GetReplyLength() const { return request ? request->GetReplyLength() : 0; }

const uint8_t* TMySimpleHttp::GetReplyData() const {
  return request ? request->GetReplyData() : nullptr;
}

int TMySimpleHttp::GetResponseCode() const { return request ? request->GetResponseCode() : 0; }

}  // namespace FW51
