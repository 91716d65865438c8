/*
 * Turns a stream of named game-state values into metric blocks and log entries. An incoming value
 * first lets due elapsed blocks out, then goes to the block parser, and it reaches the log only if
 * the parser did not take it. The parser fills the block that current points at, which lives in a
 * map, in statusBlock or in skipBlock. Elapsed blocks are held until an output place is set and
 * the play time reaches their minutes, while session blocks wait for Flush.
 */
#include "platform/metrics_game_state_handler.h"

#include <cstring>

namespace FW51 {
namespace {

constexpr const char kBeginStatus[] = "begin-status";
constexpr const char kBeginSession[] = "begin-session";
constexpr const char kBeginElapsed[] = "begin-elapsed";
constexpr const char kEndPrefix[] = "end-";
constexpr const char kAddState[] = "add-state";
constexpr const char kAddTimer[] = "add-timer";
constexpr const char kAddValue[] = "add-value";
constexpr const char kCommonDataDir[] = "commondatadir";
constexpr const char kUserDataDir[] = "userdatadir";
constexpr const char kOutputFile[] = "outputfile";
constexpr const char kBadTime[] = "Incorrect time value in: ";
// "begin-elapsed" and one separator character come before the minutes.
constexpr int kMinutesStart = 14;
constexpr unsigned kMsPerMinute = 60000;

bool StartsWith(const str& text, const char* prefix) {
  // Only the prefix's length is compared, so "end-" matches the end line of whatever kind of block
  // is open.
  return std::strncmp(text.c_str(), prefix, std::strlen(prefix)) == 0;
}

}  // namespace

TMetricsGameStateHandler::~TMetricsGameStateHandler() { log.SavePlayTime(); }

bool TMetricsGameStateHandler::OnState(const str& name, const str& value) {
  FlushDue();
  // While a block is open the parser consumes every line, so a folder or output-file value inside
  // a block never gets past this point.
  if (ParseLine(name, value) || name.Equals(kCommonDataDir)) return false;
  if (name.Equals(kUserDataDir)) {
    if (log.SetFolder(value)) {
      // The saved play time is loaded before ready lets FlushDue compare blocks against it; blocks
      // already due go out at the next call.
      log.LoadPlayTime();
      ready = true;
    }
    return false;
  }
  if (name.Equals(kOutputFile)) {
    if (log.SetOutputFile(value)) {
      log.LoadPlayTime();
      ready = true;
    }
    return false;
  }
  log.OnValue(name, value);
  log.values[name] = value;
  return false;
}

bool TMetricsGameStateHandler::ParseLine(const str& name, const str& value) {
  switch (state) {
    case kIdle:
      if (name.Equals(kBeginStatus)) {
        statusBlock = std::make_unique<TStatusBlock>(value);
        current = statusBlock.get();
        state = kInStatus;
        return true;
      }
      if (name.Equals(kBeginSession)) {
        // A repeated session name reopens the same block and adds to it. Map nodes do not move, so
        // current stays valid while other entries are inserted.
        current = &sessions[value];
        current->SetName(value);
        state = kInSession;
        return true;
      }
      if (StartsWith(name, kBeginElapsed)) {
        BeginElapsed(name);
        if (state == kInElapsed) current->SetName(value);
        return true;
      }
      return false;
    case kSkippingElapsed:
      if (StartsWith(name, kEndPrefix)) {
        state = kIdle;
        current = nullptr;
      }
      return true;
    default:
      ProcessBlock(name, value);
      return true;
  }
}

void TMetricsGameStateHandler::BeginElapsed(const str& name) {
  const auto minutes = static_cast<unsigned>(name.ToInt(kMinutesStart));
  if (minutes == 0) {
    log.WriteLine(kErrorLineName, {str(kBadTime) + name});
  } else if (minutes > log.GetBasePlayTimeMs() / kMsPerMinute) {
    // Whole minutes of the base play time are compared: with 300000 ms, a block for minute 5 is
    // skipped and one for minute 6 is kept.
    current = &elapsedBlocks[minutes];
    state = kInElapsed;
    return;
  }
  // A bad time, or one already past: the block's lines change nothing.
  current = &skipBlock;
  state = kSkippingElapsed;
}

void TMetricsGameStateHandler::ProcessBlock(const str& name, const str& value) {
  if (StartsWith(name, kEndPrefix)) {
    // Only a status block is written at its end line, and before the reset, because current points
    // into it. Session and elapsed blocks stay in their maps.
    if (state == kInStatus) {
      WriteEntry(*current, log);
      statusBlock.reset();
    }
    current = nullptr;
    state = kIdle;
  } else if (name.Equals(kAddState)) {
    current->AddValue(std::make_shared<TStatusValue>(value));
  } else if (name.Equals(kAddTimer)) {
    current->AddValue(std::make_shared<TElapsedTimeValue>(value));
  } else if (name.Equals(kAddValue)) {
    current->AddValue(std::make_shared<TConstValue>(value));
  }
}

void TMetricsGameStateHandler::FlushDue() {
  while (ready && !elapsedBlocks.empty()) {
    auto first = elapsedBlocks.begin();
    if (state == kInElapsed && current == &first->second) return;
    // The map is sorted by minutes, so if the first block is not due, none is. At 119999 ms the
    // division gives 1 and a block for minute 2 waits; at 120000 ms it is written.
    if (log.GetPlayTimeMs() / kMsPerMinute < first->first) return;
    WriteEntry(first->second, log);
    elapsedBlocks.erase(first);
  }
}

str TMetricsGameStateHandler::QueryState(const str& name, const str& value) {
  // Queries flush too, so a block can come due even when no new value arrives.
  FlushDue();
  return log.QueryElapsed(name, value);
}

int TMetricsGameStateHandler::QueryRestartMode() {
  FlushDue();
  return 0;
}

int TMetricsGameStateHandler::QueryJumpToMenu() {
  FlushDue();
  return 0;
}

int TMetricsGameStateHandler::QueryMuteGame() {
  FlushDue();
  return 0;
}

int TMetricsGameStateHandler::QueryReserved() {
  FlushDue();
  return 0;
}

void TMetricsGameStateHandler::Flush() {
  for (const auto& [name, block] : sessions) WriteEntry(block, log);
  TGameStateHandler::Flush();
}

}  // namespace FW51
