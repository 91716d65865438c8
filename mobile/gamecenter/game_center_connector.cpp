/*
 * Puts one process-wide connector between the game and a game centre service. Requests for scores,
 * boards, friends, achievements and screens sign in first and then run their WhileLoggedIn half;
 * the service's answers fill the connector's caches. Results go to a delegate, which stays set
 * after a success, and for some requests to a Lua responder, which is used once. Achievement
 * reports that fail are queued, and a background thread sends them again until the queue is empty.
 */
#include "mobile/gamecenter/game_center_connector.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/format.h"
#include "core/system.h"
#include "mobile/gamecenter/game_center_delegate.h"
#include "mobile/gamecenter/local_game_center_service.h"
#include "mobile/gamecenter/lua_responder.h"

using FW51::str;

namespace {

constexpr const char* kErrorLine = "Game centre: %1% (%2% %3%)";
constexpr const char* kScoreNotReported = "Game centre: score on \"%1%\" not reported: %2%";
constexpr const char* kAchievementNotReported =
    "Game centre: achievement \"%1%\" not reported, retrying later: %2%";
constexpr const char* kNotLoaded = "Game centre: %1% not loaded: %2%";
constexpr const char* kNotReset = "Game centre: achievements not reset: %1%";
constexpr const char* kAchievementsWhat = "achievements";
constexpr const char* kDescriptionsWhat = "achievement descriptions";

constexpr double kComplete = 100.0;

// Owned by create and destroy; null before the first and after the second.
GameCenterConnector* gConnector = nullptr;

}  // namespace

// Only the first call builds a connector. A later call returns the existing one, and the service
// passed to it is discarded.
GameCenterConnector* GameCenterConnector::create(std::unique_ptr<TGameCenterService> service) {
  if (!gConnector) gConnector = new GameCenterConnector(std::move(service));
  return gConnector;
}

GameCenterConnector* GameCenterConnector::getInstance() { return gConnector; }

// The global is cleared before the delete, so getInstance returns null to code that runs during
// the destructor.
void GameCenterConnector::destroy() {
  GameCenterConnector* connector = gConnector;
  gConnector = nullptr;
  delete connector;
}

// A null service selects the local one, so service is set from the start and the methods use it
// without a check.
GameCenterConnector::GameCenterConnector(std::unique_ptr<TGameCenterService> given)
    : service(given ? std::move(given) : std::make_unique<TLocalGameCenterService>()) {}

GameCenterConnector::~GameCenterConnector() {
  // The retry thread uses the service and the queue, so it is joined before any member goes.
  // Resetting life then turns callbacks that the service still holds into no-ops.
  StopRetryThread();
  life.reset();
  _delegate = nullptr;
}

// Wraps a callback for the service so that it does nothing once the destructor has reset life. The
// wrapper holds a weak reference, so a pending request does not prolong life. Callbacks given to
// the service that touch this object have to go through it.
template <class F>
auto GameCenterConnector::WhileAlive(F function) {
  return [alive = std::weak_ptr<int>(life), function = std::move(function)](auto&&... args) {
    if (alive.lock()) function(std::forward<decltype(args)>(args)...);
  };
}

// Sign-in.

void GameCenterConnector::authenticateUserWithCallback(TCallback callback) {
  // When the player is signed in already, the callback runs before this method returns, so callers
  // cannot count on it coming later. Achievements are not loaded again on this path.
  if (service->IsAuthenticated()) {
    if (callback) callback();
    if (_delegate) _delegate->OnAuthenticated();
    return;
  }
  service->Authenticate(WhileAlive([this, callback](const TGameCenterResult& result) {
    // After a failed sign-in the callback is never called; the request ends here, and the delegate
    // and responder hear of it through handleError.
    if (result) {
      handleError(*result);
      return;
    }
    if (callback) callback();
    loadAchievements();
    loadAchievementsDesc();
    if (_delegate) _delegate->OnAuthenticated();
  }));
}

void GameCenterConnector::authenticateUser() { authenticateUserWithCallback(nullptr); }

TGameCenterPlayer GameCenterConnector::localPlayer() { return service->GetLocalPlayer(); }

