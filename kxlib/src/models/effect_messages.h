#pragma once
// Effects in F3D model files: every effect kind written to and read from an Effect message
// (its layers, then the next pass), and the factory that picks the kind by which layers are
// present: inking, toon shading, 3D, 2D; a basic layer alone is refused, an abstract layer
// alone gives a plain TEffect.
#include <memory>

#include "core/str.h"
#include "models/f3d/effect.pb.h"
#include "render/effect.h"

namespace FW51 {

// Writes the layers the effect's kind has, and its next passes as nested messages.
void EffectToMessage(const TEffect& effect, FwProtoBuf::Effect* message);
// Reads the layers the effect's kind has; a next pass in the message replaces the effect's
// when it differs. Texture names are looked up beside the container first (TBasicEffect's
// kinds) or by the bare name (toon shading). containerName is the container's base name.
void EffectFromMessage(TEffect& effect, const str& containerName,
                       const FwProtoBuf::Effect& message);
// The effect the message describes, read whole; null (with a trace line for a lone basic
// layer) when it describes none.
std::shared_ptr<TEffect> CreateEffectFromMessage(const str& containerName,
                                                 const FwProtoBuf::Effect& message);

}  // namespace FW51
