#pragma once
// Skeletal animations: per bone, keys of rotation, translation and scale spread evenly over a
// length in seconds, played through animation instances like 2D animations and sampled by
// skinned models once per bone and draw.
#include <map>
#include <memory>
#include <vector>

#include "core/quat.h"
#include "core/str.h"
#include "core/vec.h"
#include "sprites/3d_animation.h"

namespace FwProtoBuf {
class SkeletalAnimation;
}

namespace FW51 {

class TSkeletalAnimation : public T3dAnimation {
 public:
  // The keys of one bone; the three lists have one entry per key.
  struct TChannel {
    str boneId;
    std::vector<TQuat> rotations;
    std::vector<TVec3> translations;
    std::vector<TVec3> scales;
  };

  // Loaded from construction. Translations and scales missing from a channel are added as
  // zeros, so every channel has as many of each as it has rotations.
  TSkeletalAnimation(const str& name, std::vector<TChannel> channels, float length);
  ~TSkeletalAnimation() override;

  const char* GetClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;
  static const void* ClassId();
  bool DoLoad() override;

  // The animation of a SkeletalAnimation message, registered as "containerName<name>".
  static std::shared_ptr<TSkeletalAnimation> CreateFromMessage(
      const str& containerName, const FwProtoBuf::SkeletalAnimation& message);
  void ToMessage(FwProtoBuf::SkeletalAnimation* message) const;
  // ToMessage for a SkeletalAnimation message; other messages are left alone.
  void Export(google::protobuf::MessageLite* message) override;

  float GetLength() const override { return mLength; }
  // Rotation keys per second of the first channel with at least two; 0 without one.
  float GetFrameRate() const override;
  // The time is held to [0, length]; between keys rotations are slerped and translations and
  // scales blended linearly; no wrap-around. A length of 0 or a rate that is no finite number
  // gives key 0.
  bool Sample(const str& boneId, float time, TQuat& rotation, TVec3& translation,
              TVec3& scale) const override;

  const std::vector<TChannel>& GetChannels() const { return mChannels; }

 private:
  std::vector<TChannel> mChannels;
  // The first channel of each bone id.
  std::map<str, int> mChannelOfBone;
  float mLength;
};

}  // namespace FW51
