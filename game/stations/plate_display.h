#pragma once
// A dish as food: the plate animation from full (frame 0) to eaten (last frame) over the dirty
// dishes picture, and the tray number that tells which table it is for (shown from the oven
// until the food is served).
#include <memory>

#include "core/rect.h"
#include "core/str.h"
#include "core/vec.h"

namespace FW51 {
class TAnimatedSprite;
class TLuaTable;
class TTextGraphic;
class TTexture;
}  // namespace FW51

class TPlateDisplay {
 public:
  static constexpr const char* kBaseTexture = "assets/accessories/dirty_dishes";
  static constexpr const char* kTrayTexture = "ui/traynumber";
  static constexpr const char* kFont = "assets/fonts/vagrounded.mvec";
  static constexpr int kNumberWidth = 32;
  static constexpr int kNumberHeight = 19;
  static constexpr int kNumberSize = 18;
  // Table numbers above this show a letter: 101 "A", 102 "B", ...
  static constexpr int kLastNumeral = 100;

  TPlateDisplay();
  ~TPlateDisplay();
  TPlateDisplay(const TPlateDisplay&) = delete;
  TPlateDisplay& operator=(const TPlateDisplay&) = delete;

  // The dish table's "plate" animation, the base and tray pictures, the number text, and the
  // number's offset (the restaurant layout's "foodflag").
  void Load(const FW51::TLuaTable& dish);
  // Base, plate and (while shown) the tray number at the point, in its own 2D pass.
  void Draw(float x, float y, float scale);
  // Whether Draw with these values shows the base, the plate or the tray at the point, a
  // pixel's centre.
  bool IsDrawnAt(float x, float y, float scale, const FW51::TVec2& point) const;
  // The eating progress (0 full to 1 eaten) as a frame of the plate animation.
  void SetProgress(float fraction);
  // The union of the plate animation's frames around its registration point.
  FW51::TRect GetBounds() const;

  int GetFrame() const { return frame; }
  int GetTableNumber() const { return tableNumber; }
  void SetTableNumber(int number) { tableNumber = number; }
  bool IsNumberShown() const { return showNumber; }
  void SetShowNumber(bool on) { showNumber = on; }
  // The tray's text for the table number: the number up to 100, a letter above.
  FW51::str GetNumberText() const;
  const FW51::TVec2& GetNumberOffset() const { return numberOffset; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetPlate() const { return plate; }
  FW51::TTextGraphic* GetNumberGraphic() const { return numberText.get(); }

 private:
  int frame = 0;
  std::shared_ptr<FW51::TAnimatedSprite> plate;
  std::shared_ptr<FW51::TTexture> base;
  std::shared_ptr<FW51::TTexture> tray;
  std::unique_ptr<FW51::TTextGraphic> numberText;
  FW51::TVec2 numberOffset;
  int tableNumber = -1;
  bool showNumber = true;
};
