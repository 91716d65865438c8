#pragma once
// One seat of an eating station. A chair has a colour; customers too. Each continued run of
// customers of the chair's colour pays a colour-chain bonus, and the run shows as a small flag
// with its count while the table is empty. A coloured customer recolours the chair; colour 6
// (grey) never changes and never matches, colour 5 (uncoloured) matches nothing until a coloured
// customer sits on it. Owned by its station; main thread only.
#include <array>
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"

namespace FW51 {
struct TDrawParams;
class TTextGraphic;
class TTexture;
}  // namespace FW51

class TScoreManager;

class TChair {
 public:
  static constexpr int kColors = 7;
  static constexpr int kFlagColors = 5;
  static constexpr float kBoundsScale = 0.7f;
  static constexpr int kLabelWidth = 17;
  static constexpr int kLabelHeight = 19;
  static constexpr int kLabelSize = 18;
  // Centred across and down, on one line: "x2" is wider than the box and would otherwise break
  // between its characters, its second line cut off by the box's height.
  static constexpr int kLabelFlags = 0x15;
  static constexpr const char* kFont = "assets/fonts/vagrounded.mvec";
  // The bonus text stands beside and above the chair.
  static constexpr int kBonusShift = 30;

  // A high chair stands at the seat in place of the chair, with the baby in it.
  static constexpr const char* kHighChairArt = "furniture/highchair_baby";

  // Art names under the chair folder, by colour index; flags by colour index 0-4.
  static const char* ChairArtName(int colour);
  static const char* FlagArtName(int colour);

  TChair(const FW51::str& folder, int x, int y, int colour, bool mirrored, int number,
         const FW51::TVec2& sitOffset, const FW51::TVec2& flagOffset);
  ~TChair();
  TChair(const TChair&) = delete;
  TChair& operator=(const TChair&) = delete;

  void SetOccupied(bool on) { occupied = on; }
  bool IsOccupied() const { return occupied; }
  FW51::TPoint GetPosition(bool* outMirrored = nullptr) const;
  // Where the customer on this chair is placed.
  FW51::TPoint GetSeatedPoint(bool* outMirrored = nullptr) const;
  // The red chair's size, scaled by kBoundsScale, around the position.
  FW51::TRect GetBounds() const;
  // Where Draw shows the chair itself (its flag left out).
  FW51::TRect GetDrawnBounds() const;
  // Where a high chair at this seat is drawn.
  FW51::TRect GetHighChairBounds() const;
  // Scores a customer of the colour sitting down; true when it continued the chair's run.
  // left and lift place the bonus text: to the left, and lift x kBonusShift higher.
  bool ScoreColorMatch(int player, int customerColour, TScoreManager* scoreManager, bool left,
                       int lift);
  void Draw();
  // Whether Draw shows the chair or its flag at the point (a pixel's centre is its x + 0.5,
  // y + 0.5).
  bool IsDrawnAt(const FW51::TVec2& point) const;
  // The line the chair's feet stand on: the bottom of its art.
  int GetFeetLine() const;
  // Where the flag and its label are drawn.
  FW51::TPoint GetFlagPoint() const;
  FW51::TPoint GetLabelPoint() const;
  // Whether Draw shows the flag now.
  bool IsFlagVisible() const;
  // "x" and the run's length.
  FW51::str GetLabelText() const;
  // The run's text as Draw lays it out; null without the font.
  const FW51::TTextGraphic* GetLabelGraphic() const { return label.get(); }

  int GetNumber() const { return number; }
  int GetColor() const { return colour; }
  void SetColor(int value) { colour = value; }
  int GetMatchCount() const { return matchCount; }
  void SetMatchCount(int value) { matchCount = value; }
  bool IsHighChair() const { return highChair; }
  void SetHighChair(bool on);
  bool IsFlagShown() const { return flagShown; }
  void SetFlagShown(bool on) { flagShown = on; }
  bool IsMirrored() const { return mirrored; }
  const std::shared_ptr<FW51::TTexture>& GetChairArt(int colour) const;
  const std::shared_ptr<FW51::TTexture>& GetFlagArt(int colour) const;

 private:
  FW51::TDrawParams ArtParams(const FW51::TPoint& at) const;
  // What Draw shows of the seat: the high chair when there is one, else the chair.
  const std::shared_ptr<FW51::TTexture>& SeatArt() const;

  int x = 0;
  int y = 0;
  int number = 0;
  FW51::TVec2 sitOffset;
  FW51::TVec2 flagOffset;
  FW51::TPoint labelOffset{-7, -13};
  std::array<std::shared_ptr<FW51::TTexture>, kColors> chairArt;
  std::array<std::shared_ptr<FW51::TTexture>, kFlagColors> flagArt;
  std::unique_ptr<FW51::TTextGraphic> label;
  // Loaded with the first high chair: most chairs never hold one.
  std::shared_ptr<FW51::TTexture> highChairArt;
  bool highChair = false;
  bool mirrored = false;
  bool occupied = false;
  bool flagShown = true;
  int colour = 0;
  int matchCount = 0;
};
