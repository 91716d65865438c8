/*
 * Keeps a chair's place, colour and run of colour matches, and draws the chair with its flag and
 * multiplier label. ScoreColorMatch recolours the chair and updates the match count, from which
 * the flag and the label text follow at the next Draw. The mirrored flag turns the sideways
 * offsets round for the seated guest, the flag and the label alike. Drawing and hit testing share
 * the same art and points, so a change to one must be made in the other.
 */
#include "game/stations/chair.h"

#include <algorithm>

#include "core/format.h"
#include "game/sim/customer_type.h"
#include "game/sim/score_manager.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/text_graphic.h"

using FW51::str;
using FW51::TPoint;

namespace {

constexpr const char* kChairArt[TChair::kColors] = {"chair_red",    "chair_blue",   "chair_green",
                                                    "chair_yellow", "chair_purple", "chair_none",
                                                    "chair_grey"};
constexpr const char* kFlagArt[TChair::kFlagColors] = {
    "ui/flag_red", "ui/flag_blue", "ui/flag_green", "ui/flag_yellow", "ui/flag_purple"};
constexpr const char* kLabelFormat = "x%d";

// Lets the getters return a reference even for a colour outside their range.
const std::shared_ptr<FW51::TTexture> kNoTexture;

}  // namespace

// These names are relative to the chair folder, while the flag names are complete.
const char* TChair::ChairArtName(int c) { return c >= 0 && c < kColors ? kChairArt[c] : nullptr; }

const char* TChair::FlagArtName(int c) { return c >= 0 && c < kFlagColors ? kFlagArt[c] : nullptr; }

TChair::TChair(const str& folder, int x_, int y_, int colour_, bool mirrored_, int number_,
               const FW51::TVec2& sitOffset_, const FW51::TVec2& flagOffset_)
    : x(x_),
      y(y_),
      number(number_),
      sitOffset(sitOffset_),
      flagOffset(flagOffset_),
      label(FW51::TTextGraphic::Create("", kLabelWidth, kLabelHeight, kLabelFlags, kFont,
                                       kLabelSize, FW51::TColor(0, 0, 0, 1), true)),
      mirrored(mirrored_),
      colour(colour_) {
  // All the colours are fetched now, because ScoreColorMatch can change the colour at any time.
  for (int c = 0; c < kColors; ++c)
    chairArt[static_cast<size_t>(c)] = FW51::TTexture::Get(folder + kChairArt[c]);
  for (int c = 0; c < kFlagColors; ++c)
    flagArt[static_cast<size_t>(c)] = FW51::TTexture::Get(kFlagArt[c]);
}

TChair::~TChair() = default;

void TChair::SetHighChair(bool on) {
  highChair = on;
  // Fetched on first use and then kept, so switching back and forth does not fetch it again.
  if (on && !highChairArt) highChairArt = FW51::TTexture::Get(kHighChairArt);
}

const std::shared_ptr<FW51::TTexture>& TChair::SeatArt() const {
  return highChair && highChairArt ? highChairArt : GetChairArt(colour);
}

const std::shared_ptr<FW51::TTexture>& TChair::GetChairArt(int c) const {
  return c >= 0 && c < kColors ? chairArt[static_cast<size_t>(c)] : kNoTexture;
}

const std::shared_ptr<FW51::TTexture>& TChair::GetFlagArt(int c) const {
  return c >= 0 && c < kFlagColors ? flagArt[static_cast<size_t>(c)] : kNoTexture;
}

TPoint TChair::GetPosition(bool* outMirrored) const {
  if (outMirrored) *outMirrored = mirrored;
  return TPoint(x, y);
}

TPoint TChair::GetSeatedPoint(bool* outMirrored) const {
  if (outMirrored) *outMirrored = mirrored;
  // The fraction is cut off before mirroring: with an offset of 7.8, a chair at x 100 seats its
  // guest at 107, or at 93 when mirrored.
  const int dx = static_cast<int>(sitOffset.x);
  return TPoint(x + (mirrored ? -dx : dx), y + static_cast<int>(sitOffset.y));
}

FW51::TRect TChair::GetBounds() const {
  // The red art is measured whatever the colour, so recolouring a chair does not change its
  // bounds. Without that art the bounds shrink to an empty rectangle at the chair's point.
  const std::shared_ptr<FW51::TTexture>& red = chairArt[eColorRed];
  const int w = red ? static_cast<int>(red->GetWidth()) : 0;
  const int h = red ? static_cast<int>(red->GetHeight()) : 0;
  const auto scaled = [](int half) {
    return static_cast<int>(static_cast<float>(half) * kBoundsScale);
  };
  return FW51::TRect(x + scaled(w / -2), y + scaled(h / -2), x + scaled(w / 2), y + scaled(h / 2));
}

