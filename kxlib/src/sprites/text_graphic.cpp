#include "sprites/text_graphic.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

#include "core/format.h"
#include "core/system.h"
#include "render/renderer.h"
#include "sprites/atlas_text_graphic.h"
#include "sprites/cached_text_graphic.h"
#include "sprites/character_atlas.h"
#include "sprites/font_cache.h"
#include "sprites/ios_text_graphic.h"
#include "sprites/kx_mini_vec_draw.h"
#include "sprites/vec_font.h"

namespace FW51 {

namespace {

// Cosine and sine this close to an unturned text are taken as exactly 1 and 0.
constexpr double kRotationSnap = 0.0001;
constexpr const char* kAutoShrinkWarning =
    "WARNING: '%s' was autoshrink-ed from %d to %d. Fix your line height.";

constexpr int kBackslash = '\\';
constexpr int kLineFeed = 10;
constexpr int kSpace = ' ';
constexpr int kSoftHyphen = 173;
// The pen starts each line so that the first glyph's ink begins one pixel in.
constexpr float kFirstInkOffset = 4.0f;
// Lines a layout breaks earlier at most to keep a last word company.
constexpr int kBalanceRounds = 8;
// Bold stroke width per pixel of size.
constexpr float kBoldStroke = 0.0125f;

// Toward zero, held inside the int range (NaN gives 0).
int Trunc(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return INT_MAX;
  if (v <= -2147483520.0f) return INT_MIN;
  return static_cast<int>(v);
}
float Round(float v) { return std::round(v); }
// Quarter pixels to whole pixels: trunc(round(v) / 4).
int QuarterToPixels(float v) { return Trunc(Round(v) / 4.0f); }

// Font units to quarter pixels for a size: the ascent and descent fill 0.8 of the line.
float RunScale(const TVecFont& font, int size) {
  float em = font.GetAscent() + font.GetDescent();
  if (em <= 0.0f) return 0.0f;
  return TVecFont::GetGlyphBoxFraction() * static_cast<float>(size) * 4.0f / em;
}

// Alignment of a line: a pending one from an alignment tag, else the flags (centre wins).
int LineAlignment(int pending, int flags) {
  if (pending != kAlignNone) return pending;
  if (flags & kTextCenter) return kAlignCenter;
  if (flags & kTextRight) return kAlignRight;
  return kAlignLeft;
}

// One layout pass at one size: lines of runs, their total height and whether a line is wider
// than the box.
class TLayoutPass {
 public:
  TLayoutPass(const str& text, const std::vector<int>& codes, TTextStyleStack& style, int width,
              int flags)
      : mText(text),
        mCodes(codes),
        mStyle(style),
        mWidth(width),
        mFlags(flags),
        mFallback(&GetFont(kDefaultFontFile)) {}

  void Run() {
    while (mIndex < Count()) LayOutLine();
  }

  std::vector<std::shared_ptr<TTextLine>> lines;
  int total = 0;
  bool overflow = false;

 private:
  // The line being laid out.
  struct TLineState {
    std::shared_ptr<TTextLine> line = std::make_shared<TTextLine>();
    // The markup state where each run of the line began, so that a line broken at an earlier
    // point reads the tags after it again from the state they were first read in.
    std::vector<TTextStyleStack> runStyles;
    bool breakPending = false;
    bool endsAtAlignment = false;
    float lastSpacePen = 0.0f;
    int lastSpaceIndex = 0;
    bool softHyphen = false;
    int softHyphenIndex = 0;
    float softHyphenPen = 0.0f;
    bool firstGlyph = true;
    float carried = 0.0f;
    float sum = 0.0f;  // outline allowance of the glyphs so far, quarter pixels
    float pen = 0.0f;
    bool italic = false;
    int pad = 0;
    float firstGlyphMove = 0.0f;
    bool fallbackNext = false;  // the next run uses the fallback font
    int firstCharIndex = -1;    // the line's first character (tags are not characters)
  };

  int Count() const { return static_cast<int>(mCodes.size()); }

  void LayOutLine() {
    TLineState state;
    state.lastSpaceIndex = mIndex;
    bool ended = false;
    while (mIndex < Count() && !state.breakPending && !ended) ended = LayOutRun(state);
    CloseLine(state);
  }

