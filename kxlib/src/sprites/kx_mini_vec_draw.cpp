/*
 * Turns glyph programs into horizontal runs of covered pixels and sends them to the screen or into
 * a locked texture. DrawGlyph looks the glyph up in the cache: a hit replays its stored spans,
 * while a miss runs Interpret, which queues edges by starting sub-scanline, and then ScanConvert,
 * which sweeps them and collects coverage per ramp set. Each finished pixel row becomes spans,
 * which EmitSpan queues as vertex pairs until Flush. BeginDraw comes first to set origin and
 * target, and EndDraw last, because it sends the waiting pairs and unlocks the texture.
 */
#include "sprites/kx_mini_vec_draw.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>
#include <numbers>

#include "render/effect.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sprites/vec_font.h"

namespace FW51 {

namespace {

TKxMiniVecDraw* gInstance = nullptr;

// Sub-scanlines (quarter pixels) a glyph may reach above and below its pixel position, like
// the coverage rows across.
constexpr int kBand = 4 * TKxMiniVecDraw::kReach;
// Coordinates are held within this many quarter pixels so that steps and rounding stay finite.
constexpr float kCoordinateLimit = 1.0e6f;
// Boundaries beyond the coverage rows are clamped (the coverage is cut there anyway).
constexpr float kBoundaryLimit = 2.0f * kBand;
// Origins are held within this many pixels so their quarter pixels fit an int.
constexpr float kOriginLimit = 1 << 22;

// Moves a whole pixel position to the pixel's centre; BlendSpan takes the same amount off to get
// the index back.
constexpr float kSpanOffset = 0.5f;
constexpr float kVertexZ = 0.1f;
constexpr float kVertexW = 0.5f;

constexpr int kFullAlphaEntry = 16;

// Round caps: (along, across) on a unit half circle, the first half from (0, 1) through
// (-1, 0) to (0, -1), the second from (0, -1) through (1, 0) back to (0, 1).
template <int kStepDegrees>
auto MakeCap() {
  constexpr int kHalf = 180 / kStepDegrees + 1;
  std::array<std::array<float, 2>, 2 * kHalf> points{};
  for (int k = 0; k < 2 * kHalf; ++k) {
    // The second half repeats the angle the first one ended on: with 45 degree steps, points 4 and
    // 5 are both at 180 degrees. AddStroke puts one at each end of the segment, and the edge
    // between them becomes a straight side of the stroke.
    int degrees = (k < kHalf ? k : k - 1) * kStepDegrees;
    // Exact values at the quarter turns keep the polygon symmetric.
    static constexpr std::array<float, 2> kQuarterTurns[] = {{0, 1}, {-1, 0}, {0, -1}, {1, 0}};
    if (degrees % 90 == 0) {
      points[k] = kQuarterTurns[degrees / 90 % 4];
      continue;
    }
    double radians = degrees * std::numbers::pi / 180.0;
    points[k] = {static_cast<float>(-std::sin(radians)), static_cast<float>(std::cos(radians))};
  }
  return points;
}

const auto kCap6 = MakeCap<90>();
const auto kCap10 = MakeCap<45>();
const auto kCap14 = MakeCap<30>();

uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

int16_t ReadI16(const uint8_t* p) {
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | p[1] << 8));
}

float Coordinate(const uint8_t* p) { return ReadI16(p) / TVecFont::kUnitsPerFontUnit; }

bool IsFinite(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// The highest pass that is inside a colour decides the colour; 0 when none is.
int ColorInForce(const std::array<int, 4>& inside) {
  // Passes 3 and 2 are the glyph's layers, 1 and 0 its strokes, so the fill hides the bold stroke
  // and that hides the outline.
  for (int pass = 3; pass >= 0; --pass) {
    if (inside[pass] != 0) return inside[pass];
  }
  return 0;
}

int ClampByte(float value) {
  if (!(value > 0.0f)) return 0;  // also NaN
  return value >= 255.0f ? 255 : static_cast<int>(value);
}

}  // namespace

TKxMiniVecDraw* TKxMiniVecDraw::GetInstance() {
  if (!gInstance) gInstance = new TKxMiniVecDraw();
  return gInstance;
}

