#pragma once
// Post settings and exit statistics: when "postmetrics" is on and "site" names the maker's web
// site, the engine fetches "user:postsettings.xml" from the site at shutdown (it can switch
// reporting off for a while) and then posts the play-test log "user:metrics.txt" as a form.
class TiXmlDocument;

namespace FW51 {

// Whether reporting is allowed: "postmetrics" on, "site" set and the post settings not
// switching it off. With fetch, the post settings are first downloaded from the site (the call
// waits for the reply, at most 15 s or the setting "postmetricswait" in milliseconds, and takes
// at most 64 KiB) and read again.
bool PostSettings(bool fetch);
// True when "user:postsettings.xml" switches reporting off today.
bool IsPostMetricsDisabled();
// The same for a parsed post-settings document and a date written YYYYMMDD: its element
// "disablepostmetrics" with "until" negative (for good) or a date after today.
bool IsPostMetricsDisabled(const TiXmlDocument& document, int today);
// Posts the exit statistics with the play-test log and waits for the reply, as long as the
// post settings at most; nothing when the log is missing or empty, or no "site" is set.
void PostExitStats();

}  // namespace FW51
