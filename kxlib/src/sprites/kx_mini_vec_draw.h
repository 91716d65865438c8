#pragma once
// The vector glyph rasteriser: scan-converts the glyph programs of vector fonts in software at a
// quarter of a pixel in both directions and emits horizontal one-pixel spans whose colour's
// alpha carries the coverage, either as lines drawn through the renderer or blended straight
// into a locked texture. Bold and outline strokes are round-capped polygons around every
// segment. The spans of every glyph are cached by everything that shapes them, so a glyph
// drawn again at the same quarter-pixel phase, scale and style is only replayed.
//
// Coverage: each quarter-pixel row is sampled through its centre, and a span covers the
// quarter pixels from its left boundary up to, not including, its right one (boundaries are
// edge crossings rounded to the nearest quarter pixel); a pixel covered on all sixteen samples
// gets ramp entry 15.
//
// Colour slots 0 to 255 share four ramp sets: slot 255 (outline stroke) set 0, slot 254 (bold
// stroke) set 1, slot 1 (the text colour) set 3, every other slot set 2. Entry i of a set is
// the slot's colour at coverage (i + 1) / 16. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "core/color.h"
#include "core/color32.h"
#include "render/vertex_set.h"

namespace FW51 {

class TTexture;

class TKxMiniVecDraw {
 public:
  static constexpr int kSlotCount = 256;
  static constexpr int kOutlineSlot = 255;
  static constexpr int kBoldSlot = 254;
  static constexpr int kTextSlot = 1;
  static constexpr int kRampSets = 4;
  static constexpr int kRampEntries = 32;
  // Pixels a glyph may reach on either side of its pixel position; beyond it is clipped.
  static constexpr int kReach = 1600;
  static constexpr int kVertexCount = 256;

  // The rasteriser, created on first use.
  static TKxMiniVecDraw* GetInstance();
  // Destroys it with its glyph cache (a locked target is unlocked first).
  static void ReleaseInstance();

  TKxMiniVecDraw();
  virtual ~TKxMiniVecDraw();
  TKxMiniVecDraw(const TKxMiniVecDraw&) = delete;
  TKxMiniVecDraw& operator=(const TKxMiniVecDraw&) = delete;

  // Fills the slot's ramp set from the colour (components 0 to 1) with its alpha times the
  // factor; a slot outside 0 to 255 is ignored.
  void SetColor(int slot, const TColor& color, float alphaFactor);
  // Sets the origin (pixels; whole pixels toward zero plus a quarter-pixel phase). With no
  // target the spans go to the screen; a target other than the current one finishes the
  // current one (as EndDraw) and is locked for writing. Always true.
  bool BeginDraw(float x, float y, const std::shared_ptr<TTexture>& target);
  // Draws one glyph program (ending with kVecOpEnd) with its pen at x, y quarter pixels from
  // the origin. Null draws nothing.
  void DrawGlyph(const uint8_t* program, int x, int y);
  // Sends the spans still waiting; unlocks and drops a target.
  void EndDraw();

  // Drawing state, written by the caller. Scales turn font units into quarter pixels; stroke
  // widths are pixels (0: no stroke in that pass); pass 0 is the outline, pass 1 the bold stroke.
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  std::array<float, 2> strokeWidth = {0.0f, 0.0f};
  bool italic = false;
  float rotationCos = 1.0f;
  float rotationSin = 0.0f;
  // Target blending: copy replaces pixels, accumulate adds alpha (see BlendSpan); clearOnLock
  // zeroes the target when it is locked.
  bool copyMode = false;
  bool accumulateMode = false;
  bool clearOnLock = false;

  // Glyphs scan-converted so far (each cache miss).
  int GetRasterisedCount() const { return mRasterisedCount; }
  TColor32 GetRampColor(int set, int entry) const { return mRamps[set][entry]; }
  static int GetRampSet(int slot);
  // Points of the round-cap polygon around a segment for a stroke width: 6, 10 or 14.
  static int GetCapPointCount(float width);