void TKxMiniVecDraw::ReleaseInstance() {
  delete gInstance;
  gInstance = nullptr;
}

TKxMiniVecDraw::TKxMiniVecDraw() {
  for (TScreenVertex& v : mVertices) {
    v.z = kVertexZ;
    v.w = kVertexW;
  }
  // One list head for each sub-scanline from -kBand to kBand inclusive. Each glyph has to leave
  // them all at -1, or the next one would find stale edges.
  mHeads.assign(2 * kBand + 1, -1);
}

TKxMiniVecDraw::~TKxMiniVecDraw() { ReleaseTarget(); }

int TKxMiniVecDraw::GetRampSet(int slot) {
  switch (slot) {
    case kOutlineSlot:
      return 0;
    case kBoldSlot:
      return 1;
    case kTextSlot:
      return 3;
    default:
      return 2;
  }
}

int TKxMiniVecDraw::GetCapPointCount(float width) {
  if (width > 4.0f) return static_cast<int>(kCap14.size());
  if (width > 2.0f) return static_cast<int>(kCap10.size());
  return static_cast<int>(kCap6.size());
}

// Overwrites the whole ramp set, so slots that share a set also share the colour set last. Spans
// already queued keep theirs, as EmitSpan copies it into the vertices.
void TKxMiniVecDraw::SetColor(int slot, const TColor& color, float alphaFactor) {
  if (slot < 0 || slot >= kSlotCount) return;
  TColor32 packed = TColor32FromColor(color);
  int alpha = ClampByte(alphaFactor * static_cast<float>(packed.GetAlpha()));
  std::array<TColor32, kRampEntries>& ramp = mRamps[GetRampSet(slot)];
  for (int i = 0; i < kRampEntries; ++i) {
    // Entry 7 stands for 8 of 16 samples: the factor is 128 and alpha 255 becomes 255 * 128 / 256
    // = 127. Entry 15 has factor 256 and keeps the alpha whole; entries from 16 up use 255, which
    // gives 254.
    int coverage = i < kFullAlphaEntry ? 16 * (i + 1) : 255;
    ramp[i] = TColor32FromRGBA(packed.GetRed(), packed.GetGreen(), packed.GetBlue(),
                               alpha * coverage / 256);
  }
}

bool TKxMiniVecDraw::BeginDraw(float x, float y, const std::shared_ptr<TTexture>& target) {
  x = std::isfinite(x) ? std::clamp(x, -kOriginLimit, kOriginLimit) : 0.0f;
  y = std::isfinite(y) ? std::clamp(y, -kOriginLimit, kOriginLimit) : 0.0f;
  mOriginX = static_cast<int>(x);
  mOriginY = static_cast<int>(y);
  // The remainder takes the sign of x, and DrawGlyph settles it: x = -0.5 gives origin 0 and phase
  // -2, which with a pen of 12 makes 10 quarter pixels, that is pixel 2 at phase 2.
  mPhaseX = static_cast<int>(x * 4.0f) % 4;
  mPhaseY = static_cast<int>(y * 4.0f) % 4;
  // With the same target only the origin moves: queued vertices hold absolute positions, so they
  // can wait and the lock stays. A change sends them first, while the old target is still in
  // place.
  if (target != mTarget) {
    EndDraw();
    if (target) LockTarget(target);
  }
  if (!target) TRenderer::GetInstance()->Get2dEffect()->SetTexture(nullptr);
  return true;
}

void TKxMiniVecDraw::EndDraw() {
  // Flush writes into the locked pixels, so it has to run before the target is released.
  Flush();
  ReleaseTarget();
}

void TKxMiniVecDraw::LockTarget(const std::shared_ptr<TTexture>& target) {
  mTarget = target;
  mTargetWidth = static_cast<int>(std::min<unsigned>(target->GetWidth(), INT_MAX));
  mTargetHeight = static_cast<int>(std::min<unsigned>(target->GetHeight(), INT_MAX));
  int pitch = 0;
  // Clearing overwrites the whole picture, so its old contents need not be read.
  int mode = clearOnLock ? TTexture::kLockWrite : TTexture::kLockReadWrite;
  // On failure mTarget stays set while mPixels is null, so BlendSpan drops the spans and Flush
  // does not send them to the screen instead. A lock whose rows are shorter than the width is
  // given back at once.
  if (!target->Lock(&mPixels, &pitch, mode) || !mPixels || pitch < mTargetWidth) {
    if (mPixels) target->Unlock();
    mPixels = nullptr;
    return;
  }
  mPitch = pitch;
  if (clearOnLock) {
    // Goes row by row and only as wide as the target, which leaves padding between rows alone.
    for (int row = 0; row < mTargetHeight; ++row) {
      std::memset(mPixels + static_cast<size_t>(row) * mPitch, 0,
                  static_cast<size_t>(mTargetWidth) * sizeof(TColor32));
    }
  }
}

