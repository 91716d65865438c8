/*
 * Feeds hand-made touches to the process-wide dispatcher and checks who heard of them, in what
 * order, and which records are left. The handlers write one line per call into a log shared by the
 * test, so comparing the log checks the order of calls as well as their content. Constructing a
 * handler registers it, so the order of the local variables decides which one counts as newest.
 * Because the dispatcher survives from test to test, the fixture empties it before and after each
 * one.
 */
#include "windows/touch_dispatcher.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace FW51 {
namespace {

using TInfo = TEvent::TTouchInfo;

// A handler that logs "<name>:<began|changed> <id> <phase>" and answers as it is told.
class TLogHandler : public TTouchHandler {
 public:
  // The log is borrowed and must outlive the handler. Here it belongs to the fixture, which is
  // destroyed after the locals of the test body.
  TLogHandler(std::vector<std::string>* log, std::string name) : log(log), name(std::move(name)) {}

  // The line is logged first and the answer read last, so the hook may create handlers or change
  // acceptBegan while the offer is still open.
  bool OnTouchBegan(TTrackedTouch* touch) override {
    Note("began", touch);
    if (onBegan) onBegan(touch);
    return acceptBegan;
  }
  bool OnTouchChanged(TTrackedTouch* touch) override {
    // The record is copied because the dispatcher may erase it right after the call, as it does
    // for an ended touch.
    Note("changed", touch);
    lastChange = *touch;
    return keep;
  }

  bool acceptBegan = true;
  // False makes OnTouchChanged give the touch up.
  bool keep = true;
  TTrackedTouch lastChange;
  std::function<void(TTrackedTouch*)> onBegan;

 private:
  // Phases are logged as numbers: "newer:began 7 0" is touch 7 in phase 0 (kBegan), and a
  // cancelled touch ends in 3.
  void Note(const char* what, const TTrackedTouch* touch) {
    log->push_back(name + ":" + what + " " + std::to_string(touch->id) + " " +
                   std::to_string(touch->phase));
  }

  std::vector<std::string>* log;
  std::string name;
};

class TouchDispatcherTest : public ::testing::Test {
 protected:
  TouchDispatcherTest() { Reset(); }
  // Runs after the test's local handlers are gone, so their removals are still pending and get
  // applied here.
  ~TouchDispatcherTest() override { Reset(); }

  // The dispatcher outlives the tests: leave it without touches between them.
  static void Reset() {
    TTouchDispatcher* d = TTouchDispatcher::GetInstance();
    d->CancelAllTouches();
    // Cancelling just marks the records; it takes a dispatch, even of an empty list, to erase
    // them.
    TKxVectorList<TInfo> none;
    d->Dispatch(none);
    d->ApplyPendingChanges();
  }

  // The device point keeps its default; the device point test fills it in by hand.
  static TInfo Info(int id, int phase, int x = 0, int y = 0, unsigned time = 0) {
    TInfo info;
    info.id = id;
    info.phase = phase;
    info.x = x;
    info.y = y;
    info.time = time;
    return info;
  }

  // The whole list goes through one dispatch, so true means that at least one of the touches was
  // taken, not which one.
  bool Send(std::initializer_list<TInfo> infos) {
    TKxVectorList<TInfo> list;
    for (const TInfo& info : infos) list.Add(info);
    return dispatcher->Dispatch(list);
  }

  // Counts records that are marked removed but not erased yet, so a cancelled touch still shows
  // until the next dispatch.
  size_t Tracked() const { return dispatcher->GetTouches().size(); }

