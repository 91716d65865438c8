/*
 * Checks keyframe timelines and the instances that play them, step by step on a clock whose time
 * the tests move by hand. A test builds a timeline from keyframe values or writes an animation
 * file, starts it with Play, which already runs the first keyframe, and then alternates time steps
 * and updates through After. What it expects is read from the frame shown, the index, the paused
 * and playing states and the traced text collected in lines. The Lua tests must call Script before
 * Play, because a Lua keyframe without a named script does nothing.
 */
#include "sprites/2d_animation_instance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "script/clock.h"
#include "script/script.h"
#include "script/script_test_support.h"
#include "sprites/animated_texture.h"
#include "sprites/key_framed_animation.h"
#include "sprites/sprites_test_support.h"

namespace FW51 {
namespace {

using testing::GlobalText;

// Frames in these values count from 0, while the frame attribute in the XML tests counts from 1:
// frame="2" there is expected as texture frame 1. A time left out takes the timeline's default
// frame time.
T2dKeyFrame Show(int frame, int time = kTimeDefault, const char* name = "") {
  return {time, frame, T2dKeyFrame::kShowFrame, name, ""};
}
T2dKeyFrame Wait(int time) { return {time, 0, T2dKeyFrame::kWait, "", ""}; }
// Commands carry kTimeDefault as their time, so where one is expected to last 0 ms that comes from
// the kind of command, not from this value.
T2dKeyFrame Command(int command, const char* argument, const char* name = "") {
  return {kTimeDefault, 0, command, name, argument};
}
T2dKeyFrame Jump(const char* target) { return Command(T2dKeyFrame::kJumpTo, target); }
T2dKeyFrame RunLua(const char* text, const char* name = "") {
  return Command(T2dKeyFrame::kRunLua, text, name);
}

// Jump targets are resolved only after the last keyframe is added, since a jump may name a
// keyframe that comes later. Resolving rewrites the argument, for example "loop" to "1;loop", and
// traces a name it cannot find.
std::shared_ptr<TKeyFramedAnimation> Timeline(int frameTime,
                                              std::initializer_list<T2dKeyFrame> keys,
                                              const char* name = "t") {
  auto timeline = std::make_shared<TKeyFramedAnimation>(name, frameTime);
  for (const T2dKeyFrame& key : keys) timeline->GetKeyFrames().Add(key);
  timeline->ResolveJumpTargets();
  return timeline;
}

// The helpers the window script's built-in library gives every screen's Lua state.
constexpr const char* kAnimHelpers = R"(
gAnimData = {}
kTimePause = -1
kTimeDefault = -2
function GotoFrame(kf) thisAnim.jumpto = kf end
function Gosub(timeline, kf)
  table.insert(thisAnim.stack, thisAnim.current)
  thisAnim.switchtotimeline = timeline
  if kf then thisAnim.jumpto = kf end
end
function Returnsub()
  local n = #thisAnim.stack
  if n == 0 then _ALERT("Error! Animation stack empty, but Returnsub() was called!") return end
  local back = thisAnim.stack[n]
  thisAnim.stack[n] = nil
  thisAnim.switchtotimeline = back.a
  thisAnim.jumpto = back.kf + 1
end
)";

// Members are built in the order they are declared, so the time hook exists before the clock is
// created and is destroyed after the fixture's reference to it.
class T2dAnimationInstanceTest : public testing::SpritesTest {
 protected:
  void SetUp() override {
    SpritesTest::SetUp();
    clock->Start();
  }
  // The script slot is static and outlives the fixture. It is emptied after the test's own
  // instances are gone, so their destructors could still reach the script to remove their
  // gAnimData entries.
  void TearDown() override {
    T2dAnimationInstance::SetLuaScript(nullptr);
    SpritesTest::TearDown();
  }