bool TChair::ScoreColorMatch(int player, int c, TScoreManager* scoreManager, bool left, int lift) {
  // Refused here, the chair keeps both its colour and its match count.
  if (c > eColorPurple || colour == eColorBlack) return false;
  const bool match = colour == c;
  colour = c;
  if (!match) {
    // A new colour starts a new run, so the first guest of that colour scores no match.
    matchCount = 0;
    return false;
  }
  const int n = matchCount + 1;
  const int maxMultiplier = scoreManager ? scoreManager->GetMaxChairMultiplier()
                                         : TScoreManager::kDefaultMaxChairMultiplier;
  // The count stops one below the maximum, since the label and the next bonus add 1 again. With a
  // maximum of 4, successive matches give bonuses for 1, 2, 3, 4 and 4, while the count goes 1, 2,
  // 3, 3 and 3.
  matchCount = std::min(n, maxMultiplier - 1);
  if (scoreManager) {
    // Passes n rather than the capped count, so the bonus can reach the full maximum.
    scoreManager->AddColorChainBonus(player, n, c, static_cast<float>(left ? x - kBonusShift : x),
                                     static_cast<float>(y - kBonusShift * lift));
  }
  return true;
}

bool TChair::IsFlagVisible() const {
  // The colour range matches the flag art, which has fewer entries than the chair art.
  return flagShown && matchCount >= 1 && colour >= 0 && colour < kFlagColors;
}

TPoint TChair::GetFlagPoint() const {
  const int dx = static_cast<int>(flagOffset.x);
  return TPoint(mirrored ? x - dx : x + dx, y + static_cast<int>(flagOffset.y));
}

TPoint TChair::GetLabelPoint() const {
  const int dx = static_cast<int>(flagOffset.x);
  // The label is placed by its left edge, so mirroring must also take off its width. Were it 40
  // wide, with dx 10 and a label offset of 4, a chair at x 200 would put it at 214, or mirrored at
  // 146, ending at 186.
  const int labelX = mirrored ? x - kLabelWidth - dx - labelOffset.x : x + dx + labelOffset.x;
  return TPoint(labelX, y + static_cast<int>(flagOffset.y) + labelOffset.y + 1);
}

str TChair::GetLabelText() const { return FW51::Format(kLabelFormat, matchCount + 1); }

FW51::TRect TChair::GetDrawnBounds() const { return CentredBounds(SeatArt(), TPoint(x, y)); }

FW51::TRect TChair::GetHighChairBounds() const {
  // Also works before the chair has ever been a high chair; the art is then fetched just for this
  // answer.
  return CentredBounds(highChairArt ? highChairArt : FW51::TTexture::Get(kHighChairArt),
                       TPoint(x, y));
}

// The parameters DrawAt gives a texture drawn at the point.
FW51::TDrawParams TChair::ArtParams(const TPoint& at) const {
  return FW51::TDrawParams(FW51::TVec2(static_cast<float>(at.x), static_cast<float>(at.y)), 1.0f,
                           1.0f, mirrored ? FW51::TDrawParams::kFlipHorizontal : 0);
}

void TChair::Draw() {
  TFloorPass pass;
  const int flags = mirrored ? FW51::TDrawParams::kFlipHorizontal : 0;
  if (const std::shared_ptr<FW51::TTexture>& art = SeatArt())
    art->DrawAt(static_cast<float>(x), static_cast<float>(y), 1.0f, 1.0f, 0.0f, flags);
  // The label goes with the flag, so neither is drawn without a match.
  if (!IsFlagVisible()) return;
  const TPoint flag = GetFlagPoint();
  if (const std::shared_ptr<FW51::TTexture>& art = GetFlagArt(colour))
    art->DrawAt(static_cast<float>(flag.x), static_cast<float>(flag.y), 1.0f, 1.0f, 0.0f, flags);
  if (!label) return;
  // Set at each draw, as the match count may have changed since the last one.
  label->SetText(GetLabelText());
  const TPoint at = GetLabelPoint();
  label->Draw(FW51::TVec2(static_cast<float>(at.x), static_cast<float>(at.y)), kLabelHeight, 1.0f,
              1.0f, nullptr);
}

bool TChair::IsDrawnAt(const FW51::TVec2& point) const {
  const std::shared_ptr<FW51::TTexture>& art = SeatArt();
  // Uses the parameters Draw uses, mirroring included, so a hit follows the picture on screen. The
  // label does not count as a hit.
  if (art && art->IsDrawnAt(ArtParams(TPoint(x, y)), point)) return true;
  if (!IsFlagVisible()) return false;
  const std::shared_ptr<FW51::TTexture>& flag = GetFlagArt(colour);
  return flag && flag->IsDrawnAt(ArtParams(GetFlagPoint()), point);
}

int TChair::GetFeetLine() const {
  const std::shared_ptr<FW51::TTexture>& art = chairArt[eColorRed];
  const int h = art ? static_cast<int>(art->GetHeight()) : 0;
  // Half the height is rounded down before it is taken off, so an odd height keeps its extra pixel
  // below the centre: for 21 the line is y + 11.
  return y + h - h / 2;
}
