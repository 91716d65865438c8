#pragma once
// The play-test handler: writes every finished status block as a line of the play-test log.
// The platform object registers one when "firstpeek" is on or posting is allowed.
#include "platform/metrics_game_state_handler.h"

namespace FW51 {

class TFirstPeekHandler : public TMetricsGameStateHandler {
 public:
  TFirstPeekHandler() = default;
  // Writes the blocks that are due, then the base saves the play time.
  ~TFirstPeekHandler() override;

  // One log line: the block's name and its values.
  void WriteEntry(const TStatusBlock& block, TGameStateLog& log) override;
};

}  // namespace FW51
