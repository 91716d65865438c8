#pragma once
// The game-centre connector: the one process-wide link between the program and a game-centre
// service. It signs the local player in before every request, caches leaderboards, player
// records and achievements, shows the service's screens, and reports outcomes to a listener
// (TGameCenterDelegate) or to a LuaResponder. Achievement reports that fail are retried on a
// thread of the connector's own until they succeed or the connector is destroyed. Everything
// else runs on the main thread. The game does not create it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/str.h"
#include "mobile/gamecenter/game_center_service.h"

class LuaResponder;
class TGameCenterDelegate;

class GameCenterConnector {
 public:
  using TCallback = std::function<void()>;
  using TCategoriesCallback = std::function<void(const std::vector<FW51::str>&)>;

  static constexpr int kNumHiscores = 50;
  // How long the retry loop waits before it reports the failed achievements again.
  static constexpr std::chrono::seconds kRetryInterval{10000};

  // Makes the instance over the service (null: this build's, which is not available); an
  // existing instance is kept and answered.
  static GameCenterConnector* create(std::unique_ptr<TGameCenterService> service = nullptr);
  static GameCenterConnector* getInstance();
  // Deletes the instance; its retry thread is stopped and joined first.
  static void destroy();

  explicit GameCenterConnector(std::unique_ptr<TGameCenterService> service);
  GameCenterConnector(const GameCenterConnector&) = delete;
  GameCenterConnector& operator=(const GameCenterConnector&) = delete;
  ~GameCenterConnector();

  // Sign-in. The callback runs once the local player is signed in; a failure goes to
  // handleError instead.
  void authenticateUserWithCallback(TCallback callback);
  void authenticateUser();
  TGameCenterPlayer localPlayer();

  // The leaderboard categories, loaded once.
  void getCategoriesWithCallback(TCategoriesCallback callback);
  void getCategories();

  // Reports the value on the category's leaderboard; once it is in, that leaderboard is
  // reloaded by the next retrieval.
  void postScore(int64_t score, const FW51::str& category);

  // Shows the service's leaderboard screen for the category (empty: the default one).
  void displayLeaderboard(const FW51::str& category);
  void displayRootLeaderboard();
  void leaderboardViewControllerDidFinish();

  // Loads the top kNumHiscores of every category and the records of their players, then runs
  // the responder's success function, drops the responder and tells the listener. When all is
  // loaded already it only runs the success function and drops the responder.
  void retrieveLeaderboardData();
  void retrieveLeaderboardDataWithResponder(std::shared_ptr<LuaResponder> responder);
  void retrieveLeaderboardDataWithDelegate(TGameCenterDelegate* delegate);
  // The steps of the retrieval.
  void processLeaderboardData(const FW51::str& category,
                              const std::vector<TGameCenterScore>& scores,
                              const std::optional<TGameCenterScore>& localScore,
                              const TGameCenterResult& result);
  // Categories known and each one's scores loaded.
  bool hasLoadedLeaderboardCategories() const;
  // That, and at least one player record.
  bool hasLoadedLeaderboardData() const;
  void retrievePlayerDataForLeaderboards();
  void loadPlayerData(const std::vector<FW51::str>& playerIds);

  // Sets the achievement's percentage and reports it, unless it is complete already. A report
  // that fails waits in the retry list.
  void reportAchievementIdentifier(const FW51::str& identifier, double percentComplete);
  void resetAchievements();
  void loadAchievements();
  void loadAchievementsDesc();
  // The cached achievement, or a new one at 0 percent that is cached.
  std::shared_ptr<TGameCenterAchievement> getAchievementForIdentifier(const FW51::str& identifier);

  void displayAchievements();
  void achievementViewControllerDidFinish();

  // Shows the service's friend-request screen to the players when it can.
  void inviteFriends(const std::vector<FW51::str>& playerIds);
  bool canInviteFriendsWithModalView();
  void friendRequestComposeViewControllerDidFinish();
  void retrievePlayerFriends();

  void setDelegate(TGameCenterDelegate* delegate);
  TGameCenterDelegate* delegate() const { return _delegate; }
  void setResponder(std::shared_ptr<LuaResponder> responder);
  const std::shared_ptr<LuaResponder>& responder() const { return _responder; }

  // Tells the listener (cancel or error), forgets it, runs the responder's matching function
  // and drops the responder.
  void handleError(const TGameCenterError& error);