void TKxMiniVecDraw::ReleaseTarget() {
  if (mTarget && mPixels) mTarget->Unlock();
  mTarget.reset();
  mPixels = nullptr;
}

// The program is known by its address, so its bytes must stay as they are while the cache lives.
// Only the phases of the position go in, which lets one entry serve all whole-pixel positions.
// Floats kept as bits let a NaN match itself, where a float comparison would miss each time.
TKxMiniVecDraw::TGlyphKey TKxMiniVecDraw::MakeKey(const uint8_t* program, int gx, int gy) const {
  return {program,
          static_cast<uint8_t>(gx & 3),
          static_cast<uint8_t>(gy & 3),
          Bits(scaleX),
          Bits(scaleY),
          Bits(strokeWidth[0]),
          Bits(strokeWidth[1]),
          static_cast<uint8_t>(italic),
          Bits(rotationCos),
          Bits(rotationSin)};
}

size_t TKxMiniVecDraw::TGlyphKeyHash::operator()(const TGlyphKey& key) const {
  size_t h = std::hash<const void*>()(key.program);
  for (uint32_t v :
       {uint32_t{key.phaseX}, uint32_t{key.phaseY}, key.scaleX, key.scaleY, key.stroke0,
        key.stroke1, uint32_t{key.italic}, key.rotationCos, key.rotationSin}) {
    h ^= std::hash<uint32_t>()(v) + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  }
  return h;
}

void TKxMiniVecDraw::DrawGlyph(const uint8_t* program, int x, int y) {
  if (!program) return;
  // Pens far outside any target are held where their quarter pixels still fit an int.
  constexpr int kPenLimit = 1 << 28;
  int gx = std::clamp(x, -kPenLimit, kPenLimit) + mPhaseX;
  int gy = std::clamp(y, -kPenLimit, kPenLimit) + mPhaseY;
  // Shift and mask both round down: position -1 is pixel -1 at phase 3, so the phase stays within
  // 0 to 3.
  mGlyphPixelX = gx >> 2;
  mGlyphPixelY = gy >> 2;
  mGlyphPhaseX = gx & 3;
  TGlyphKey key = MakeKey(program, gx, gy);
  auto found = mCache.find(key);
  if (found != mCache.end()) {
    Replay(found->second);
    return;
  }
  // The entry holds the index of the glyph's first span, so it has to be made before rasterising
  // appends any.
  mCache.emplace(key, mSpans.size());
  ++mRasterisedCount;
  mRecording = true;
  Rasterise(program, gy);
  mRecording = false;
  // A glyph without spans gets its end mark too; otherwise Replay would run on into the next
  // glyph's spans.
  mSpans.push_back({0, 0, 0, kEndOfGlyph, 0});
}

void TKxMiniVecDraw::Replay(size_t first) {
  for (size_t i = first; i < mSpans.size() && mSpans[i].rampEntry != kEndOfGlyph; ++i) {
    const TSpanRecord& s = mSpans[i];
    EmitSpan(s.rampSet, s.rampEntry, s.xStart, s.xEnd, s.y);
  }
}

void TKxMiniVecDraw::Rasterise(const uint8_t* program, int gy) {
  mEdges.clear();
  mLowestSub = INT_MAX;
  mHighestSub = INT_MIN;
  if (!Interpret(program) || mEdges.empty()) {
    // ScanConvert empties the lists as it passes them. When it is not run, the heads set by these
    // edges are reset here, or the next glyph would follow indexes into a cleared vector.
    for (const TEdge& e : mEdges) mHeads[e.firstSub + kBand] = -1;
    mEdges.clear();
    return;
  }
  ScanConvert(gy);
}

