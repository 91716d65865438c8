/*
 * Answers the movie calls with failure or the caller's own default and keeps no state.
 */
#include "windows/movie_player.h"

namespace FW51 {

bool TMoviePlayer::Open(bool, bool) { return false; }

bool TMoviePlayer::SetVariable(const str&, const str&) { return false; }

str TMoviePlayer::GetVariable(const str&, const str& defaultValue) const { return defaultValue; }

}  // namespace FW51
