/*
 * Keeps a per-thread record of GL state in two halves: what the engine wants and what GL was last
 * told. Setters and stacks change the wanted half, and Apply compares the halves, sends the
 * differences and updates the applied half. The constructor reads its starting values from GL, so
 * a context must be current when a thread first calls Get. The drawing and reading helpers call
 * Apply before their own GL call. State changed in GL behind the record's back goes unnoticed,
 * since the comparison never asks GL again.
 */
#include "render/gl_state.h"

#include <bit>
#include <cstring>
#include <vector>

#include "core/system.h"
#include "core/thread.h"
#include "render/frame_buffer.h"
#include "render/gl_functions.h"
#include "render/gl_texture.h"
#include "render/gl_vertex_buffer.h"
#include "render/vertex_set.h"

namespace FW51 {
namespace {

// Indexed by TGLState's bit numbers, so the order must match them. Entries below kFirstCapability
// are client arrays, which GL switches with other calls than the capabilities after them.
constexpr GLenum kBitEnums[TGLState::kBitCount] = {GL_VERTEX_ARRAY,
                                                   GL_TEXTURE_COORD_ARRAY,
                                                   GL_COLOR_ARRAY,
                                                   GL_NORMAL_ARRAY,
                                                   GL_BLEND,
                                                   GL_SCISSOR_TEST,
                                                   GL_DEPTH_TEST,
                                                   GL_ALPHA_TEST,
                                                   GL_POINT_SMOOTH,
                                                   GL_LINE_SMOOTH,
                                                   GL_LIGHTING,
                                                   GL_CULL_FACE,
                                                   GL_SAMPLE_COVERAGE,
                                                   GL_SAMPLE_ALPHA_TO_ONE,
                                                   GL_SAMPLE_ALPHA_TO_COVERAGE,
                                                   GL_MULTISAMPLE,
                                                   GL_POLYGON_OFFSET_FILL,
                                                   GL_RESCALE_NORMAL,
                                                   GL_NORMALIZE,
                                                   GL_COLOR_LOGIC_OP,
                                                   GL_DITHER,
                                                   GL_STENCIL_TEST,
                                                   GL_COLOR_MATERIAL};
constexpr int kFirstCapability = TGLState::kBlend;

constexpr const char* kUnbalancedPop = "ERROR: Unbalanced pop of the GL %s stack ignored.";

// One record per thread. A plain thread-local pointer: the record is asked for by every
// state change of every draw, and a slot lookup there costs more than the change itself.
thread_local TGLState* tState = nullptr;

// GL gives x, y, width and height, while a TRect holds edges: {10, 20, 30, 40} becomes {10, 20,
// 40, 60}. Apply subtracts the edges again when sending.
TRect RectFromBox(const GLint box[4]) { return {box[0], box[1], box[0] + box[2], box[1] + box[3]}; }

// GL writes 16 floats in one run, which the assertion on the size protects. They arrive column by
// column, so each row of TMat4 holds one GL column, and the translation sits in the last row.
TMat4 ReadMatrix(GLenum which) {
  TMat4 m;
  static_assert(sizeof(TMat4) == 16 * sizeof(GLfloat));
  GL().glGetFloatv(which, &m.rows[0].x);
  return m;
}

// The bottom entry stays, because Apply and the setters call back() without looking at the size.
template <class T>
void PopKeepingLast(std::deque<T>& stack, const char* name) {
  if (stack.size() < 2) {
    TSystem::DebugOut(str::Format(kUnbalancedPop, name));
    return;
  }
  stack.pop_back();
}

}  // namespace

uint32_t TGLState::GetBitEnum(int bit) { return bit >= 0 && bit < kBitCount ? kBitEnums[bit] : 0; }

// The first call on a thread creates the record and thereby reads GL, generates a framebuffer and
// changes a few GL settings.
TGLState& TGLState::Get() {
  if (!tState) tState = new TGLState;
  return *tState;
}

TGLState* TGLState::Find() { return tState; }

// The pointer is cleared before the delete, so Find answers null while the record is being
// destroyed. A later Get starts over from what GL holds then.
void TGLState::Discard() {
  TGLState* state = tState;
  tState = nullptr;
  delete state;
}

TGLState::TGLState() {
  const TGLFunctions& gl = GL();
  // GL's default of 4 expects each uploaded row to start at a multiple of four bytes. A row of
  // three RGB pixels has 9 bytes, and GL would step 12 to the next.
  gl.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  mWantedTexturing = gl.glIsEnabled(GL_TEXTURE_2D) != GL_FALSE;

  GLfloat color[4] = {0, 0, 0, 0};
  gl.glGetFloatv(GL_CURRENT_COLOR, color);
  mWantedColor = mAppliedColor = TColor32FromColor(TColor(color[0], color[1], color[2], color[3]));

  // What GL holds now is what was applied, so a later identity top is still loaded.
  mProjection.push_back(ReadMatrix(GL_PROJECTION_MATRIX));
  mAppliedProjection = mProjection.back();
  mModelView.push_back(ReadMatrix(GL_MODELVIEW_MATRIX));
  mAppliedModelView = mModelView.back();

  GLint box[4] = {0, 0, 0, 0};
  gl.glGetIntegerv(GL_VIEWPORT, box);
  mAppliedViewport = RectFromBox(box);
  mViewport.push_back(mAppliedViewport);
  GLint scissor[4] = {0, 0, 0, 0};
  gl.glGetIntegerv(GL_SCISSOR_BOX, scissor);
  mAppliedScissor = RectFromBox(scissor);
  mScissor.push_back(mAppliedScissor);

  // Fills the wanted factors alone. Until mBlendFuncApplied is set, Apply sends them whatever the
  // applied ones hold.
  GLint factor = 0;
  gl.glGetIntegerv(GL_BLEND_SRC, &factor);
  mWantedBlendSrc = static_cast<uint32_t>(factor);
  factor = 0;
  gl.glGetIntegerv(GL_BLEND_DST, &factor);
  mWantedBlendDst = static_cast<uint32_t>(factor);

  for (int bit = 0; bit < kBitCount; ++bit) {
    bool on;
    if (bit < kFirstCapability) {
      on = gl.glIsEnabled(kBitEnums[bit]) != GL_FALSE;
    } else {
      // Preset to false because GL writes nothing when it rejects an enum; a capability it does
      // not know then counts as off.
      GLboolean value = GL_FALSE;
      gl.glGetBooleanv(kBitEnums[bit], &value);
      on = value != GL_FALSE;
    }
    SetBitIn(mWantedBits, bit, on);
  }
  mAppliedBits = mWantedBits;

  GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
  gl.glGetBooleanv(GL_COLOR_WRITEMASK, mask);
  mWantedColorWrite = mAppliedColorWrite = mask[0] != GL_FALSE;
  mWantedAlphaWrite = mAppliedAlphaWrite = mask[3] != GL_FALSE;
  // One flag stands for red, green and blue, so the mask is sent again with red's value for all
  // three. Otherwise a mask with differing colours would not match the record.
  gl.glColorMask(mask[0], mask[0], mask[0], mask[3]);

  // Set outright instead of read from GL: both halves and GL start from the same known test.
  mWantedAlphaFunc = mAppliedAlphaFunc = GL_GREATER;
  mWantedAlphaRef = mAppliedAlphaRef = 0.0f;
  gl.glAlphaFunc(GL_GREATER, 0.0f);

  GLint buffer = 0;
  gl.glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &buffer);
  mWantedArrayBuffer = mAppliedArrayBuffer = static_cast<uint32_t>(buffer);