// Contours are not closed automatically, so a program has to draw back to its starting point
// itself.
bool TKxMiniVecDraw::Interpret(const uint8_t* program) {
  SetColor(0, TColor(), 1.0f);
  mFillSlot = mSecondSlot = 0;
  mColorsDefined = 0;
  mLayerBase = 0;
  mPass = 2;
  float x = 0.0f;
  float y = 0.0f;
  // Slot numbers count from the layer's own colours: with one colour defined before the second
  // layer, mLayerBase is 1 and number 1 there means slot 2. Number 0 stays no colour in either
  // layer.
  auto slotOf = [this](uint8_t n) { return n == 0 ? 0 : n + mLayerBase; };
  for (const uint8_t* p = program;;) {
    switch (*p++) {
      case kVecOpLayer:
        // A glyph has at most two layers; one with more is not drawn.
        if (mPass == 3) return false;
        mFillSlot = mSecondSlot = 0;
        mLayerBase = mColorsDefined;
        ++mPass;
        break;
      case kVecOpFillSlot:
        mFillSlot = slotOf(*p++);
        break;
      case kVecOpSecondSlot:
        mSecondSlot = slotOf(*p++);
        break;
      case kVecOpMove:
        x = Coordinate(p);
        y = Coordinate(p + 2);
        p += 4;
        break;
      case kVecOpLine: {
        float x1 = Coordinate(p);
        float y1 = Coordinate(p + 2);
        p += 4;
        AddSegment(x, y, x1, y1, mFillSlot ? mFillSlot : mSecondSlot, mPass);
        x = x1;
        y = y1;
        break;
      }
      case kVecOpCurve: {
        float cx = Coordinate(p), cy = Coordinate(p + 2);
        float ex = Coordinate(p + 4), ey = Coordinate(p + 6);
        p += 8;
        float px = x, py = y;
        // Three straight pieces stand in for the quadratic curve, split at t = 1/3 and 2/3. The
        // last one ends on the exact end point, where the next segment starts, so rounding leaves
        // no gap.
        for (int k = 1; k <= 3; ++k) {
          float t = k / 3.0f;
          float u = 1.0f - t;
          float qx = u * u * x + 2 * u * t * cx + t * t * ex;
          float qy = u * u * y + 2 * u * t * cy + t * t * ey;
          if (k == 3) qx = ex, qy = ey;
          AddSegment(px, py, qx, qy, mFillSlot ? mFillSlot : mSecondSlot, mPass);
          px = qx;
          py = qy;
        }
        x = ex;
        y = ey;
        break;
      }
      case kVecOpColor: {
        // Slots 254 and 255 belong to the strokes; colours past them are not kept.
        int slot = mColorsDefined + 1;
        if (slot < kBoldSlot) {
          SetColor(slot, TColor(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f), 1.0f);
          ++mColorsDefined;
        }
        p += 3;
        break;
      }
      default:  // kVecOpEnd (a font hands out no program with an unknown opcode)
        return true;
    }
  }
}

void TKxMiniVecDraw::AddSegment(float x0, float y0, float x1, float y1, int slot, int pass) {
  for (int stroke = 0; stroke < 2; ++stroke) {
    if (strokeWidth[stroke] != 0.0f) AddStroke(x0, y0, x1, y1, stroke);
  }
  // The layer base can lift a slot number past 255. Those from 254 up become 0, which shows no
  // colour, cannot be taken for a stroke's slot and fits the edge's uint8_t.
  AddEdge(x0, y0, x1, y1, slot < kBoldSlot ? slot : 0, pass);
}