  // Views of the caches.
  const std::optional<std::vector<FW51::str>>& GetCategories() const { return _categories; }
  const std::map<FW51::str, std::map<int, TGameCenterScore>>& GetLeaderboards() const {
    return _leaderboards;
  }
  const std::map<FW51::str, TGameCenterScore>& GetPlayerScores() const { return _playerScores; }
  const std::map<FW51::str, TGameCenterPlayer>& GetPlayers() const { return _players; }
  const std::map<FW51::str, TGameCenterPlayer>& GetFriends() const { return _friends; }
  const std::map<FW51::str, std::shared_ptr<TGameCenterAchievement>>& GetAchievements() const {
    return achievementsDictionary;
  }
  const std::map<FW51::str, TGameCenterAchievementDescription>& GetAchievementDescriptions() const {
    return achievementDescDictionary;
  }
  size_t GetPendingScoreCount() const { return _pendingScores.size(); }
  // Identifiers of the achievements waiting for a retry.
  std::vector<std::string> GetWaitingAchievements();
  bool IsRetryRunning() const { return retryAchievementThreadSpawned.load(); }
  // The service's screen shown last of each kind, null when none is shown.
  const std::shared_ptr<TGameCenterScreen>& GetLeaderboardScreen() const {
    return _gkViewController;
  }
  const std::shared_ptr<TGameCenterScreen>& GetAchievementScreen() const {
    return _gkAchievementVC;
  }
  const std::shared_ptr<TGameCenterScreen>& GetFriendRequestScreen() const {
    return _gkFriendRequestVC;
  }
  // Tests shorten the retry wait.
  void SetRetryInterval(std::chrono::milliseconds interval);

 private:
  // An achievement waiting for a retry: plain text, since the retry thread reads it.
  struct TWaitingAchievement {
    std::string identifier;
    double percentComplete = 0.0;
  };

  // The retry loop (the body of the retry thread): waits the retry interval, reports every
  // waiting achievement again and repeats while any waits, until the connector is destroyed.
  void retryAchievementReporting();

  void getCategoriesWhileLoggedIn(TCategoriesCallback callback);
  void postScoreWhileLoggedIn(int64_t score, const FW51::str& category);
  void displayLeaderboardWhileLoggedIn(const FW51::str& category);
  void retrieveLeaderboardDataWhileLoggedIn();
  void reportAchievementWhileLoggedIn(const FW51::str& identifier, double percentComplete);
  void resetAchievementsWhileLoggedIn();
  void displayAchievementsWhileLoggedIn();
  void inviteFriendsWhileLoggedIn(const std::vector<FW51::str>& playerIds);
  void retrievePlayerFriendsWhileLoggedIn();

  // Runs the responder's success function and drops the responder.
  void RespondSuccess();
  // Adds the achievement to the retry list and starts the retry thread unless it runs.
  void QueueRetry(const TGameCenterAchievement& achievement);
  void StopRetryThread();
  // The function, run only while this connector lives (completions may come late).
  template <class F>
  auto WhileAlive(F function);

  std::unique_ptr<TGameCenterService> service;
  TGameCenterDelegate* _delegate = nullptr;
  std::shared_ptr<LuaResponder> _responder;
  std::optional<std::vector<FW51::str>> _categories;
  std::map<FW51::str, std::map<int, TGameCenterScore>> _leaderboards;
  std::map<FW51::str, TGameCenterScore> _playerScores;
  std::map<FW51::str, TGameCenterPlayer> _players;
  std::map<FW51::str, TGameCenterPlayer> _friends;
  std::map<FW51::str, bool> _hasLoadedLeaderboard;
  std::vector<std::shared_ptr<TGameCenterScore>> _pendingScores;
  std::shared_ptr<TGameCenterScreen> _gkViewController;
  std::shared_ptr<TGameCenterScreen> _gkAchievementVC;
  std::shared_ptr<TGameCenterScreen> _gkFriendRequestVC;
  std::map<FW51::str, std::shared_ptr<TGameCenterAchievement>> achievementsDictionary;
  std::map<FW51::str, TGameCenterAchievementDescription> achievementDescDictionary;
  int numHiscores = kNumHiscores;

  // Shared with the retry thread: the list and the running flag under achievementLock.
  std::mutex achievementLock;
  std::vector<TWaitingAchievement> _achievementArray;
  std::atomic<bool> retryAchievementThreadSpawned{false};
  // The retry thread's wait, which destruction interrupts.
  std::mutex retryWaitLock;
  std::condition_variable retryWake;
  bool stopping = false;
  std::chrono::milliseconds retryInterval = kRetryInterval;
  std::thread retryThread;

  std::recursive_mutex errorLock;
  // Completions hold a weak reference and do nothing once it is gone.
  std::shared_ptr<int> life = std::make_shared<int>(0);
};