  mThreadIndex = TThread::GetCurrentThreadIndex();
  mFrameBuffer = std::make_unique<TFrameBuffer>();
  // Null stands for the display. This entry stays at the bottom, so unwinding every push leads
  // back there.
  mRenderTargets.push_back(nullptr);
}

// Defaulted here, where TFrameBuffer is a complete type, as unique_ptr needs in order to delete
// it.
TGLState::~TGLState() = default;

// Bits are packed eight to a byte: bit 10 is bit 2 of byte 1. There is no range check here, so
// callers must pass a valid index.
bool TGLState::Bit(const TBits& bits, int bit) { return (bits[bit / 8] >> (bit % 8)) & 1; }

void TGLState::SetBitIn(TBits& bits, int bit, bool on) {
  const auto mask = static_cast<uint8_t>(1u << (bit % 8));
  bits[bit / 8] = on ? (bits[bit / 8] | mask) : (bits[bit / 8] & ~mask);
}

// An index out of range is ignored, and the getters answer false for it.
void TGLState::SetBit(int bit, bool on) {
  if (bit >= 0 && bit < kBitCount) SetBitIn(mWantedBits, bit, on);
}

bool TGLState::GetBit(int bit) const {
  return bit >= 0 && bit < kBitCount && Bit(mWantedBits, bit);
}