void TKxMiniVecDraw::AddStroke(float x0, float y0, float x1, float y1, int pass) {
  float w = strokeWidth[pass];
  float dx = x1 - x0;
  float dy = y1 - y0;
  float length = std::sqrt(dx * dx + dy * dy);
  // A segment of no length strokes a dot.
  if (length > 0.0f) {
    dx /= length;
    dy /= length;
  } else {
    dx = 1.0f;
    dy = 0.0f;
  }
  // AddEdge multiplies by the scale later, so the offset is divided by it here. Width 2 at scale 4
  // on a horizontal segment gives g = 1 * 4 * 2 / 4 = 2 font units, which become 8 quarter pixels,
  // or 2 pixels to each side.
  float g = scaleX != 0.0f ? dx * 4.0f * w / scaleX : 0.0f;
  float f = scaleY != 0.0f ? dy * 4.0f * w / scaleY : 0.0f;
  const std::array<float, 2>* cap = w > 4.0f   ? kCap14.data()
                                    : w > 2.0f ? kCap10.data()
                                               : kCap6.data();
  int count = GetCapPointCount(w);
  int half = count / 2;
  auto point = [&](int k, float& px, float& py) {
    float ox = k < half ? x0 : x1;
    float oy = k < half ? y0 : y1;
    float along = cap[k][0];
    float across = cap[k][1];
    px = ox + g * along + f * across;
    py = oy + f * along - g * across;
  };
  for (int k = 0; k < count; ++k) {
    float ax, ay, bx, by;
    point(k, ax, ay);
    point((k + 1) % count, bx, by);
    // For strokes the slot carries a direction, not a colour: AddEdge leaves kTextSlot on an edge
    // running down and puts 0 on one running up, and ScanLine counts the two against each other.
    AddEdge(ax, ay, bx, by, kTextSlot, pass);
  }
}

void TKxMiniVecDraw::AddEdge(float x0, float y0, float x1, float y1, int slot, int pass) {
  auto transform = [this](float& x, float& y) {
    // y grows downwards, so a point at y = -9 leans 3 units to the right.
    if (italic) x -= y / 3.0f;
    x *= scaleX;
    y *= scaleY;
    float rx = x * rotationCos - y * rotationSin;
    float ry = x * rotationSin + y * rotationCos;
    x = std::clamp(rx, -kCoordinateLimit, kCoordinateLimit);
    y = std::clamp(ry, -kCoordinateLimit, kCoordinateLimit);
  };
  transform(x0, y0);
  transform(x1, y1);
  // Infinite results have been clamped to the limit, so this rejects NaN, which clamp lets
  // through.
  if (!IsFinite(x0, y0, x1, y1)) return;
  bool reversed = y0 > y1;
  if (reversed) {
    std::swap(x0, x1);
    std::swap(y0, y1);
  }
  if (pass < 2 && reversed) slot = 0;
  // Cut to the band of sub-scanlines the glyph may reach.
  const float band = static_cast<float>(kBand);
  if (y1 < -band || y0 > band) return;
  if (y0 < -band) {
    x0 += (-band - y0) * (x1 - x0) / (y1 - y0);
    y0 = -band;
  }
  if (y1 > band) {
    x1 -= (y1 - band) * (x1 - x0) / (y1 - y0);
    y1 = band;
  }
  // Sub-scanline yc samples the glyph at yc + 0.5: the edge crosses those in [y0, y1).
  int first = static_cast<int>(std::ceil(y0 - 0.5f));
  int last = static_cast<int>(std::ceil(y1 - 0.5f)) - 1;
  if (last < first) return;
  TEdge edge{x0,
             y0,
             x1,
             y1,
             0.0f,
             0.0f,
             first,
             last,
             mHeads[first + kBand],
             static_cast<uint8_t>(slot),
             static_cast<uint8_t>(pass)};
  mHeads[first + kBand] = static_cast<int>(mEdges.size());
  mEdges.push_back(edge);
  mLowestSub = std::min(mLowestSub, first);
  mHighestSub = std::max(mHighestSub, last);
}

