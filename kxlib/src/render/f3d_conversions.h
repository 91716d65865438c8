#pragma once
// Conversions between the small messages of F3D model files and the engine's math, colour and
// material values, and between the file's primitive types and the renderer's primitive kinds.
// Readers take an absent sub-message as its default (all zeros); writers create what they fill.
#include "core/color.h"
#include "core/color32.h"
#include "core/matrix.h"
#include "core/quat.h"
#include "core/str.h"
#include "core/vec.h"

#include <cstddef>
#include <memory>
#include <string>
#include "core/f3d/color.pb.h"
#include "core/f3d/mat.pb.h"
#include "core/f3d/material.pb.h"
#include "core/f3d/quat.pb.h"
#include "core/f3d/vec.pb.h"
#include "render/gles_render_device.h"

namespace FW51 {

// A name of a message as the engine's text: up to its first zero byte.
str TextFromMessage(const std::string& bytes);

TVec2 Vec2ToTVec2(const FwProtoBuf::Vec2& message);
TVec3 Vec3ToTVec3(const FwProtoBuf::Vec3& message);
TVec4 Vec4ToTVec4(const FwProtoBuf::Vec4& message);
// x, y, z, w of the message as the quaternion's.
TQuat Vec4ToTQuat(const FwProtoBuf::Vec4& message);
TQuat QuatToTQuat(const FwProtoBuf::Quat& message);
// Element i of the matrix from component i mod 4 of row field i / 4; no transposition.
TMat4 Mat4ToTMat4(const FwProtoBuf::Mat4& message);

void TVec2ToVec2(const TVec2& value, FwProtoBuf::Vec2* message);
void TVec3ToVec3(const TVec3& value, FwProtoBuf::Vec3* message);
void TVec4ToVec4(const TVec4& value, FwProtoBuf::Vec4* message);
void TVec4ToVec4(const TQuat& value, FwProtoBuf::Vec4* message);
void TQuatToQuat(const TQuat& value, FwProtoBuf::Quat* message);
void TMat4ToMat4(const TMat4& value, FwProtoBuf::Mat4* message);

// The packed colour as it stands; 0 when absent.
TColor32 ColorToTColor32(const FwProtoBuf::Color& message);
// Each byte / 255.
TColor ColorToTColor(const FwProtoBuf::Color& message);
void TColor32ToColor(TColor32 value, FwProtoBuf::Color* message);
// Through the engine's packing: each component times 255, truncated.
void TColorToColor(const TColor& value, FwProtoBuf::Color* message);

TMaterial MaterialToTMaterial(const FwProtoBuf::Material& message);
void TMaterialToMaterial(const TMaterial& value, FwProtoBuf::Material* message);

// The renderer's primitive kind of a PrimitiveType value; a triangle fan for unknown values.
int PrimitiveFromMessage(int primitiveType);
// The PrimitiveType value of a renderer primitive kind; TRIANGLE_FAN for unknown kinds.
int PrimitiveToMessage(int primitive);

class TTexture;

// An engine code and the message enumeration value that stands for it.
struct TMessageCode {
  int engine;
  int message;
};

// The message value of an engine code; `other` (the message's "keep" value) for codes it lacks.
template <size_t N>
int ToMessageCode(const TMessageCode (&table)[N], int engine, int other) {
  for (const TMessageCode& code : table) {
    if (code.engine == engine) return code.message;
  }
  return other;
}

// The engine code of a message value; -1 (keep) for values it lacks.
template <size_t N>
int FromMessageCode(const TMessageCode (&table)[N], int message) {
  for (const TMessageCode& code : table) {
    if (code.message == message) return code.engine;
  }
  return -1;
}

// True for a plain asset name: not empty, not from the root, without "..", ":" or "\".
bool IsPlainAssetName(const str& name);

// The texture a model file names, looked up in the model file's folder first when
// besideContainer (containerName is the container's base name), else by the bare name. Null,
// with a trace line, for a name that is not a plain asset name (a root, "..", ":" or "\").
std::shared_ptr<TTexture> TextureFromMessage(const str& containerName, const std::string& bytes,
                                             bool besideContainer);

}  // namespace FW51
