#pragma once
// The game-centre service of this build: there is none on the desktop, so every sign-in and
// every request fails with "not available" (never "cancelled") and no screen is shown.
#include "mobile/gamecenter/game_center_service.h"

class TLocalGameCenterService : public TGameCenterService {
 public:
  // The error every request answers.
  static TGameCenterError NotAvailable();

  bool IsAuthenticated() override { return false; }
  TGameCenterPlayer GetLocalPlayer() override { return {}; }
  void Authenticate(TDone done) override;
  void LoadCategories(TCategoriesDone done) override;
  void LoadScores(const FW51::str& category, int first, int count, TScoresDone done) override;
  void ReportScore(const TGameCenterScore& score, TDone done) override;
  void LoadPlayers(const std::vector<FW51::str>& playerIds, TPlayersDone done) override;
  void LoadFriends(TPlayersDone done) override;
  void ReportAchievement(const TGameCenterAchievement& achievement, TDone done) override;
  void ResetAchievements(TDone done) override;
  void LoadAchievements(TAchievementsDone done) override;
  void LoadAchievementDescriptions(TDescriptionsDone done) override;
  bool CanComposeFriendRequest() override { return false; }
  bool PresentScreen(const std::shared_ptr<TGameCenterScreen>& screen,
                     std::function<void()> didFinish) override;
  void DismissScreen(const std::shared_ptr<TGameCenterScreen>&) override {}
};