void TKxMiniVecDraw::ScanConvert(int gy) {
  mActive.clear();
  int lastRow = INT_MIN;
  for (int yc = mLowestSub; yc <= mHighestSub; ++yc) {
    // gy brings in the vertical phase: with gy = 5, sub-scanlines -1 to 2 give 4 to 7 and share
    // row 1, which ConvertRow turns back into row 0 of the glyph.
    int row = (yc + gy) >> 2;
    if (row != lastRow && lastRow != INT_MIN) ConvertRow(lastRow, gy);
    lastRow = row;

    // Edges that ended leave; the others move on to this sub-scanline.
    std::erase_if(mActive, [&](int i) { return mEdges[i].lastSub < yc; });
    // Stepping has to come before new edges join, because those get an x that is already right for
    // this sub-scanline.
    for (int i : mActive) mEdges[i].x += mEdges[i].step;
    // Edges starting here join.
    int& head = mHeads[yc + kBand];
    for (int i = head; i >= 0; i = mEdges[i].next) {
      TEdge& e = mEdges[i];
      e.step = (e.bottomX - e.topX) / (e.bottomY - e.topY);
      float sample = static_cast<float>(yc) + 0.5f;
      e.x = static_cast<float>(mGlyphPhaseX) + e.topX + (sample - e.topY) * e.step;
      mActive.push_back(i);
    }
    head = -1;
    // Nearly sorted from the last sub-scanline: insertion sort by x.
    for (size_t k = 1; k < mActive.size(); ++k) {
      int moving = mActive[k];
      size_t j = k;
      for (; j > 0 && mEdges[mActive[j - 1]].x > mEdges[moving].x; --j) mActive[j] = mActive[j - 1];
      mActive[j] = moving;
    }
    ScanLine();
  }
  if (lastRow != INT_MIN) ConvertRow(lastRow, gy);
}

void TKxMiniVecDraw::ScanLine() {
  std::array<int, 2> windings{};
  std::array<int, 4> inside{};
  int color = 0;
  int left = 0;
  // Left to right, a stretch is closed only when the visible colour changes, so edges hidden
  // beneath a higher pass split nothing.
  for (int i : mActive) {
    const TEdge& e = mEdges[i];
    int boundary = static_cast<int>(std::lround(std::clamp(e.x, -kBoundaryLimit, kBoundaryLimit)));
    if (e.pass < 2) {
      // Strokes fill by non-zero winding: where the polygons of neighbouring segments overlap they
      // count 2 and merge, while an even-odd rule would cut holes there.
      windings[e.pass] += e.slot == kTextSlot ? 1 : -1;
      inside[e.pass] = windings[e.pass] == 0 ? 0 : e.pass == 0 ? kOutlineSlot : kBoldSlot;
    } else {
      // An edge of the slot already inside closes it, and one of another slot switches to that:
      // slots 2, 3, 3 in turn give 2, then 3, then nothing.
      inside[e.pass] = inside[e.pass] == e.slot ? 0 : e.slot;
    }
    int now = ColorInForce(inside);
    if (now == color) continue;
    if (color != 0) AddCoverage(left, boundary, GetRampSet(color));
    color = now;
    left = boundary;
  }
}

void TKxMiniVecDraw::AddCoverage(int left, int right, int set) {
  // Cells cover quarter pixels -4 * kReach to 4 * kReach (exclusive) around the glyph.
  constexpr int kOffset = 4 * kReach;
  left = std::max(left, -kOffset);
  right = std::min(right, kOffset);
  if (right <= left) return;
  int start = (left + kOffset) >> 2;
  int end = (right + kOffset) >> 2;
  std::array<int16_t, kCells + 2>& cells = mCoverage[set];
  // Stores changes, not sums, so a long stretch costs no more than a short one. Left 2 and right 6
  // leave 2, 0 and -2 in the cells of pixels 0, 1 and 2; their running sum 2, 2, 0 is the number
  // of quarter pixels covered in each.
  cells[start] += static_cast<int16_t>(4 - (left & 3));
  cells[start + 1] += static_cast<int16_t>(left & 3);
  cells[end] += static_cast<int16_t>((right & 3) - 4);
  // A stretch cut at the right limit has end equal to kCells, which is why a row has two cells
  // more than that.
  cells[end + 1] -= static_cast<int16_t>(right & 3);
  mTouchedLow = std::min(mTouchedLow, start);
  mTouchedHigh = std::max(mTouchedHigh, end + 1);
  mRowDirty[set] = true;
}