void GameCenterConnector::handleError(const TGameCenterError& error) {
  // The lock is recursive because the delegate or the Lua function may start a request that fails
  // at once on this same thread and enters here again.
  std::lock_guard<std::recursive_mutex> hold(errorLock);
  FW51::TSystem::DebugOut(FW51::Format(kErrorLine, error.description, error.domain, error.code));
  // Kept alive through the call: the Lua function may replace the connector's responder.
  std::shared_ptr<LuaResponder> responder = _responder;
  const bool cancelled = error.IsCancelled();
  if (_delegate) {
    if (cancelled) {
      _delegate->OnCancelled();
    } else {
      _delegate->OnError();
    }
  }
  // An error ends the delegate's registration: it has to be set again before the next request if
  // it is to hear the result.
  _delegate = nullptr;
  if (responder) {
    if (cancelled) {
      responder->doOnCancel();
    } else {
      responder->doOnError();
    }
  }
  // Cleared only if it is still the same one. A responder that the Lua function set for a new
  // request during the call stays.
  if (_responder == responder) _responder.reset();
}

// The pointer is not owned: the delegate has to outlive its registration or be replaced with null.
void GameCenterConnector::setDelegate(TGameCenterDelegate* delegate) { _delegate = delegate; }

void GameCenterConnector::setResponder(std::shared_ptr<LuaResponder> responder) {
  _responder = std::move(responder);
}

void GameCenterConnector::RespondSuccess() {
  // Taken out before the call, so each responder answers one request, and one set from inside
  // doOnSuccess is kept for the next.
  std::shared_ptr<LuaResponder> responder = std::move(_responder);
  _responder.reset();
  if (responder) responder->doOnSuccess();
}

// Categories and scores.

void GameCenterConnector::getCategoriesWithCallback(TCategoriesCallback callback) {
  authenticateUserWithCallback(
      [this, callback = std::move(callback)] { getCategoriesWhileLoggedIn(callback); });
}

void GameCenterConnector::getCategories() { getCategoriesWithCallback(nullptr); }

void GameCenterConnector::getCategoriesWhileLoggedIn(TCategoriesCallback callback) {
  // Once loaded, the categories are answered from memory, and the callback runs before this method
  // returns.
  if (_categories) {
    if (callback) callback(*_categories);
    return;
  }
  service->LoadCategories(WhileAlive(
      [this, callback](const std::vector<str>& categories, const TGameCenterResult& result) {
        if (result) {
          handleError(*result);
          return;
        }
        // Stored before the callback runs, because the leaderboard retrieval checks _categories
        // from inside it.
        _categories = categories;
        if (callback) callback(categories);
      }));
}

void GameCenterConnector::postScore(int64_t score, const str& category) {
  authenticateUserWithCallback(
      [this, score, category] { postScoreWhileLoggedIn(score, category); });
}

void GameCenterConnector::postScoreWhileLoggedIn(int64_t value, const str& category) {
  // The list and the callback share one object, and the erase compares pointers, so two posts of
  // the same value to the same category remain separate entries.
  auto score = std::make_shared<TGameCenterScore>();
  score->category = category;
  score->playerId = service->GetLocalPlayer().playerId;
  score->value = value;
  // Listed before the report, so that an answer given during the call already finds the entry to
  // erase.
  _pendingScores.push_back(score);
  service->ReportScore(*score, WhileAlive([this, score](const TGameCenterResult& result) {
    std::erase(_pendingScores, score);
    // A failed score is logged and dropped. Unlike an achievement it is not queued again, and
    // neither the delegate nor the responder is told.
    if (result) {
      FW51::TSystem::DebugOut(
          FW51::Format(kScoreNotReported, score->category, result->description));
      return;
    }
    // The next retrieval reloads this leaderboard.
    _hasLoadedLeaderboard.erase(score->category);
  }));
}

void GameCenterConnector::retrieveLeaderboardData() {
  authenticateUserWithCallback([this] { retrieveLeaderboardDataWhileLoggedIn(); });
}

void GameCenterConnector::retrieveLeaderboardDataWithResponder(
    std::shared_ptr<LuaResponder> responder) {
  setResponder(std::move(responder));
  retrieveLeaderboardData();
}

