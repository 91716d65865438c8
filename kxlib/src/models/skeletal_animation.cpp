/*
 * Holds keyed bone motion and answers what pose a bone has at a given time. The constructor evens
 * out the key lists and indexes the channels by bone, and Sample relies on both. Keys carry no
 * times of their own: one rate, taken from the first channel with at least two keys, places the
 * keys of every channel. Conversion from a message goes through the same constructor, so a loaded
 * animation obeys the same rules as one built in code.
 */
#include "models/skeletal_animation.h"

#include <cmath>
#include <utility>

#include "models/container_file.h"
#include "core/f3d/skeletalanimation.pb.h"
#include "render/f3d_conversions.h"

namespace FW51 {

TSkeletalAnimation::TSkeletalAnimation(const str& name, std::vector<TChannel> channels,
                                       float length)
    : T3dAnimation(name), mChannels(std::move(channels)), mLength(length) {
  for (int i = 0; i < static_cast<int>(mChannels.size()); ++i) {
    TChannel& channel = mChannels[i];
    // emplace leaves an existing entry alone, so with duplicate bone ids the first channel is the
    // one sampled.
    mChannelOfBone.emplace(channel.boneId, i);
    // Sampling reads the three lists at the same key.
    if (channel.translations.size() < channel.rotations.size()) {
      channel.translations.resize(channel.rotations.size());
    }
    if (channel.scales.size() < channel.rotations.size()) {
      channel.scales.resize(channel.rotations.size());
    }
  }
  SetState(kLoaded);
}

TSkeletalAnimation::~TSkeletalAnimation() = default;

// The function's own address serves as the class id, so no table of ids has to be kept.
const void* TSkeletalAnimation::ClassId() {
  return reinterpret_cast<const void*>(&TSkeletalAnimation::ClassId);
}

const char* TSkeletalAnimation::GetClassName() const { return "TSkeletalAnimation"; }

bool TSkeletalAnimation::IsKindOf(const void* classId) const {
  return classId == ClassId() || T3dAnimation::IsKindOf(classId);
}

bool TSkeletalAnimation::IsA(const void* classId) const {
  return classId == ClassId() || T3dAnimation::IsA(classId);
}

// There is nothing to fetch, since the keys came with the constructor; this only reports whether
// the state still says loaded.
bool TSkeletalAnimation::DoLoad() { return GetState() == kLoaded; }

float TSkeletalAnimation::GetFrameRate() const {
  for (const TChannel& channel : mChannels) {
    if (channel.rotations.size() >= 2) {
      // Divides by the number of keys, not of gaps: 10 keys over 2 seconds give 5 per second, so
      // key 9 falls at 1.8 s and is held to the end. A length of 0 gives infinity, which Sample
      // checks for.
      return static_cast<float>(channel.rotations.size()) / mLength;
    }
  }
  return 0.0f;
}

bool TSkeletalAnimation::Sample(const str& boneId, float time, TQuat& rotation, TVec3& translation,
                                TVec3& scale) const {
  // A NaN time fails the comparison and becomes the length. The negated test on the next line
  // turns negative times, and a NaN length, into 0.
  float t = time < mLength ? time : mLength;
  if (!(t > 0.0f)) t = 0.0f;
  const auto found = mChannelOfBone.find(boneId);
  if (found == mChannelOfBone.end()) return false;
  const TChannel* channel = &mChannels[found->second];
  const int n = static_cast<int>(channel->rotations.size());
  auto key = [&](int i) {
    rotation = channel->rotations[i];
    translation = channel->translations[i];
    scale = channel->scales[i];
    return true;
  };
  // Must come before any use of key(), which would read from empty lists. The outputs stay
  // untouched, as for an unknown bone.
  if (n == 0) return false;
  const float rate = GetFrameRate();
  // An infinite rate times a time of 0 would be NaN and no usable key position, so this is settled
  // before multiplying.
  if (n < 2 || !std::isfinite(rate)) return key(0);

  const float x = t * rate;
  const float last = static_cast<float>(n - 1);
  // Guarantees that i0 + 1 is a valid key below. A channel with fewer keys than the one that set
  // the rate gets here sooner and holds its last key: 4 keys at 5 per second stop at 0.6 s.
  if (!(x < last)) return key(n - 1);
  const int i0 = x > 0.0f ? static_cast<int>(x) : 0;
  const int i1 = i0 + 1;
  // At 0.3 s and 5 keys per second x is 1.5, which blends keys 1 and 2 half and half.
  const float f = x - static_cast<float>(i0);
  rotation = TQuat::Slerp(channel->rotations[i0], channel->rotations[i1], f);
  translation = (1.0f - f) * channel->translations[i0] + f * channel->translations[i1];
  scale = (1.0f - f) * channel->scales[i0] + f * channel->scales[i1];
  return true;
}

std::shared_ptr<TSkeletalAnimation> TSkeletalAnimation::CreateFromMessage(
    const str& containerName, const FwProtoBuf::SkeletalAnimation& message) {
  std::vector<TChannel> channels;
  channels.reserve(static_cast<size_t>(message.channels_size()));
  for (const FwProtoBuf::SkeletalAnimation_AnimationChannel& source : message.channels()) {
    TChannel channel;
    channel.boneId = TextFromMessage(source.bone_name());
    for (const FwProtoBuf::Quat& q : source.rotations()) {
      channel.rotations.push_back(QuatToTQuat(q));
    }
    // Keys past the rotations have no rotation to go with them.
    const int keys = source.rotations_size();
    for (int i = 0; i < keys && i < source.translations_size(); ++i) {
      channel.translations.push_back(Vec3ToTVec3(source.translations(i)));
    }
    for (int i = 0; i < keys && i < source.scales_size(); ++i) {
      channel.scales.push_back(Vec3ToTVec3(source.scales(i)));
    }
    channels.push_back(std::move(channel));
  }
  const str name = TextFromMessage(message.name());
  auto animation =
      std::make_shared<TSkeletalAnimation>(name, std::move(channels), message.duration());
  RegisterModelObject(containerName, name, animation);
  return animation;
}

void TSkeletalAnimation::ToMessage(FwProtoBuf::SkeletalAnimation* message) const {
  message->set_name(GetName().c_str());
  message->set_duration(GetLength());
  for (const TChannel& channel : mChannels) {
    FwProtoBuf::SkeletalAnimation_AnimationChannel* out = message->add_channels();
    out->set_bone_name(channel.boneId.c_str());
    // One index serves all three lists because the constructor padded the shorter ones. The
    // padding zeros are written out as real keys.
    for (size_t i = 0; i < channel.rotations.size(); ++i) {
      TQuatToQuat(channel.rotations[i], out->add_rotations());
      TVec3ToVec3(channel.translations[i], out->add_translations());
      TVec3ToVec3(channel.scales[i], out->add_scales());
    }
  }
}

void TSkeletalAnimation::Export(google::protobuf::MessageLite* message) {
  // The cast below is unchecked, so the type name has to match first.
  if (!message || message->GetTypeName() != FwProtoBuf::SkeletalAnimation().GetTypeName()) return;
  ToMessage(static_cast<FwProtoBuf::SkeletalAnimation*>(message));
}

}  // namespace FW51