  // One run; true when the line ended by overflowing the box.
  bool LayOutRun(TLineState& state) {
    TTextRun run = StartRun(state);
    TTextStyleStack startStyle = mStyle;
    bool content = false;
    float italicMove = 0.0f;
    if (run.italic != state.italic) {
      italicMove = (run.italic ? run.font->GetDescent() : run.font->GetAscent()) * run.scale / 3;
      state.pen += italicMove;
      state.italic = run.italic;
    }
    while (true) {
      TMarkupResult tag;
      if (ParseMarkup(mStyle, mText, mIndex, tag)) {
        if (tag.caret) {
          content = true;
          if (mIndex == run.first) state.pen -= italicMove;
        }
        if (tag.lineBreak) {
          content = true;
          state.breakPending = true;
        }
        if (tag.alignment) {
          state.breakPending = true;
          state.endsAtAlignment = true;
        }
        run.last = mIndex - 1;
        run.caret = tag.caret;
        mIndex += tag.length;
        if (tag.tabPosition != 0) {
          state.pen = static_cast<float>(tag.tabPosition);
          run.tabPosition = tag.tabPosition;
        }
        state.pad += tag.pad;
        CloseRun(state, run, content, std::move(startStyle));
        return false;
      }
      int start = mIndex;
      if (state.firstCharIndex < 0) state.firstCharIndex = start;
      int code = mCodes[mIndex];
      if (code == kBackslash && mIndex + 1 < Count()) code = mCodes[++mIndex];
      content = true;
      if (code == kSpace) {
        state.lastSpacePen = state.pen;
        state.lastSpaceIndex = mIndex;
        state.softHyphen = false;
      }
      auto glyphCode = static_cast<uint32_t>(code);
      // Back to the style's own font as soon as it has the character again.
      if (run.font == mFallback && run.primaryFont && run.primaryFont->FindGlyph(glyphCode) >= 0) {
        return CloseBefore(state, run, start, content, std::move(startStyle), false);
      }
      int glyph = run.font->FindGlyph(glyphCode);
      if (glyph < 0 && run.font != mFallback && mFallback->FindGlyph(glyphCode) >= 0) {
        return CloseBefore(state, run, start, content, std::move(startStyle), true);
      }
      float penBefore = state.pen;
      float carriedBefore = state.carried;
      float sumBefore = state.sum;
      if (glyph >= 0) Advance(state, run, glyph);
      if (code == kLineFeed) {
        run.last = mIndex - 1;
        state.breakPending = true;
        ++mIndex;
        CloseRun(state, run, content, std::move(startStyle));
        return false;
      }
      if (!(mFlags & kTextNoWrap) && Round(state.pen + state.sum + 4.0f) > mWidth * 4.0f) {
        WrapLine(state, run, start, content, std::move(startStyle), penBefore, carriedBefore,
                 sumBefore);
        return true;
      }
      if (code == kSoftHyphen && glyph >= 0) {
        // Invisible unless the line breaks there.
        state.softHyphenPen = state.pen;
        state.pen -=
            run.scale * std::max(run.font->GetAdvance(glyph), run.font->GetInkRight(glyph));
        state.carried = 0.0f;
        state.softHyphen = true;
        state.softHyphenIndex = mIndex;
        run.last = start - 1;
        ++mIndex;
        CloseRun(state, run, content, std::move(startStyle));
        return false;
      }
      ++mIndex;
      if (mIndex >= Count()) {
        run.last = Count() - 1;
        CloseRun(state, run, content, std::move(startStyle));
        return false;
      }
    }
  }

  TTextRun StartRun(TLineState& state) {
    const TFontStyle& face = mStyle.GetFont();
    const TVecFont* own = &GetFont(face.face);
    TTextRun run;
    run.font = state.fallbackNext ? mFallback : own;
    run.primaryFont = state.fallbackNext ? own : nullptr;
    state.fallbackNext = false;
    run.size = face.size;
    run.scale = RunScale(*run.font, run.size);
    run.baseline = Trunc(run.scale * (run.font->GetLineMargin(true) + run.font->GetAscent()));
    run.color = face.color;
    run.bold = mStyle.bold;
    run.italic = mStyle.italic;
    run.underline = mStyle.underline;
    run.first = mIndex;
    run.startX = QuarterToPixels(state.pen);
    run.linkId = mStyle.linkId;
    run.linkColor = mStyle.linkColor;
    run.outlineSize = mStyle.outlineSize;
    run.outlineColor = mStyle.outlineColor;
    run.track = mStyle.track;
    run.fontDepth = mStyle.fontDepth;
    return run;
  }