void GameCenterConnector::retrieveLeaderboardDataWithDelegate(TGameCenterDelegate* delegate) {
  setDelegate(delegate);
  retrieveLeaderboardData();
}

// Takes the shortest way to a full result: with boards and players known it answers at once, with
// only the boards known it loads the players, and otherwise it asks for the missing boards. The
// last board to arrive then leads on to the players.
void GameCenterConnector::retrieveLeaderboardDataWhileLoggedIn() {
  if (hasLoadedLeaderboardData()) {
    RespondSuccess();
    return;
  }
  getCategoriesWhileLoggedIn([this](const std::vector<str>& categories) {
    // Every board may be loaded already while no player is known (empty boards).
    if (hasLoadedLeaderboardCategories()) {
      retrievePlayerDataForLeaderboards();
      return;
    }
    for (const str& category : categories) {
      // Asks only for boards not marked as loaded. With three boards loaded and a score then
      // posted to one, the next retrieval requests that one alone.
      if (_hasLoadedLeaderboard.count(category) && _hasLoadedLeaderboard[category]) continue;
      service->LoadScores(
          category, 1, numHiscores,
          WhileAlive([this, category](const std::vector<TGameCenterScore>& scores,
                                      const std::optional<TGameCenterScore>& localScore,
                                      const TGameCenterResult& result) {
            processLeaderboardData(category, scores, localScore, result);
          }));
    }
  });
}

void GameCenterConnector::processLeaderboardData(const str& category,
                                                 const std::vector<TGameCenterScore>& scores,
                                                 const std::optional<TGameCenterScore>& localScore,
                                                 const TGameCenterResult& result) {
  // A failed board stays unmarked, so the next retrieval asks for it again; until then the step to
  // the players is not reached.
  if (result) {
    handleError(*result);
    return;
  }
  std::map<int, TGameCenterScore>& board = _leaderboards[category];
  board.clear();
  // Keyed by rank, so walking the board gives the scores in order from rank 1.
  for (const TGameCenterScore& score : scores) board[score.rank] = score;
  // The player's own score follows the latest answer: without one, the older entry is removed so
  // that it cannot outlive the board it came with.
  if (localScore) {
    _playerScores[category] = *localScore;
  } else {
    _playerScores.erase(category);
  }
  _hasLoadedLeaderboard[category] = true;
  // Answers may come in any order. Of three boards, the first two answers stop here and the third,
  // whichever board it is, goes on to load the players.
  if (hasLoadedLeaderboardCategories()) retrievePlayerDataForLeaderboards();
}

// An empty category list counts as loaded, since all_of is true for it; a list that has not
// arrived yet does not.
bool GameCenterConnector::hasLoadedLeaderboardCategories() const {
  if (!_categories) return false;
  return std::all_of(_categories->begin(), _categories->end(), [this](const str& category) {
    auto loaded = _hasLoadedLeaderboard.find(category);
    return loaded != _hasLoadedLeaderboard.end() && loaded->second;
  });
}

bool GameCenterConnector::hasLoadedLeaderboardData() const {
  return hasLoadedLeaderboardCategories() && !_players.empty();
}

void GameCenterConnector::retrievePlayerDataForLeaderboards() {
  // The set filters repeats while the vector keeps the order of first appearance. A player who
  // stands on two boards is requested once.
  std::set<str> unique;
  std::vector<str> playerIds;
  for (const auto& [category, board] : _leaderboards) {
    for (const auto& [rank, score] : board) {
      if (unique.insert(score.playerId).second) playerIds.push_back(score.playerId);
    }
  }
  loadPlayerData(playerIds);
}

// Last step of a leaderboard retrieval, and the one that reports success. With no ids there is
// nothing to ask, so it finishes at once; _players can then still be empty, and the next retrieval
// comes this way again instead of using the short cut.
void GameCenterConnector::loadPlayerData(const std::vector<str>& playerIds) {
  auto finish = [this] {
    RespondSuccess();
    if (_delegate) _delegate->OnLeaderboardDataLoaded();
  };
  if (playerIds.empty()) {
    finish();
    return;
  }
  service->LoadPlayers(playerIds,
                       WhileAlive([this, finish](const std::vector<TGameCenterPlayer>& players,
                                                 const TGameCenterResult& result) {
                         if (result) {
                           handleError(*result);
                           return;
                         }
                         // Merged into the known players, so those from earlier retrievals stay.
                         for (const TGameCenterPlayer& player : players) {
                           _players[player.playerId] = player;
                         }
                         finish();
                       }));
}

