/*
 * Builds and sends one sign-up request and writes its outcome to the trace. Submit joins the
 * configured server address with the subscription path, has BuildBody assemble the JSON text and
 * hands both to the inherited Request. The result comes back through OnResponse or OnFailure,
 * which only report it. The campaign, old profile and section stay on the object so that its owner
 * can tell which stored address the reply belongs to.
 */
#include "services/email_capture_resource.h"

#include <json/json.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/format.h"
#include "core/platform.h"
#include "core/system.h"
#include "services/core_services.h"
#include "services/core_services_settings.h"
#include "services/json_reader.h"

namespace {

using FW51::str;

constexpr const char kEmailUrl[] = "Core Services: Email url will be %s";
constexpr const char kNoServer[] =
    "Core Services: No email server configured; the address stays recorded";
constexpr const char kRequestBody[] = "Core Services: Email request body : %s ";
constexpr const char kSentOk[] = "Core Services: Email Sent Successfully";
constexpr const char kServerError[] =
    "Core Services: Email submission request failed: %s (Error %d)";
constexpr const char kUnknownStatus[] =
    "Core Services: Send Email request failed. Unknown status code %d";
constexpr const char kFailure[] = "Core Services: Email submission request failed: Error %d";
constexpr const char kSendOkEvent[] = "Email Send Ok";
constexpr const char kCampaignMember[] = "iga_email_campaign";
constexpr const char kMessageMember[] = "message";
constexpr const char kErrorCodeMember[] = "errorCode";
// A server's message goes into one trace line: cut and without control characters.
constexpr size_t kMaxServerMessage = 200;
// Statuses whose body is searched for a message and an error code; other unsuccessful ones are
// traced by number alone.
constexpr int kErrorStatuses[] = {400, 401, 403, 500};

// Copies by byte length, not by character count, so multi-byte UTF-8 text is not cut short.
std::string ToStd(const str& text) {
  return std::string(text.c_str(), static_cast<size_t>(text.ByteLength()));
}

str ToStr(const std::string& text) { return str(text.c_str(), static_cast<int>(text.size())); }

// The text as a JSON string, quotes included; UTF-8 stays as it is.
std::string Quote(const str& text) {
  Json::StreamWriterBuilder builder;
  builder["indentation"] = "";
  builder["emitUTF8"] = true;
  return Json::writeString(builder, Json::Value(ToStd(text)));
}

std::string Printable(std::string text) {
  if (text.size() > kMaxServerMessage) text.resize(kMaxServerMessage);
  for (char& c : text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and UTF-8 text
    // would turn into question marks.
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
  }
  return text;
}

}  // namespace

void TEmailCaptureResource::Submit(const str& address, int profile, const str& campaign,
                                   const str& oldProfile) {
  TCoreServices* services = TCoreServices::GetInstance();
  const str base =
      services && services->GetSettings() ? services->GetSettings()->GetSapiUrl() : str();
  // Recorded before the server check, so the getters answer even when nothing is sent.
  this->profile = profile;
  if (!campaign.IsEmpty()) this->campaign = campaign;
  if (!oldProfile.IsEmpty()) this->oldProfile = oldProfile;
  if (base.IsEmpty()) {
    FW51::TSystem::DebugOut(kNoServer);
    return;
  }
  const str url = str::Concat(base, kSubscriptionPath);
  FW51::TSystem::DebugOut(FW51::Format(kEmailUrl, url));
  const str gameId = TCoreServicesSettings::GetApplicationIdentifier();
  const std::string body = BuildBody(address, gameId, campaign);
  // The body is built a second time with the masked address, so the full address goes into the
  // request but not into the trace.
  FW51::TSystem::DebugOut(
      FW51::Format(kRequestBody, ToStr(BuildBody(MaskAddress(address), gameId, campaign))));
  Request(kPost, url, kHeaderText, ToStr(body));
}