// Differs from GetBit between a SetBit and the next Apply: this one tells what GL was last told.
bool TGLState::GetAppliedBit(int bit) const {
  return bit >= 0 && bit < kBitCount && Bit(mAppliedBits, bit);
}

void TGLState::SetBlendFunc(uint32_t source, uint32_t destination) {
  mWantedBlendSrc = source;
  mWantedBlendDst = destination;
}

void TGLState::SetAlphaFunc(uint32_t function, float reference) {
  mWantedAlphaFunc = function;
  mWantedAlphaRef = reference;
}

// Also decides texturing: a texture switches it on and null switches it off at the next Apply.
void TGLState::SetTexture(TGLTexture* texture) {
  mWantedTexture = texture;
  mWantedTexturing = texture != nullptr;
}

// Clears each place that holds the pointer. Otherwise a new texture created at the same address
// would compare equal to the old one and never be bound or attached.
void TGLState::ForgetTexture(TGLTexture* texture) {
  if (!texture) return;
  if (mWantedTexture == texture) SetTexture(nullptr);
  // GL binds texture 0 in place of a deleted texture.
  if (mAppliedTexture == texture) mAppliedTexture = nullptr;
  // Entries are replaced, not removed, so the pops still to come match their pushes. Those levels
  // now draw to the display.
  for (auto& target : mRenderTargets) {
    if (target == texture) target = nullptr;
  }
  // Detached at once rather than at the next Apply, and recorded as the display. If another target
  // is on top of the stack, the next Apply sees a difference and attaches it.
  if (mAppliedRenderTarget == texture || mFrameBuffer->GetTarget() == texture) {
    mFrameBuffer->SetTarget(nullptr);
    mAppliedRenderTarget = nullptr;
  }
}

void TGLState::ForgetArrayBuffer(uint32_t buffer) {
  if (buffer == 0) return;
  if (mWantedArrayBuffer == buffer) mWantedArrayBuffer = 0;
  // GL binds buffer 0 in place of a deleted buffer.
  if (mAppliedArrayBuffer == buffer) mAppliedArrayBuffer = 0;
}