// Screens.

void GameCenterConnector::displayLeaderboard(const str& category) {
  authenticateUserWithCallback([this, category] { displayLeaderboardWhileLoggedIn(category); });
}

// Asks for the leaderboard screen with an empty category.
void GameCenterConnector::displayRootLeaderboard() { displayLeaderboard(str()); }

void GameCenterConnector::displayLeaderboardWhileLoggedIn(const str& category) {
  auto screen = std::make_shared<TGameCenterScreen>();
  screen->kind = TGameCenterScreen::TKind::kLeaderboard;
  screen->category = category;
  // Remembered only if the service did present the screen, so the finish handler has something to
  // dismiss just in that case. The two other screens follow the same pattern, each with a member
  // of its own.
  if (service->PresentScreen(screen,
                             WhileAlive([this] { leaderboardViewControllerDidFinish(); }))) {
    _gkViewController = screen;
  }
}

void GameCenterConnector::leaderboardViewControllerDidFinish() {
  if (_gkViewController) service->DismissScreen(_gkViewController);
  // Letting go of the screen makes a second finish call harmless: it finds nothing to dismiss.
  _gkViewController.reset();
}

void GameCenterConnector::displayAchievements() {
  authenticateUserWithCallback([this] { displayAchievementsWhileLoggedIn(); });
}

void GameCenterConnector::displayAchievementsWhileLoggedIn() {
  auto screen = std::make_shared<TGameCenterScreen>();
  screen->kind = TGameCenterScreen::TKind::kAchievements;
  if (service->PresentScreen(screen,
                             WhileAlive([this] { achievementViewControllerDidFinish(); }))) {
    _gkAchievementVC = screen;
  }
}

void GameCenterConnector::achievementViewControllerDidFinish() {
  if (_gkAchievementVC) service->DismissScreen(_gkAchievementVC);
  _gkAchievementVC.reset();
}

bool GameCenterConnector::canInviteFriendsWithModalView() {
  return service->CanComposeFriendRequest();
}

void GameCenterConnector::inviteFriends(const std::vector<str>& playerIds) {
  authenticateUserWithCallback([this, playerIds] { inviteFriendsWhileLoggedIn(playerIds); });
}

void GameCenterConnector::inviteFriendsWhileLoggedIn(const std::vector<str>& playerIds) {
  // Ends quietly when the service cannot compose a request; neither the delegate nor the responder
  // is called.
  if (!canInviteFriendsWithModalView()) return;
  auto screen = std::make_shared<TGameCenterScreen>();
  screen->kind = TGameCenterScreen::TKind::kFriendRequest;
  screen->recipients = playerIds;
  if (service->PresentScreen(
          screen, WhileAlive([this] { friendRequestComposeViewControllerDidFinish(); }))) {
    _gkFriendRequestVC = screen;
  }
}

void GameCenterConnector::friendRequestComposeViewControllerDidFinish() {
  if (_gkFriendRequestVC) service->DismissScreen(_gkFriendRequestVC);
  _gkFriendRequestVC.reset();
}

void GameCenterConnector::retrievePlayerFriends() {
  authenticateUserWithCallback([this] { retrievePlayerFriendsWhileLoggedIn(); });
}

void GameCenterConnector::retrievePlayerFriendsWhileLoggedIn() {
  service->LoadFriends(WhileAlive(
      [this](const std::vector<TGameCenterPlayer>& players, const TGameCenterResult& result) {
        if (result) {
          handleError(*result);
          return;
        }
        // The new list replaces the old one, but only after a success, so a failed load leaves the
        // earlier friends in place.
        _friends.clear();
        for (const TGameCenterPlayer& player : players) _friends[player.playerId] = player;
        RespondSuccess();
        if (_delegate) _delegate->OnFriendsLoaded();
      }));
}

// Achievements.

