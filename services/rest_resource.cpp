/*
 * Runs one HTTP request at a time and turns the client's polled status into one callback to the
 * subclass. Request makes a fresh client, Update polls it, and Complete or Fail reports the result
 * and drops the client. With the client gone, further Updates do nothing until the next Request.
 */
#include "services/rest_resource.h"

#include "core/format.h"
#include "core/system.h"
#include "services/core_services.h"
#include "services/core_services_settings.h"
#include "services/my_simple_http.h"

namespace {

constexpr const char kInvalidType[] = "Core Services: Invalid HTTP request type %s";
constexpr int kStatusOk = 200;
constexpr int kStatusNoContent = 204;

int gRetryDelay = 0;

}  // namespace

TRESTResource::TRESTResource() = default;

TRESTResource::~TRESTResource() = default;

void TRESTResource::Request(int type, const FW51::str& url, const FW51::str& headerText,
                            const FW51::str& body) {
  if (http) Cancel();
  http = std::make_unique<FW51::TMySimpleHttp>();
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.c_str());
  switch (type) {
    case kGet:
      http->Get(url, headerText);
      break;
    case kHead:
      http->Head(url, headerText);
      break;
    case kDelete:
      http->Delete(url, headerText);
      break;
    case kPost:
      http->Post(url, headerText, bytes, body.ByteLength());
      break;
    case kPut:
      http->Put(url, headerText, bytes, body.ByteLength());
      break;
    default:
      FW51::TSystem::DebugOut(FW51::Format(kInvalidType, type));
      break;
  }
  state = kOutstanding;
}

void TRESTResource::Update() {
  if (!http) return;
  switch (http->GetStatus()) {
    // 0 means the transfer is still running and 1 that it finished; any other value counts as a
    // failure.
    case 0:
      return;
    case 1:
      Complete();
      return;
    default:
      Fail();
      return;
  }
}

void TRESTResource::Cancel() {
  http.reset();
  state = kIdle;
}

void TRESTResource::Complete() {
  // The state reads kOk during OnResponse for every status but 204, so a subclass has to judge by
  // the status it is given. A 500 turns into kFailed only after the callback returns.
  state = kOk;
  const auto* data = reinterpret_cast<const char*>(http->GetReplyData());
  const FW51::str body = data ? FW51::str(data, http->GetReplyLength()) : FW51::str();
  const int status = http->GetResponseCode();
  if (status == kStatusNoContent) state = kNoContent;
  OnResponse(body, status);
  http.reset();
  state = status == kStatusNoContent ? kNoContent : status == kStatusOk ? kOk : kFailed;
}

void TRESTResource::Fail() {
  state = kFailed;
  // The response code has to be read before the client is dropped.
  OnFailure(http->GetResponseCode());
  http.reset();
  TCoreServices* services = TCoreServices::GetInstance();
  TCoreServicesSettings* settings = services ? services->GetSettings() : nullptr;
  if (settings) {
    // A negative delay counts as 0. With Now() at 1700000000 and a delay of 60, the stored expiry
    // is 1700000060.
    const unsigned delay = gRetryDelay > 0 ? static_cast<unsigned>(gRetryDelay) : 0;
    settings->SetGlobalExpiry(TCoreServicesSettings::Now() + delay);
  }
}

void TRESTResource::SetRetryDelay(int seconds) { gRetryDelay = seconds; }

int TRESTResource::GetRetryDelay() { return gRetryDelay; }
