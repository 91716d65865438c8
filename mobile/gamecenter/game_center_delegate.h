#pragma once
// The listener a user of the game-centre connector passes in to learn the outcome of its
// requests. Every operation runs on the main thread; the default does nothing.
#include "core/str.h"

class TGameCenterDelegate {
 public:
  TGameCenterDelegate() = default;
  TGameCenterDelegate(const TGameCenterDelegate&) = delete;
  TGameCenterDelegate& operator=(const TGameCenterDelegate&) = delete;
  virtual ~TGameCenterDelegate() = default;

  virtual void OnAuthenticated() {}
  virtual void OnLeaderboardDataLoaded() {}
  // A request failed; the connector has forgotten this listener.
  virtual void OnError() {}
  // The player cancelled the sign-in; the connector has forgotten this listener.
  virtual void OnCancelled() {}
  virtual void OnAchievementsLoaded() {}
  virtual void OnAchievementsReset() {}
  // An achievement reached 100 percent.
  virtual void OnAchievementCompleted(const FW51::str& identifier) { (void)identifier; }
  virtual void OnFriendsLoaded() {}
};