 private:
  struct TEdge {
    float topX, topY, bottomX, bottomY;  // quarter pixels, topY < bottomY
    float x;                             // at the current sub-scanline
    float step;                          // x per sub-scanline
    int firstSub, lastSub;               // sub-scanlines the edge crosses
    int next;                            // next edge of the same sub-scanline, -1 at the end
    uint8_t slot;
    uint8_t pass;  // 0, 1 strokes; 2, 3 the glyph's layers
  };

  // Everything that shapes a glyph's spans; floats compared by their bits.
  struct TGlyphKey {
    const uint8_t* program;
    uint8_t phaseX, phaseY;
    uint32_t scaleX, scaleY, stroke0, stroke1;
    uint8_t italic;
    uint32_t rotationCos, rotationSin;
    bool operator==(const TGlyphKey&) const = default;
  };
  struct TGlyphKeyHash {
    size_t operator()(const TGlyphKey& key) const;
  };

  // One span of a cached glyph, relative to the glyph's pixel position; rampEntry 255 ends
  // the glyph's list.
  struct TSpanRecord {
    int16_t xStart, xEnd, y;
    uint8_t rampEntry, rampSet;
  };
  static constexpr uint8_t kEndOfGlyph = 255;

  TGlyphKey MakeKey(const uint8_t* program, int gx, int gy) const;
  void Replay(size_t first);
  void Rasterise(const uint8_t* program, int gy);
  // False when the program is to draw nothing (a layer past the second).
  bool Interpret(const uint8_t* program);
  void AddSegment(float x0, float y0, float x1, float y1, int slot, int pass);
  void AddStroke(float x0, float y0, float x1, float y1, int pass);
  void AddEdge(float x0, float y0, float x1, float y1, int slot, int pass);
  void ScanConvert(int gy);
  void ScanLine();
  void AddCoverage(int left, int right, int set);
  void ConvertRow(int row, int gy);
  // A span in pixels relative to the glyph's pixel position.
  void EmitSpan(int set, int entry, int xStart, int xEnd, int y);
  void Flush();
  void BlendSpan(const TScreenVertex& start, const TScreenVertex& end);
  void LockTarget(const std::shared_ptr<TTexture>& target);
  void ReleaseTarget();

  // Output.
  std::array<TScreenVertex, kVertexCount> mVertices{};
  int mVertexFill = 0;
  std::array<std::array<TColor32, kRampEntries>, kRampSets> mRamps{};

  // Coverage: one row of cells per ramp set over the glyph's reach, as differences.
  static constexpr int kCells = 2 * kReach;
  std::array<std::array<int16_t, kCells + 2>, kRampSets> mCoverage{};
  std::array<bool, kRampSets> mRowDirty{};
  int mTouchedLow = kCells;
  int mTouchedHigh = -1;

  // Edges of the glyph being rasterised, listed by the sub-scanline they start in.
  std::vector<TEdge> mEdges;
  std::vector<int> mHeads;
  std::vector<int> mActive;
  int mLowestSub = 0;
  int mHighestSub = -1;

  // Interpreter state.
  int mFillSlot = 0;
  int mSecondSlot = 0;
  int mColorsDefined = 0;
  int mLayerBase = 0;
  int mPass = 2;

  // Origin and the glyph being drawn.
  int mOriginX = 0;
  int mOriginY = 0;
  int mPhaseX = 0;
  int mPhaseY = 0;
  int mGlyphPixelX = 0;
  int mGlyphPixelY = 0;
  int mGlyphPhaseX = 0;

  // Target.
  std::shared_ptr<TTexture> mTarget;
  TColor32* mPixels = nullptr;
  int mTargetWidth = 0;
  int mTargetHeight = 0;
  int mPitch = 0;  // pixels

  // Cache.
  std::unordered_map<TGlyphKey, size_t, TGlyphKeyHash> mCache;
  std::vector<TSpanRecord> mSpans;
  bool mRecording = false;
  int mRasterisedCount = 0;
};

}  // namespace FW51