  void Advance(TLineState& state, const TTextRun& run, int glyph) {
    const TVecFont& font = *run.font;
    state.pen += state.carried;
    float advance = font.GetAdvance(glyph);
    if (run.track == 1 && run.scale > 0.0f) advance += 8.0f * run.outlineSize / run.scale;
    float inkRight = font.GetInkRight(glyph);
    if (inkRight > advance) {
      state.pen += run.scale * inkRight;
      state.carried = run.scale * (advance - inkRight);
    } else {
      state.pen += run.scale * advance;
      state.carried = 0.0f;
    }
    state.sum += 2.0f * run.outlineSize;
    if (state.firstGlyph) {
      state.firstGlyph = false;
      state.firstGlyphMove = kFirstInkOffset - run.scale * font.GetInkLeft(glyph);
      // A narrow outline reaches its width to the left of the ink: the ink starts that much
      // further in, so that the outline stays in the box and a centred line stays centred. A
      // wide outline's glyphs already start by that much in.
      if (run.track != 1) state.firstGlyphMove += 4.0f * run.outlineSize;
      state.pen += state.firstGlyphMove;
      state.sum += 2.0f * run.outlineSize;
    }
  }

  // Ends the run before the character at start; the next run reads it with the other font.
  bool CloseBefore(TLineState& state, TTextRun& run, int start, bool content,
                   TTextStyleStack startStyle, bool fallback) {
    run.last = start - 1;
    mIndex = start;
    state.fallbackNext = fallback;
    CloseRun(state, run, content, std::move(startStyle));
    return false;
  }

  // The line overflowed at the character that began at start.
  void WrapLine(TLineState& state, TTextRun& run, int start, bool content,
                TTextStyleStack startStyle, float penBefore, float carriedBefore, float sumBefore) {
    if (state.softHyphen) {
      // The soft hyphen's run ends at it, and it shows.
      BreakAt(state, run, content, std::move(startStyle), state.softHyphenIndex,
              state.softHyphenIndex, state.softHyphenPen);
      return;
    }
    if (state.lastSpacePen != 0.0f) {
      // The space is not drawn; the next line starts after it.
      BreakAt(state, run, content, std::move(startStyle), state.lastSpaceIndex,
              state.lastSpaceIndex - 1, state.lastSpacePen);
      return;
    }
    if (start == state.firstCharIndex) {
      run.last = mIndex;
      ++mIndex;
    } else {
      run.last = start - 1;
      mIndex = start;
      state.pen = penBefore;
      state.carried = carriedBefore;
      state.sum = sumBefore;
    }
    CloseRun(state, run, content, std::move(startStyle));
  }

  // Ends the line inside the run holding the character at breakIndex: that run ends at last,
  // later runs are dropped, the markup state goes back to where the kept run began, and the
  // next line starts after breakIndex.
  void BreakAt(TLineState& state, TTextRun& run, bool content, TTextStyleStack startStyle,
               int breakIndex, int last, float pen) {
    state.pen = pen;
    state.carried = 0.0f;
    mIndex = breakIndex + 1;
    if (breakIndex >= run.first) {
      run.last = last;
      CloseRun(state, run, content, std::move(startStyle));
      return;
    }
    std::vector<TTextRun>& runs = state.line->runs;
    size_t keep = runs.size();
    while (keep > 1 && runs[keep - 1].first > breakIndex) --keep;
    if (keep == 0) return;
    TTextRun& kept = runs[keep - 1];
    kept.last = last;
    kept.endX = QuarterToPixels(state.pen + state.sum);
    mStyle = state.runStyles[keep - 1];
    runs.resize(keep);
    state.runStyles.resize(keep);
    RecomputeLineMetrics(*state.line);
  }

  void RecomputeLineMetrics(TTextLine& line) const {
    line.height = 0;
    line.baseline = 0;
    line.outlineAllowance = 0.0f;
    for (const TTextRun& run : line.runs) TakeRunMetrics(line, run);
  }

