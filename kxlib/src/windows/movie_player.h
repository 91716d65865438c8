#pragma once
// The movie player behind the window script's movie functions. This platform plays no movies:
// a player opens nothing and never plays.
#include "core/str.h"

namespace FW51 {

class TMoviePlayer {
 public:
  explicit TMoviePlayer(const str& movieName) : name(movieName) {}
  virtual ~TMoviePlayer() = default;

  // False: there is nothing to open.
  virtual bool Open(bool translate, bool allowInput);
  virtual bool IsPlaying() const { return false; }
  virtual bool IsReady() const { return false; }
  virtual void Stop() {}
  // False: no movie plays whose variable could be set.
  virtual bool SetVariable(const str& variable, const str& value);
  // The default given.
  virtual str GetVariable(const str& variable, const str& defaultValue) const;

  const str& GetName() const { return name; }

 private:
  str name;
};

}  // namespace FW51
