/*
 * Builds one row of the list from a game's data, places its parts around the row's centre and
 * turns pointer calls into pressed images and opened links. Setup must come first, since it
 * creates the background, the texts and, through AddButton, the up images, down images and links,
 * which share one index per button with the icon at 0. Layout then places them in unscaled art
 * pixels under the row's scale. Press and Release hit-test the up images in list coordinates and
 * switch the image pairs, and Reset brings the normal images back.
 */
#include "services/more_games_row.h"

#include "core/color.h"
#include "core/wall_clock.h"
#include "render/texture.h"
#include "services/more_games_list.h"
#include "services/promo_support.h"
#include "sprites/text_sprite.h"

namespace {

using FW51::str;

// The row's look on each device and orientation.
struct TRowStyle {
  const char* background;
  float textWidth;  // of the background's width
  int headlineSize;
  int sublineSize;
  // Places relative to the centre: the inset c, then fractions of W - c (x) and H (y).
  float inset;
  // Negative places lie left of or above the centre. With the iPad portrait inset of 50 and a
  // background 768 wide, the span is 718 and the icon's x is -0.45 x 718 = -323.1, cut to -323.
  float iconX;
  float iconY;
  float textX;
  float headlineY;
  float sublineY;
  float firstButtonX;
  float buttonStep;
  float buttonsY;
  // Applies to the icon too, as Layout runs it through the same loop as the further buttons.
  float buttonScale;
};

// clang-format off
constexpr TRowStyle kIPadPortrait{"inner_row_bg_ipad_vt", 0.7f, 20, 14,
                                  50, -0.45f, 0, -0.38f, -0.4f, -0.15f, 0.32f, 0.125f, -0.1f, 0.5f};
constexpr TRowStyle kIPadLandscape{"inner_row_bg_ipad_hz", 0.4f, 20, 14,
                                   306, -0.45f, 0, -0.38f, -0.4f, -0.15f, 0.32f, 0.125f, -0.1f, 0.5f};
constexpr TRowStyle kIPhonePortrait{"inner_row_bg_iphone_vt", 0.78f, 40, 28,
                                    0, -0.4f, -0.2f, -0.29f, -0.45f, -0.25f, -0.1f, 0.3f, 0.2f, 1.0f};
constexpr TRowStyle kIPhoneLandscape{"inner_row_bg_iphone_hz", 0.4f, 40, 28,
                                     0, -0.4f, 0, -0.32f, -0.4f, -0.15f, 0.21f, 0.19f, -0.1f, 1.0f};
// clang-format on

const TRowStyle& Style() {
  // Looked up afresh on each call, so Setup's background and Layout's places match only while the
  // device and orientation stay the same.
  if (promo::IsIPad()) return promo::IsPortrait() ? kIPadPortrait : kIPadLandscape;
  return promo::IsPortrait() ? kIPhonePortrait : kIPhoneLandscape;
}

constexpr int kHeadlineHeight = 80;
constexpr int kSublineHeight = 120;
const FW51::TColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

std::shared_ptr<FW51::TSprite> MakeRow() { return TMoreGamesRow::Create(0); }

// Truncated toward zero, as the places are.
float Whole(double value) { return static_cast<float>(static_cast<int>(value)); }

}  // namespace

std::shared_ptr<TMoreGamesRow> TMoreGamesRow::Create(int layer) {
  return std::make_shared<TMoreGamesRow>(layer);
}

// The address of this file's own factory function serves as the class's tag. IsA compares with
// this tag alone, while IsKindOf goes on to ask the base class.
const void* TMoreGamesRow::ClassId() { return reinterpret_cast<const void*>(&MakeRow); }

TMoreGamesRow::TMoreGamesRow(int layer) : FW51::TSprite(layer) {}

TMoreGamesRow::~TMoreGamesRow() = default;

const char* TMoreGamesRow::ClassName() const { return "TMoreGamesRow"; }

bool TMoreGamesRow::IsKindOf(const void* classId) const {
  return classId == ClassId() || FW51::TSprite::IsKindOf(classId);
}

bool TMoreGamesRow::IsA(const void* classId) const { return classId == ClassId(); }

// Expects a fresh row: buttons and children are appended, so a second call would add to the
// earlier ones. The list is kept as a bare pointer the row does not own, so it has to stay valid
// until the last Release.
void TMoreGamesRow::Setup(unsigned rowIndex, const TMoreGame& game, TMoreGamesList* list) {
  ownerList = list;
  index = rowIndex;
  gameName = game.gameName;

  const TRowStyle& style = Style();
  SetTexture(promo::GetArt(promo::CommonArt(style.background)));
  // GetWidth reads the texture set just above, so the order matters. On iPhone portrait a 640 wide
  // background gives 0.78 x 640 = 499.2, so both texts are 499 wide.
  const auto width = static_cast<unsigned>(static_cast<int>(style.textWidth * GetWidth()));
  headline = FW51::TTextSprite::Create(width, kHeadlineHeight, 0, promo::kFont, style.headlineSize,
                                       kWhite, 0);
  headline->SetText(game.headline);
  subline = FW51::TTextSprite::Create(width, kSublineHeight, 0, promo::kFont, style.sublineSize,
                                      kWhite, 0);
  subline->SetText(game.subline);

  // The icon under the texts, the further buttons over them.
  if (!game.buttons.empty()) AddButton(game.buttons.front());
  AddChild(headline);
  AddChild(subline);
  for (size_t i = 1; i < game.buttons.size(); ++i) AddButton(game.buttons[i]);
}

