/*
 * Turns status values into text when a block is written: a state looked up by name, a stopwatch
 * cut to whole seconds (1999 ms gives 1), or fixed text.
 */
#include "platform/status_block.h"

#include "platform/game_state_log.h"

namespace FW51 {

str TStatusValue::GetValue(TGameStateLog& log) const {
  const auto it = log.values.find(name);
  return it == log.values.end() ? str() : it->second;
}

str TElapsedTimeValue::GetValue(TGameStateLog& log) const {
  return str::Format("%d", log.GetStopwatchMs(name) / 1000);
}

str TConstValue::GetValue(TGameStateLog&) const { return text; }

void TStatusBlock::GetValues(TGameStateLog& log, std::vector<str>& out) const {
  for (const auto& value : values) out.push_back(value->GetValue(log));
}

}  // namespace FW51