// Turns a vertex set into pointers, stride and buffer name. The vertices are not copied, so client
// memory must stay valid until the draw. Which arrays are in use is decided separately through
// SetBit.
void TGLState::SetArrays(const TVertexSet& set) {
  mCount = set.count;
  mColorsInGLOrder = set.glColorOrder;
  const auto* base = static_cast<const uint8_t*>(set.data);
  mWantedArrays = {};
  if (!base) {
    mStride = 0;
    mWantedArrayBuffer = 0;
    return;
  }
  struct TLayout {
    int stride, texCoords, colors, normals;  // byte offsets; -1 for none
  };
  // Indexed by the set's kind. In row 1 the position takes bytes 0 to 11, the packed colour 12 to
  // 15 and the two texture floats 16 to 23, which gives the stride of 24.
  static constexpr TLayout kLayouts[] = {
      {32, 24, -1, 12},  // 0: position, normal, uv
      {24, 16, 12, -1},  // 1: position, colour, uv
      {24, 16, 12, -1},  // 2
      {28, 20, 16, -1},  // 3: position xyzw, colour, uv
  };
  if (set.kind == TVertexSet::kRaw) {
    const TGLVertexBuffer* buffer = set.GetBuffer();
    mStride = sizeof(TRawVertex);
    // With a buffer bound, GL reads these pointers as byte offsets into it: the position starts at
    // 0 and the texture coordinates follow its three floats at 12.
    mWantedArrays.positions = reinterpret_cast<const void*>(uintptr_t{0});
    mWantedArrays.texCoords = reinterpret_cast<const void*>(uintptr_t{12});
    mWantedArrayBuffer = buffer ? buffer->GetName() : 0;
    return;
  }
  // A kind without a row in the table leaves all pointers null, as they were reset above.
  if (set.kind < 0 || set.kind > TVertexSet::kScreen) {
    mStride = 0;
    mWantedArrayBuffer = 0;
    return;
  }
  const TLayout& l = kLayouts[set.kind];
  mStride = l.stride;
  mWantedArrays.positions = base;
  mWantedArrays.texCoords = base + l.texCoords;
  if (l.colors >= 0) mWantedArrays.colors = base + l.colors;
  if (l.normals >= 0) mWantedArrays.normals = base + l.normals;
  // Client addresses need buffer 0; with a buffer bound, GL would take them for offsets.
  mWantedArrayBuffer = 0;
}

// Takes loose arrays that share one stride, where 0 means tightly packed. Colours are taken as
// 0xAARRGGBB words and converted in ApplyArrays.
void TGLState::SetArrays(const void* positions, const void* texCoords, const void* colors,
                         const void* normals, int stride, int count) {
  mWantedArrays = {positions, texCoords, colors, normals};
  mColorsInGLOrder = false;
  mStride = stride;
  mCount = count;
  mWantedArrayBuffer = 0;
}

// The pops make no GL call; the entry they uncover reaches GL at the next Apply.
void TGLState::PopProjection() { PopKeepingLast(mProjection, "projection"); }
void TGLState::PopModelView() { PopKeepingLast(mModelView, "model-view"); }
void TGLState::PopViewport() { PopKeepingLast(mViewport, "viewport"); }
void TGLState::PopScissor() { PopKeepingLast(mScissor, "scissor"); }
void TGLState::PopRenderTarget() { PopKeepingLast(mRenderTargets, "render-target"); }

// Written out by GL column: the scales lie on the diagonal and the offsets in m[3].
TMat4 TGLState::OrthoMatrix(float left, float right, float bottom, float top, float near,
                            float far) {
  // glOrthof on an identity matrix; GL leaves the identity for an empty volume.
  if (left == right || bottom == top || near == far) return TMat4::Identity;
  TMat4 m;
  // For the volume 0, 16, 0, 16, -1, 1 both scales are 2 / 16 = 0.125 and the offsets are -1, so
  // the point (4, 2) lands at (-0.5, -0.75).
  m[0] = {2.0f / (right - left), 0, 0, 0};
  m[1] = {0, 2.0f / (top - bottom), 0, 0};
  m[2] = {0, 0, -2.0f / (far - near), 0};
  // Adding 0 turns -0 into 0, as GL's multiplication into the identity does.
  m[3] = {-(right + left) / (right - left) + 0.0f, -(top + bottom) / (top - bottom) + 0.0f,
          -(far + near) / (far - near) + 0.0f, 1};
  return m;
}

