/*
 * Drives the connector through a scripted service double and checks what reaches the service, the
 * listener, the Lua responder and the caches. A test first sets the double's answers, then calls
 * the connector and reads back the double's logs. Completions run inside the call unless the
 * sign-in is held back, so results can be checked on the next line; achievement retries come from
 * the connector's own thread and have to be waited for. The last tests replace the double with the
 * local service, which answers requests with a not-available error.
 */
#include "mobile/gamecenter/game_center_connector.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mobile/gamecenter/game_center_delegate.h"
#include "mobile/gamecenter/local_game_center_service.h"
#include "mobile/gamecenter/lua_responder.h"
#include "mobile/mobile_test_support.h"
#include "script/lua_table.h"

namespace {

using FW51::str;

// Domain and code together make an error a cancel: the same code under the domain "elsewhere"
// takes the error path in a later test.
TGameCenterError Cancelled() {
  return {TGameCenterError::kDomain, TGameCenterError::kCancelled, "cancelled by the player"};
}
// Shares the domain of a cancel and differs in the code, so the code alone has to send it down the
// error path.
TGameCenterError Failed() { return {TGameCenterError::kDomain, 7, "network down"}; }

// The braces fill the score member by member, so the order category, player, value, rank has to
// match the struct.
TGameCenterScore Score(const char* category, const char* player, int64_t value, int rank) {
  return {category, player, value, rank};
}

// A game-centre service whose answers the test sets; every answer comes at once unless the
// sign-in is held back.
class TFakeGameCenter : public TGameCenterService {
 public:
  // Sign-in: nullopt succeeds.
  TGameCenterResult signIn;
  // While this is set, Authenticate stores its completion and leaves the authenticated flag as it
  // was.
  bool holdSignIn = false;
  // Sign-in completions held back, shared with the test so that they outlive the service.
  std::shared_ptr<std::vector<TDone>> heldSignIns = std::make_shared<std::vector<TDone>>();
  // Tests that start signed in set this directly; otherwise Authenticate derives it from signIn.
  bool authenticated = false;
  int signIns = 0;

  std::vector<str> categories;
  std::map<str, std::vector<TGameCenterScore>> scores;
  std::map<str, TGameCenterScore> localScores;
  std::map<str, TGameCenterPlayer> players;
  std::vector<TGameCenterPlayer> friends;
  // One result shared by the category, score, player and friend loads, so setting it fails all
  // four. The achievement loads ignore it and succeed.
  TGameCenterResult loadResult;
  // Answers ReportScore alone; loading a board's scores goes by loadResult.
  TGameCenterResult scoreResult;
  int categoryLoads = 0;
  std::vector<std::string> scoreLoads;  // "category first count"
  std::vector<std::vector<str>> playerLoads;
  std::vector<std::string> reportedScores;  // "category value"

  std::vector<TGameCenterAchievement> storedAchievements;
  std::vector<TGameCenterAchievementDescription> descriptions;
  int resets = 0;

  // Achievement reports, from any thread: this many fail first.
  std::atomic<int> failingReports{0};
  // Atomic because the retry thread raises it while the test thread may read it.
  std::atomic<int> reports{0};
  // Guards reportedAchievements, which both the main thread and the retry thread append to.
  std::mutex reportLock;
  std::vector<std::string> reportedAchievements;  // "identifier percent"

  bool hasWindow = true;
  bool canCompose = true;
  // Shared pointers keep the screens alive after the connector drops its own, so tests can still
  // compare them.
  std::vector<std::shared_ptr<TGameCenterScreen>> presented;
  std::vector<std::shared_ptr<TGameCenterScreen>> dismissed;
  // The finish callback of the screen presented last. Calling it plays the part of the player
  // closing that screen; the next successful presentation overwrites it.
  std::function<void()> didFinish;

