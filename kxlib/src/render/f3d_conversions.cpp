/*
 * Translates between model file messages and engine values, one small function per type and
 * direction. The larger conversions are built from the smaller: quaternions and matrices go
 * through the four-component vector, materials through colours, and colours through their packed
 * 32-bit form. Both primitive lookups scan one table, so the two directions cannot drift apart.
 * Texture names are cut at a zero byte, checked, and only then looked up. Nothing is kept between
 * calls.
 */
#include "render/f3d_conversions.h"

#include <array>
#include <utility>

#include "core/f3d/mesh.pb.h"
#include "core/format.h"
#include "core/system.h"
#include "render/renderer.h"
#include "render/texture.h"

namespace FW51 {
namespace {

// Message value and renderer kind of each primitive.
constexpr std::array<std::pair<int, int>, 6> kPrimitives = {{
    {FwProtoBuf::TRIANGLES, TRenderer::kTriangles},
    {FwProtoBuf::TRIANGLE_FAN, TRenderer::kTriangleFan},
    {FwProtoBuf::TRIANGLE_STRIP, TRenderer::kTriangleStrip},
    {FwProtoBuf::LINES, TRenderer::kLines},
    {FwProtoBuf::LINE_STRIP, TRenderer::kLineStrip},
    {FwProtoBuf::POINTS, TRenderer::kPoints},
}};

}  // namespace

str TextFromMessage(const std::string& bytes) { return str(bytes.c_str()); }

TVec2 Vec2ToTVec2(const FwProtoBuf::Vec2& message) { return {message.x(), message.y()}; }

TVec3 Vec3ToTVec3(const FwProtoBuf::Vec3& message) {
  return {message.x(), message.y(), message.z()};
}

TVec4 Vec4ToTVec4(const FwProtoBuf::Vec4& message) {
  return {message.x(), message.y(), message.z(), message.w()};
}

TQuat Vec4ToTQuat(const FwProtoBuf::Vec4& message) {
  return {message.x(), message.y(), message.z(), message.w()};
}

// An absent xyzw reads as protobuf's default message, so the result is 0, 0, 0, 0 and not the
// identity rotation.
TQuat QuatToTQuat(const FwProtoBuf::Quat& message) { return Vec4ToTQuat(message.xyzw()); }

TMat4 Mat4ToTMat4(const FwProtoBuf::Mat4& message) {
  // Element 9, for example, is component 9 mod 4 = 1 (y) of row 9 / 4 = 2, the field
  // elements_8_11.
  return TMat4(Vec4ToTVec4(message.elements_0_3()), Vec4ToTVec4(message.elements_4_7()),
               Vec4ToTVec4(message.elements_8_11()), Vec4ToTVec4(message.elements_12_15()));
}

void TVec2ToVec2(const TVec2& value, FwProtoBuf::Vec2* message) {
  message->set_x(value.x);
  message->set_y(value.y);
}

void TVec3ToVec3(const TVec3& value, FwProtoBuf::Vec3* message) {
  message->set_x(value.x);
  message->set_y(value.y);
  message->set_z(value.z);
}

void TVec4ToVec4(const TVec4& value, FwProtoBuf::Vec4* message) {
  message->set_x(value.x);
  message->set_y(value.y);
  message->set_z(value.z);
  message->set_w(value.w);
}

void TVec4ToVec4(const TQuat& value, FwProtoBuf::Vec4* message) {
  // Repacking as a TVec4 selects the overload above; passing the quaternion itself would call this
  // function again without end.
  TVec4ToVec4(TVec4(value.x, value.y, value.z, value.w), message);
}

void TQuatToQuat(const TQuat& value, FwProtoBuf::Quat* message) {
  // The mutable accessor creates the sub-message, so it is present afterwards even when all
  // components are zero.
  TVec4ToVec4(value, message->mutable_xyzw());
}

void TMat4ToMat4(const TMat4& value, FwProtoBuf::Mat4* message) {
  TVec4ToVec4(value[0], message->mutable_elements_0_3());
  TVec4ToVec4(value[1], message->mutable_elements_4_7());
  TVec4ToVec4(value[2], message->mutable_elements_8_11());
  TVec4ToVec4(value[3], message->mutable_elements_12_15());
}

TColor32 ColorToTColor32(const FwProtoBuf::Color& message) { return message.argb(); }

TColor ColorToTColor(const FwProtoBuf::Color& message) {
  return ColorFromTColor32(ColorToTColor32(message));
}

void TColor32ToColor(TColor32 value, FwProtoBuf::Color* message) { message->set_argb(value); }

void TColorToColor(const TColor& value, FwProtoBuf::Color* message) {
  // Packing loses precision: 0.5 * 255 = 127.5 is stored as 127 and reads back as 127 / 255, about
  // 0.498.
  TColor32ToColor(TColor32FromColor(value), message);
}

TMaterial MaterialToTMaterial(const FwProtoBuf::Material& message) {
  TMaterial material;
  material.diffuse = ColorToTColor(message.diffuse());
  material.ambient = ColorToTColor(message.ambient());
  material.specular = ColorToTColor(message.specular());
  material.emission = ColorToTColor(message.emission());
  material.shininess = message.shininess();
  return material;
}

// Shininess is stored as a float, but colours pass through 8 bits a channel, so a material read
// back may differ slightly. All four colours are present in the message afterwards, even those
// that were absent when the material was read.
void TMaterialToMaterial(const TMaterial& value, FwProtoBuf::Material* message) {
  TColorToColor(value.diffuse, message->mutable_diffuse());
  TColorToColor(value.emission, message->mutable_emission());
  TColorToColor(value.ambient, message->mutable_ambient());
  TColorToColor(value.specular, message->mutable_specular());
  message->set_shininess(value.shininess);
}

// The file and the renderer number primitives differently, so a value must not be passed on
// unconverted: a triangle fan is 2 in the file and 6 in the renderer. A caller cannot tell a real
// fan from the fallback.
int PrimitiveFromMessage(int primitiveType) {
  for (const auto& [message, kind] : kPrimitives) {
    if (message == primitiveType) return kind;
  }
  return TRenderer::kTriangleFan;
}

int PrimitiveToMessage(int primitive) {
  for (const auto& [message, kind] : kPrimitives) {
    if (kind == primitive) return message;
  }
  return FwProtoBuf::TRIANGLE_FAN;
}

namespace {

// Placeholders are filled by position: the container name first, then the refused texture name.
constexpr const char* kRefusedTextureName =
    "Model file %1%: texture name \"%2%\" is not a plain asset name; no texture";

}  // namespace

// A texture name from a model file stays inside the asset folders: no native root, no virtual
// root, no parent folder.
bool IsPlainAssetName(const str& name) {
  // The empty test comes first so that GetChar(0) has a character to read. Subfolders pass, as in
  // "skins/body.png", while ".." is refused anywhere, even inside a name such as "a..b.png".
  return !name.IsEmpty() && name.GetChar(0) != '/' && name.Find("..") < 0 &&
         name.FindChar(':') < 0 && name.FindChar('\\') < 0;
}

std::shared_ptr<TTexture> TextureFromMessage(const str& containerName, const std::string& bytes,
                                             bool besideContainer) {
  // Cut at the zero byte before the check, so the text that is checked is the same text that is
  // looked up.
  const str name = TextFromMessage(bytes);
  if (!IsPlainAssetName(name)) {
    TSystem::DebugOut(Format(kRefusedTextureName, containerName, name));
    return nullptr;
  }
  if (besideContainer) {
    // A container without a folder part is in the assets' top folder: the bare name below.
    const int slash = containerName.FindChar('/', str::kBackward);
    // For the container "models/hero/body" the last slash is at 11, so "skin.png" is tried as
    // "models/hero/skin.png". With no slash, or only a leading one, this step is skipped.
    if (slash > 0) {
      if (std::shared_ptr<TTexture> texture =
              TTexture::Get(containerName.Mid(0, slash) + "/" + name)) {
        return texture;
      }
    }
  }
  // Also reached when the container's folder has no such texture, so a model can share textures
  // that are found by their bare name.
  return TTexture::Get(name);
}

}  // namespace FW51
