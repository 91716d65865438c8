/*
 * Builds one announcement sprite from the promotional network's more-games text. The constructor
 * runs Load, which picks one entry, copies its strings and makes the five children. Layout then
 * places those children by fractions of the pressed art's size, and SetPressed switches between
 * the two button arts. When there is no text or it doesn't parse, Load returns before making any
 * child, so the later methods check for null.
 */
#include "services/announcement.h"

#include <string>

#include "core/color.h"
#include "services/json_reader.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "sprites/text_sprite.h"
#include "windows/text.h"

namespace {

using FW51::str;

// Must match the spelling of the key in the file, as Load finds the entries by it.
constexpr const char kAnnouncementArray[] = "annoucement";
constexpr int kTextHeight = 80;
constexpr int kHeadlineSize = 40;
constexpr int kSublineSize = 28;
constexpr int kImageLayer = 2;
const FW51::TColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);
const FW51::TColor kSublineColor(139.0f / 255.0f, 191.0f / 255.0f, 0.0f, 1.0f);

std::shared_ptr<FW51::TSprite> MakeAnnouncement() { return TAnnouncement::Create(0); }

}  // namespace

std::shared_ptr<TAnnouncement> TAnnouncement::Create(int layer) {
  return std::make_shared<TAnnouncement>(layer);
}

// The factory's address serves as the class id: it is unique in the program, so comparing pointers
// is enough to tell classes apart.
const void* TAnnouncement::ClassId() { return reinterpret_cast<const void*>(&MakeAnnouncement); }

TAnnouncement::TAnnouncement(int layer) : FW51::TSprite(layer) { Load(); }

TAnnouncement::~TAnnouncement() = default;

const char* TAnnouncement::ClassName() const { return "TAnnouncement"; }

bool TAnnouncement::IsKindOf(const void* classId) const {
  return classId == ClassId() || FW51::TSprite::IsKindOf(classId);
}

bool TAnnouncement::IsA(const void* classId) const { return classId == ClassId(); }

void TAnnouncement::Load() {
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  const char* text = network ? network->GetMoreGamesText() : nullptr;
  Json::Value file;
  if (!text || !ParseJsonText(text, file)) return;

  str imageName;
  str headlineText;
  str sublineText;
  const Json::Value* entry =
      TPromotionalNetwork::SelectByConditions(JsonMember(file, kAnnouncementArray));
  // With no matching entry the strings stay empty, yet the sprites below are still made.
  if (entry && entry->isObject()) {
    headlineText = JsonText(*entry, "headline");
    sublineText = JsonText(*entry, "subline");
    imageName = JsonText(*entry, "image");
    link = JsonText(*entry, "link");
    campaign = JsonText(*entry, "campaign");
    gameName = JsonText(*entry, "gamename");
    type = JsonText(*entry, "type");
  }

  const int width = promo::GetRenderSize().w * 2;
  downImage = promo::MakeSprite(promo::CommonArt(promo::kAnnounceDown), 0);
  upImage = promo::MakeSprite(promo::CommonArt(promo::kAnnounceUp), 0);
  image = promo::MakeDataSprite(imageName, kImageLayer);
  headline =
      FW51::TTextSprite::Create(width, kTextHeight, 0, promo::kFont, kHeadlineSize, kWhite, 0);
  // Escaped so that markup characters in the file's text show as plain text.
  headline->SetText(FW51::TText::EscapeMarkup(headlineText));
  subline = FW51::TTextSprite::Create(width, kTextHeight, 0, promo::kFont, kSublineSize,
                                      kSublineColor, 0);
  subline->SetText(FW51::TText::EscapeMarkup(sublineText));
  // The braced list needs a single element type, so the text sprites, held by another pointer
  // type, are added separately.
  for (const auto& child : {downImage, upImage, image}) AddChild(child);
  AddChild(headline);
  AddChild(subline);
  // The layout takes its size from the pressed art: without it there is nothing to press.
  if (!promo::HasArt(downImage.get())) link = str();
}

void TAnnouncement::Layout(int x, int y, float newScale) {
  scale = newScale;
  promo::Place(*this, static_cast<float>(x), static_cast<float>(y));
  promo::ScaleBy(*this, scale);
  // Null after an early return from Load; the announcement's own position and scale are set by
  // then.
  if (!downImage) return;
  const promo::TSize art = promo::ArtSize(downImage.get());
  const auto w = static_cast<float>(art.w);
  const auto h = static_cast<float>(art.h);
  promo::Place(*downImage, 0.0f, 0.0f);
  promo::Place(*upImage, 0.0f, 0.0f);
  // For art of 400 by 100 the image goes to x -168, the headline to (-128, -35) and the subline to
  // (-128, 7).
  promo::Place(*image, -0.42f * w, 0.0f);
  promo::Place(*headline, -0.32f * w, -0.35f * h);
  promo::Place(*subline, -0.32f * w, 0.07f * h);
}

void TAnnouncement::SetPressed(bool pressed) {
  if (downImage) downImage->SetVisible(pressed);
  if (upImage) upImage->SetVisible(!pressed);
}
