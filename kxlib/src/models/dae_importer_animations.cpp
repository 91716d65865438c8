// COLLADA animations: each animation library becomes one skeletal animation named "animation",
// with a channel per node whose whole matrix is animated, taken apart into rotation,
// translation and scale per key.
#include <algorithm>
#include <memory>

#include "core/format.h"
#include "models/dae_importer.h"
#include "models/dae_text.h"

namespace FW51 {

using namespace dae;

namespace {

constexpr const char* kAnimationName = "animation";
constexpr const char* kChannelNotBuilt = "the channel of %1% in animation %2% is not built: %3%";
constexpr const char* kUnsoundSource = "a source holds fewer values than its accessor reads";
constexpr const char* kTooFewValues = "%1% values for %2% keys";
constexpr const char* kNoMatrices = "its values cannot be read as matrices";

// The rotation, translation and scale of a node matrix (translation in the fourth column).
void TakeApart(TMat4 m, TQuat& rotation, TVec3& translation, TVec3& scale) {
  // The order matters. The translation is saved before w is cleared, w is cleared so that it does
  // not add to the row lengths, and the lengths are taken before Normalize makes them 1. A row of
  // 2 0 0 5 thus gives a translation of 5 and a scale of 2.
  translation = {m[0].w, m[1].w, m[2].w};
  for (int r = 0; r < 3; ++r) m[r].w = 0.0f;
  scale = {m[0].Length(), m[1].Length(), m[2].Length()};
  for (int r = 0; r < 3; ++r) m[r].Normalize();
  rotation.SetFromMatrix(m);
  rotation.Normalize();
}

}  // namespace

bool TDaeImporter::ImportAnimations() {
  bool ok = true;
  for (const TiXmlElement* library : TChildren(mRoot, "library_animations")) {
    std::vector<TSkeletalAnimation::TChannel> channels;
    float latest = 0.0f;
    for (const TiXmlElement* animation : TChildren(library, "animation")) {
      ok = ReadAnimation(animation, channels, latest) && ok;
    }
    // A library whose channels were all skipped or refused adds no animation, but a refusal still
    // makes the answer false.
    if (channels.empty()) continue;
    mAnimations.PushBack(
        std::make_shared<TSkeletalAnimation>(kAnimationName, std::move(channels), latest));
  }
  return ok;
}

bool TDaeImporter::ReadAnimation(const TiXmlElement* animation,
                                 std::vector<TSkeletalAnimation::TChannel>& channels,
                                 float& latestTime) {
  bool ok = true;
  for (const TiXmlElement* source : TChildren(animation, "source")) {
    // All sources go into the store before any channel is looked at, because the sampler's inputs
    // find their accessors there.
    ok = ReadSource(source) && ok;
  }
  const str animationId = Attribute(animation, "id");
  for (const TiXmlElement* channel : TChildren(animation, "channel")) {
    const str samplerId = Reference(channel->Attribute("source"));
    const str target = Attribute(channel, "target");
    // Only a node's whole matrix: not one of its elements, nor other transforms.
    int at = target.Find("/transform");
    if (at < 0) at = target.Find("/matrix");
    // For "Bone1/transform" at is 5 and the bone id is "Bone1". "Arm/transform(0)(3)" has a
    // bracket after that position and is skipped. Skipped targets are not failures.
    if (at < 0 || target.FindChar('(', 0, at) >= 0) continue;
    const str boneId = target.Mid(0, at);

    const TiXmlElement* sampler = nullptr;
    for (const TiXmlElement* candidate : TChildren(animation, "sampler")) {
      if (str(Attribute(candidate, "id")) == samplerId) {
        sampler = candidate;
        break;
      }
    }
    if (!sampler) continue;
    const TDaeFloatAccessor* times = nullptr;
    const TDaeFloatAccessor* values = nullptr;
    for (const TiXmlElement* input : TChildren(sampler, "input")) {
      // As a string_view the attribute is compared by its characters; comparing two char pointers
      // would compare addresses.
      const std::string_view semantic = Attribute(input, "semantic");
      if (semantic == "INPUT") {
        times = GetFloatAccessor(input);
      } else if (semantic == "OUTPUT") {
        values = GetFloatAccessor(input);
      }
    }
    if (!times || !values) continue;

    // Only records the failure; each caller has to continue with the next channel itself.
    auto refuse = [&](const str& why) {
      Trace(Format(kChannelNotBuilt, boneId, animationId, why));
      ok = false;
    };
    // Both must be sound before the last time is read below, since Get would answer 0 for a value
    // outside the array.
    if (!times->IsSound() || !values->IsSound()) {
      refuse(kUnsoundSource);
      continue;
    }
    // More values than keys are accepted, and the surplus matrices are left unused.
    if (values->count < times->count) {
      refuse(Format(kTooFewValues, values->count, times->count));
      continue;
    }
    std::vector<TMat4> matrices;
    if (!ReadAccessorMatrices(*values, mUnit, matrices)) {
      refuse(kNoMatrices);
      continue;
    }
    // Done only after every check, so a refused channel does not lengthen the animation. The last
    // key is taken as the latest: times of 0, 0.5 and 1.25 give 1.25.
    latestTime = std::max(latestTime, times->Get(times->count - 1, 0));

    TSkeletalAnimation::TChannel read;
    read.boneId = boneId;
    const auto keys = static_cast<size_t>(times->count);
    read.rotations.resize(keys);
    read.translations.resize(keys);
    read.scales.resize(keys);
    for (size_t k = 0; k < keys; ++k) {
      TakeApart(matrices[k], read.rotations[k], read.translations[k], read.scales[k]);
    }
    channels.push_back(std::move(read));
  }
  return ok;
}

}  // namespace FW51
