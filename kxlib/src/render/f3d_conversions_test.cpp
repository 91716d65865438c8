/*
 * Checks the model file conversions by value: most tests fill an engine value or a message,
 * convert it, and compare the result with a literal or with what the opposite conversion gives
 * back. Lossy steps, such as colour packing, are pinned with exact packed numbers, while matrices
 * are compared bit by bit. Only TRenderer's constants are used, so no renderer or GL context is
 * created.
 */
#include "render/f3d_conversions.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "core/f3d/mesh.pb.h"
#include "render/renderer.h"

namespace FW51 {
namespace {

TEST(F3dConversionsTest, ColoursPackTruncatingAndUnpackPerByte) {
  FwProtoBuf::Color color;
  TColorToColor(TColor(1, 0.5f, 0, 1), &color);
  // The bytes are alpha, red, green, blue from the top. Green 0.5 * 255 = 127.5 is truncated to
  // 127, which is 7F; rounding would give 80.
  EXPECT_EQ(color.argb(), 0xFFFF7F00u);

  color.set_argb(0x80FF0000u);
  EXPECT_EQ(ColorToTColor(color), TColor(1, 0, 0, 128.0f / 255.0f));
  EXPECT_EQ(ColorToTColor32(color), TColor32(0x80FF0000u));
  const FwProtoBuf::Color absent;
  EXPECT_EQ(ColorToTColor(absent), TColor(0, 0, 0, 0));
  EXPECT_EQ(ColorToTColor32(absent), TColor32(0));

  // 0 and 255 come back unchanged from every channel.
  for (uint32_t argb : {0x00000000u, 0xFFFFFFFFu, 0xFF00FF00u, 0x00FF00FFu}) {
    // 0 / 255 and 255 / 255 are exact floats, so truncation has nothing to cut off. The mixed
    // values set alternate channels, which would expose alpha swapped with red.
    color.set_argb(argb);
    FwProtoBuf::Color back;
    TColorToColor(ColorToTColor(color), &back);
    EXPECT_EQ(back.argb(), argb);
  }
  // The packed form is copied whole, with no trip through floats, so arbitrary bytes survive.
  TColor32ToColor(TColor32(0x12345678u), &color);
  EXPECT_EQ(color.argb(), 0x12345678u);
}

TEST(F3dConversionsTest, MaterialsMapEveryColourToItsField) {
  FwProtoBuf::Material shininessOnly;
  shininessOnly.set_shininess(12.5f);
  const TMaterial read = MaterialToTMaterial(shininessOnly);
  EXPECT_EQ(read.diffuse, TColor());
  EXPECT_EQ(read.ambient, TColor());
  EXPECT_EQ(read.specular, TColor());
  EXPECT_EQ(read.emission, TColor());
  EXPECT_EQ(read.shininess, 12.5f);

  TMaterial material;
  // Each field gets a different colour, so two swapped fields would show. The components are only
  // 0 and 1, which lets the full comparison at the end hold despite the 8-bit packing.
  material.diffuse = TColor(1, 0, 0, 1);
  material.ambient = TColor(0, 1, 0, 1);
  material.specular = TColor(0, 0, 1, 1);
  material.emission = TColor(1, 1, 1, 0);
  material.shininess = 3;
  FwProtoBuf::Material message;
  TMaterialToMaterial(material, &message);
  EXPECT_EQ(message.diffuse().argb(), 0xFFFF0000u);
  EXPECT_EQ(message.ambient().argb(), 0xFF00FF00u);
  EXPECT_EQ(message.specular().argb(), 0xFF0000FFu);
  EXPECT_EQ(message.emission().argb(), 0x00FFFFFFu);
  EXPECT_EQ(MaterialToTMaterial(message), material);
}

TEST(F3dConversionsTest, PrimitivesKeepTheirMeaningAndFallBackApart) {
  const struct {
    int message;
    int kind;
  } kTable[] = {{FwProtoBuf::TRIANGLES, TRenderer::kTriangles},
                {FwProtoBuf::TRIANGLE_FAN, TRenderer::kTriangleFan},
                {FwProtoBuf::TRIANGLE_STRIP, TRenderer::kTriangleStrip},
                {FwProtoBuf::LINES, TRenderer::kLines},
                {FwProtoBuf::LINE_STRIP, TRenderer::kLineStrip},
                {FwProtoBuf::POINTS, TRenderer::kPoints}};
  for (const auto& row : kTable) {
    EXPECT_EQ(PrimitiveFromMessage(row.message), row.kind) << row.message;
    EXPECT_EQ(PrimitiveToMessage(row.kind), row.message) << row.kind;
  }
  // These inputs match no table row and fall back to the triangle fan, which is 6 as a renderer
  // kind and 2 as a message value.
  EXPECT_EQ(PrimitiveFromMessage(0), 6);
  EXPECT_EQ(PrimitiveFromMessage(7), 6);
  EXPECT_EQ(PrimitiveToMessage(0), 2);
  EXPECT_EQ(PrimitiveToMessage(9), 2);
}

TEST(F3dConversionsTest, MatricesAndVectorsCopyElementForElement) {
  TMat4 m;
  float values[16];
  for (int i = 0; i < 16; ++i) values[i] = static_cast<float>(i) + 0.25f;
  // Values that a plain comparison handles badly: -0.0 equals 0.0, and NaN does not equal itself.
  // The smallest denormal would turn to zero if arithmetic flushed it on the way.
  values[5] = -0.0f;
  values[9] = std::numeric_limits<float>::quiet_NaN();
  values[14] = std::numeric_limits<float>::denorm_min();
  for (int i = 0; i < 16; ++i) {
    TVec4& row = m[i / 4];
    (&row.x)[i % 4] = values[i];
  }
  FwProtoBuf::Mat4 message;
  TMat4ToMat4(m, &message);
  EXPECT_EQ(message.elements_0_3().y(), 1.25f);
  EXPECT_EQ(message.elements_12_15().w(), 15.25f);
  std::string bytes;
  // Passing through the serialised bytes covers what a saved file goes through, not only the
  // message in memory.
  ASSERT_TRUE(message.SerializeToString(&bytes));
  FwProtoBuf::Mat4 parsed;
  ASSERT_TRUE(parsed.ParseFromString(bytes));
  const TMat4 back = Mat4ToTMat4(parsed);
  for (int i = 0; i < 16; ++i) {
    // Compares bit patterns, since the NaN at element 9 would fail an ordinary equality and a lost
    // sign at element 5 would pass one.
    EXPECT_EQ(std::bit_cast<uint32_t>((&back[i / 4].x)[i % 4]), std::bit_cast<uint32_t>(values[i]))
        << i;
  }
  // An absent matrix is all zeros, not the identity.
  const TMat4 zero = Mat4ToTMat4(FwProtoBuf::Mat4());
  for (int i = 0; i < 4; ++i) EXPECT_EQ(zero[i], TVec4());

  FwProtoBuf::Quat quat;
  // The squares add up to 0.95, so this is not a unit quaternion; a conversion that normalised it
  // would fail the comparison below.
  TQuatToQuat(TQuat(0.1f, 0.2f, 0.3f, 0.9f), &quat);
  EXPECT_EQ(quat.xyzw().w(), 0.9f);
  EXPECT_EQ(QuatToTQuat(quat), TQuat(0.1f, 0.2f, 0.3f, 0.9f));
  FwProtoBuf::Vec2 v2;
  TVec2ToVec2(TVec2(3, 4), &v2);
  EXPECT_EQ(Vec2ToTVec2(v2), TVec2(3, 4));
  FwProtoBuf::Vec3 v3;
  TVec3ToVec3(TVec3(3, 4, 5), &v3);
  EXPECT_EQ(Vec3ToTVec3(v3), TVec3(3, 4, 5));
}

TEST(F3dConversionsTest, NamesEndAtTheirFirstZeroByte) {
  // The explicit length of 9 (four letters, the zero byte, four letters) is needed, because
  // building the string from the literal alone would already stop at the zero byte.
  EXPECT_EQ(TextFromMessage(std::string("Body\0tail", 9)), str("Body"));
  EXPECT_EQ(TextFromMessage(""), str(""));
}

}  // namespace
}  // namespace FW51