// Each call has to append to all three lists; leaving one out would shift the links against the
// images.
void TMoreGamesRow::AddButton(const TMoreGamesRowButton& button) {
  std::shared_ptr<FW51::TSprite> up = promo::MakeSprite(button.up, 0);
  AddChild(up);
  upImages.push_back(up);
  std::shared_ptr<FW51::TSprite> down = promo::MakeSprite(button.down, 0);
  AddChild(down);
  downImages.push_back(down);
  links.push_back({button.link, button.type});
}

bool TMoreGamesRow::HasBackground() const { return promo::HasArt(this); }

float TMoreGamesRow::GetWidth() const { return static_cast<float>(promo::ArtSize(this).w); }

// The scale is folded in because Press and Release measure the rows above with it: art 100 high at
// scale 0.5 counts as 50.
float TMoreGamesRow::GetHeight() const {
  return static_cast<float>(promo::ArtSize(this).h) * scale;
}

// Dereferences both texts, so it cannot run before Setup. The children use the art's raw size
// because the row's scale already applies to them; GetHeight here would count the scale twice.
void TMoreGamesRow::Layout(int x, int y) {
  promo::Place(*this, static_cast<float>(x), static_cast<float>(y));
  promo::ScaleBy(*this, scale);

  const TRowStyle& style = Style();
  const promo::TSize art = promo::ArtSize(this);
  const double w = art.w;
  const double h = art.h;
  // Fractions of the width without the inset (which is 0 on the iPhone).
  const double span = w - style.inset;
  const float iconX = Whole(style.iconX * span);
  const float iconY = Whole(style.iconY * h);
  const float textX = Whole(style.textX * span);
  const float firstX = Whole(style.firstButtonX * span);
  const double step = style.buttonStep * span;
  const float buttonsY = Whole(style.buttonsY * h);

  promo::Place(*headline, textX, Whole(style.headlineY * h));
  promo::Place(*subline, textX, Whole(style.sublineY * h));
  for (size_t k = 0; k < upImages.size(); ++k) {
    float x = iconX;
    float y = iconY;
    if (k > 0) {
      // The icon took index 0, so the further buttons count from k - 1. On iPhone portrait with a
      // span of 640 the first stands at -64 and, a step of 192 on, the next at 128.
      x = firstX + static_cast<float>(step) * static_cast<float>(k - 1);
      y = buttonsY;
    }
    // Both images of a button share place and scale, so the swap on a press does not move the
    // button.
    for (FW51::TSprite* image : {upImages[k].get(), downImages[k].get()}) {
      promo::Place(*image, x, y);
      promo::ScaleBy(*image, style.buttonScale);
    }
    downImages[k]->SetVisible(false);
  }
}

bool TMoreGamesRow::HitsChild(FW51::TSprite& child, const FW51::TVec2& point) const {
  return child.HitTest(static_cast<int>(point.x), static_cast<int>(point.y), GetParams(), 0, -1);
}

bool TMoreGamesRow::Press(const FW51::TVec2& point) {
  // The rows above are taken to be as high as this one: at a height of 50, y 10 in row 2 becomes 2
  // x 50 + 10 = 110 in the list.
  const FW51::TVec2 inList(point.x, point.y + static_cast<float>(index) * GetHeight());
  // The list's size stands for no hit; the second loop then hides every down image.
  size_t hit = upImages.size();
  // The first hit ends the search, so one press marks at most one button. Images behind the hit
  // keep their state until Release or Reset.
  for (size_t k = 0; k < upImages.size(); ++k) {
    if (HitsChild(*upImages[k], inList)) {
      upImages[k]->SetVisible(false);
      hit = k;
      break;
    }
    upImages[k]->SetVisible(true);
  }
  for (size_t k = 0; k < downImages.size() && k <= hit; ++k) {
    downImages[k]->SetVisible(k == hit);
  }
  return true;
}

bool TMoreGamesRow::Move(const FW51::TVec2&) { return true; }

bool TMoreGamesRow::Release(const FW51::TVec2& point) {
  const FW51::TVec2 inList(point.x, point.y + static_cast<float>(index) * GetHeight());
  for (size_t k = 0; k < upImages.size(); ++k) {
    // Shown again before the hit test, so the test does not meet an image that the press has
    // hidden. The loop goes on after a hit, which restores the remaining up images as well.
    upImages[k]->SetVisible(true);
    if (!HitsChild(*upImages[k], inList)) continue;
    const TLink& link = links[k];
    // The metric counts rows from 1, so index 0 is sent as 1. Without an owner list the campaign
    // is sent empty.
    promo::RecordMetric(promo::kClickGame,
                        {FW51::TWallClock::GetTimeStamp(), static_cast<int>(index) + 1, gameName,
                         link.type, ownerList ? ownerList->GetCampaign() : str()});
    promo::OpenLink(link.link);
  }
  for (const auto& down : downImages) down->SetVisible(false);
  return true;
}

bool TMoreGamesRow::Reset() {
  for (const auto& up : upImages) up->SetVisible(true);
  for (const auto& down : downImages) down->SetVisible(false);
  return true;
}