  void TakeRunMetrics(TTextLine& line, const TTextRun& run) const {
    line.height = std::max(line.height, run.size);
    line.baseline = std::max(line.baseline, run.baseline);
    if (mStyle.track == 1) line.outlineAllowance = std::max(line.outlineAllowance, run.outlineSize);
  }

  void CloseRun(TLineState& state, TTextRun& run, bool content, TTextStyleStack startStyle) {
    run.endX = QuarterToPixels(state.pen + state.sum);
    if (!content) {
      run.size = 0;
      run.baseline = 0;
    }
    TakeRunMetrics(*state.line, run);
    state.line->runs.push_back(std::move(run));
    state.runStyles.push_back(std::move(startStyle));
  }

  void CloseLine(TLineState& state) {
    TTextLine& line = *state.line;
    line.height += Trunc(2.0f * line.outlineAllowance) + state.pad;
    int lineWidth = QuarterToPixels(state.pen + state.sum);
    switch (LineAlignment(mPendingAlignment, mFlags)) {
      case kAlignCenter:
        line.offsetX = mWidth / 2;
        line.offsetFraction = -lineWidth / 2.0f;
        break;
      case kAlignRight:
        // The line's width already holds its outlines' allowance (quarter pixels, growing with
        // each glyph), so the box's edge is not cut by it again: outlined lines of any length
        // end where plain ones do.
        line.offsetX = mWidth - 1;
        line.offsetFraction = static_cast<float>(-lineWidth);
        break;
      default:
        break;
    }
    line.offsetFraction += state.firstGlyphMove / 4.0f + 0.5f;
    if (state.endsAtAlignment) mPendingAlignment = mStyle.GetAlignment();
    total += line.height;
    if (lineWidth > mWidth) overflow = true;
    lines.push_back(std::move(state.line));
  }

