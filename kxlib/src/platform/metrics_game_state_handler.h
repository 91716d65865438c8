#pragma once
// The base of the metrics handlers: parses the begin-/add-/end- lines out of the stream of
// game-state values into status blocks and decides when each block is written (WriteEntry):
// a status block at its end line, a session block when the store ends, an elapsed block once
// the play time reaches its minutes. Plain values go to the play-test log.
#include <map>
#include <memory>

#include "platform/game_state_log.h"
#include "platform/status_block.h"

namespace FW51 {

class TMetricsGameStateHandler : public TGameStateHandler {
 public:
  static constexpr const char kErrorLineName[] = "TGlimpseHandlerError";

  // Parser states.
  enum : int {
    kIdle = 0,
    kInSession = 1,
    kInStatus = 2,
    kInElapsed = 3,
    kSkippingElapsed = 4,
  };

  TMetricsGameStateHandler() = default;
  // Saves the play time. Derived handlers write their due blocks first (FlushDue in their
  // destructors), while their WriteEntry still runs.
  ~TMetricsGameStateHandler() override;

  // Always false: a metrics handler never hides a value from later handlers.
  bool OnState(const str& name, const str& value) override;
  str QueryState(const str& name, const str& value) override;
  int QueryRestartMode() override;
  int QueryJumpToMenu() override;
  int QueryMuteGame() override;
  int QueryReserved() override;
  // Writes every session block, in name order.
  void Flush() override;

  // Writes one finished block.
  virtual void WriteEntry(const TStatusBlock& block, TGameStateLog& log) = 0;

  TGameStateLog& GetLog() { return log; }
  int GetParserState() const { return state; }
  bool IsReady() const { return ready; }

 protected:
  // Writes every elapsed block whose minutes of play time have come, once the output place is
  // known; a block still being filled waits for its end line.
  void FlushDue();

 private:
  // The block parser; true when it consumed the line.
  bool ParseLine(const str& name, const str& value);
  void BeginElapsed(const str& name);
  void ProcessBlock(const str& name, const str& value);

  TGameStateLog log;
  int state = kIdle;
  bool ready = false;
  TStatusBlock* current = nullptr;
  std::unique_ptr<TStatusBlock> statusBlock;  // the open status block
  std::map<str, TStatusBlock> sessions;
  std::map<unsigned, TStatusBlock> elapsedBlocks;
  TStatusBlock skipBlock;
};

}  // namespace FW51