void TGLState::PushOrtho(float left, float right, float bottom, float top, float near, float far) {
  mProjection.push_back(OrthoMatrix(left, right, bottom, top, near, far));
}

// Replaces the top entry where PushOrtho adds one, so it needs no pop of its own.
void TGLState::SetOrtho(float left, float right, float bottom, float top, float near, float far) {
  mProjection.back() = OrthoMatrix(left, right, bottom, top, near, far);
}

// Brings GL in line with the wanted state. The buffer and the bits go first: GL ties an array
// pointer to the buffer bound when it is set, and the array, scissor and blend steps below look at
// the applied bits.
void TGLState::Apply() {
  const TGLFunctions& gl = GL();
  if (mWantedArrayBuffer != mAppliedArrayBuffer) {
    gl.glBindBuffer(GL_ARRAY_BUFFER, mWantedArrayBuffer);
    mAppliedArrayBuffer = mWantedArrayBuffer;
  }
  ApplyBits();

  // The texture about to become the target is bound (or unbound) before the switch, so it
  // is never sampled while it is being drawn into; otherwise the target switches first.
  TGLTexture* target = mRenderTargets.back();
  // Say A is applied as texture and becomes the target while B is wanted: B is bound first, then A
  // is attached. The other way round, when A was the target and is wanted as texture, drawing
  // leaves A before it is bound.
  if (mAppliedTexture == target) {
    ApplyTexture();
    ApplyRenderTarget();
  } else {
    ApplyRenderTarget();
    ApplyTexture();
  }

  ApplyArrays();

  if (mWantedColor != mAppliedColor) {
    gl.glColor4ub(static_cast<GLubyte>(mWantedColor.GetRed()),
                  static_cast<GLubyte>(mWantedColor.GetGreen()),
                  static_cast<GLubyte>(mWantedColor.GetBlue()),
                  static_cast<GLubyte>(mWantedColor.GetAlpha()));
    mAppliedColor = mWantedColor;
  }
  if (mWantedColorWrite != mAppliedColorWrite || mWantedAlphaWrite != mAppliedAlphaWrite) {
    const GLboolean rgb = mWantedColorWrite ? GL_TRUE : GL_FALSE;
    gl.glColorMask(rgb, rgb, rgb, mWantedAlphaWrite ? GL_TRUE : GL_FALSE);
    mAppliedColorWrite = mWantedColorWrite;
    mAppliedAlphaWrite = mWantedAlphaWrite;
  }
  if (mWantedAlphaFunc != mAppliedAlphaFunc || mWantedAlphaRef != mAppliedAlphaRef) {
    gl.glAlphaFunc(mWantedAlphaFunc, mWantedAlphaRef);
    mAppliedAlphaFunc = mWantedAlphaFunc;
    mAppliedAlphaRef = mWantedAlphaRef;
  }
  // The stacks need no GL matrix stack: just the top of each is compared and loaded.
  ApplyMatrix(GL_PROJECTION, mProjection.back(), mAppliedProjection);
  ApplyMatrix(GL_MODELVIEW, mModelView.back(), mAppliedModelView);
  const TRect& viewport = mViewport.back();
  if (viewport != mAppliedViewport) {
    gl.glViewport(viewport.left, viewport.top, viewport.right - viewport.left,
                  viewport.bottom - viewport.top);
    mAppliedViewport = viewport;
  }
  const TRect& scissor = mScissor.back();
  // Sent just while the test is on. While it is off the applied box keeps its old value, so the
  // difference is still seen once the test is switched on.
  if (Bit(mAppliedBits, kScissorTest) && scissor != mAppliedScissor) {
    gl.glScissor(scissor.left, scissor.top, scissor.right - scissor.left,
                 scissor.bottom - scissor.top);
    mAppliedScissor = scissor;
  }
  // Held back while blending is off, like the scissor box. The flag forces the first send, since
  // the constructor did not fill in the applied factors.
  if (Bit(mAppliedBits, kBlend) && (!mBlendFuncApplied || mWantedBlendSrc != mAppliedBlendSrc ||
                                    mWantedBlendDst != mAppliedBlendDst)) {
    gl.glBlendFunc(mWantedBlendSrc, mWantedBlendDst);
    mAppliedBlendSrc = mWantedBlendSrc;
    mAppliedBlendDst = mWantedBlendDst;
    mBlendFuncApplied = true;
  }
}

