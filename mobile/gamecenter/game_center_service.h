#pragma once
// What the game-centre connector asks of a game-centre service: sign-in of the local player,
// leaderboard categories, scores and players, achievements and their descriptions, friends,
// and the service's own screens. Completions run on the main thread, except those of
// achievement reports made from the connector's retry thread, which may run on that thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/str.h"

struct TGameCenterError {
  static constexpr const char* kDomain = "gamecenter";
  // Codes of kDomain.
  static constexpr int kCancelled = 2;
  static constexpr int kNotAvailable = 3;

  FW51::str domain;
  int code = 0;
  FW51::str description;

  // The player cancelled the sign-in.
  bool IsCancelled() const { return domain == kDomain && code == kCancelled; }
};

// Empty on success.
using TGameCenterResult = std::optional<TGameCenterError>;

struct TGameCenterPlayer {
  FW51::str playerId;
  FW51::str alias;
};

struct TGameCenterScore {
  FW51::str category;
  FW51::str playerId;
  int64_t value = 0;
  int rank = 0;  // 1 for the first place
};

struct TGameCenterAchievement {
  FW51::str identifier;
  double percentComplete = 0.0;
};

struct TGameCenterAchievementDescription {
  FW51::str identifier;
  FW51::str title;
  FW51::str description;
  int maximumPoints = 0;
};

// One of the service's own screens.
struct TGameCenterScreen {
  enum class TKind { kLeaderboard, kAchievements, kFriendRequest };
  TKind kind = TKind::kLeaderboard;
  FW51::str category;                 // leaderboard; empty: the default one
  std::vector<FW51::str> recipients;  // friend request: player identifiers
};

class TGameCenterService {
 public:
  using TDone = std::function<void(const TGameCenterResult&)>;
  using TCategoriesDone =
      std::function<void(const std::vector<FW51::str>& categories, const TGameCenterResult&)>;
  // The scores of the range and the local player's score (none when the player has none).
  using TScoresDone = std::function<void(const std::vector<TGameCenterScore>& scores,
                                         const std::optional<TGameCenterScore>& localScore,
                                         const TGameCenterResult&)>;
  using TPlayersDone =
      std::function<void(const std::vector<TGameCenterPlayer>& players, const TGameCenterResult&)>;
  using TAchievementsDone = std::function<void(
      const std::vector<TGameCenterAchievement>& achievements, const TGameCenterResult&)>;
  using TDescriptionsDone =
      std::function<void(const std::vector<TGameCenterAchievementDescription>& descriptions,
                         const TGameCenterResult&)>;

  TGameCenterService() = default;
  TGameCenterService(const TGameCenterService&) = delete;
  TGameCenterService& operator=(const TGameCenterService&) = delete;
  virtual ~TGameCenterService() = default;

  // The local player and whether a sign-in of it succeeded.
  virtual bool IsAuthenticated() = 0;
  virtual TGameCenterPlayer GetLocalPlayer() = 0;
  virtual void Authenticate(TDone done) = 0;

  virtual void LoadCategories(TCategoriesDone done) = 0;
  // Places first to first + count - 1 of the category.
  virtual void LoadScores(const FW51::str& category, int first, int count, TScoresDone done) = 0;
  virtual void ReportScore(const TGameCenterScore& score, TDone done) = 0;
  virtual void LoadPlayers(const std::vector<FW51::str>& playerIds, TPlayersDone done) = 0;
  // The local player's friends.
  virtual void LoadFriends(TPlayersDone done) = 0;

  // May be called from the connector's retry thread while the main thread uses the service.
  virtual void ReportAchievement(const TGameCenterAchievement& achievement, TDone done) = 0;
  virtual void ResetAchievements(TDone done) = 0;
  virtual void LoadAchievements(TAchievementsDone done) = 0;
  virtual void LoadAchievementDescriptions(TDescriptionsDone done) = 0;

  virtual bool CanComposeFriendRequest() = 0;
  // Shows the screen modally over the program's window; false when there is no window to show
  // it from. didFinish runs when the player is done with it.
  virtual bool PresentScreen(const std::shared_ptr<TGameCenterScreen>& screen,
                             std::function<void()> didFinish) = 0;
  virtual void DismissScreen(const std::shared_ptr<TGameCenterScreen>& screen) = 0;
};