  // Before its first update an instance answers frame -1. The update here runs keyframe 0 without
  // moving time, so a test starts at 0 ms with the first keyframe in effect.
  std::shared_ptr<T2dAnimationInstance> Play(const std::shared_ptr<TAnimation>& animation) {
    auto instance = T2dAnimationInstance::Create(animation, clock);
    instance->Update();
    return instance;
  }
  // The frame shown after the time moved on and the instance updated.
  int After(T2dAnimationInstance& instance, uint32_t milliseconds) {
    // The whole step reaches the instance as one update, so a step above 200 ms is cut to 200.
    // Tests that need more time to count call this several times.
    time.Advance(milliseconds);
    instance.Update();
    return instance.GetTextureFrame();
  }
  // A script with the animation helpers, named as the one Lua keyframes run in.
  TScript& Script() {
    // Made on first use, so tests that never ask for it play without a script. The helpers run
    // just once, because they assign a new gAnimData and would drop the entries of instances
    // already playing.
    if (!script) {
      script = std::make_unique<TScript>();
      script->DoLuaString(kAnimHelpers);
      T2dAnimationInstance::SetLuaScript(script.get());
    }
    return *script;
  }
  // A global that was never set reads as "nil". Asking creates the script when there is none yet,
  // which also names it for Lua keyframes.
  std::string Global(const char* global) { return GlobalText(Script().GetLuaState(), global); }
  // An animation file of the test's assets, its texture made and loaded (no image needed).
  std::shared_ptr<TAnimatedTexture> File(const char* name, const std::string& xml) {
    // The file has to be written first, as the texture is loaded from it in the next call.
    Write(name, xml);
    return TAnimatedTexture::Get(name, true);
  }

