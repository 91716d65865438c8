#pragma once
// The analytics handler: parses status blocks like every metrics handler and sends each
// finished block whose name matches an event of the analytics events file to the analytics
// client, its values under the event's parameter names.
#include <map>
#include <memory>
#include <vector>

#include "platform/metrics_game_state_handler.h"

class TAnalyticsGameStateHandler : public FW51::TMetricsGameStateHandler {
 public:
  // The analytics events file in the asset root.
  static constexpr const char kEventsFile[] = "assets/analytics_events.xml";

  // Starts the analytics session with the key and logs exceptions nothing caught.
  explicit TAnalyticsGameStateHandler(const FW51::str& applicationKey);
  ~TAnalyticsGameStateHandler() override;

  // A handler made from an events file: the root's "gameid" text is the key, each "event"
  // element (attribute "name") with its "parameter" children (attribute "name") an event.
  // Null when the file is missing, unreadable or gives no key. Empty names are skipped.
  static std::unique_ptr<TAnalyticsGameStateHandler> CreateFromEventsFile(
      const FW51::str& path = kEventsFile);

  // An event: an exact block name, or a prefix followed by "*" matching every block name that
  // starts with it. A pattern given again keeps its last list.
  void AddEvent(const FW51::str& pattern, const std::vector<FW51::str>& parameterNames);

  // Sends the block under its own name, value i under parameter name i (surplus dropped);
  // a block that matches no event is dropped.
  void WriteEntry(const FW51::TStatusBlock& block, FW51::TGameStateLog& log) override;

  // The parameter names for a block name: the exact event, else the first "*" pattern in
  // byte order that matches; null when none matches.
  const std::vector<FW51::str>* FindEvent(const FW51::str& blockName) const;

 private:
  std::map<FW51::str, std::vector<FW51::str>> events;
};
