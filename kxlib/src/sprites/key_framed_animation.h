#pragma once
// 2D timelines: keyframes that show a frame of an animated texture for a time, wait, pause,
// jump, switch timelines, run Lua text or comment. A timeline belongs to the animated texture
// whose animation file defined it; the file readers build it.
#include <cstdint>
#include <memory>

#include "core/kx_vector_list.h"
#include "core/str.h"
#include "sprites/animation.h"

namespace FW51 {

class TAnimatedTexture;

// Keyframe times in milliseconds: these two values have a meaning of their own.
inline constexpr int32_t kTimePause = -1;
inline constexpr int32_t kTimeDefault = -2;

struct T2dKeyFrame {
  // Commands.
  static constexpr int32_t kShowFrame = 0;         // show frame, then as kWait
  static constexpr int32_t kJumpTo = 1;            // continue at the keyframe in the argument
  static constexpr int32_t kSwitchToTimeline = 2;  // argument: "timeline" or "file<timeline>"
  static constexpr int32_t kRunLua = 3;            // argument: Lua text
  static constexpr int32_t kWait = 4;              // wait time, pause on kTimePause
  static constexpr int32_t kComment = 5;           // nothing; go on at once

  int32_t time = kTimePause;
  int32_t frame = 0;  // texture frame, from 0
  int32_t command = kWait;
  str name;
  str argument;
};

// Stands for "no keyframe" wherever an index is outside a timeline: a pause.
extern const T2dKeyFrame kNoKeyFrame;

class T2dAnimation : public TAnimation {
 public:
  using TAnimation::TAnimation;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  virtual TKxVectorList<T2dKeyFrame>& GetKeyFrames() = 0;
  // The index of the first keyframe of that name (exact), -1 when none.
  virtual int FindKeyFrame(const str& name) = 0;
  // Milliseconds.
  virtual int32_t GetDefaultFrameTime() const = 0;
  virtual void SetDefaultFrameTime(int32_t milliseconds) = 0;
  // The animated texture whose file defined the timeline; null when none or gone.
  virtual std::shared_ptr<TAnimatedTexture> GetTexture() const = 0;
  // Whether Lua keyframes may run: only for timelines of files from the game's own assets.
  virtual bool IsLuaAllowed() const = 0;

  // Milliseconds a keyframe takes: 0 for jumps, switches, Lua and pauses; kTimeDefault is the
  // override when it is not kTimeDefault, else the default frame time.
  int32_t GetKeyFrameDuration(const T2dKeyFrame& keyFrame, int32_t frameTimeOverride) const;
  // A time value in milliseconds: kTimePause gives 0, kTimeDefault as above.
  int32_t ResolveFrameTime(int32_t time, int32_t frameTimeOverride) const;
};

class TKeyFramedAnimation : public T2dAnimation {
 public:
  TKeyFramedAnimation(const str& name, int32_t defaultFrameTime);
  ~TKeyFramedAnimation() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();

  float GetLength() const override { return length; }
  TKxVectorList<T2dKeyFrame>& GetKeyFrames() override { return keyFrames; }
  int FindKeyFrame(const str& name) override;
  int32_t GetDefaultFrameTime() const override { return defaultFrameTime; }
  // Stores the time and computes the length again.
  void SetDefaultFrameTime(int32_t milliseconds) override;
  std::shared_ptr<TAnimatedTexture> GetTexture() const override { return owner.lock(); }
  bool IsLuaAllowed() const override { return luaAllowed; }

  void SetOwner(const std::shared_ptr<TAnimatedTexture>& texture) { owner = texture; }
  void SetLuaAllowed(bool allowed) { luaAllowed = allowed; }
  int KeyFrameCount() const { return keyFrames.Count(); }
  const T2dKeyFrame& KeyFrameAt(int index) const;

  // Seconds: the summed durations of the show-frame and wait keyframes.
  void ComputeLength();
  // Jumps by keyframe name get the form "index;name" (an unknown name is traced and jumps to
  // 0), so every jump argument starts with its index; then the length is computed.
  void ResolveJumpTargets();

 private:
  TKxVectorList<T2dKeyFrame> keyFrames;
  float length = 0.0f;
  int32_t defaultFrameTime;
  std::weak_ptr<TAnimatedTexture> owner;
  bool luaAllowed = true;
};

// The animation as a 2D animation: itself when it is one, else its inner animation's answer;
// null for null.
std::shared_ptr<T2dAnimation> Get2dAnimation(const std::shared_ptr<TAnimation>& animation);

}  // namespace FW51
