#pragma once
// One game of the more-games list: a background with the game's icon, a headline, a subline
// and further buttons; each button shows its pressed image while pressed and opens its link on
// release. Held by shared pointer; its position is its centre.
#include <memory>
#include <vector>

#include "core/str.h"
#include "core/vec.h"
#include "services/more_games_campaign.h"
#include "sprites/sprite.h"

namespace FW51 {
class TTextSprite;
}

class TMoreGamesList;

class TMoreGamesRow : public FW51::TSprite {
 public:
  struct TLink {
    FW51::str link;
    FW51::str type;
  };

  // A new row of the layer with empty lists.
  static std::shared_ptr<TMoreGamesRow> Create(int layer);
  static const void* ClassId();

  explicit TMoreGamesRow(int layer);
  ~TMoreGamesRow() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  // Builds the row's sprites from a game of the more-games file: the background of the device
  // and orientation, the icon, the two texts and the buttons.
  void Setup(unsigned index, const TMoreGame& game, TMoreGamesList* list);
  // Adds the button's normal and pressed images and its link.
  void AddButton(const TMoreGamesRowButton& button);
  // Places the row's centre and its children; the row is scaled by its scale.
  void Layout(int x, int y);
  // The background's width (unscaled) and height (scaled); 0 without a background.
  float GetWidth() const;
  float GetHeight() const;
  bool HasBackground() const;

  // The pointer calls, with a point relative to the row's top edge in list coordinates.
  bool Press(const FW51::TVec2& point);
  bool Move(const FW51::TVec2& point);
  bool Release(const FW51::TVec2& point);
  // Every button shows its normal image.
  bool Reset();

  void SetScale(float value) { scale = value; }
  float GetScale() const { return scale; }
  unsigned GetIndex() const { return index; }
  const FW51::str& GetGameName() const { return gameName; }
  const std::vector<std::shared_ptr<FW51::TSprite>>& GetUpImages() const { return upImages; }
  const std::vector<std::shared_ptr<FW51::TSprite>>& GetDownImages() const { return downImages; }
  const std::vector<TLink>& GetLinks() const { return links; }
  FW51::TTextSprite* GetHeadline() const { return headline.get(); }
  FW51::TTextSprite* GetSubline() const { return subline.get(); }

 private:
  // The point in list coordinates hits the sprite (drawn under the row's parameters).
  bool HitsChild(FW51::TSprite& child, const FW51::TVec2& point) const;

  TMoreGamesList* ownerList = nullptr;
  std::shared_ptr<FW51::TTextSprite> headline;
  std::shared_ptr<FW51::TTextSprite> subline;
  FW51::str gameName;
  std::vector<std::shared_ptr<FW51::TSprite>> upImages;
  std::vector<std::shared_ptr<FW51::TSprite>> downImages;
  std::vector<TLink> links;
  unsigned index = 0;
  float scale = 1.0f;
};
