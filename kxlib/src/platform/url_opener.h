#pragma once
// Handing URLs to the desktop: the schemes we open, percent-escaping, the opener itself, and
// UrlConnection, which loads an address first and opens the one finally reached.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/url_connection.h"

namespace FW51 {

// True for an http, https or mailto URL (the scheme in any case) with something after the
// scheme ("//" and a host for the web ones): nothing else is opened.
bool IsOpenableUrl(std::string_view url);
// True for such an http or https URL, the ones with redirects to follow.
bool IsWebUrl(std::string_view url);
// Percent-escapes (UTF-8) every byte that may not stand in a URL: controls, space, bytes from
// 0x7f up and " < > \ ^ ` { | }. Reserved characters and existing escapes stay.
std::string EscapeUrl(std::string_view url);
// Told whether a page opened.
using TUrlOpened = std::function<void(bool opened)>;
// Hands an openable URL to the desktop's opener, xdg-open, run as a process of its own (SDL's
// opener answers success even when there is none to run). `done`, when given, hears whether
// the page opened: false at once for a refused URL (a trace line) or an opener that could not
// start (none on the PATH); later, from PollUrlOpeners, true once the opener ended with status 0
// or still runs after kOpenerPatienceMs (it shows the page itself), false when it ended with
// another status (no program for the page). The answer: false when refused or not started.
// With the setting "openurl.dryrun" on, the URL is only traced as "OpenURL: <url>" and opened.
bool OpenUrlInBrowser(const std::string& url, TUrlOpened done = {});
// Milliseconds of real time an opener may run before its page counts as opened.
inline constexpr int kOpenerPatienceMs = 5000;
// Reaps the openers that ended and tells each caller once; the frame's tick calls it, so the
// frame loop never waits for an opener.
void PollUrlOpeners();
// Opens a link of the game's own pages (a screen's "http=" button, a cross-sell link) through
// TPlatformData::OpenBrowser. Only http and https pages: any other scheme is a trace line and
// event 16. True when the page was handed over.
bool OpenWebLink(std::string_view url);

// Raises event 17 (opened) or 16 through TPlatformServices::RaiseEvent.
void RaiseUrlResult(bool opened);

// Loads an http or https address, following its redirects, and opens the address finally
// reached (the given one when nothing redirected); raises event 17 when it was opened and 16
// when loading failed or the address was refused.
class UrlConnection : private TUrlConnectionDelegate {
 public:
  UrlConnection() = default;
  ~UrlConnection() override;
  UrlConnection(const UrlConnection&) = delete;
  UrlConnection& operator=(const UrlConnection&) = delete;

  // Cancels a running load and starts one for the URL; event 16 at once when it cannot start.
  void openURL(const std::string& url);
  // Cancels a running load; no event follows.
  void cancel();
  bool IsLoading() const { return mConnection && mConnection->IsRunning(); }
  // The address the running or last load reached so far; "" before its response.
  const std::string& mLatestURL() const { return mLatest; }

 private:
  void OnResponse(TUrlConnection& connection, const TUrlResponse& response) override;
  bool OnData(TUrlConnection& connection, const char* bytes, size_t count) override;
  void OnFail(TUrlConnection& connection, const std::string& error) override;
  void OnFinish(TUrlConnection& connection) override;

  // Raises the result event; a handler may open the next URL from inside it.
  void Raise(bool opened);

  // Kept after it ends: a connection may not be deleted inside its own callbacks, so one
  // replaced from inside them waits in mRetired until the next safe moment.
  std::unique_ptr<TUrlConnection> mConnection;
  std::vector<std::unique_ptr<TUrlConnection>> mRetired;
  bool mInCallback = false;
  std::string mRequested;
  std::string mLatest;
};

}  // namespace FW51