// Compares bit by bit, so a bit switched on and off again between two draws costs no GL call.
void TGLState::ApplyBits() {
  const TGLFunctions& gl = GL();
  for (int bit = 0; bit < kBitCount; ++bit) {
    const bool on = Bit(mWantedBits, bit);
    if (on == Bit(mAppliedBits, bit)) continue;
    if (bit < kFirstCapability) {
      (on ? gl.glEnableClientState : gl.glDisableClientState)(kBitEnums[bit]);
    } else {
      (on ? gl.glEnable : gl.glDisable)(kBitEnums[bit]);
    }
  }
  mAppliedBits = mWantedBits;
}

void TGLState::ApplyRenderTarget() {
  TGLTexture* target = mRenderTargets.back();
  // Compares addresses alone, which holds as long as ForgetTexture is told of textures that go
  // away.
  if (target == mAppliedRenderTarget) return;
  mFrameBuffer->SetTarget(target);
  // Recorded even when the attach failed, so it is not retried until the target changes.
  mAppliedRenderTarget = target;
}

void TGLState::ApplyTexture() {
  const TGLFunctions& gl = GL();
  auto setTexturing = [&](bool on) {
    if (mAppliedTexturing == (on ? 1 : 0)) return;
    (on ? gl.glEnable : gl.glDisable)(GL_TEXTURE_2D);
    mAppliedTexturing = on ? 1 : 0;
  };
  if (mWantedTexture != mAppliedTexture) {
    // Changing the texture settles both the binding and the switch. The bind comes before
    // ApplyParameters because GL's texture parameters go to the bound texture.
    mAppliedTexture = mWantedTexture;
    if (mWantedTexture) {
      setTexturing(true);
      gl.glBindTexture(GL_TEXTURE_2D, mWantedTexture->GetGLName());
      mWantedTexture->ApplyParameters();
    } else {
      gl.glBindTexture(GL_TEXTURE_2D, 0);
      setTexturing(false);
    }
    return;
  }
  // The parameters get their turn even when the binding is unchanged, as they may have been
  // altered since.
  if (mWantedTexture) mWantedTexture->ApplyParameters();
  // Still needed with no texture on either side: ForgetTexture clears both pointers, and this line
  // then switches texturing off.
  setTexturing(mWantedTexturing);
}

