/*
 * Tests vertex sets and the GL vertex buffers behind the raw kind, using a recorder in place of a
 * real GL device. The tests compare recorded calls with expected ones, and often clear the record
 * first so that only the step under test is seen. The state cache is shared by the tests, so the
 * fixture discards it around each one.
 */
#include "render/vertex_set.h"

#include <gtest/gtest.h>

#include "render/gl_state.h"
#include "render/gl_test_fakes.h"
#include "render/gl_vertex_buffer.h"
#include "testing/gl_recorder.h"

using namespace FW51;
using C = kxtest::TGLRecorder;

namespace {

class VertexSetTest : public ::testing::Test {
 protected:
  // A cached binding left by an earlier test could make the cache skip a call that this test
  // expects.
  void SetUp() override { TGLState::Discard(); }
  void TearDown() override { TGLState::Discard(); }
  // As a member it exists before SetUp and until after TearDown, so both discards run while the
  // recorder is alive.
  kxtest::TGLRecorder gl;
};

TEST_F(VertexSetTest, CreationFunctionsSetKindDataAndCount) {
  int data[4];
  struct TCase {
    std::unique_ptr<TVertexSet> set;
    int kind;
    int stride;
  } cases[] = {{TVertexSet::CreateNormalTextured(data, 3), 0, 32},
               {TVertexSet::CreateColorTextured(data, 3), 1, 24},
               {TVertexSet::CreateSprite(data, 3), 2, 24},
               {TVertexSet::CreateScreen(data, 3), 3, 28}};
  for (const TCase& c : cases) {
    EXPECT_EQ(c.set->kind, c.kind);
    EXPECT_EQ(c.set->data, data);
    EXPECT_EQ(c.set->GetCount(), 3);
    EXPECT_EQ(static_cast<uint32_t>(c.set->color), 0u);
    EXPECT_EQ(c.set->GetBuffer(), nullptr);
    EXPECT_EQ(TVertexSet::GetStride(c.kind), c.stride);
  }
  // The raw kind is the last valid one: 4 has a stride, 5 is already out of range and gives 0.
  EXPECT_EQ(TVertexSet::GetStride(4), 20);
  EXPECT_EQ(TVertexSet::GetStride(5), 0);

  // The copy takes kind and count from the screen set but not its data pointer.
  auto copy = TVertexSet::CreateCopy(*cases[3].set, nullptr);
  EXPECT_EQ(copy->kind, 3);
  EXPECT_EQ(copy->GetCount(), 3);
  copy->SetCount(1);
  EXPECT_EQ(copy->GetCount(), 1);
}

TEST_F(VertexSetTest, RawSetsCountWholeVerticesAndUploadTheirSource) {
  TGLVertexBuffer buffer;
  // The first argument selects dynamic usage, as the recorded GL_DYNAMIC_DRAW shows.
  ASSERT_TRUE(buffer.Create(true, 100));
  EXPECT_EQ(gl.CallsTo("glBufferData"),
            std::vector<std::string>{
                C::Call("glBufferData", GL_ARRAY_BUFFER, 100, nullptr, GL_DYNAMIC_DRAW)});
  const TRawVertex source[2] = {};
  gl.Clear();
  // 45 is deliberately no multiple of the 20 byte stride: the count rounds down to 2, while the
  // upload keeps all 45 bytes at offset 20.
  auto set = TVertexSet::CreateRaw(&buffer, 20, source, 45, 0x80FFFFFFu);
  EXPECT_EQ(set->GetCount(), 2);
  EXPECT_EQ(set->GetBuffer(), &buffer);
  EXPECT_EQ(static_cast<uint32_t>(set->color), 0x80FFFFFFu);
  EXPECT_EQ(gl.CallsTo("glBufferSubData"),
            std::vector<std::string>{C::Call("glBufferSubData", GL_ARRAY_BUFFER, 20, 45,
                                             static_cast<const void*>(source))});
  // Nothing to upload without a source.
  gl.Clear();
  TVertexSet::CreateRaw(&buffer, 0, nullptr, 40, 0);
  EXPECT_TRUE(gl.CallsTo("glBufferSubData").empty());
  // The wanted binding goes back to none after each upload.
  EXPECT_EQ(TGLState::Get().GetArrayBuffer(), 0u);
}

TEST_F(VertexSetTest, BufferWithoutANameTracesAndIsNeverBound) {
  // Makes the recorder hand out 0, which GL never uses as the name of a real buffer, so Create has
  // to fail.
  gl.nextName = 0;
  kxtest::TTraceCatcher trace;
  TGLVertexBuffer buffer;
  EXPECT_FALSE(buffer.Create(false, 80));
  EXPECT_EQ(trace.lines,
            std::vector<std::string>{"ERROR: Vertex buffer is invalid and will not render."});
  gl.Clear();
  // An update of the nameless buffer must reach GL with no call at all.
  buffer.Update(0, "x", 1);
  EXPECT_TRUE(gl.Calls().empty());
}

TEST_F(VertexSetTest, DeletedBufferLeavesTheStateBindings) {
  TGLState& state = TGLState::Get();
  uint32_t name = 0;
  {
    TGLVertexBuffer buffer;
    ASSERT_TRUE(buffer.Create(false, 80));
    // Kept beyond the buffer's life, to stand for a new buffer that gets the same name.
    name = buffer.GetName();
    buffer.Bind();
    // Sends the binding to GL, so the buffer is really bound when the scope ends and deletes it.
    state.Apply();
  }
  EXPECT_EQ(state.GetArrayBuffer(), 0u);
  // GL bound 0 in its place, so a new buffer with the same name is bound again.
  gl.Clear();
  // If the cache still believed the old name was bound, Apply would skip this bind and the record
  // would be empty.
  state.SetArrayBuffer(name);
  state.Apply();
  EXPECT_EQ(gl.Calls(), std::vector<std::string>{C::Call("glBindBuffer", GL_ARRAY_BUFFER, name)});
}

}  // namespace
