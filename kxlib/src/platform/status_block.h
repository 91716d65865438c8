#pragma once
// The status blocks through which metrics handlers gather several values into one event
// ("begin-status" name, "add-value"/"add-state"/"add-timer" lines, "end-status").
#include <memory>
#include <vector>

#include "core/str.h"
#include "windows/game_state_handler.h"

namespace FW51 {

class TGameStateLog;

// One value of a status block, evaluated when the block is written.
class TGameStateValue {
 public:
  virtual ~TGameStateValue() = default;
  virtual str GetValue(TGameStateLog& log) const = 0;
};

// The last value set under a game-state name; empty when never set.
class TStatusValue : public TGameStateValue {
 public:
  explicit TStatusValue(const str& name) : name(name) {}
  str GetValue(TGameStateLog& log) const override;

 private:
  str name;
};

// A stopwatch's whole seconds (a running one counts to now); 0 when there is none.
class TElapsedTimeValue : public TGameStateValue {
 public:
  explicit TElapsedTimeValue(const str& name) : name(name) {}
  str GetValue(TGameStateLog& log) const override;

 private:
  str name;
};

class TConstValue : public TGameStateValue {
 public:
  explicit TConstValue(const str& text) : text(text) {}
  str GetValue(TGameStateLog& log) const override;

 private:
  str text;
};

// One event: a name and its values in the order added. Copies share the value objects.
class TStatusBlock {
 public:
  explicit TStatusBlock(const str& name = str()) : name(name) {}
  virtual ~TStatusBlock() = default;
  TStatusBlock(const TStatusBlock&) = default;
  TStatusBlock& operator=(const TStatusBlock&) = default;

  void AddValue(std::shared_ptr<TGameStateValue> value) { values.push_back(std::move(value)); }
  void SetName(const str& newName) { name = newName; }
  const str& GetName() const { return name; }
  size_t GetValueCount() const { return values.size(); }
  // Appends every value's text, in order.
  void GetValues(TGameStateLog& log, std::vector<str>& out) const;

 private:
  str name;
  std::vector<std::shared_ptr<TGameStateValue>> values;
};

}  // namespace FW51
