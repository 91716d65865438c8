/*
 * Holds a game-state handler whose queries echo the value or answer 0, and the parts of a status
 * line. A block asks its values in order, and each reads the log's stored values, its stopwatches
 * or a fixed text.
 */
#include "platform/game_state_handler.h"

#include "platform/game_state_log.h"

FW51::str TGameStateHandler::QueryState(const FW51::str&, const FW51::str& value) { return value; }

int TGameStateHandler::QueryRestartMode() { return 0; }

int TGameStateHandler::QueryJumpToMenu() { return 0; }

int TGameStateHandler::QueryMuteGame() { return 0; }

int TGameStateHandler::QueryReserved() { return 0; }

void TGameStateHandler::Flush() { flushed = true; }

namespace FW51 {

str TStatusValue::GetValue(TGameStateLog& log) const {
  const auto it = log.values.find(name);
  return it == log.values.end() ? str() : it->second;
}

str TElapsedTimeValue::GetValue(TGameStateLog& log) const {
  // Whole seconds, cut and not rounded: 1999 ms gives "1".
  return str::Format("%d", log.GetStopwatchMs(name) / 1000);
}

str TConstValue::GetValue(TGameStateLog&) const { return text; }

void TStatusBlock::GetValues(TGameStateLog& log, std::vector<str>& out) const {
  for (const auto& value : values) out.push_back(value->GetValue(log));
}

}  // namespace FW51
