#pragma once
// The announcement slot of the plain more-games button: a picture, a headline and a subline on
// the announcement button art, for the entry of the more-games file's "annoucement" array
// whose conditions hold. Held by shared pointer.
#include <json/json.h>

#include <memory>

#include "core/str.h"
#include "sprites/sprite.h"

namespace FW51 {
class TTextSprite;
}

class TAnnouncement : public FW51::TSprite {
 public:
  // Constructs the announcement, which loads it at once from the controller's more-games text.
  static std::shared_ptr<TAnnouncement> Create(int layer);
  static const void* ClassId();

  explicit TAnnouncement(int layer);
  ~TAnnouncement() override;

  const char* ClassName() const override;
  bool IsKindOf(const void* classId) const override;
  bool IsA(const void* classId) const override;

  // Places the announcement at (x, y) scaled by the scale; the children relative to it.
  void Layout(int x, int y, float scale);
  // The pressed art shows while pressed, the normal art otherwise.
  void SetPressed(bool pressed);

  // Empty when the file names no announcement, or its button art is missing.
  const FW51::str& GetLink() const { return link; }
  const FW51::str& GetCampaign() const { return campaign; }
  const FW51::str& GetGameName() const { return gameName; }
  const FW51::str& GetType() const { return type; }
  FW51::TSprite* GetDownImage() const { return downImage.get(); }
  FW51::TSprite* GetUpImage() const { return upImage.get(); }
  FW51::TSprite* GetImage() const { return image.get(); }
  FW51::TTextSprite* GetHeadline() const { return headline.get(); }
  FW51::TTextSprite* GetSubline() const { return subline.get(); }

 private:
  void Load();

  std::shared_ptr<FW51::TSprite> downImage;
  std::shared_ptr<FW51::TSprite> upImage;
  std::shared_ptr<FW51::TSprite> image;
  std::shared_ptr<FW51::TTextSprite> headline;
  std::shared_ptr<FW51::TTextSprite> subline;
  FW51::str campaign;
  FW51::str gameName;
  FW51::str link;
  FW51::str type;
  float scale = 1.0f;
};