std::shared_ptr<TGameCenterAchievement> GameCenterConnector::getAchievementForIdentifier(
    const str& identifier) {
  // The lookup inserts an empty pointer for an unknown identifier, and the reference lets the
  // lines below fill that same entry. Later calls return the same shared object.
  std::shared_ptr<TGameCenterAchievement>& achievement = achievementsDictionary[identifier];
  if (!achievement) {
    achievement = std::make_shared<TGameCenterAchievement>();
    achievement->identifier = identifier;
  }
  return achievement;
}

void GameCenterConnector::reportAchievementIdentifier(const str& identifier,
                                                      double percentComplete) {
  authenticateUserWithCallback([this, identifier, percentComplete] {
    reportAchievementWhileLoggedIn(identifier, percentComplete);
  });
}

void GameCenterConnector::reportAchievementWhileLoggedIn(const str& identifier,
                                                         double percentComplete) {
  std::shared_ptr<TGameCenterAchievement> achievement = getAchievementForIdentifier(identifier);
  // A completed achievement is not sent again: after a report of 100, another one for the same
  // identifier returns here, even while the first is still unanswered or waiting in the retry
  // queue.
  if (achievement->percentComplete >= kComplete) return;
  achievement->percentComplete = percentComplete;
  // A copy, because the shared object may take a newer percentage before the answer comes; the
  // log, the retry and the delegate then speak of what was sent.
  const TGameCenterAchievement reported = *achievement;
  service->ReportAchievement(
      reported, WhileAlive([this, reported](const TGameCenterResult& result) {
        if (result) {
          FW51::TSystem::DebugOut(
              FW51::Format(kAchievementNotReported, reported.identifier, result->description));
          QueueRetry(reported);
          return;
        }
        if (reported.percentComplete >= kComplete && _delegate) {
          _delegate->OnAchievementCompleted(reported.identifier);
        }
      }));
}

// Adds a failed report to the queue and starts the retry thread unless one is running. A running
// loop finds the entry when it next copies the list or checks whether it is empty.
void GameCenterConnector::QueueRetry(const TGameCenterAchievement& achievement) {
  bool start = false;
  {
    std::lock_guard<std::mutex> hold(achievementLock);
    _achievementArray.push_back(
        {std::string(achievement.identifier.c_str(),
                     static_cast<size_t>(achievement.identifier.ByteLength())),
         achievement.percentComplete});
    // The flag changes under the same lock as the list, so an entry is never left behind by a
    // loop that is about to end.
    start = !retryAchievementThreadSpawned.exchange(true);
  }
  if (!start) return;
  // A loop that ended has cleared the flag and is about to return.
  if (retryThread.joinable()) retryThread.join();
  // Assigning to a std::thread that is still joinable ends the program, which is why the finished
  // one is joined first.
  retryThread = std::thread(&GameCenterConnector::retryAchievementReporting, this);
}

// Runs on the retry thread. Each round waits for the interval, sends everything that was queued at
// that moment and ends the loop if the queue is empty afterwards. The first attempt therefore
// comes one interval after the failure, not at once.
void GameCenterConnector::retryAchievementReporting() {
  for (;;) {
    {
      std::unique_lock<std::mutex> wait(retryWaitLock);
      // Returns the value of stopping: a timeout gives false and the round goes on, while a stop
      // request ends the wait early and gives true. Spurious wake-ups are absorbed by the
      // condition.
      if (retryWake.wait_for(wait, retryInterval, [this] { return stopping; })) break;
    }
    std::vector<TWaitingAchievement> waiting;
    {
      std::lock_guard<std::mutex> hold(achievementLock);
      // Works on a copy so that achievementLock is free during the reports. The callback takes
      // that lock, which is not recursive, and would block for good if the service answered inside
      // the call.
      waiting = _achievementArray;
    }
    for (const TWaitingAchievement& entry : waiting) {
      TGameCenterAchievement achievement;
      achievement.identifier =
          str(entry.identifier.c_str(), static_cast<int>(entry.identifier.size()));
      achievement.percentComplete = entry.percentComplete;
      service->ReportAchievement(
          achievement, WhileAlive([this, entry](const TGameCenterResult& result) {
            // On failure the entry simply stays in the queue and is sent again in the next round.
            if (result) return;
            std::lock_guard<std::mutex> hold(achievementLock);
            // Looked up by content, because the list may have grown or shrunk since the copy was
            // made. Two entries for one identifier with 50 and 100 are told apart by the
            // percentage, and one entry is removed per success.
            auto found = std::find_if(_achievementArray.begin(), _achievementArray.end(),
                                      [&entry](const TWaitingAchievement& other) {
                                        return other.identifier == entry.identifier &&
                                               other.percentComplete == entry.percentComplete;
                                      });
            if (found != _achievementArray.end()) _achievementArray.erase(found);
          }));
    }
    // The check and the flag share the lock with QueueRetry. An entry is thus either added before
    // the check, which keeps the loop running, or after the flag is cleared, which starts a new
    // thread. Reports not answered yet are still listed and also keep the loop going.
    std::lock_guard<std::mutex> hold(achievementLock);
    if (_achievementArray.empty()) {
      retryAchievementThreadSpawned = false;
      return;
    }
  }
  // Reached only through a stop request; entries may still be in the queue then.
  retryAchievementThreadSpawned = false;
}