// With game id "a.farm", campaign "spring" and no configured row, the demographics object is
// {"a_farm": "1","iga_email_campaign": "spring"}. The text is joined by hand to keep the spacing
// fixed, so each inserted string has to go through Quote to remain valid JSON.
std::string TEmailCaptureResource::BuildBody(const str& address, const str& gameId,
                                             const str& campaign) {
  std::string body = "{ \"demographics\":{" + Quote(GetDemographicsId(gameId)) + ": \"1\"";
  if (!campaign.IsEmpty()) body += "," + Quote(kCampaignMember) + ": " + Quote(campaign);
  body += "}, \"email\":" + Quote(address);
  body += ", \"emailList\":" + Quote(kEmailList);
  body += ", \"gameId\":" + Quote(gameId) + " }";
  return body;
}

str TEmailCaptureResource::GetDemographicsId(const str& gameId) {
  const std::string id = ToStd(gameId);
  const size_t dot = id.rfind('.');
  const std::string handle = dot == std::string::npos ? std::string() : id.substr(dot + 1);
  // An id without a dot, or ending in one, has no handle and goes straight to the fallback; an
  // empty handle would otherwise match a row that starts with "=".
  if (!handle.empty()) {
    const std::string rows = ToStd(FW51::TPlatform::GetSetting(kDemographicsSetting, str()));
    size_t start = 0;
    while (start <= rows.size()) {
      size_t end = rows.find(';', start);
      if (end == std::string::npos) end = rows.size();
      const std::string_view row(rows.data() + start, end - start);
      // Advanced before the row is tested, so a row without "=" is skipped and the loop still
      // ends. With rows "farm=77;town=88", the id "a.b.town" skips the first row and returns "88";
      // the first matching row wins.
      start = end + 1;
      const size_t equals = row.find('=');
      if (equals != std::string_view::npos && row.substr(0, equals) == handle) {
        return ToStr(std::string(row.substr(equals + 1)));
      }
    }
  }
  std::string fallback = id;
  for (char& c : fallback) {
    if (c == '.') c = '_';
  }
  return ToStr(fallback);
}

str TEmailCaptureResource::MaskAddress(const str& address) {
  const std::string text = ToStd(address);
  const size_t at = text.rfind('@');
  // Without an "@" there is no domain to keep, so the whole text is hidden.
  if (at == std::string::npos) return "***";
  // The first character whole, even when it takes several bytes.
  size_t first = 0;
  // Bytes of the form 10xxxxxx continue a UTF-8 character. For a leading "é" (C3 A9) first moves
  // from 1 to 2, so the character is not split. An empty local part leaves first at 0.
  if (at > 0) {
    first = 1;
    while (first < at && (static_cast<unsigned char>(text[first]) & 0xC0) == 0x80) ++first;
  }
  return ToStr(text.substr(0, first) + "***" + text.substr(at));
}

void TEmailCaptureResource::OnResponse(const str& body, int status) {
  if (status == 200 || status == 204) {
    FW51::TSystem::DebugOut(kSentOk);
    TCoreServicesSettings::SendMetricsEvent(kSendOkEvent);
    return;
  }
  bool errorStatus = false;
  for (int code : kErrorStatuses) errorStatus = errorStatus || code == status;
  if (!errorStatus) {
    FW51::TSystem::DebugOut(FW51::Format(kUnknownStatus, status));
    return;
  }
  Json::Value reply;
  // The object test must come before isMember, which jsoncpp allows only on objects and null. A
  // reply lacking either member is dropped without a trace line.
  if (!ParseJsonText(ToStd(body), reply) || !reply.isObject() || !reply.isMember(kMessageMember) ||
      !reply.isMember(kErrorCodeMember)) {
    return;
  }
  const Json::Value& message = reply[kMessageMember];
  const Json::Value& code = reply[kErrorCodeMember];
  // A member of the wrong type becomes an empty text or 0, which avoids a failing jsoncpp
  // conversion.
  const std::string text = message.isString() ? Printable(message.asString()) : std::string();
  const int number = code.isInt() ? code.asInt() : 0;
  FW51::TSystem::DebugOut(FW51::Format(kServerError, ToStr(text), number));
}

void TEmailCaptureResource::OnFailure(int status) {
  FW51::TSystem::DebugOut(FW51::Format(kFailure, status));
}