  TTouchDispatcher* dispatcher = TTouchDispatcher::GetInstance();
  std::vector<std::string> log;
};

TEST_F(TouchDispatcherTest, TheLaterOfTwoAcceptingHandlersGetsTheTouchAndKeepsIt) {
  TLogHandler older(&log, "older");
  TLogHandler newer(&log, "newer");
  EXPECT_TRUE(Send({Info(7, TInfo::kBegan, 10, 20, 100)}));
  // The older handler is missing from the log: the offer stopped at the first claim.
  EXPECT_EQ(log, (std::vector<std::string>{"newer:began 7 0"}));
  ASSERT_EQ(Tracked(), 1u);
  EXPECT_EQ(dispatcher->GetTouches()[0].owner, &newer);

  // Moves go to the owner alone, even when the older handler would accept them.
  log.clear();
  // Two separate moves are needed to tell the previous position from the start: after the second,
  // previous is 15,22 while start is still 10,20.
  EXPECT_TRUE(Send({Info(7, TInfo::kMoved, 15, 22, 120)}));
  EXPECT_TRUE(Send({Info(7, TInfo::kMoved, 18, 25, 140)}));
  EXPECT_EQ(log, (std::vector<std::string>{"newer:changed 7 1", "newer:changed 7 1"}));
  const TTrackedTouch& moved = newer.lastChange;
  EXPECT_EQ(moved.x, 18);
  EXPECT_EQ(moved.y, 25);
  EXPECT_EQ(moved.previousX, 15);
  EXPECT_EQ(moved.previousY, 22);
  EXPECT_EQ(moved.startX, 10);
  EXPECT_EQ(moved.startY, 20);
  EXPECT_EQ(moved.startTime, 100);
  EXPECT_EQ(moved.time, 140);

  log.clear();
  // The owner hears of the end before the record is erased.
  EXPECT_TRUE(Send({Info(7, TInfo::kEnded, 18, 25, 160)}));
  EXPECT_EQ(log, (std::vector<std::string>{"newer:changed 7 2"}));
  EXPECT_EQ(Tracked(), 0u);
}

TEST_F(TouchDispatcherTest, HandlersThatRefuseAreSkippedAndAnUntakenTouchStaysTracked) {
  TLogHandler older(&log, "older");
  TLogHandler newer(&log, "newer");
  newer.acceptBegan = false;
  EXPECT_TRUE(Send({Info(1, TInfo::kBegan)}));
  EXPECT_EQ(log, (std::vector<std::string>{"newer:began 1 0", "older:began 1 0"}));
  EXPECT_EQ(dispatcher->GetTouches()[0].owner, &older);

  log.clear();
  older.acceptBegan = false;
  // Refused by both, touch 2 is kept without an owner beside touch 1, which the older handler
  // still holds.
  EXPECT_FALSE(Send({Info(2, TInfo::kBegan)}));
  EXPECT_EQ(Tracked(), 2u);
  // A touch nobody took can be taken up by a handler that accepts moving touches.
  newer.acceptBegan = true;
  log.clear();
  // The late offer arrives through OnTouchBegan but carries the phase of the move, hence "began 2
  // 1".
  EXPECT_TRUE(Send({Info(2, TInfo::kMoved, 5, 5)}));
  EXPECT_EQ(log, (std::vector<std::string>{"newer:began 2 1"}));
  EXPECT_EQ(dispatcher->GetTouches()[1].owner, &newer);
}

TEST_F(TouchDispatcherTest, AnOwnerThatLetsGoLosesTheTouchAndTheNextMoveIsOfferedAgain) {
  TLogHandler older(&log, "older");
  TLogHandler newer(&log, "newer");
  Send({Info(3, TInfo::kBegan)});
  // The next change will be answered with false, which releases the touch.
  newer.keep = false;
  log.clear();
  // The release ends this move's visit: nobody else hears of it.
  EXPECT_TRUE(Send({Info(3, TInfo::kMoved, 1, 1)}));
  EXPECT_EQ(log, (std::vector<std::string>{"newer:changed 3 1"}));
  EXPECT_EQ(dispatcher->GetTouches()[0].owner, nullptr);

  // Having let go does not bar a handler: the newer one is asked first again and has to refuse
  // before the older one gets its turn.
  newer.acceptBegan = false;
  log.clear();
  EXPECT_TRUE(Send({Info(3, TInfo::kMoved, 2, 2)}));
  EXPECT_EQ(log, (std::vector<std::string>{"newer:began 3 1", "older:began 3 1"}));
  EXPECT_EQ(dispatcher->GetTouches()[0].owner, &older);
}

TEST_F(TouchDispatcherTest, AHandlerMadeWhileAFingerIsDownCancelsThatTouchForItsOwner) {
  TLogHandler owner(&log, "owner");
  Send({Info(4, TInfo::kBegan)});
  log.clear();
  {
    TLogHandler late(&log, "late");
    // The owner is told inside the constructor of the new handler, without any dispatch in
    // between.
    EXPECT_EQ(log, (std::vector<std::string>{"owner:changed 4 3"}));
    EXPECT_EQ(owner.lastChange.phase, TInfo::kCancelled);
    // Further events of that finger are ignored, and the record is gone after them.
    log.clear();
    EXPECT_FALSE(Send({Info(4, TInfo::kMoved, 9, 9)}));
    EXPECT_FALSE(Send({Info(4, TInfo::kEnded, 9, 9)}));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(Tracked(), 0u);
  }
}

TEST_F(TouchDispatcherTest, CancelledTouchesAreOfferedOldestFirst) {
  TLogHandler older(&log, "older");
  TLogHandler newer(&log, "newer");
  // Both refuse at first so that the touch has no owner; a cancelled touch with an owner would go
  // to that owner instead of being offered.
  older.acceptBegan = false;
  newer.acceptBegan = false;
  Send({Info(5, TInfo::kBegan)});
  log.clear();
  older.acceptBegan = true;
  newer.acceptBegan = true;
  // A handler may claim a touch in its cancelled phase, and the dispatch returns true, yet the
  // record is erased at the end of that step.
  EXPECT_TRUE(Send({Info(5, TInfo::kCancelled)}));
  EXPECT_EQ(log, (std::vector<std::string>{"older:began 5 3"}));
  EXPECT_EQ(Tracked(), 0u);
}

TEST_F(TouchDispatcherTest, ATouchWhoseOwnerWasDestroyedReachesNobodyUntilItEnds) {
  TLogHandler survivor(&log, "survivor");
  // Held by pointer so that it can be destroyed while its finger is still down.
  auto doomed = std::make_unique<TLogHandler>(&log, "doomed");
  Send({Info(6, TInfo::kBegan)});
  ASSERT_EQ(dispatcher->GetTouches()[0].owner, doomed.get());
  doomed.reset();
  log.clear();
  // The survivor would accept, so its silence shows that the touch is not treated as unowned and
  // offered again.
  EXPECT_FALSE(Send({Info(6, TInfo::kMoved, 1, 1)}));
  EXPECT_FALSE(Send({Info(6, TInfo::kEnded, 1, 1)}));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Tracked(), 0u);
}

