#include "platform/url_opener.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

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
constexpr const char kOpenerFailed[] =
    "OpenURL: could not open \"%s\": the opener ended with status %d";
// The desktop's opener of pages and mail, found on the PATH.
constexpr const char kOpener[] = "xdg-open";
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

using TSteadyClock = std::chrono::steady_clock;

// An opener started and not yet reaped; done is emptied once its caller was told.
struct TOpener {
  pid_t pid = 0;
  TSteadyClock::time_point started;
  std::string url;
  TUrlOpened done;
};

std::vector<TOpener>& Openers() {
  static auto* openers = new std::vector<TOpener>;
  return *openers;
}

// Tells the caller once; the callback may start another opener.
void Tell(TUrlOpened done, bool opened) {
  if (done) done(opened);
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

bool OpenUrlInBrowser(const std::string& url, TUrlOpened done) {
  // Anything that made it here unescaped could end the URL early or start an option.
  const bool plain = std::none_of(url.begin(), url.end(), [](char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u <= 0x20 || u == 0x7f;
  });
  if (!plain || !IsOpenableUrl(url)) {
    TSystem::DebugOut(str::Format(kRefused, url.c_str()));
    Tell(std::move(done), false);
    return false;
  }
  if (TPlatform::GetSettingBool(kDryRunSetting)) {
    TSystem::DebugOut(str::Format(kDryRunLine, url.c_str()));
    Tell(std::move(done), true);
    return true;
  }
  pid_t pid = 0;
  std::string opener = kOpener;
  std::string argument = url;
  char* const argv[] = {opener.data(), argument.data(), nullptr};
  const int error = posix_spawnp(&pid, kOpener, nullptr, nullptr, argv, environ);
  if (error != 0) {
    TSystem::DebugOut(str::Format(kOpenFailed, url.c_str(), std::strerror(error)));
    Tell(std::move(done), false);
    return false;
  }
  Openers().push_back({pid, TSteadyClock::now(), url, std::move(done)});
  return true;
}

void PollUrlOpeners() {
  std::vector<TOpener>& openers = Openers();
  const auto now = TSteadyClock::now();
  for (size_t i = 0; i < openers.size();) {
    int status = 0;
    const pid_t ended = waitpid(openers[i].pid, &status, WNOHANG);
    if (ended == 0 || (ended < 0 && errno == EINTR)) {
      // Still running: a page shown by the opener itself keeps it running.
      const auto running = now - openers[i].started;
      if (openers[i].done && running >= std::chrono::milliseconds(kOpenerPatienceMs)) {
        TUrlOpened done = std::exchange(openers[i].done, nullptr);
        Tell(std::move(done), true);
      }
      ++i;
      continue;
    }
    // A child the system reaped by itself left no status: its page counts as opened.
    const bool opened = ended < 0 || (WIFEXITED(status) && WEXITSTATUS(status) == 0);
    TOpener opener = std::move(openers[i]);
    openers.erase(openers.begin() + static_cast<std::ptrdiff_t>(i));
    if (!opened) {
      const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      TSystem::DebugOut(str::Format(kOpenerFailed, opener.url.c_str(), code));
    }
    Tell(std::move(opener.done), opened);
  }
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

void UrlConnection::OnFinish(TUrlConnection&) {
  // A refused address is answered at once, inside this callback, where a handler may open the
  // next URL; an opener's answer comes later from PollUrlOpeners.
  mInCallback = true;
  OpenUrlInBrowser(mLatest, RaiseUrlResult);
  mInCallback = false;
}

void UrlConnection::Raise(bool opened) {
  mInCallback = true;
  RaiseUrlResult(opened);
  mInCallback = false;
}

}  // namespace FW51