  bool IsAuthenticated() override { return authenticated; }
  TGameCenterPlayer GetLocalPlayer() override { return {"me", "Me"}; }
  void Authenticate(TDone done) override {
    // Counted before the hold check, so a held sign-in counts as well.
    ++signIns;
    if (holdSignIn) {
      heldSignIns->push_back(done);
      return;
    }
    // The flag is set before the completion runs, so code called from it already sees the new
    // state. The result is an optional error: empty gives true, an error gives false.
    authenticated = !signIn;
    done(signIn);
  }
  void LoadCategories(TCategoriesDone done) override {
    ++categoryLoads;
    // The list goes out even along with an error, so the connector has to look at the result
    // before caching it. The failed-load test relies on this when it expects no categories to be
    // kept.
    done(categories, loadResult);
  }
  void LoadScores(const str& category, int first, int count, TScoresDone done) override {
    scoreLoads.push_back(std::string(category.c_str()) + " " + std::to_string(first) + " " +
                         std::to_string(count));
    auto local = localScores.find(category);
    // Indexing the map makes an empty list for a category no test filled, which reads as a board
    // without scores. A category without a local score is answered with nullopt, not with a zero
    // score.
    done(scores[category],
         local == localScores.end() ? std::nullopt : std::optional<TGameCenterScore>(local->second),
         loadResult);
  }
  void ReportScore(const TGameCenterScore& score, TDone done) override {
    // Logged before the outcome is given, so a refused score appears in the log too.
    reportedScores.push_back(std::string(score.category.c_str()) + " " +
                             std::to_string(score.value));
    done(scoreResult);
  }
  void LoadPlayers(const std::vector<str>& ids, TPlayersDone done) override {
    playerLoads.push_back(ids);
    std::vector<TGameCenterPlayer> found;
    for (const str& id : ids) {
      // Unknown ids are left out of the answer. The count check also keeps the index operator from
      // inserting a blank player for them.
      if (players.count(id)) found.push_back(players[id]);
    }
    done(found, loadResult);
  }
  void LoadFriends(TPlayersDone done) override { done(friends, loadResult); }
  void ReportAchievement(const TGameCenterAchievement& achievement, TDone done) override {
    {
      // The inner block releases the lock before the completion runs, so the double holds no lock
      // of its own while the connector's code executes.
      std::lock_guard<std::mutex> hold(reportLock);
      // The percentage is cut to a whole number, so 40.0 for "chef" is logged as "chef 40".
      reportedAchievements.push_back(std::string(achievement.identifier.c_str()) + " " +
                                     std::to_string(static_cast<int>(achievement.percentComplete)));
    }
    ++reports;
    int failing = failingReports.load();
    // Takes one failure off the counter without letting two threads take the same one or drive it
    // below zero. A failed exchange reloads the current value: with the counter at 1, one thread
    // stores 0 and keeps 1 in its local variable, while a thread that lost the race rereads 0 and
    // leaves the loop.
    while (failing > 0 && !failingReports.compare_exchange_weak(failing, failing - 1)) {
    }
    // The local variable still holds the count from before this call's decrement, so a value above
    // zero marks this report as one of the failures.
    done(failing > 0 ? TGameCenterResult(Failed()) : std::nullopt);
  }
  void ResetAchievements(TDone done) override {
    ++resets;
    done(std::nullopt);
  }
  void LoadAchievements(TAchievementsDone done) override { done(storedAchievements, std::nullopt); }
  void LoadAchievementDescriptions(TDescriptionsDone done) override {
    done(descriptions, std::nullopt);
  }
  bool CanComposeFriendRequest() override { return canCompose; }
  bool PresentScreen(const std::shared_ptr<TGameCenterScreen>& screen,
                     std::function<void()> finish) override {
    // A refused screen is not logged and its callback is not kept, so the size of the presented
    // list tells whether anything was shown.
    if (!hasWindow) return false;
    presented.push_back(screen);
    didFinish = finish;
    return true;
  }
  void DismissScreen(const std::shared_ptr<TGameCenterScreen>& screen) override {
    dismissed.push_back(screen);
  }