TEST_F(TouchDispatcherTest, RemovalAndReRegistrationAtTheSameAddressKeepsTheNewHandler) {
  TLogHandler owner(&log, "owner");
  Send({Info(8, TInfo::kBegan)});
  ASSERT_EQ(dispatcher->GetTouches()[0].owner, &owner);
  // The removal is pending until the next step; a new handler at the same address registers.
  dispatcher->RemoveHandler(&owner);
  dispatcher->AddHandler(&owner);
  dispatcher->ApplyPendingChanges();
  EXPECT_TRUE(dispatcher->IsRegistered(&owner));
  EXPECT_EQ(Tracked(), 1u);  // cancelled by the registration, erased at the next dispatch
  log.clear();
  EXPECT_TRUE(Send({Info(9, TInfo::kBegan)}));
  EXPECT_EQ(log, (std::vector<std::string>{"owner:began 9 0"}));
  // The one record left is touch 9; the cancelled touch 8 was erased by this dispatch.
  EXPECT_EQ(Tracked(), 1u);
}

TEST_F(TouchDispatcherTest, AHandlerMadeDuringTheOfferIsNotOfferedThatTouchWhichIsCancelled) {
  TLogHandler maker(&log, "maker");
  std::unique_ptr<TLogHandler> made;
  // Creating the second handler cancels touch 10 in the middle of its offer. The maker does not
  // own it yet, so no "changed" line follows, although the dispatch returns true.
  maker.onBegan = [&](TTrackedTouch*) {
    if (!made) made = std::make_unique<TLogHandler>(&log, "made");
  };
  EXPECT_TRUE(Send({Info(10, TInfo::kBegan)}));
  EXPECT_EQ(log, (std::vector<std::string>{"maker:began 10 0"}));
  EXPECT_EQ(Tracked(), 0u);
  ASSERT_TRUE(made);
  EXPECT_TRUE(dispatcher->IsRegistered(made.get()));
  // The new handler is the newest from the next touch on.
  log.clear();
  EXPECT_TRUE(Send({Info(11, TInfo::kBegan)}));
  EXPECT_EQ(log, (std::vector<std::string>{"made:began 11 0"}));
}