  TClock::TPlatformTimeHook time{1000};
  std::shared_ptr<TClock> clock = TClock::Create();
  std::unique_ptr<TScript> script;
};

TEST_F(T2dAnimationInstanceTest, DurationsAndLength) {
  auto timeline = Timeline(30, {Show(0, 100), Show(1), Wait(kTimePause), Wait(0), Jump("0"),
                                Command(T2dKeyFrame::kComment, "x"), RunLua("x = 1")});
  // The override replaces only the default time: keyframe 1 lasts 30 ms without it and 7 with it,
  // while a pause stays 0. The jump, comment and Lua keyframes all carry kTimeDefault, yet only
  // the comment gets a duration from it.
  const struct {
    int index;
    int32_t override;
    int32_t duration;
  } cases[] = {{0, kTimeDefault, 100}, {1, kTimeDefault, 30}, {1, 7, 7}, {2, 7, 0},
               {3, kTimeDefault, 0},   {4, kTimeDefault, 0},  {5, 7, 7}, {6, 7, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(timeline->GetKeyFrameDuration(timeline->KeyFrameAt(c.index), c.override), c.duration)
        << c.index;
  }
  // A pause resolves to 0 whatever the override is, and an explicit time such as 12 wins over it.
  EXPECT_EQ(timeline->ResolveFrameTime(kTimePause, 7), 0);
  EXPECT_EQ(timeline->ResolveFrameTime(kTimeDefault, kTimeDefault), 30);
  EXPECT_EQ(timeline->ResolveFrameTime(12, 7), 12);
  // Show-frame and wait keyframes only: 100 + 30.
  EXPECT_FLOAT_EQ(timeline->GetLength(), 0.13f);
  // Only keyframe 1 uses the default, so the length becomes 100 + 50 = 150 ms.
  timeline->SetDefaultFrameTime(50);
  EXPECT_FLOAT_EQ(timeline->GetLength(), 0.15f);
  // Seven keyframes make 6 the last index. Both 7 and -1 answer kNoKeyFrame, whose time is a
  // pause, so an instance that ends up at index -1 pauses instead of reading outside the list.
  EXPECT_EQ(timeline->KeyFrameAt(7).command, kNoKeyFrame.command);
  EXPECT_EQ(timeline->KeyFrameAt(-1).time, kTimePause);
}

// Drawing asks whether a picture it showed has moved on: an instance updated since the last
// drawn frame began that is playing, not paused, and whose keyframe's time has come.
TEST_F(T2dAnimationInstanceTest, AShownInstanceTellsWhenItsNextPictureIsDue) {
  auto instance = Play(Timeline(0, {Show(0, 100), Show(1, 50)}));
  EXPECT_FALSE(instance->IsDue());
  EXPECT_FALSE(T2dAnimationInstance::AnyShownDue());
  time.Advance(99);
  EXPECT_FALSE(T2dAnimationInstance::AnyShownDue());
  time.Advance(1);
  EXPECT_TRUE(T2dAnimationInstance::AnyShownDue());
  // A frame begins in which the instance is not drawn: it is no longer shown.
  T2dAnimationInstance::NoteFrameDrawn();
  // The two answers differ here: the instance is still due, but its last update belongs to the
  // frame before, so it no longer counts as shown.
  EXPECT_TRUE(instance->IsDue());
  EXPECT_FALSE(T2dAnimationInstance::AnyShownDue());
  // An update with no time passed is enough to show it again. It moves on to the second keyframe,
  // which then has its full 50 ms left.
  EXPECT_EQ(After(*instance, 0), 1);
  EXPECT_FALSE(T2dAnimationInstance::AnyShownDue());
  // Paused, its time does not come.
  clock->Pause();
  time.Advance(500);
  EXPECT_FALSE(T2dAnimationInstance::AnyShownDue());
  clock->Start();
  time.Advance(50);
  EXPECT_TRUE(T2dAnimationInstance::AnyShownDue());
  // Past its last keyframe it has ended.
  instance->Update();
  EXPECT_FALSE(instance->IsPlaying());
  time.Advance(1000);
  EXPECT_FALSE(T2dAnimationInstance::AnyShownDue());
  // The question is static and must still have an answer when the instance that was shown is
  // destroyed.
  instance.reset();
  EXPECT_FALSE(T2dAnimationInstance::AnyShownDue());
}

TEST_F(T2dAnimationInstanceTest, JumpTargetsByName) {
  auto timeline = Timeline(0, {Show(0, 1, "start"), Show(1, 1, "loop"), Jump("loop"), Jump("2"),
                               Jump("nowhere"), Show(1, 1, "loop")});
  // A resolved name is stored as index and name, a number is left as it is, and an unknown name
  // becomes index 0 with a trace. Of two keyframes called "loop" the first, at 1, is found, and
  // case matters.
  EXPECT_EQ(timeline->KeyFrameAt(2).argument, str("1;loop"));
  EXPECT_EQ(timeline->KeyFrameAt(3).argument, str("2"));
  EXPECT_EQ(timeline->KeyFrameAt(4).argument, str("0;nowhere"));
  EXPECT_EQ(lines, std::vector<std::string>{"Frame name not found: nowhere"});
  EXPECT_EQ(timeline->FindKeyFrame("loop"), 1);
  EXPECT_EQ(timeline->FindKeyFrame("Loop"), -1);
  EXPECT_TRUE(timeline->IsKindOf(T2dAnimation::ClassId()));
  EXPECT_TRUE(timeline->IsKindOf(TAnimation::ClassId()));
  EXPECT_STREQ(timeline->GetClassName(), "TKeyFramedAnimation");
}

TEST_F(T2dAnimationInstanceTest, FramesShowForTheirTime) {
  auto instance = Play(Timeline(30, {Show(0, 100), Show(1, 50), Show(2)}));
  EXPECT_EQ(instance->GetTextureFrame(), 0);
  EXPECT_EQ(After(*instance, 99), 0);
  EXPECT_EQ(After(*instance, 1), 1);
  EXPECT_EQ(After(*instance, 50), 2);
  EXPECT_TRUE(instance->IsPlaying());
  // Past the last keyframe: play ends on its frame.
  EXPECT_EQ(After(*instance, 30), 2);
  EXPECT_FALSE(instance->IsPlaying());
  // The index stays on the last keyframe instead of one past it, so the current keyframe remains a
  // real one after play has ended.
  EXPECT_EQ(instance->GetIndex(), 2);
  EXPECT_EQ(After(*instance, 500), 2);
}

TEST_F(T2dAnimationInstanceTest, KeyframesOfNoTimeStillTakeAMillisecond) {
  // The default frame time is 0 here, yet a shown frame counts for at least 1 ms. One millisecond
  // therefore leads to frame 1, and two more pass frame 2 and reach frame 3.
  auto instance = Play(Timeline(0, {Show(0), Show(1), Show(2), Show(3)}));
  EXPECT_EQ(instance->GetTextureFrame(), 0);
  EXPECT_EQ(After(*instance, 1), 1);
  EXPECT_EQ(After(*instance, 2), 3);
}

TEST_F(T2dAnimationInstanceTest, OneUpdateAccountsForAtMost200Milliseconds) {
  auto instance = Play(Timeline(0, {Show(0, 100), Show(1, 100), Show(2, 100), Show(3, 100)}));
  // Of the 1000 ms only 200 count: 100 for frame 0 and 100 for frame 1, so frame 2 has just begun.
  // The other 800 are dropped, not owed, and the next 100 ms lead to frame 3 only.
  EXPECT_EQ(After(*instance, 1000), 2);
  EXPECT_EQ(After(*instance, 100), 3);
}

TEST_F(T2dAnimationInstanceTest, APauseKeyframeHoldsUntilResumed) {
  auto instance = Play(Timeline(0, {Show(5, kTimePause), Show(1, 100), Show(2, 100)}));
  EXPECT_EQ(instance->GetTextureFrame(), 5);
  EXPECT_TRUE(instance->IsPaused());
  EXPECT_EQ(After(*instance, 500), 5);
  // Resuming runs the following keyframe at once, without an update. Its 100 ms start here, as the
  // 500 ms spent paused do not count.
  instance->SetPaused(false);
  EXPECT_EQ(instance->GetTextureFrame(), 1);
  EXPECT_EQ(After(*instance, 99), 1);
  EXPECT_EQ(After(*instance, 1), 2);
}

TEST_F(T2dAnimationInstanceTest, JumpsLoopAndIllegalOnesRestart) {
  // A jump takes no time itself: the update that ends frame 1 also follows the jump and shows
  // frame 0.
  auto instance = Play(Timeline(0, {Show(0, 100, "loop"), Show(1, 100), Jump("loop")}));
  EXPECT_EQ(After(*instance, 100), 1);
  EXPECT_EQ(After(*instance, 100), 0);
  EXPECT_EQ(After(*instance, 100), 1);
  EXPECT_TRUE(lines.empty());

  // Index 9 lies outside the three keyframes, so play restarts at keyframe 0 and goes on.
  auto illegal = Play(Timeline(0, {Show(0, 100), Show(1, 100), Jump("9")}));
  EXPECT_EQ(After(*illegal, 100), 1);
  EXPECT_EQ(After(*illegal, 100), 0);
  const std::vector<std::string> once{"Animation failure: Timeline t has a jumpto command "
                                      "that references an illegal keyframe 9"};
  EXPECT_EQ(lines, once);
  // Played round again, the same broken jump is not traced again.
  EXPECT_EQ(After(*illegal, 100), 1);
  EXPECT_EQ(After(*illegal, 100), 0);
  EXPECT_EQ(lines, once);
}

TEST_F(T2dAnimationInstanceTest, ACycleOfKeyframesWithoutTimeCannotHang) {
  // The cases are a jump to itself, a loop through a comment and a negative wait, and two jumps
  // that lead to each other after a first frame of 10 ms. The last one enters its cycle only in
  // the first After, and each instance is expected to trace the limit once, however many updates
  // hit it.
  for (const auto& timeline :
       {Timeline(0, {Jump("0")}),
        Timeline(0, {Command(T2dKeyFrame::kComment, "a"), Wait(-5), Jump("0")}),
        Timeline(0, {Show(0, 10), Jump("2"), Jump("1")})}) {
    lines.clear();
    auto instance = Play(timeline);
    for (int i = 0; i < 3; ++i) After(*instance, 50);
    EXPECT_EQ(lines, std::vector<std::string>{"Animation t: more than 1000 keyframes in one "
                                              "update; the rest waits for the next update"});
  }
}

TEST_F(T2dAnimationInstanceTest, SeekRewindsToTheFirstKeyframe) {
  auto instance = Play(Timeline(0, {Show(0, 100), Show(1, 100), Show(2, 100)}));
  EXPECT_EQ(After(*instance, 150), 1);
  instance->Seek(0.0f);
  EXPECT_TRUE(lines.empty());
  // Keyframe 0 counts as passed: the next update executes keyframe 1.
  EXPECT_EQ(After(*instance, 1), 1);
  EXPECT_EQ(After(*instance, 99), 2);
  instance->Seek(1.5f);
  EXPECT_EQ(lines, std::vector<std::string>{"Fernwick doesn't support arbitrary time offsets "
                                            "within a keyframed animation; rewinding."});
  EXPECT_TRUE(instance->IsPlaying());
  EXPECT_EQ(instance->GetIndex(), 0);

  // A new clock rewinds too.
  lines.clear();
  auto other = TClock::Create();
  other->Start();
  instance->SetClock(other);
  EXPECT_EQ(lines.size(), 1u);
  EXPECT_EQ(instance->GetClock(), other);
}

TEST_F(T2dAnimationInstanceTest, AnInstanceWithoutATimelinePausesAtOnce) {
  class TOther : public TAnimation {
   public:
    TOther() : TAnimation("other") {}
    float GetLength() const override { return 1; }
  };
  auto instance = Play(std::make_shared<TOther>());
  EXPECT_EQ(instance->KeyFrameCount(), 0);
  EXPECT_TRUE(instance->IsPaused());
  EXPECT_EQ(instance->GetTimeline(), nullptr);
  // Resuming has no keyframe to run. Frame 0 instead of -1 shows that the index has left its
  // starting value.
  instance->SetPaused(false);
  EXPECT_EQ(After(*instance, 10), 0);
}

TEST_F(T2dAnimationInstanceTest, TheInnerAnimationsTimelineIsPlayed) {
  class TWrapper : public TAnimation {
   public:
    explicit TWrapper(std::shared_ptr<TAnimation> inner) : TAnimation("w"), inner(inner) {}
    float GetLength() const override { return 1; }
    std::shared_ptr<TAnimation> GetInnerAnimation() const override { return inner; }
    std::shared_ptr<TAnimation> inner;
  };
  // This checks the lookup alone, without an instance: a wrapper leads to the timeline inside it,
  // and null gives null.
  auto timeline = Timeline(0, {Show(3, 10)});
  EXPECT_EQ(Get2dAnimation(std::make_shared<TWrapper>(timeline)), timeline);
  EXPECT_EQ(Get2dAnimation(nullptr), nullptr);
}

TEST_F(T2dAnimationInstanceTest, FilesWithoutATimelinePlayMainAt50Milliseconds) {
  auto texture = File("anims/plain.xml", R"X(<s><img name="p.png"/><framelist>
    <frame/><frame/><frame/></framelist></s>)X");
  // Without a timeline element the file still offers "main", expected to show its frames in order
  // for 50 ms each.
  auto instance = Play(texture->GetAnimation("main"));
  EXPECT_EQ(instance->GetTextureFrame(), 0);
  EXPECT_EQ(After(*instance, 49), 0);
  EXPECT_EQ(After(*instance, 1), 1);
  EXPECT_EQ(After(*instance, 50), 2);
}

TEST_F(T2dAnimationInstanceTest, SwitchesWithinAFileAndToAnother) {
  auto texture = File("anims/walk.xml", R"X(<s><img name="w.png"/><framelist><frame/></framelist>
    <timeline name="main">
      <keyframe frame="1" time="100"/>
      <keyframe switchtotimeline="nope"/>
      <keyframe frame="2" time="100"/>
      <keyframe switchtotimeline="second"/>
    </timeline>
    <timeline name="second">
      <keyframe frame="4" time="100"/>
      <keyframe switchtotimeline="anims/run.xml&lt;jog&gt;"/>
    </timeline></s>)X");
  auto run = File("anims/run.xml", R"X(<s><img name="r.png"/><framelist><frame/></framelist>
    <timeline name="jog"><keyframe frame="7" time="100"/></timeline></s>)X");
  // Both files exist before play starts, since the switch loads the second one by name. The failed
  // switch to "nope" takes no time, so the same update goes on to the next frame.
  auto instance = Play(texture->GetAnimation("main"));
  EXPECT_EQ(After(*instance, 100), 1);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Animation switch-to command has invalid target animation nope"});
  EXPECT_EQ(After(*instance, 100), 3);
  EXPECT_EQ(instance->GetAnimation(), texture->GetAnimation("second"));
  // A switch within the same file leaves no texture to hand out; only the later move to the other
  // file does, and then just once.
  EXPECT_EQ(instance->TakePendingTexture(), nullptr);
  EXPECT_EQ(After(*instance, 100), 6);
  EXPECT_EQ(instance->GetAnimation(), run->GetAnimation("jog"));
  EXPECT_EQ(instance->TakePendingTexture(), run);
  EXPECT_EQ(instance->TakePendingTexture(), nullptr);
}

TEST_F(T2dAnimationInstanceTest, ACycleOfSwitchesToAnotherFileReadsItOnlyAFewTimes) {
  // The other file has no such timeline: every switch reads it again and fails.
  File("anims/other.xml", R"X(<s><img name="o.png"/><framelist><frame/></framelist></s>)X");
  auto instance = Play(Timeline(
      0, {Command(T2dKeyFrame::kSwitchToTimeline, "anims/other.xml<missing>"), Jump("0")}));
  const std::string failed =
      "Animation switch-to command has invalid target animation anims/other.xml<missing>";
  const auto reads = std::count(lines.begin(), lines.end(), failed);
  EXPECT_GE(reads, 1);
  // The bound is 1000 / 50 = 20, as a switch to another file's timeline costs 50 of the 1000 steps
  // an update may take.
  EXPECT_LE(reads,
            T2dAnimationInstance::kMaxStepsPerUpdate / T2dAnimationInstance::kFileSwitchSteps);
  EXPECT_EQ(lines.back(),
            "Animation t: more than 1000 keyframes in one update; the rest waits "
            "for the next update");
}

// Lua keyframes.

TEST_F(T2dAnimationInstanceTest, GosubAndReturnsubComeBackAfterTheCallingKeyframe) {
  Script();
  auto texture = File("anims/walk.xml", R"X(<s><img name="w.png"/><framelist><frame/></framelist>
    <timeline name="main">
      <keyframe frame="1" time="100"/>
      <keyframe lua="Gosub('sub')"/>
      <keyframe frame="3" time="100"/>
    </timeline>
    <timeline name="sub">
      <keyframe frame="2" time="100"/>
      <keyframe lua="Returnsub()"/>
    </timeline></s>)X");
  // At 100 ms Gosub pushes thisAnim.current, here a = "anims/walk.xml<main>" and kf = 1, and asks
  // for "sub". At 200 ms Returnsub sets both that name and jumpto = 2. RunLua switches first and
  // applies the jump afterwards, so the jump replaces the start at the first keyframe and counts
  // in the timeline just switched to.
  auto instance = Play(texture->GetAnimation("main"));
  EXPECT_EQ(instance->GetTextureFrame(), 0);
  EXPECT_EQ(After(*instance, 100), 1);
  EXPECT_EQ(instance->GetAnimation(), texture->GetAnimation("sub"));
  EXPECT_EQ(After(*instance, 100), 2);
  EXPECT_EQ(instance->GetAnimation(), texture->GetAnimation("main"));
  EXPECT_EQ(instance->GetIndex(), 2);
  // The name that Returnsub goes back to includes the file, so the switch is treated as one to a
  // file and leaves its texture pending, although it is the same texture.
  EXPECT_EQ(instance->TakePendingTexture(), texture);
  EXPECT_EQ(After(*instance, 99), 2);
  EXPECT_TRUE(instance->IsPlaying());
  EXPECT_TRUE(lines.empty()) << lines[0];
}

TEST_F(T2dAnimationInstanceTest, TheLuaTableOfAnInstanceGoesWithIt) {
  Script();
  auto timeline = Timeline(
      0, {RunLua("seen = thisAnim.current.a .. '/' .. thisAnim.current.kf"), Show(1, 100)}, "main");
  // An entry in gAnimData is made only when a Lua keyframe runs. This instance has none, so it
  // adds nothing to the count at the end, even though it is still alive then.
  auto quiet = Play(Timeline(0, {Show(0, 100)}));
  EXPECT_EQ(Global("seen"), "nil");
  {
    auto instance = Play(timeline);
    const std::string key = instance->GetLuaKey().c_str();
    EXPECT_EQ(key.rfind("0x", 0), 0u);
    EXPECT_GE(key.size(), 10u);
    // A timeline built without a texture reports only its own name in current.a; one from a file
    // reports the file and the name, as in "file<main>".
    EXPECT_EQ(Global("seen"), "main/0");
    Script().DoLuaString(str("entry = gAnimData['") + key.c_str() + "']");
    EXPECT_EQ(Global("entry"), Global("thisAnim"));
    Script().DoLuaString("frameTime = thisAnim.defaultframetime; stack = #thisAnim.stack");
    EXPECT_EQ(Global("frameTime"), "-2");
    EXPECT_EQ(Global("stack"), "0");
    // The destructor removes the entry from gAnimData only. These two globals refer to the same
    // table and would keep it in memory.
    Script().DoLuaString("entry = nil; thisAnim = nil");
  }
  Script().DoLuaString("count = 0; for k in pairs(gAnimData) do count = count + 1 end");
  EXPECT_EQ(Global("count"), "0");
  EXPECT_TRUE(lines.empty());
}

TEST_F(T2dAnimationInstanceTest, TheTextureNameReachesLuaAsAValue) {
  Script();
  // The apostrophe would end a quoted Lua string if the name were pasted into script text. It
  // arrives whole because it is pushed through the C API as a value.
  auto texture = File("anims/it's.xml", R"X(<s><img name="w.png"/><framelist><frame/></framelist>
    <timeline><keyframe lua="seen = thisAnim.current.a"/><keyframe frame="1"/></timeline></s>)X");
  ASSERT_NE(texture, nullptr);
  Play(texture->GetAnimation("main"));
  EXPECT_EQ(Global("seen"), "anims/it's.xml<main>");
  EXPECT_TRUE(lines.empty());
}

TEST_F(T2dAnimationInstanceTest, LuaCommandFields) {
  Script();
  // The Lua keyframe runs at 20 ms, which is sample 0. Setting textureframe = 7 holds it for the
  // default 30 ms, so samples 0, 10 and 20 show 7 and sample 30 shows frame 1. With defaulttime =
  // 10 the hold itself is already 10 ms, because RunLua stores the new default before it resolves
  // the hold, and frame 1 then lasts 10 ms too. In the case with jumpto '0' the first 9 is the
  // held frame and the second is keyframe 0 again.
  const struct {
    const char* lua;
    std::vector<int> frames;  // shown at 0, 10, 20 ... ms
  } cases[] = {
      // A texture frame alone shows for the default frame time, then play goes on.
      {"thisAnim.textureframe = 7", {7, 7, 7, 1, 1}},
      // A delay holds the Lua keyframe; -2 is the default frame time (30 ms).
      {"thisAnim.delay = 20", {9, 9, 1, 1}},
      {"thisAnim.delay = kTimeDefault", {9, 9, 9, 1}},
      {"thisAnim.delay = 0", {1, 1}},
      // A new default frame time for the keyframes after.
      {"thisAnim.defaulttime = 10; thisAnim.textureframe = 5", {5, 1, 2}},
      // Jumps by number ("0" is a number) and by name.
      {"thisAnim.jumpto = 'two'", {2, 2, 2}},
      {"thisAnim.jumpto = '0'; thisAnim.delay = 10", {9, 9}},
      {"GotoFrame(4)", {3, 3}},
  };
  for (const auto& c : cases) {
    auto instance = Play(
        Timeline(30, {Show(9, 20), RunLua(c.lua), Show(1), Show(2, 100, "two"), Show(3, 100)}));
    // Past the first keyframe.
    time.Advance(20);
    instance->Update();
    std::vector<int> frames = {instance->GetTextureFrame()};
    for (size_t i = 1; i < c.frames.size(); ++i) frames.push_back(After(*instance, 10));
    EXPECT_EQ(frames, c.frames) << c.lua;
  }
  EXPECT_TRUE(lines.empty());
}

TEST_F(T2dAnimationInstanceTest, LuaJumpsToUnknownNamesPause) {
  Script();
  auto instance = Play(Timeline(
      30, {RunLua("count = (count or 0) + 1; thisAnim.jumpto = 'nowhere'"), Show(1, 100)}));
  // "nowhere" has the number 0 but does not start with '0', so it is looked up as a name and gives
  // -1. At index -1 the current keyframe is kNoKeyFrame, which pauses.
  EXPECT_TRUE(instance->IsPaused());
  EXPECT_EQ(instance->GetIndex(), -1);
  EXPECT_EQ(instance->CurrentKeyFrame().time, kTimePause);
  // Resuming plays from keyframe 0 again.
  instance->SetPaused(false);
  // Resuming runs keyframe 0 inside SetPaused, without an update; the text counts to 2, jumps to
  // the unknown name again and pauses again.
  EXPECT_EQ(Global("count"), "2");
  EXPECT_TRUE(instance->IsPaused());

  // "0" is keyframe 0; any other text whose number is 0 is a name.
  for (const auto& [target, paused] : {std::pair{"0", false}, {"zero", true}}) {
    Script().DoLuaString(str("target = '") + target + "'");
    auto jumper = Play(Timeline(
        30, {Show(9, 20), RunLua("thisAnim.jumpto = target; thisAnim.delay = 10"), Show(1, 100)}));
    // The first step runs the text, whose delay of 10 ms keeps the jump target for later. The
    // second ends the delay and takes the jump, so only then does "zero" lead to -1 and a pause.
    After(*jumper, 20);
    After(*jumper, 10);
    EXPECT_EQ(jumper->IsPaused(), paused) << target;
  }
}

TEST_F(T2dAnimationInstanceTest, LuaDelayOfPausePausesUntilResumed) {
  Script();
  auto instance = Play(Timeline(30, {RunLua("thisAnim.delay = kTimePause"), Show(1, 100)}));
  EXPECT_TRUE(instance->IsPaused());
  EXPECT_EQ(After(*instance, 500), 0);
  // The text's pause stored keyframe 1 as the place to resume, while the index stayed on the Lua
  // keyframe. That keyframe's own time is not a pause, so nothing is stepped over here and the
  // next update goes to keyframe 1.
  instance->SetPaused(false);
  // The keyframe is no pause keyframe: resuming continues where the hold was.
  EXPECT_EQ(After(*instance, 1), 1);
}

TEST_F(T2dAnimationInstanceTest, LuaSwitchesThatFailAreTraced) {
  Script();
  auto texture = File("anims/walk.xml", R"X(<s><img name="w.png"/><framelist><frame/></framelist>
    <timeline><keyframe lua="thisAnim.switchtotimeline = 'nope'"/><keyframe frame="2"/>
    </timeline></s>)X");
  auto instance = Play(texture->GetAnimation("main"));
  // A failed switch leaves the next keyframe as the target and asks for no wait, so frame 2 of the
  // file is shown in the same update.
  EXPECT_EQ(instance->GetTextureFrame(), 1);
  EXPECT_EQ(lines, std::vector<std::string>{
                       "Animation Lua command failed: switchtotimeline target timeline [nope] not "
                       "found."});
  // The field was acted on once.
  Script().DoLuaString("field = thisAnim.switchtotimeline");
  EXPECT_EQ(Global("field"), "nil");
}

TEST_F(T2dAnimationInstanceTest, LuaErrorsAndMissingTablesTakeNoTime) {
  Script();
  auto instance =
      Play(Timeline(30, {RunLua("thisAnim.textureframe = 4; error('boom')"), Show(1, 100)}));
  // The fields left before the error still count.
  EXPECT_EQ(instance->GetTextureFrame(), 4);
  ASSERT_EQ(lines.size(), 1u);
  lines.clear();
  // With thisAnim no longer a table there are no fields to read, and play simply goes on to the
  // next keyframe. The next Lua keyframe sets the global again.
  instance = Play(Timeline(30, {RunLua("thisAnim = 5"), Show(1, 100)}));
  EXPECT_EQ(instance->GetTextureFrame(), 1);
  EXPECT_TRUE(lines.empty());
}

TEST_F(T2dAnimationInstanceTest, LuaKeyframesRunOnlyWhereAllowed) {
  // Without a script, and for files not from the game's assets, a Lua keyframe is a comment.
  auto timeline = Timeline(30, {RunLua("ran = 1; thisAnim.textureframe = 6"), Show(1, 100)});
  // This has to come before the first call of Script, while no script is named.
  EXPECT_EQ(Play(timeline)->GetTextureFrame(), 1);
  Script().DoLuaString("ran = 0");
  timeline->SetLuaAllowed(false);
  EXPECT_EQ(Play(timeline)->GetTextureFrame(), 1);
  EXPECT_EQ(Global("ran"), "0");
  timeline->SetLuaAllowed(true);
  EXPECT_EQ(Play(timeline)->GetTextureFrame(), 6);
  EXPECT_EQ(Global("ran"), "1");
  // A script that is gone is forgotten.
  script.reset();
  EXPECT_EQ(T2dAnimationInstance::GetLuaScript(), nullptr);
  EXPECT_EQ(Play(timeline)->GetTextureFrame(), 1);
}

}  // namespace
}  // namespace FW51
