/*
 * Matches finished status blocks against a table of events and logs those that match.
 * CreateFromEventsFile reads the key and the table from XML; AddEvent fills the same table
 * directly. WriteEntry then looks up each block by name through FindEvent, pairs its values with
 * the parameter names by position and passes the result to the shared analytics client.
 * Constructing a handler already has an effect: it starts a session, which writes a line to the
 * log.
 */
#include "platform/analytics_game_state_handler.h"

#include <algorithm>
#include <cstring>

#include "core/xml_document.h"
#include "platform/analytics_client.h"

namespace {

constexpr const char kGameIdElement[] = "gameid";
constexpr const char kEventElement[] = "event";
constexpr const char kParameterElement[] = "parameter";
constexpr const char kNameAttribute[] = "name";

// The name attribute, empty when missing.
FW51::str NameOf(const TiXmlElement& element) {
  const char* name = element.Attribute(kNameAttribute);
  return FW51::str(name ? name : "");
}

}  // namespace

TAnalyticsGameStateHandler::TAnalyticsGameStateHandler(const FW51::str& applicationKey) {
  FW51::TAnalyticsClient::InstallUncaughtExceptionHandler();
  FW51::TAnalyticsClient::GetInstance().StartSession(applicationKey);
}

// Flushed here and not left to the base class: once this destructor has ended, a virtual call no
// longer reaches this WriteEntry and the event table is gone.
TAnalyticsGameStateHandler::~TAnalyticsGameStateHandler() { FlushDue(); }

std::unique_ptr<TAnalyticsGameStateHandler> TAnalyticsGameStateHandler::CreateFromEventsFile(
    const FW51::str& path) {
  FW51::TXmlDocument document;
  if (!document.LoadFileByName(path)) return nullptr;
  const TiXmlElement* root = document.RootElement();
  const TiXmlElement* gameId = root ? root->FirstChildElement(kGameIdElement) : nullptr;
  const char* key = gameId ? gameId->GetText() : nullptr;
  // Checked before the handler is made, because its constructor logs a session line; a file
  // without a key leaves no trace in the log.
  if (!key || !*key) return nullptr;

  auto handler = std::make_unique<TAnalyticsGameStateHandler>(FW51::str(key));
  for (const TiXmlElement* event = root->FirstChildElement(kEventElement); event;
       event = event->NextSiblingElement(kEventElement)) {
    const FW51::str name = NameOf(*event);
    if (name.IsEmpty()) continue;
    std::vector<FW51::str> parameters;
    for (const TiXmlElement* parameter = event->FirstChildElement(kParameterElement); parameter;
         parameter = parameter->NextSiblingElement(kParameterElement)) {
      const FW51::str parameterName = NameOf(*parameter);
      // A skipped name takes up no position, so later names move up: "level", "", "score" becomes
      // level, score, and the second value goes to score.
      if (!parameterName.IsEmpty()) parameters.push_back(parameterName);
    }
    handler->AddEvent(name, parameters);
  }
  return handler;
}

void TAnalyticsGameStateHandler::AddEvent(const FW51::str& pattern,
                                          const std::vector<FW51::str>& parameterNames) {
  events[pattern] = parameterNames;
}

const std::vector<FW51::str>* TAnalyticsGameStateHandler::FindEvent(
    const FW51::str& blockName) const {
  if (const auto exact = events.find(blockName); exact != events.end()) return &exact->second;
  for (const auto& [pattern, names] : events) {
    const char* star = std::strchr(pattern.c_str(), '*');
    if (!star) continue;
    // Only the text before the first star counts, so "Lev*ignored" acts as "Lev*". A lone "*" has
    // a prefix of 0 bytes, and comparing 0 bytes matches every name, the empty one too.
    const size_t prefix = static_cast<size_t>(star - pattern.c_str());
    if (std::strncmp(blockName.c_str(), pattern.c_str(), prefix) == 0) return &names;
  }
  return nullptr;
}

void TAnalyticsGameStateHandler::WriteEntry(const FW51::TStatusBlock& block,
                                            FW51::TGameStateLog& log) {
  std::vector<FW51::str> values;
  block.GetValues(log, values);
  const std::vector<FW51::str>* names = FindEvent(block.GetName());
  if (!names) return;
  std::map<FW51::str, FW51::str> parameters;
  // The shorter list decides: values beyond the names are dropped, and names beyond the values are
  // left out of the event.
  const size_t count = std::min(names->size(), values.size());
  for (size_t i = 0; i < count; ++i) parameters[(*names)[i]] = values[i];
  FW51::TAnalyticsClient::GetInstance().LogEvent(block.GetName(), parameters);
}