  std::vector<std::string> ReportedAchievements() {
    // The copy is made under the lock, so the caller can compare it while the retry thread goes on
    // appending.
    std::lock_guard<std::mutex> hold(reportLock);
    return reportedAchievements;
  }
};

// Counts every call.
class TCountingDelegate : public TGameCenterDelegate {
 public:
  void OnAuthenticated() override { ++authenticated; }
  void OnLeaderboardDataLoaded() override { ++leaderboards; }
  void OnError() override { ++errors; }
  void OnCancelled() override { ++cancels; }
  void OnAchievementsLoaded() override { ++achievementsLoaded; }
  void OnAchievementsReset() override { ++resets; }
  void OnAchievementCompleted(const str& identifier) override {
    // Kept as text in order of arrival, so a test can check which achievements completed and that
    // none was announced twice.
    completed.emplace_back(identifier.c_str());
  }
  void OnFriendsLoaded() override { ++friends; }

  int authenticated = 0, leaderboards = 0, errors = 0, cancels = 0, achievementsLoaded = 0,
      resets = 0, friends = 0;
  std::vector<std::string> completed;
};

class GameCenterConnectorTest : public mobile_testing::MobileTest {
 protected:
  void SetUp() override {
    MobileTest::SetUp();
    auto fake = std::make_unique<TFakeGameCenter>();
    // The pointer is taken before the move because the connector then owns the double. It dangles
    // once the connector is destroyed, so a test that destroys it early must not use it
    // afterwards.
    service = fake.get();
    connector = GameCenterConnector::create(std::move(fake));
    // Each function appends one word, so the joined list shows which outcomes came, in what order
    // and how often.
    Lua(R"(
      outcomes = {}
      responder = {
        successcmd = function() table.insert(outcomes, 'success') end,
        errorcmd = function() table.insert(outcomes, 'error') end,
        cancelcmd = function() table.insert(outcomes, 'cancel') end,
      })");
  }
  void TearDown() override {
    // The instance is process-wide and creation keeps an existing one, so a leftover would make
    // the next test run against the old double. It goes before the base class is torn down because
    // it may still hold a responder over a table of that script.
    GameCenterConnector::destroy();
    MobileTest::TearDown();
  }

  // A responder over the Lua table "responder".
  std::shared_ptr<LuaResponder> Responder() {
    std::unique_ptr<FW51::TLuaTable> table(script->GetGlobalTable("responder"));
    // A fatal assertion cannot be used in a function that returns a value, so the check records
    // the failure and the next line returns null.
    EXPECT_NE(table, nullptr);
    return table ? LuaResponder::initWithLuaTable(*table) : nullptr;
  }
  std::string Outcomes() { return Lua("return table.concat(outcomes, ' ')"); }

  // Two boards: "easy" with ann and bo, "hard" with ann.
  void FillBoards() {
    // Starting signed in takes the sign-in out of the picture, so these tests see the loads alone.
    service->authenticated = true;
    service->categories = {"easy", "hard"};
    // The player "ann" stands on both boards, which lets a test see that the connector asks for
    // each player once.
    service->scores["easy"] = {Score("easy", "ann", 900, 1), Score("easy", "bo", 500, 2)};
    service->scores["hard"] = {Score("hard", "ann", 300, 1)};
    // Only "easy" gets a local score, so "hard" covers the case of a player who has none there.
    service->localScores["easy"] = Score("easy", "me", 100, 7);
    service->players = {{"ann", {"ann", "Ann"}}, {"bo", {"bo", "Bo"}}};
  }