TEST_F(TouchDispatcherTest, AFingerThatBeginsAgainWithoutEndingReplacesItsOldTouch) {
  TLogHandler handler(&log, "h");
  Send({Info(13, TInfo::kBegan, 1, 1)});
  log.clear();
  EXPECT_TRUE(Send({Info(13, TInfo::kBegan, 2, 2)}));
  // The old touch is cancelled for its owner before the new one is offered, so a handler never
  // sees two live touches of one finger here.
  EXPECT_EQ(log, (std::vector<std::string>{"h:changed 13 3", "h:began 13 0"}));
  ASSERT_EQ(Tracked(), 1u);
  EXPECT_EQ(dispatcher->GetTouches()[0].x, 2);
}

TEST_F(TouchDispatcherTest, UnknownPhasesAndIdsAreSkipped) {
  TLogHandler handler(&log, "h");
  // Phase 5 is skipped without making a record or stopping the rest of the list.
  EXPECT_TRUE(Send({Info(12, 5), Info(12, TInfo::kBegan)}));
  EXPECT_EQ(log, (std::vector<std::string>{"h:began 12 0"}));
  log.clear();
  EXPECT_FALSE(Send({Info(99, TInfo::kMoved), Info(99, TInfo::kEnded), Info(99, -1)}));
  EXPECT_TRUE(log.empty());
  // The record left is touch 12 from the first send; the moves and ends of id 99 created nothing.
  EXPECT_EQ(Tracked(), 1u);
}

TEST_F(TouchDispatcherTest, CaptureAndMarkRemoved) {
  TLogHandler a(&log, "a");
  TLogHandler b(&log, "b");
  // Both refuse so that the touch starts unowned and CaptureTouch alone decides its owner.
  a.acceptBegan = b.acceptBegan = false;
  Send({Info(20, TInfo::kBegan)});
  EXPECT_FALSE(dispatcher->CaptureTouch(20, nullptr, true));
  EXPECT_FALSE(dispatcher->CaptureTouch(21, &a, true));
  EXPECT_TRUE(dispatcher->CaptureTouch(20, &a, true));
  EXPECT_FALSE(dispatcher->CaptureTouch(20, &b, true));  // owned already
  // Handler b may release what a holds: the handler passed in is not compared with the owner.
  EXPECT_TRUE(dispatcher->CaptureTouch(20, &b, false));  // releasing always clears
  EXPECT_FALSE(dispatcher->CaptureTouch(20, &b, false));
  EXPECT_EQ(dispatcher->GetTouches()[0].owner, nullptr);

  dispatcher->MarkTouchRemoved(20);
  log.clear();
  // A marked touch is not offered even though it has no owner, and this dispatch erases it.
  EXPECT_FALSE(Send({Info(20, TInfo::kMoved)}));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(Tracked(), 0u);
}

TEST_F(TouchDispatcherTest, HandlersAreHeldOnceAndNullIsIgnored) {
  TLogHandler h(&log, "h");
  // The constructor has registered h already; a second entry would show up as a second "began"
  // line below.
  dispatcher->AddHandler(&h);
  dispatcher->AddHandler(nullptr);
  dispatcher->RemoveHandler(nullptr);
  Send({Info(30, TInfo::kBegan)});
  EXPECT_EQ(log, (std::vector<std::string>{"h:began 30 0"}));
  EXPECT_TRUE(h.IsKindOf(TTouchHandler::ClassId()));
  EXPECT_STREQ(h.ClassName(), "TTouchHandler");
}

TEST_F(TouchDispatcherTest, TheDevicePointIsTheOneTheShellGave) {
  TLogHandler h(&log, "h");
  dispatcher->AddHandler(&h);
  TInfo began = Info(40, TInfo::kBegan, 20, 40);
  // The device point lies 32 right of and 64 below the screen point 20,40, so mixing up the two or
  // the axes would fail.
  began.deviceX = 52;
  began.deviceY = 104;
  Send({began});
  ASSERT_EQ(Tracked(), 1u);
  EXPECT_EQ(GetTouchDevicePoint(dispatcher->GetTouches()[0]), TPoint(52, 104));
  // A touch made without one has no margin: its screen point.
  Send({Info(40, TInfo::kMoved, 25, 45)});
  ASSERT_EQ(Tracked(), 1u);
  EXPECT_EQ(GetTouchDevicePoint(dispatcher->GetTouches()[0]), TPoint(25, 45));
}

}  // namespace
}  // namespace FW51