// Sends the pointers of the enabled arrays. Strides and buffers are remembered per array, at 0 for
// positions, 1 for texture coordinates, 2 for colours and 3 for normals.
void TGLState::ApplyArrays() {
  const TGLFunctions& gl = GL();
  // A pointer is re-sent when it, the stride or the buffer it is an offset into changed.
  auto changed = [&](const void* wanted, const void*& applied, int& appliedStride,
                     uint32_t& appliedBuffer) {
    // An equal address is enough even if the contents changed, since GL reads client memory at the
    // draw itself.
    if (wanted == applied && mStride == appliedStride && mAppliedArrayBuffer == appliedBuffer) {
      return false;
    }
    applied = wanted;
    appliedStride = mStride;
    appliedBuffer = mAppliedArrayBuffer;
    return true;
  };
  // The bit is tested first because changed() records what it is given. In the other order, a
  // disabled array would be noted as sent and skipped once it is enabled.
  if (Bit(mAppliedBits, kVertexArray) && changed(mWantedArrays.positions, mAppliedArrays.positions,
                                                 mAppliedStrides[0], mAppliedBuffers[0])) {
    gl.glVertexPointer(3, GL_FLOAT, mStride, mWantedArrays.positions);
  }
  if (Bit(mAppliedBits, kTexCoordArray) &&
      changed(mWantedArrays.texCoords, mAppliedArrays.texCoords, mAppliedStrides[1],
              mAppliedBuffers[1])) {
    gl.glTexCoordPointer(2, GL_FLOAT, mStride, mWantedArrays.texCoords);
  }
  if (Bit(mAppliedBits, kNormalArray) && changed(mWantedArrays.normals, mAppliedArrays.normals,
                                                 mAppliedStrides[3], mAppliedBuffers[3])) {
    gl.glNormalPointer(GL_FLOAT, mStride, mWantedArrays.normals);
  }
  if (Bit(mAppliedBits, kColorArray) && mColorsInGLOrder) {
    // These colours already have GL's byte order, so GL can read them in place, with the stride of
    // the vertices.
    if (changed(mWantedArrays.colors, mAppliedArrays.colors, mAppliedStrides[2],
                mAppliedBuffers[2])) {
      gl.glColorPointer(4, GL_UNSIGNED_BYTE, mStride, mWantedArrays.colors);
    }
  } else if (Bit(mAppliedBits, kColorArray)) {
    // GL reads red, green, blue, alpha bytes; the engine packs 0xAARRGGBB. Converted every
    // draw, since the caller's colours may have changed in place.
    const int count = mCount > 0 ? mCount : 0;
    // Four bytes for each vertex, and a negative count is taken as 0. Growing may move the
    // storage, which is why its address is compared below.
    mColorScratch.resize(static_cast<size_t>(count) * 4);
    const auto* source = static_cast<const uint8_t*>(mWantedArrays.colors);
    if (source) {
      uint8_t* out = mColorScratch.data();
      for (int i = 0; i < count; ++i, source += mStride, out += 4) {
        uint32_t argb;
        // Copied as bytes, since a caller's colour need not lie at an address aligned for a 32-bit
        // word.
        std::memcpy(&argb, source, sizeof argb);
        // Red and blue trade places; little-endian words then hold R, G, B, A bytes.
        static_assert(std::endian::native == std::endian::little);
        // 0xFF112233 becomes 0xFF332211, which lies in memory as 11 22 33 FF: red, green, blue,
        // alpha. Alpha and green keep their places.
        const uint32_t rgba =
            (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
        std::memcpy(out, &rgba, sizeof rgba);
      }
    }
    const void* scratch = mColorScratch.data();
    // New contents at the same address need no new pointer. The stride is 0 because the converted
    // colours are packed without gaps, whatever the stride of the source.
    if (scratch != mAppliedArrays.colors || mAppliedStrides[2] != 0 ||
        mAppliedBuffers[2] != mAppliedArrayBuffer) {
      gl.glColorPointer(4, GL_UNSIGNED_BYTE, 0, scratch);
      mAppliedArrays.colors = scratch;
      mAppliedStrides[2] = 0;
      mAppliedBuffers[2] = mAppliedArrayBuffer;
    }
  }
}

// Compares bits, not numbers: 0 and -0 count as different, which costs a needless load but never
// misses a change. GL is left in the matrix mode of the last load.
void TGLState::ApplyMatrix(uint32_t mode, const TMat4& wanted, TMat4& applied) {
  if (std::memcmp(&wanted, &applied, sizeof(TMat4)) == 0) return;
  GL().glMatrixMode(mode);
  GL().glLoadMatrixf(&wanted.rows[0].x);
  applied = wanted;
}

// Arrays and bits must be set beforehand. With indices, indexCount decides how much is drawn and
// count is ignored; without them it is the reverse.
void GLDrawArrays(uint32_t primitive, int count, const uint16_t* indices, int indexCount) {
  TGLState::Get().Apply();
  if (indices) {
    GL().glDrawElements(primitive, indexCount, GL_UNSIGNED_SHORT, indices);
  } else {
    GL().glDrawArrays(primitive, 0, count);
  }
}

void GLDrawFilledQuad(int x0, int y0, int x1, int y1) {
  // Corners in strip order: the first three make one triangle, and the last three make the other
  // across the shared diagonal.
  const float positions[12] = {static_cast<float>(x0), static_cast<float>(y0), 0,
                               static_cast<float>(x1), static_cast<float>(y0), 0,
                               static_cast<float>(x0), static_cast<float>(y1), 0,
                               static_cast<float>(x1), static_cast<float>(y1), 0};
  TGLState& state = TGLState::Get();
  // The array lives on this function's stack, which suffices because the draw below reads it
  // before the function returns.
  state.SetArrays(positions, nullptr, nullptr, nullptr, 0, 4);
  state.SetBit(TGLState::kVertexArray, true);
  state.SetBit(TGLState::kTexCoordArray, false);
  state.SetBit(TGLState::kColorArray, false);
  state.SetBit(TGLState::kNormalArray, false);
  state.Apply();
  GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  // Clears the wanted bit; the next Apply passes it on before another draw could read the
  // positions, which are gone by then.
  state.SetBit(TGLState::kVertexArray, false);
}

void GLDrawTexturedQuad(int x0, int y0, int x1, int y1, float s0, float t0, float s1, float t1) {
  // Fills the colour field of the vertex layout. The colour array is off below, so the colour from
  // SetColor is what tints the quad.
  const uint32_t white = 0xFFFFFFFFu;
  TColorTexturedVertex vertices[4] = {
      {static_cast<float>(x0), static_cast<float>(y0), 0, white, s0, t0},
      {static_cast<float>(x1), static_cast<float>(y0), 0, white, s1, t0},
      {static_cast<float>(x0), static_cast<float>(y1), 0, white, s0, t1},
      {static_cast<float>(x1), static_cast<float>(y1), 0, white, s1, t1}};
  TVertexSet set;
  set.kind = TVertexSet::kColorTextured;
  set.data = vertices;
  set.count = 4;
  TGLState& state = TGLState::Get();
  state.SetBit(TGLState::kVertexArray, true);
  state.SetBit(TGLState::kTexCoordArray, true);
  state.SetBit(TGLState::kColorArray, false);
  state.SetBit(TGLState::kNormalArray, false);
  // Sets the pointers, stride 24 and buffer 0 from the layout table. Its place among the SetBit
  // calls does not matter, as nothing is sent before Apply.
  state.SetArrays(set);
  state.Apply();
  GL().glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  state.SetBit(TGLState::kVertexArray, false);
  state.SetBit(TGLState::kTexCoordArray, false);
}

// Reads from the render target on top of the stack. The row length is in pixels, and the bytes
// come as blue, green, red, alpha, which little-endian words show as 0xAARRGGBB.
int GLReadPixels(int x, int y, int width, int height, int rowLength, void* destination) {
  // Runs before the size check, so pending state reaches GL even when nothing is read.
  TGLState::Get().Apply();
  if (width <= 0 || height <= 0 || !destination) return 0;
  // Rows without a gap between them can be read straight into the destination.
  if (width == rowLength) {
    GL().glReadPixels(x, y, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, destination);
    return 0;
  }
  const size_t rowBytes = static_cast<size_t>(width) * 4;
  std::vector<uint8_t> block(rowBytes * static_cast<size_t>(height));
  GL().glReadPixels(x, y, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, block.data());
  auto* out = static_cast<uint8_t*>(destination);
  for (int row = 0; row < height; ++row) {
    // With width 3 and row length 8, row 2 is copied from byte 24 of the block to byte 64 of the
    // destination. The five pixels after each row keep what they held.
    std::memcpy(out + static_cast<size_t>(row) * rowLength * 4, block.data() + row * rowBytes,
                rowBytes);
  }
  return 0;
}

}  // namespace FW51