void TKxMiniVecDraw::ConvertRow(int row, int gy) {
  int y = row - (gy >> 2);
  for (int set = 0; set < kRampSets; ++set) {
    if (!mRowDirty[set]) continue;
    mRowDirty[set] = false;
    std::array<int16_t, kCells + 2>& cells = mCoverage[set];
    // Running sum of the differences: coverage - 1, so -1 where nothing is covered.
    int value = -1;
    int start = mTouchedLow;
    for (int c = mTouchedLow; c <= mTouchedHigh; ++c) {
      int next = value + cells[c];
      // Zeroed while being read, so the next pixel row starts from empty cells.
      cells[c] = 0;
      // Neighbouring pixels of equal coverage stay in one span.
      if (next == value) continue;
      if (value >= 0) {
        int entry = std::min(value, kRampEntries - 1);
        int xStart = start - kReach;
        int xEnd = c - kReach;
        if (mRecording) {
          mSpans.push_back({static_cast<int16_t>(xStart), static_cast<int16_t>(xEnd),
                            static_cast<int16_t>(y), static_cast<uint8_t>(entry),
                            static_cast<uint8_t>(set)});
        }
        EmitSpan(set, entry, xStart, xEnd, y);
      }
      value = next;
      start = c;
    }
  }
  // The sets share one touched range, so it can be reset only after the last dirty set is
  // converted.
  mTouchedLow = kCells;
  mTouchedHigh = -1;
}

void TKxMiniVecDraw::EmitSpan(int set, int entry, int xStart, int xEnd, int y) {
  // Flush takes vertices in pairs, so both ends of a span have to fit into the same batch.
  if (mVertexFill + 2 > kVertexCount) Flush();
  const float left = static_cast<float>(mOriginX + mGlyphPixelX + xStart) + kSpanOffset;
  const float right = static_cast<float>(mOriginX + mGlyphPixelX + xEnd) + kSpanOffset;
  const float row = static_cast<float>(mOriginY + mGlyphPixelY + y) + kSpanOffset;
  const TColor32 color = mRamps[set][entry];
  for (float x : {left, right}) {
    TScreenVertex& v = mVertices[mVertexFill++];
    v.x = x;
    v.y = row;
    v.color = color;
  }
}

void TKxMiniVecDraw::Flush() {
  if (mVertexFill == 0) return;
  if (mTarget) {
    for (int i = 0; i + 1 < mVertexFill; i += 2) BlendSpan(mVertices[i], mVertices[i + 1]);
  } else {
    TVertexSet set{TVertexSet::kScreen, mVertices.data(), mVertexFill, TColor32()};
    TRenderer::GetInstance()->DrawVertices(TRenderer::kLines, set);
  }
  mVertexFill = 0;
}

void TKxMiniVecDraw::BlendSpan(const TScreenVertex& start, const TScreenVertex& end) {
  if (!mPixels) return;
  int row = static_cast<int>(start.y - kSpanOffset);
  if (row < 0 || row >= mTargetHeight) return;
  int xStart = static_cast<int>(start.x - kSpanOffset);
  if (xStart >= mTargetWidth) return;
  xStart = std::max(xStart, 0);
  int xEnd = std::min(static_cast<int>(end.x - kSpanOffset), mTargetWidth);
  const TColor32 source = start.color;
  const int alpha = source.GetAlpha();
  const int channels[3] = {source.GetRed(), source.GetGreen(), source.GetBlue()};
  TColor32* pixel = mPixels + static_cast<size_t>(row) * mPitch;
  for (int x = xStart; x < xEnd; ++x) {
    TColor32& d = pixel[x];
    const int destination[3] = {d.GetRed(), d.GetGreen(), d.GetBlue()};
    int out[3];
    int outAlpha = d.GetAlpha();
    if (accumulateMode) {
      // Skipping here also keeps total above zero for the division.
      if (alpha == 0) continue;
      // Colours are weighted by alpha: red at 127 over blue at 100 gives a total of 227, red 127 *
      // 255 / 227 = 142 and blue 100 * 255 / 227 = 112.
      int total = alpha + outAlpha;
      for (int k = 0; k < 3; ++k)
        out[k] = (alpha * channels[k] + outAlpha * destination[k]) / total;
      outAlpha = std::min(255, total);
    } else if (copyMode) {
      d = source;
      continue;
    } else {
      for (int k = 0; k < 3; ++k) {
        out[k] = (alpha * channels[k] + (255 - alpha) * destination[k]) / 255;
      }
    }
    d = TColor32FromRGBA(out[0], out[1], out[2], outAlpha);
  }
}

}  // namespace FW51