  TFakeGameCenter* service = nullptr;
  GameCenterConnector* connector = nullptr;
  // The connector holds a plain pointer to its listener. As a fixture member this one outlives the
  // connector, which is destroyed in TearDown.
  TCountingDelegate listener;
};

// Sign-in comes before any load, so a cancel ends the whole retrieval there.
TEST_F(GameCenterConnectorTest, CancelledSignInCallsOnCancelledOnceAndDropsListenerAndResponder) {
  service->signIn = Cancelled();
  connector->retrieveLeaderboardDataWithDelegate(&listener);
  EXPECT_EQ(listener.cancels, 1);
  EXPECT_EQ(connector->delegate(), nullptr);

  // The first listener was forgotten with the first cancel, so the second round needs one of its
  // own.
  TCountingDelegate second;
  connector->setDelegate(&second);
  connector->retrieveLeaderboardDataWithResponder(Responder());
  EXPECT_EQ(second.cancels, 1);
  EXPECT_EQ(second.errors, 0);
  EXPECT_EQ(second.authenticated, 0);
  EXPECT_EQ(Outcomes(), "cancel");
  EXPECT_EQ(connector->delegate(), nullptr);
  EXPECT_EQ(connector->responder(), nullptr);
  EXPECT_TRUE(Traced("Game centre: cancelled by the player (gamecenter 2)"));

  // Neither hears of the next failure.
  service->signIn = Failed();
  connector->retrieveLeaderboardData();
  // One cancel for each listener from the two rounds above makes 2; a third call to either would
  // raise the sum.
  EXPECT_EQ(listener.cancels + second.cancels, 2);
  EXPECT_EQ(listener.errors + second.errors, 0);
  EXPECT_EQ(Outcomes(), "cancel");
  EXPECT_EQ(service->categoryLoads, 0);
}

TEST_F(GameCenterConnectorTest, AnyOtherErrorCallsOnErrorAndTheErrorFunction) {
  // A cancel code of another domain is no cancel.
  for (const TGameCenterError& error :
       {Failed(), TGameCenterError{"elsewhere", TGameCenterError::kCancelled, "x"}}) {
    SCOPED_TRACE(error.domain.c_str());
    // Both rounds share one script, so the list is emptied between them. The responder's functions
    // look the global up when they run and therefore write to the new table.
    Lua("outcomes = {}");
    // Lives for one round only, which is enough because handling the error makes the connector
    // forget it before the scope ends.
    TCountingDelegate told;
    connector->setDelegate(&told);
    connector->setResponder(Responder());
    connector->handleError(error);
    EXPECT_EQ(told.errors, 1);
    EXPECT_EQ(told.cancels, 0);
    EXPECT_EQ(Outcomes(), "error");
    EXPECT_EQ(connector->delegate(), nullptr);
    EXPECT_EQ(connector->responder(), nullptr);
  }
}

TEST_F(GameCenterConnectorTest, SignInRunsTheCallbackLoadsAchievementsAndTellsTheListener) {
  service->storedAchievements = {{"first", 100.0}, {"half", 50.0}};
  service->descriptions = {{"first", "First", "Serve a table", 10}};
  connector->setDelegate(&listener);
  int callbacks = 0;
  connector->authenticateUserWithCallback([&] { ++callbacks; });
  EXPECT_EQ(callbacks, 1);
  EXPECT_EQ(listener.authenticated, 1);
  // The achievements arrive as part of signing in; nothing in this test asks for them.
  EXPECT_EQ(listener.achievementsLoaded, 1);
  ASSERT_EQ(connector->GetAchievements().size(), 2u);
  EXPECT_EQ(connector->GetAchievements().at("half")->percentComplete, 50.0);
  ASSERT_EQ(connector->GetAchievementDescriptions().size(), 1u);
  EXPECT_EQ(connector->GetAchievementDescriptions().at("first").title, str("First"));

  // Signed in: no second sign-in, no second load.
  connector->authenticateUserWithCallback([&] { ++callbacks; });
  EXPECT_EQ(callbacks, 2);
  // The listener hears of a successful authentication on each call, even when the service was not
  // asked again.
  EXPECT_EQ(listener.authenticated, 2);
  EXPECT_EQ(listener.achievementsLoaded, 1);
  EXPECT_EQ(service->signIns, 1);
  EXPECT_EQ(connector->localPlayer().playerId, str("me"));
}

TEST_F(GameCenterConnectorTest, RetrievingTwiceReportsSuccessAtOnceTheSecondTime) {
  FillBoards();
  connector->setDelegate(&listener);
  connector->retrieveLeaderboardDataWithResponder(Responder());
  EXPECT_EQ(service->categoryLoads, 1);
  // Ranks are asked for from 1, and the count of 50 is kNumHiscores.
  EXPECT_EQ(service->scoreLoads, (std::vector<std::string>{"easy 1 50", "hard 1 50"}));
  ASSERT_EQ(service->playerLoads.size(), 1u);
  // Players of all boards go into one request once the boards are in, with duplicates removed:
  // ann, bo and ann become ann and bo.
  EXPECT_EQ(service->playerLoads[0], (std::vector<str>{"ann", "bo"}));
  EXPECT_EQ(Outcomes(), "success");
  EXPECT_EQ(listener.leaderboards, 1);
  EXPECT_EQ(connector->responder(), nullptr);
  EXPECT_TRUE(connector->hasLoadedLeaderboardData());
  EXPECT_EQ(connector->GetLeaderboards().at("easy").at(2).playerId, str("bo"));
  EXPECT_EQ(connector->GetLeaderboards().at("hard").size(), 1u);
  // The local player's score is cached apart from the top list, so rank 7 is kept although the
  // board holds only two entries.
  EXPECT_EQ(connector->GetPlayerScores().at("easy").rank, 7);
  EXPECT_EQ(connector->GetPlayerScores().count("hard"), 0u);
  EXPECT_EQ(connector->GetPlayers().at("bo").alias, str("Bo"));

  connector->retrieveLeaderboardDataWithResponder(Responder());
  EXPECT_EQ(Outcomes(), "success success");
  EXPECT_EQ(listener.leaderboards, 1);  // the listener is not called
  EXPECT_EQ(service->categoryLoads, 1);
  EXPECT_EQ(service->scoreLoads.size(), 2u);
  EXPECT_EQ(service->playerLoads.size(), 1u);
}

TEST_F(GameCenterConnectorTest, EmptyBoardsStillAnswerTheResponder) {
  service->authenticated = true;
  service->categories = {"easy"};
  connector->setDelegate(&listener);
  connector->retrieveLeaderboardDataWithResponder(Responder());
  EXPECT_EQ(Outcomes(), "success");
  EXPECT_EQ(listener.leaderboards, 1);
  // With no player ids collected, the connector finishes the retrieval without asking the service
  // for players.
  EXPECT_TRUE(service->playerLoads.empty());
  // Loaded boards without players: the next retrieval answers without reloading the scores.
  connector->retrieveLeaderboardDataWithResponder(Responder());
  EXPECT_EQ(Outcomes(), "success success");
  EXPECT_EQ(service->scoreLoads.size(), 1u);
}

TEST_F(GameCenterConnectorTest, AFailedLoadAnswersTheErrorFunction) {
  FillBoards();
  service->loadResult = Failed();
  connector->setDelegate(&listener);
  connector->retrieveLeaderboardDataWithResponder(Responder());
  EXPECT_EQ(Outcomes(), "error");
  // The category load fails first and stops the chain, so there is one error and not one for each
  // later step.
  EXPECT_EQ(listener.errors, 1);
  EXPECT_EQ(listener.leaderboards, 0);
  EXPECT_FALSE(connector->GetCategories().has_value());
}

TEST_F(GameCenterConnectorTest, APostedScoreMakesTheNextRetrievalReloadItsBoard) {
  FillBoards();
  connector->retrieveLeaderboardData();
  connector->postScore(1200, "easy");
  EXPECT_EQ(service->reportedScores, (std::vector<std::string>{"easy 1200"}));
  EXPECT_EQ(connector->GetPendingScoreCount(), 0u);
  // An accepted score marks its board as not loaded, which makes the check for complete data fail
  // until the next retrieval.
  EXPECT_FALSE(connector->hasLoadedLeaderboardData());
  connector->retrieveLeaderboardDataWithResponder(Responder());
  // The third entry is the reload of "easy"; "hard" was not posted to and stays cached.
  EXPECT_EQ(service->scoreLoads, (std::vector<std::string>{"easy 1 50", "hard 1 50", "easy 1 50"}));
  EXPECT_EQ(Outcomes(), "success");

  // A refused score changes nothing but is no longer pending.
  service->scoreResult = Failed();
  connector->postScore(5, "hard");
  EXPECT_EQ(connector->GetPendingScoreCount(), 0u);
  // The refused score leaves the mark on "hard" alone, so no reload is due.
  EXPECT_TRUE(connector->hasLoadedLeaderboardData());
  EXPECT_TRUE(Traced("Game centre: score on \"hard\" not reported: network down"));
}

TEST_F(GameCenterConnectorTest, AnAchievementAlreadyCompleteIsNotReportedAgain) {
  service->authenticated = true;
  connector->setDelegate(&listener);
  connector->reportAchievementIdentifier("chef", 40.0);
  // The report at 40 percent got in, but the listener is told only of completion.
  EXPECT_TRUE(listener.completed.empty());
  connector->reportAchievementIdentifier("chef", 100.0);
  EXPECT_EQ(listener.completed, (std::vector<std::string>{"chef"}));
  EXPECT_EQ(connector->GetAchievements().at("chef")->percentComplete, 100.0);

  connector->reportAchievementIdentifier("chef", 100.0);
  // A lower percentage must not undo a completed achievement, so this call neither changes the
  // cache nor reaches the service.
  connector->reportAchievementIdentifier("chef", 20.0);
  EXPECT_EQ(service->ReportedAchievements(), (std::vector<std::string>{"chef 40", "chef 100"}));
  EXPECT_EQ(listener.completed.size(), 1u);
  EXPECT_EQ(connector->GetAchievements().at("chef")->percentComplete, 100.0);
}

TEST_F(GameCenterConnectorTest, DestroyDuringTheRetryWaitReturnsAtOnce) {
  service->authenticated = true;
  service->failingReports = 1;
  connector->reportAchievementIdentifier("chef", 50.0);
  // The double fails the report inside the call, so the thread is already marked as running here.
  // The default wait of 10,000 s keeps it from emptying the list before the next check.
  EXPECT_TRUE(connector->IsRetryRunning());
  EXPECT_EQ(connector->GetWaitingAchievements(), (std::vector<std::string>{"chef"}));
  EXPECT_TRUE(
      Traced("Game centre: achievement \"chef\" not reported, retrying later: network down"));
  // The loop waits 10,000 s; destruction interrupts the wait and joins the thread.
  EXPECT_LT(Millis([] { GameCenterConnector::destroy(); }), 1000);
  EXPECT_EQ(GameCenterConnector::getInstance(), nullptr);
}

TEST_F(GameCenterConnectorTest, TheRetryLoopReportsAgainUntilEveryAchievementIsIn) {
  service->authenticated = true;
  connector->setDelegate(&listener);
  // Set before the first failure, so that the loop does not start on the default wait of 10,000 s.
  connector->SetRetryInterval(std::chrono::milliseconds(1));
  service->failingReports = 4;
  // The completed one first: its own report is the first to fail, however soon the loop's
  // retries take the other failures.
  connector->reportAchievementIdentifier("host", 100.0);
  connector->reportAchievementIdentifier("chef", 50.0);
  // The flag is cleared when the loop finds nothing left to retry, so waiting for it covers every
  // report still to come.
  ASSERT_TRUE(WaitFor([&] { return !connector->IsRetryRunning(); }));
  EXPECT_TRUE(connector->GetWaitingAchievements().empty());
  // Each achievement is reported until it gets in: four failures and two successes.
  EXPECT_EQ(service->reports.load(), 6);
  // A retry that succeeds tells nobody.
  EXPECT_TRUE(listener.completed.empty());

  // A later failure starts the loop again: the report that failed is sent once more. (The
  // waiting list is not looked at in between: the loop may already have emptied it.)
  service->failingReports = 1;
  connector->reportAchievementIdentifier("waiter", 10.0);
  ASSERT_TRUE(WaitFor([&] { return !connector->IsRetryRunning(); }));
  EXPECT_TRUE(connector->GetWaitingAchievements().empty());
  // The 6 earlier reports, one that fails and one retry that gets in make 8.
  EXPECT_EQ(service->reports.load(), 8);
  EXPECT_EQ(service->ReportedAchievements().back(), "waiter 10");
}

TEST_F(GameCenterConnectorTest, ResetStartsAnEmptyCacheAndTellsTheListener) {
  service->authenticated = true;
  connector->setDelegate(&listener);
  connector->reportAchievementIdentifier("chef", 100.0);
  connector->resetAchievements();
  EXPECT_EQ(service->resets, 1);
  EXPECT_EQ(listener.resets, 1);
  // Checked before the lookup below, because looking up an unknown identifier adds a new
  // achievement at 0 percent to the cache.
  EXPECT_TRUE(connector->GetAchievements().empty());
  EXPECT_EQ(connector->getAchievementForIdentifier("chef")->percentComplete, 0.0);
}

TEST_F(GameCenterConnectorTest, ScreensArePresentedAndDismissedWhenDone) {
  service->authenticated = true;
  connector->displayLeaderboard("easy");
  ASSERT_EQ(service->presented.size(), 1u);
  EXPECT_EQ(service->presented[0]->kind, TGameCenterScreen::TKind::kLeaderboard);
  EXPECT_EQ(service->presented[0]->category, str("easy"));
  EXPECT_EQ(connector->GetLeaderboardScreen(), service->presented[0]);
  // Stands for the player closing the screen: the connector then dismisses it through the service
  // and drops its own reference.
  service->didFinish();
  EXPECT_EQ(service->dismissed, service->presented);
  EXPECT_EQ(connector->GetLeaderboardScreen(), nullptr);

  connector->displayRootLeaderboard();
  EXPECT_TRUE(service->presented.back()->category.IsEmpty());
  connector->displayAchievements();
  EXPECT_EQ(service->presented.back()->kind, TGameCenterScreen::TKind::kAchievements);
  EXPECT_EQ(connector->GetAchievementScreen(), service->presented.back());
  // The root leaderboard was not closed, but the callback stored now is that of the achievements
  // screen, so only that one ends.
  service->didFinish();
  EXPECT_EQ(connector->GetAchievementScreen(), nullptr);

  connector->inviteFriends({"ann", "bo"});
  EXPECT_EQ(service->presented.back()->kind, TGameCenterScreen::TKind::kFriendRequest);
  EXPECT_EQ(service->presented.back()->recipients, (std::vector<str>{"ann", "bo"}));
  service->didFinish();
  EXPECT_EQ(connector->GetFriendRequestScreen(), nullptr);

  // Without a composer or a window nothing is shown.
  const size_t shown = service->presented.size();
  // The window is still there at this point, so the composer check alone has to stop the request.
  service->canCompose = false;
  EXPECT_FALSE(connector->canInviteFriendsWithModalView());
  connector->inviteFriends({"ann"});
  service->hasWindow = false;
  connector->displayAchievements();
  EXPECT_EQ(service->presented.size(), shown);
  // The service refused the screen, so the connector must not hold on to it as if it were shown.
  EXPECT_EQ(connector->GetAchievementScreen(), nullptr);
}

TEST_F(GameCenterConnectorTest, FriendsAreLoadedIntoTheirCache) {
  service->authenticated = true;
  service->friends = {{"cy", "Cy"}, {"di", "Di"}};
  connector->setDelegate(&listener);
  connector->setResponder(Responder());
  connector->retrievePlayerFriends();
  EXPECT_EQ(connector->GetFriends().size(), 2u);
  EXPECT_EQ(connector->GetFriends().at("di").alias, str("Di"));
  EXPECT_EQ(listener.friends, 1);
  EXPECT_EQ(Outcomes(), "success");
  // A friend request uses up the responder just as a leaderboard retrieval does.
  EXPECT_EQ(connector->responder(), nullptr);
}

TEST_F(GameCenterConnectorTest, CategoriesAreLoadedOnce) {
  service->authenticated = true;
  service->categories = {"easy"};
  std::vector<str> seen;
  connector->getCategoriesWithCallback([&](const std::vector<str>& categories) {
    seen.insert(seen.end(), categories.begin(), categories.end());
  });
  connector->getCategoriesWithCallback([&](const std::vector<str>& categories) {
    seen.insert(seen.end(), categories.begin(), categories.end());
  });
  connector->getCategories();
  // The second callback is served from the cache and gets the same list, hence "easy" twice with
  // one load.
  EXPECT_EQ(seen, (std::vector<str>{"easy", "easy"}));
  EXPECT_EQ(service->categoryLoads, 1);
}

TEST_F(GameCenterConnectorTest, ASignInThatEndsAfterDestructionDoesNothing) {
  service->holdSignIn = true;
  // This copy keeps the stored completions alive when the service is deleted along with the
  // connector.
  auto held = service->heldSignIns;
  connector->setDelegate(&listener);
  connector->retrieveLeaderboardData();
  ASSERT_EQ(held->size(), 1u);
  GameCenterConnector::destroy();
  (*held)[0](std::nullopt);
  (*held)[0](Failed());
  // Both a late success and a late failure have run by now. The weak reference each completion
  // holds has expired, so neither reaches the deleted connector or the listener.
  EXPECT_EQ(listener.authenticated, 0);
  EXPECT_EQ(listener.errors, 0);
}

// This build's connector, with no game centre behind it.
class LocalGameCenterTest : public GameCenterConnectorTest {
 protected:
  void SetUp() override {
    GameCenterConnectorTest::SetUp();
    // Creation would keep the instance made by the parent fixture, so that one has to go first.
    GameCenterConnector::destroy();
    connector = GameCenterConnector::create();
    // The double was deleted with its connector. Clearing the pointer means these tests cannot use
    // the double or FillBoards.
    service = nullptr;
  }
};

TEST_F(LocalGameCenterTest, EveryRequestEndsInOnErrorAndTheErrorFunction) {
  connector->setDelegate(&listener);
  connector->retrieveLeaderboardDataWithResponder(Responder());
  EXPECT_EQ(listener.errors, 1);
  EXPECT_EQ(listener.cancels, 0);
  EXPECT_EQ(Outcomes(), "error");
  EXPECT_TRUE(Traced("Game centre: No game centre on this system (gamecenter 3)"));
  EXPECT_TRUE(connector->localPlayer().playerId.IsEmpty());

  // Sign-in fails before any report: nothing waits for a retry and nothing is shown.
  connector->reportAchievementIdentifier("chef", 100.0);
  // The sign-in error comes before the score is added to the pending list, which is why the count
  // below is 0.
  connector->postScore(10, "easy");
  connector->displayRootLeaderboard();
  connector->inviteFriends({"ann"});
  EXPECT_FALSE(connector->IsRetryRunning());
  EXPECT_EQ(connector->GetPendingScoreCount(), 0u);
  EXPECT_EQ(connector->GetLeaderboardScreen(), nullptr);
  EXPECT_EQ(connector->GetFriendRequestScreen(), nullptr);
  EXPECT_FALSE(connector->canInviteFriendsWithModalView());
  // The four later requests fail as well, but the connector has no listener left to tell.
  EXPECT_EQ(listener.errors, 1);  // forgotten after the first error
}

TEST(LocalGameCenterService, AnswersNotAvailableToEveryRequest) {
  TLocalGameCenterService service;
  std::vector<TGameCenterResult> results;
  // One collector for all requests, whatever else their completions carry. It captures local
  // variables by reference, which works because the answers come before the test returns.
  auto keep = [&](const TGameCenterResult& result) { results.push_back(result); };
  service.Authenticate([&](const TGameCenterResult& r) { keep(r); });
  service.LoadCategories([&](const auto&, const TGameCenterResult& r) { keep(r); });
  service.LoadScores("easy", 1, 50,
                     [&](const auto&, const auto&, const TGameCenterResult& r) { keep(r); });
  service.ReportScore({}, [&](const TGameCenterResult& r) { keep(r); });
  service.LoadPlayers({"a"}, [&](const auto&, const TGameCenterResult& r) { keep(r); });
  service.LoadFriends([&](const auto&, const TGameCenterResult& r) { keep(r); });
  service.ReportAchievement({}, [&](const TGameCenterResult& r) { keep(r); });
  service.ResetAchievements([&](const TGameCenterResult& r) { keep(r); });
  service.LoadAchievements([&](const auto&, const TGameCenterResult& r) { keep(r); });
  service.LoadAchievementDescriptions([&](const auto&, const TGameCenterResult& r) { keep(r); });
  // Ten requests were made and each has to answer exactly once, inside its call; a request that
  // stayed silent would leave its caller waiting.
  ASSERT_EQ(results.size(), 10u);
  for (const TGameCenterResult& result : results) {
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->code, TGameCenterError::kNotAvailable);
    // Not available must not pass for a cancel, or the connector would run the cancel functions in
    // place of the error ones.
    EXPECT_FALSE(result->IsCancelled());
  }
  EXPECT_FALSE(service.IsAuthenticated());
  EXPECT_FALSE(service.PresentScreen(std::make_shared<TGameCenterScreen>(), [] {}));
}

}  // namespace