  const str& mText;
  const std::vector<int>& mCodes;
  TTextStyleStack& mStyle;
  int mWidth;
  int mFlags;
  const TVecFont* mFallback;
  int mIndex = 0;
  int mPendingAlignment = kAlignNone;
};

// Glyph programs built on the spot: a filled rectangle in slot 1. Kept for the life of the
// process at fixed addresses, since the rasteriser's glyph cache is keyed by the address.
const uint8_t* RectangleProgram(float right, float top, float bottom) {
  static std::map<std::array<int16_t, 3>, std::vector<uint8_t>> programs;
  auto units = [](float v) {
    return static_cast<int16_t>(
        std::clamp(std::lround(v * TVecFont::kUnitsPerFontUnit), long{INT16_MIN}, long{INT16_MAX}));
  };
  std::array<int16_t, 3> key = {units(right), units(top), units(bottom)};
  std::vector<uint8_t>& program = programs[key];
  if (!program.empty()) return program.data();
  auto point = [&](uint8_t op, int16_t x, int16_t y) {
    program.push_back(op);
    for (int16_t v : {x, y}) {
      auto u = static_cast<uint16_t>(v);
      program.push_back(static_cast<uint8_t>(u & 0xFF));
      program.push_back(static_cast<uint8_t>(u >> 8));
    }
  };
  program = {kVecOpFillSlot, 1};
  point(kVecOpMove, 0, key[1]);
  point(kVecOpLine, key[0], key[1]);
  point(kVecOpLine, key[0], key[2]);
  point(kVecOpLine, 0, key[2]);
  point(kVecOpLine, 0, key[1]);
  program.push_back(kVecOpEnd);
  return program.data();
}

std::vector<int> DecodeChars(const str& text) {
  std::vector<int> codes(static_cast<size_t>(text.Length()));
  for (int i = 0; i < static_cast<int>(codes.size()); ++i) codes[i] = text.GetChar(i);
  return codes;
}

// The first and last character a line shows; first > last for a line without characters.
std::pair<int, int> LineChars(const TTextLine& line) {
  int first = INT_MAX;
  int last = -1;
  for (const TTextRun& run : line.runs) {
    if (run.first > run.last) continue;
    first = std::min(first, run.first);
    last = std::max(last, run.last);
  }
  return {first, last};
}

// Whether only spaces stand between two lines: the first was wrapped, not broken.
bool Wrapped(const std::vector<int>& codes, const TTextLine& before, const TTextLine& after) {
  const int from = LineChars(before).second + 1;
  const int to = LineChars(after).first;
  if (from <= 0 || to == INT_MAX || to < from) return false;
  for (int i = from; i < to; ++i) {
    if (codes[static_cast<size_t>(i)] != kSpace) return false;
  }
  return true;
}

int CountWords(const std::vector<int>& codes, const TTextLine& line) {
  int words = 0;
  bool inWord = false;
  const auto [first, last] = LineChars(line);
  for (int i = first; i <= last; ++i) {
    const bool space = codes[static_cast<size_t>(i)] == kSpace;
    if (!space && !inWord) ++words;
    inWord = !space;
  }
  return words;
}

// The space before the last word of a wrapped line whose paragraph ends on the next line with
// one word alone; -1 when no paragraph ends so.
int LoneWordBreak(const std::vector<std::shared_ptr<TTextLine>>& lines,
                  const std::vector<int>& codes) {
  for (size_t i = 1; i < lines.size(); ++i) {
    const TTextLine& before = *lines[i - 1];
    const TTextLine& line = *lines[i];
    const bool endsParagraph = i + 1 == lines.size() || !Wrapped(codes, line, *lines[i + 1]);
    if (!endsParagraph || !Wrapped(codes, before, line) || CountWords(codes, line) != 1 ||
        CountWords(codes, before) < 2) {
      continue;
    }
    const auto [first, last] = LineChars(before);
    int end = last;
    while (end > first && codes[static_cast<size_t>(end)] == kSpace) --end;
    int start = end;
    while (start > first && codes[static_cast<size_t>(start - 1)] != kSpace) --start;
    if (start - 1 > first) return start - 1;
  }
  return -1;
}

}  // namespace

std::unique_ptr<TTextGraphic> TTextGraphic::Create(const str& text, int width, int height,
                                                   int flags, const str& fontName, int size,
                                                   const TColor& color, bool useAtlas) {
  if (!UsesVectorFont(fontName)) {
    return std::make_unique<TIOSTextGraphic>(text, width, height, flags, fontName, size, color);
  }
  if (useAtlas) {
    if (auto atlas = TCharacterAtlas::FindAtlas(fontName, size, str())) {
      return std::make_unique<TAtlasTextGraphic>(text, width, height, flags, color, atlas);
    }
  }
  return std::make_unique<TCachedTextGraphic>(text, width, height, flags, fontName, size, color);
}

TTextGraphic::TTextGraphic(const str& text_, int width_, int height_, int flags_,
                           const str& fontName_, int size_, const TColor& color_, bool systemFont_)
    : width(width_),
      height(height_),
      size(size_),
      color(color_),
      flags(flags_),
      requestedSize(size_),
      systemFont(systemFont_) {
  // Each new text starts the rasteriser's glyph cache afresh.
  TKxMiniVecDraw::ReleaseInstance();
  if (!systemFont) SetFont(fontName_);
  // Laid out even when the text is empty: the block's place follows the flags.
  text = text_;
  Layout();
}

TTextGraphic::~TTextGraphic() = default;

void TTextGraphic::SetText(const str& value) {
  if (value == text) return;
  text = value;
  Layout();
}

void TTextGraphic::SetFont(const str& name) {
  str value = name.IsEmpty() ? str(kBuiltinFontName) : name;
  if (value != fontName) fontName = value;
}

void TTextGraphic::SetSize(int pixels) {
  if (pixels == size) return;
  size = pixels;
  requestedSize = pixels;
  Layout();
}

void TTextGraphic::SetColor(const TColor& value) {
  if (value == color) return;
  color = value;
  Layout();
}

void TTextGraphic::SetFlags(int value) {
  if (value == flags) return;
  flags = value;
  Layout();
}

void TTextGraphic::SetRotation(float degrees, int originX, int originY) {
  double radians = degrees * std::numbers::pi / 180.0;
  auto cosine = static_cast<float>(std::cos(radians));
  auto sine = static_cast<float>(std::sin(radians));
  if (cosine > 1.0 - kRotationSnap && cosine < 1.0 + kRotationSnap && sine > -kRotationSnap &&
      sine < kRotationSnap) {
    cosine = 1.0f;
    sine = 0.0f;
  }
  if (cosine == rotationCos && sine == rotationSin && originX == rotationOriginX &&
      originY == rotationOriginY) {
    return;
  }
  rotationCos = cosine;
  rotationSin = sine;
  rotationOriginX = originX;
  rotationOriginY = originY;
  Layout();
}

float TTextGraphic::GetRotation() const { return std::atan2(rotationSin, rotationCos); }

void TTextGraphic::SetBoxSize(int width_, int height_) {
  if (width_ == width && height_ == height) return;
  width = width_;
  height = height_;
  Layout();
}

int TTextGraphic::GetLastPageLine(float scale) const {
  float sum = 0.0f;
  for (int i = GetLineCount() - 1; i >= 0; --i) {
    sum += scale * static_cast<float>(lineSpacing + lines[i]->height);
    if (sum > static_cast<float>(height)) return i + 1;
  }
  return 0;
}

void TTextGraphic::SetRenderToTextureMode() {
  copyMode = false;
  accumulateMode = true;
}

bool TTextGraphic::HasGlyph(int code, bool allowDefaultFont) const {
  if (code < 0) return false;
  auto glyph = static_cast<uint32_t>(code);
  bool ownFont = !fontName.IsEmpty();
  if (ownFont && GetFont(fontName).FindGlyph(glyph) >= 0) return true;
  if (!allowDefaultFont && ownFont) return false;
  return GetFont(kDefaultFontFile).FindGlyph(glyph) >= 0;
}

void TTextGraphic::Layout() {
  if (systemFont) return;
  std::vector<int> codes = DecodeChars(text);
  size = requestedSize;
  int total = 0;
  while (true) {
    style.Reset(fontName, size, color);
    TLayoutPass pass(text, codes, style, width, flags);
    pass.Run();
    lines = std::move(pass.lines);
    total = pass.total;
    bool tooBig = total > height || pass.overflow;
    // Sizes of 1 and below are as small as it goes.
    if (!(flags & kTextAutoShrink) || !tooBig || size <= 1) break;
    --size;
  }
  if (size < requestedSize) {
    TSystem::DebugOut(Format(kAutoShrinkWarning, text, requestedSize, size));
  }
  // A paragraph does not end on one word alone when the line before can give it a second:
  // that line breaks a word earlier, as long as the last line still holds both.
  for (int round = 0; round < kBalanceRounds && !(flags & kTextNoWrap); ++round) {
    const int at = LoneWordBreak(lines, codes);
    if (at < 0) break;
    std::vector<int> trial = codes;
    trial[static_cast<size_t>(at)] = kLineFeed;
    style.Reset(fontName, size, color);
    TLayoutPass pass(text, trial, style, width, flags);
    pass.Run();
    if (pass.lines.size() != lines.size() || pass.overflow) break;
    codes = std::move(trial);
    lines = std::move(pass.lines);
    total = pass.total;
  }
  blockTop = 0;
  blockOffset = 0.0f;
  if (flags & kTextMiddle) {
    blockTop = height / 2;
    blockOffset = -static_cast<float>(total) / 2.0f;
  } else if (flags & kTextBottom) {
    blockTop = height;
    blockOffset = -static_cast<float>(total);
  }
  blockHeight = total;
}

// Drawing.

// One Draw call.
struct TTextGraphic::TDrawContext {
  TKxMiniVecDraw& draw;
  const std::shared_ptr<TTexture>& target;
  TVec2 position;
  float clip;  // the clip height as unsigned
  float scale;
  float alpha;
  float yCursor = 0.0f;
  // Per line.
  float penX = 0.0f;
  float penY = 0.0f;
  bool italic = false;
};

void TTextGraphic::Draw(const TVec2& position, int clipHeight, float scale, float alpha,
                        const std::shared_ptr<TTexture>& target) {
  // A zero or broken scale would place the text at an infinite or undefined point.
  if (!(scale > 0.0f) || !std::isfinite(scale)) return;
  TKxMiniVecDraw& draw = *TKxMiniVecDraw::GetInstance();
  draw.copyMode = copyMode;
  draw.accumulateMode = accumulateMode;
  draw.rotationCos = rotationCos;
  draw.rotationSin = rotationSin;
  // The clip height is compared as unsigned: -1 clips nothing.
  TDrawContext context{
      draw, target, position, static_cast<float>(static_cast<unsigned>(clipHeight)), scale, alpha};
  if (!target) {
    if (TRenderer* renderer = TRenderer::FindInstance()) {
      if (const TRect* viewport = renderer->GetViewport()) {
        context.position.x += static_cast<float>(viewport->left);
        context.position.y += static_cast<float>(viewport->top);
      }
    }
  }
  // Everything scales about the position, the box's alignment included: at scale s the text is
  // its scale-1 picture enlarged s times.
  context.yCursor = static_cast<float>(blockTop) + blockOffset;
  int first = std::max(0, Trunc(scroll));
  context.position.y -= (scroll - static_cast<float>(first)) * static_cast<float>(size) * scale;
  for (int i = first; i < GetLineCount(); ++i) {
    const TTextLine& line = *lines[i];
    DrawLine(context, line);
    context.yCursor += static_cast<float>(line.height + lineSpacing);
  }
  draw.EndDraw();
}

void TTextGraphic::DrawLine(TDrawContext& context, const TTextLine& line) const {
  context.italic = false;
  context.penX = 0.0f;
  context.penY = 0.0f;
  for (const TTextRun& run : line.runs) {
    float bottom = (context.yCursor + static_cast<float>(size)) * context.scale;
    if (bottom > context.clip || bottom < 0.0f) return;
    float penX = context.penX;
    float penY = context.penY;
    bool italic = context.italic;
    DrawRun(context, line, run, true);
    context.penX = penX;
    context.penY = penY;
    context.italic = italic;
    DrawRun(context, line, run, false);
  }
}

void TTextGraphic::DrawRun(TDrawContext& context, const TTextLine& line, const TTextRun& run,
                           bool outlinePass) const {
  if (outlinePass && run.outlineSize == 0.0f) return;
  if (!run.font) return;
  TKxMiniVecDraw& draw = context.draw;
  const TVecFont& font = *run.font;
  const float scale = context.scale;
  float fillAlpha = outlinePass ? 0.0f : context.alpha;
  draw.strokeWidth = {0.0f, 0.0f};
  if (outlinePass) {
    // The outline is part of the picture: enlarged with it.
    draw.strokeWidth[0] = run.outlineSize * scale;
    draw.SetColor(TKxMiniVecDraw::kOutlineSlot, run.outlineColor, context.alpha);
  }
  draw.italic = run.italic;
  bool hovered = !hoverLink.IsEmpty() && hoverLink == run.linkId;
  const TColor& runColor = hovered ? run.linkColor : run.color;
  if (run.bold || font.IsAlwaysBold()) {
    float bold = static_cast<float>(run.size) * scale * kBoldStroke * font.GetStrokeFactor();
    if (outlinePass) {
      draw.strokeWidth[1] = bold;
      draw.strokeWidth[0] += bold;
      draw.SetColor(TKxMiniVecDraw::kBoldSlot, runColor, fillAlpha);
    } else {
      draw.strokeWidth[0] = bold;
      draw.SetColor(TKxMiniVecDraw::kOutlineSlot, runColor, fillAlpha);
    }
  }
  // The line's origin, turned about the rotation origin.
  float x = scale * (static_cast<float>(line.offsetX) + line.offsetFraction);
  float y = scale * (context.yCursor + static_cast<float>(line.baseline) / 4.0f);
  if (rotationSin != 0.0f) {
    float ox = scale * static_cast<float>(rotationOriginX);
    float oy = scale * static_cast<float>(rotationOriginY);
    float dx = x - ox;
    float dy = y - oy;
    x = ox + dx * rotationCos - dy * rotationSin;
    y = oy + dx * rotationSin + dy * rotationCos;
  }
  draw.BeginDraw(context.position.x + x, context.position.y + y, context.target);
  draw.SetColor(TKxMiniVecDraw::kTextSlot, runColor, fillAlpha);
  auto movePen = [&](float amount) {
    context.penX += rotationCos * amount;
    context.penY += rotationSin * amount;
  };
  if (run.italic != context.italic) {
    movePen((run.italic ? font.GetDescent() : font.GetAscent()) * run.scale * scale / 3.0f);
    context.italic = run.italic;
  }
  const float underlineX = context.penX;
  const float underlineY = context.penY;
  const bool wide = run.track == 1 && run.outlineSize > 0.0f;
  float underlineLength = 0.0f;
  for (int i = run.first; i <= run.last && i < text.Length(); ++i) {
    int code = text.GetChar(i);
    if (code == kBackslash && i + 1 < text.Length()) code = text.GetChar(++i);
    int glyph = font.FindGlyph(static_cast<uint32_t>(code));
    if (glyph < 0) continue;
    draw.scaleX = run.scale * scale;
    draw.scaleY = draw.scaleX * font.GetGlyphScale(glyph);
    if (wide) movePen(4.0f * run.outlineSize * scale);
    draw.DrawGlyph(font.GetGlyphProgram(glyph), Trunc(Round(context.penX)), Trunc(context.penY));
    movePen(scale * (run.scale * font.GetAdvance(glyph) + 2.0f * run.outlineSize));
    if (wide) movePen(4.0f * run.outlineSize * scale);
    if (run.scale > 0.0f) {
      underlineLength += font.GetAdvance(glyph) + 2.0f * run.outlineSize / run.scale;
      if (wide) underlineLength += 8.0f * run.outlineSize / run.scale;
    }
  }
  if (run.tabPosition != 0) {
    const float tab = scale * static_cast<float>(run.tabPosition);
    context.penX = rotationCos * tab;
    context.penY = rotationSin * tab;
  }
  if (run.caret) {
    draw.scaleX = 1.0f;
    draw.scaleY = run.scale * scale;
    draw.DrawGlyph(RectangleProgram(3.0f, -Round(font.GetAscent()), Round(font.GetDescent())),
                   Trunc(Round(context.penX)), Trunc(context.penY));
  }
  if (run.underline) {
    draw.scaleX = run.scale * scale * underlineLength;
    draw.scaleY = 1.0f;
    draw.strokeWidth = {0.0f, 0.0f};
    draw.italic = false;
    draw.DrawGlyph(RectangleProgram(1.0f, 8.0f, 11.0f), Trunc(Round(underlineX)),
                   Trunc(underlineY));
  }
}

TRect TTextGraphic::GetTextBounds(float scale) const {
  int left = INT_MAX;
  int right = 0;
  for (int i = std::max(0, Trunc(scroll)); i < GetLineCount(); ++i) {
    const TTextLine& line = *lines[i];
    if (line.runs.empty()) continue;
    const float origin = static_cast<float>(line.offsetX) + line.offsetFraction;
    left = std::min(left, Trunc(scale * (origin + static_cast<float>(line.runs.front().startX))));
    right = std::max(right, Trunc(scale * (origin + static_cast<float>(line.runs.back().endX))));
  }
  if (left == INT_MAX) left = 0;
  int top = Trunc(scale * (static_cast<float>(blockTop) + blockOffset));
  int bottom = Trunc(static_cast<float>(top) + scale * static_cast<float>(blockHeight));
  return {left, top, right, bottom};
}

str TTextGraphic::GetLinkAt(const TPoint& point) const {
  float yCursor = static_cast<float>(blockTop) + blockOffset;
  const auto x = static_cast<float>(point.x);
  const auto y = static_cast<float>(point.y);
  for (int i = std::max(0, Trunc(scroll)); i < GetLineCount(); ++i) {
    const TTextLine& line = *lines[i];
    if (y >= yCursor - static_cast<float>(lineSpacing) &&
        y < yCursor + static_cast<float>(line.height)) {
      float origin = line.offsetFraction + static_cast<float>(line.offsetX);
      for (const TTextRun& run : line.runs) {
        if (origin + static_cast<float>(run.startX) <= x &&
            x < origin + static_cast<float>(run.endX)) {
          return run.linkId;
        }
      }
    }
    yCursor += static_cast<float>(line.height + lineSpacing);
  }
  return str();
}

bool TTextGraphic::UpdateHoverLink(const std::optional<TPoint>& point) {
  str link = point ? GetLinkAt(*point) : str();
  if (link == hoverLink) return false;
  hoverLink = link;
  return true;
}

}  // namespace FW51
