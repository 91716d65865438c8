#include "platform/url_opener.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>

#include "core/platform.h"
#include "core/system.h"
#include "platform/platform_data.h"
#include "platform/platform_services.h"
#include "windows/event.h"

namespace FW51 {
namespace {

constexpr const char kDryRunSetting[] = "openurl.dryrun";
constexpr const char kDryRunLine[] = "OpenURL: %s";
constexpr const char kRefused[] = "OpenURL: refused \"%s\": only http, https and mailto URLs open";
constexpr const char kOpenFailed[] = "OpenURL: could not open \"%s\": %s";
constexpr const char kLinkRefused[] =
    "OpenURL: refused link \"%s\": only http and https pages open";
constexpr const char kLoadFailed[] = "OpenURL: could not load \"%s\": %s";
constexpr std::string_view kMailtoScheme = "mailto";
constexpr std::string_view kOpenableSchemes[] = {"http", "https", kMailtoScheme};
constexpr std::string_view kWebSchemes[] = {"http", "https"};
constexpr std::string_view kUnsafeCharacters = " \"<>\\^`{|}";

// The scheme in lower case: the letters, digits, '+', '-' and '.' before the first ':'.
std::string SchemeOf(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::string();
  std::string scheme;
  for (char c : url.substr(0, colon)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (!std::isalnum(u) && c != '+' && c != '-' && c != '.') return std::string();
    scheme.push_back(static_cast<char>(std::tolower(u)));
  }
  return scheme;
}

// The URL has one of the schemes and something after it: a host after "//" for the web
// schemes, an address for mailto.
template <size_t N>
bool HasScheme(std::string_view url, const std::string_view (&schemes)[N]) {
  const std::string scheme = SchemeOf(url);
  if (std::find(std::begin(schemes), std::end(schemes), scheme) == std::end(schemes)) {
    return false;
  }
  std::string_view rest = url.substr(scheme.size() + 1);
  if (scheme != kMailtoScheme) {
    if (!rest.starts_with("//")) return false;
    rest.remove_prefix(2);
  }
  return !rest.empty();
}

}  // namespace

void RaiseUrlResult(bool opened) {
  TEvent event;
  event.type = opened ? TEvent::kUrlOpened : TEvent::kUrlFailed;
  TPlatformServices::RaiseEvent(event);
}

bool IsOpenableUrl(std::string_view url) { return HasScheme(url, kOpenableSchemes); }

bool IsWebUrl(std::string_view url) { return HasScheme(url, kWebSchemes); }

std::string EscapeUrl(std::string_view url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string escaped;
  for (char c : url) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (u > 0x20 && u < 0x7f && kUnsafeCharacters.find(c) == std::string_view::npos) {
      escaped.push_back(c);
      continue;
    }
    escaped.push_back('%');
    escaped.push_back(kHex[u >> 4]);
    escaped.push_back(kHex[u & 0x0f]);
  }
  return escaped;
}

bool OpenUrlInBrowser(const std::string& url) {
  // Anything that made it here unescaped could end the URL early or start an option.
  const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (!plain || !IsOpenableUrl(url)) {
    TSystem::DebugOut(str::Format(kRefused, url.c_str()));
    return false;
  }
  if (TPlatform::GetSettingBool(kDryRunSetting)) {
    TSystem::DebugOut(str::Format(kDryRunLine, url.c_str()));
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    TSystem::DebugOut(str::Format(kOpenFailed, url.c_str(), SDL_GetError()));
    return false;
  }
  return true;
}

bool OpenWebLink(std::string_view url) {
  const std::string text(url);
  if (!IsWebUrl(text)) {
    TSystem::DebugOut(str::Format(kLinkRefused, text.c_str()));
    RaiseUrlResult(false);
    return false;
  }
  TPlatformData::OpenBrowser(text.c_str());
  return true;
}

UrlConnection::~UrlConnection() { cancel(); }

void UrlConnection::openURL(const std::string& url) {
  cancel();
  if (mInCallback) {
    mRetired.push_back(std::move(mConnection));
  } else {
    mRetired.clear();
    mConnection.reset();
  }
  mLatest.clear();
  mRequested = url;
  if (!IsWebUrl(url)) {
    TSystem::DebugOut(str::Format(kRefused, url.c_str()));
    RaiseUrlResult(false);
    return;
  }
  TUrlRequest request;
  request.url = url;
  mConnection = TUrlConnection::Create(request, this);
  if (!mConnection) {
    TSystem::DebugOut(str::Format(kLoadFailed, url.c_str(), "no connection"));
    RaiseUrlResult(false);
  }
}

void UrlConnection::cancel() {
  if (mConnection) mConnection->Cancel();
}

void UrlConnection::OnResponse(TUrlConnection&, const TUrlResponse& response) {
  mLatest = response.url;
}

bool UrlConnection::OnData(TUrlConnection&, const char*, size_t) { return true; }

void UrlConnection::OnFail(TUrlConnection&, const std::string& error) {
  TSystem::DebugOut(str::Format(kLoadFailed, mRequested.c_str(), error.c_str()));
  Raise(false);
}

void UrlConnection::OnFinish(TUrlConnection&) { Raise(OpenUrlInBrowser(mLatest)); }

void UrlConnection::Raise(bool opened) {
  mInCallback = true;
  RaiseUrlResult(opened);
  mInCallback = false;
}

}  // namespace FW51