void GameCenterConnector::StopRetryThread() {
  {
    // Set under the lock the loop waits with; otherwise the change could fall between its test and
    // its sleep, the wake-up would be lost, and the join would last a whole interval.
    std::lock_guard<std::mutex> hold(retryWaitLock);
    stopping = true;
  }
  retryWake.notify_all();
  // Waits for a round that is already sending to finish.
  if (retryThread.joinable()) retryThread.join();
}

// Applies from the next wait on; a wait already begun keeps the interval it started with.
void GameCenterConnector::SetRetryInterval(std::chrono::milliseconds interval) {
  std::lock_guard<std::mutex> hold(retryWaitLock);
  retryInterval = interval;
}

// Returns a snapshot in queue order. An identifier queued with two percentages appears twice.
std::vector<std::string> GameCenterConnector::GetWaitingAchievements() {
  std::lock_guard<std::mutex> hold(achievementLock);
  std::vector<std::string> identifiers;
  for (const TWaitingAchievement& entry : _achievementArray)
    identifiers.push_back(entry.identifier);
  return identifiers;
}

void GameCenterConnector::resetAchievements() {
  authenticateUserWithCallback([this] { resetAchievementsWhileLoggedIn(); });
}

void GameCenterConnector::resetAchievementsWhileLoggedIn() {
  // Emptied before the service answers, so achievements that were complete can be reported again
  // straight away, and they stay forgotten here even if the reset fails.
  achievementsDictionary.clear();
  service->ResetAchievements(WhileAlive([this](const TGameCenterResult& result) {
    if (result) {
      FW51::TSystem::DebugOut(FW51::Format(kNotReset, result->description));
      return;
    }
    if (_delegate) _delegate->OnAchievementsReset();
  }));
}

void GameCenterConnector::loadAchievements() {
  service->LoadAchievements(WhileAlive(
      [this](const std::vector<TGameCenterAchievement>& loaded, const TGameCenterResult& result) {
        // Only logged, not passed to handleError, which would drop the delegate just before the
        // sign-in that started this load notifies it.
        if (result) {
          FW51::TSystem::DebugOut(FW51::Format(kNotLoaded, kAchievementsWhat, result->description));
          return;
        }
        // The service's state replaces the entry of the same identifier; entries it does not
        // mention are kept. Pointers handed out earlier by getAchievementForIdentifier keep the
        // old object.
        for (const TGameCenterAchievement& achievement : loaded) {
          achievementsDictionary[achievement.identifier] =
              std::make_shared<TGameCenterAchievement>(achievement);
        }
        if (_delegate) _delegate->OnAchievementsLoaded();
      }));
}

// Fills the descriptions in the background of a sign-in: a failure is logged, and the delegate is
// not told either way.
void GameCenterConnector::loadAchievementsDesc() {
  service->LoadAchievementDescriptions(
      WhileAlive([this](const std::vector<TGameCenterAchievementDescription>& loaded,
                        const TGameCenterResult& result) {
        if (result) {
          FW51::TSystem::DebugOut(FW51::Format(kNotLoaded, kDescriptionsWhat, result->description));
          return;
        }
        for (const TGameCenterAchievementDescription& description : loaded) {
          achievementDescDictionary[description.identifier] = description;
        }
      }));
}
