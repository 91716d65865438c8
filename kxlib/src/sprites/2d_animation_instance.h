#pragma once
// Plays one 2D timeline on a clock: executes its keyframes as their time comes, answers the
// texture frame to show, follows jumps and timeline switches (also into other animation files)
// and runs Lua keyframes in the window manager's script, which talk back through the
// instance's entry of the Lua table gAnimData. Main thread only.
#include <cstdint>
#include <memory>

#include "core/str.h"
#include "sprites/animation_instance.h"
#include "sprites/key_framed_animation.h"

struct lua_State;

namespace FW51 {

class TAnimatedTexture;
class TScript;

class T2dAnimationInstance : public TAnimationInstance {
 public:
  // Animation time that one update may account for, however long the frame took.
  static constexpr int kMaxUpdateMilliseconds = 200;
  // Keyframes one update (or one resume) may execute; a cycle of keyframes that take no time
  // stops here until the next update.
  static constexpr int kMaxStepsPerUpdate = 1000;
  // Steps a switch to another file's timeline counts for: finding the file may read it, so a
  // cycle of such switches stops after a few reads, not a thousand.
  static constexpr int kFileSwitchSteps = 50;

  static std::shared_ptr<T2dAnimationInstance> Create(const std::shared_ptr<TAnimation>& animation,
                                                      const std::shared_ptr<TClock>& clock);

  T2dAnimationInstance(const std::shared_ptr<TAnimation>& animation,
                       const std::shared_ptr<TClock>& clock);
  // Removes the instance's entry from gAnimData when it made one.
  ~T2dAnimationInstance() override;

  // Executes the keyframes whose time has come.
  uint32_t Update() override;
  void SetAnimation(const std::shared_ptr<TAnimation>& animation) override;
  // Rewinds to keyframe 0 (traced unless nothing had elapsed).
  void SetClock(const std::shared_ptr<TClock>& clock) override;
  // Resuming from a pause keyframe goes on with the keyframe after it.
  void SetPaused(bool paused) override;
  // Any seek rewinds to keyframe 0; only 0 is supported without a trace.
  void Seek(float seconds) override;

  // -1 before the first keyframe ran.
  int32_t GetTextureFrame() const { return index == -1 ? -1 : textureFrame; }
  // Shown until a keyframe changes it (the animated sprite sets its own frame this way).
  void SetTextureFrame(int32_t frame) { textureFrame = frame; }
  // The texture of another animation file a switch moved to, handed out once.
  std::shared_ptr<TAnimatedTexture> TakePendingTexture();
  // The keyframe at the index, kNoKeyFrame outside the timeline.
  const T2dKeyFrame& CurrentKeyFrame() const;
  int KeyFrameCount() const;
  bool IsPlaying() const { return playing; }
  // Playing, not paused, and a keyframe's time has come: the next update moves it on.
  bool IsDue() const;
  // Drawing asks whether a picture it showed has moved on. NoteFrameDrawn starts a drawn frame;
  // AnyShownDue answers whether an instance updated since the last drawn frame began is due.
  static void NoteFrameDrawn();
  static bool AnyShownDue();
  int32_t GetIndex() const { return index; }
  const std::shared_ptr<T2dAnimation>& GetTimeline() const { return timeline; }
  // The key of the instance's entry in gAnimData: "0x" and the instance's address in hex.
  const str& GetLuaKey() const { return luaKey; }
  // The script Lua keyframes run in (the window manager's); null: Lua keyframes do nothing.
  // Forgotten by itself once the script is destroyed.
  static void SetLuaScript(TScript* script);
  static TScript* GetLuaScript();

  // Makes the timeline "name" of the current texture, or "file<name>" of another file, the
  // one played from its first keyframe. False when there is no such timeline.
  bool SwitchTimeline(const str& name);

 private:
  // Executes the current keyframe: the milliseconds to wait, or 0 to go on at once.
  int32_t Step();
  // Step until it asks for a wait; that wait.
  int32_t StepUntilWait();
  // Ends play when the index ran past the last keyframe (answers 1), else answers 0.
  int32_t EndCheck();
  int32_t RunLuaKeyFrame(const T2dKeyFrame& keyFrame);
  // Runs the keyframe's text and acts on the command fields it left; in the Lua glue.
  int32_t RunLua(TScript& script, const T2dKeyFrame& keyFrame);
  void EnsureLuaTable(lua_State* state);
  void RemoveLuaTable();
  // After a step that hit kMaxStepsPerUpdate: traces once, drops the update's time, true.
  bool StoppedAtStepLimit(uint32_t now);

  std::shared_ptr<T2dAnimation> timeline;
  uint32_t lastTime = 0;
  // Minus the time still owed to the current keyframe; kept wide so no sum can overflow.
  int64_t balance = 0;
  int32_t index = -1;
  int32_t textureFrame = -1;
  int32_t frameTimeOverride = kTimeDefault;
  bool resumePending = false;
  int32_t resumeIndex = 0;
  bool playing = true;
  bool luaTableMade = false;
  bool restarted = false;
  std::shared_ptr<TAnimatedTexture> pendingTexture;
  str luaKey;
  int steps = 0;
  bool stepLimitHit = false;
  bool stepLimitTraced = false;
  // A broken jump or switch is traced once per instance: in a keyframe cycle it would
  // otherwise be traced at every step, thousands of times a second.
  bool illegalJumpTraced = false;
  bool invalidSwitchTraced = false;
  // The drawn frame during which the instance last updated.
  uint64_t updatedInFrame = 0;
};

}  // namespace FW51
