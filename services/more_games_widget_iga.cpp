// The in-game more-games tab: pressed and normal art, a label and an arrow; in modal mode with
// the header strip.
#include <algorithm>

#include "render/renderer.h"
#include "services/more_games_widget.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "sprites/sprite.h"

namespace {

using FW51::str;

constexpr const char kEntry[] =
    "MoreGamesWidgetIGA{ name='moregameswidgetiga', ismodal=true, coordframe=kDeviceRelative }";

// The art of one device.
struct TArt {
  // The label and the arrows serve both orientations; the backgrounds and the header strip come in
  // pairs.
  const char* label;
  const char* arrowDown;
  const char* arrowUp;
  const char* normalPortrait;
  const char* pressedPortrait;
  const char* headerPortrait;
  const char* normalLandscape;
  const char* pressedLandscape;
  const char* headerLandscape;
};

// The values are matched to TArt's fields by position, and since they are all strings a swapped
// pair would still compile. Keep the order of the struct.
constexpr TArt kIPadArt{"freemium/igamoregames_ipad_textlabel",
                        "freemium/igamoregames_ipad_arrowdown",
                        "freemium/igamoregames_ipad_arrowup",
                        "freemium/igamoregames_bg_ipad_vt_up",
                        "freemium/igamoregames_bg_ipad_vt_down",
                        "freemium/headerbg_ipad_vt",
                        "freemium/igamoregames_bg_ipad_up",
                        "freemium/igamoregames_bg_ipad_down",
                        "freemium/headerbg_ipad_hz"};
constexpr TArt kIPhoneArt{"freemium/igamoregames_textlabel",  "freemium/igamoregames_arrowdown",
                          "freemium/igamoregames_arrowup",    "freemium/igamoregames_bg_vt_up",
                          "freemium/igamoregames_bg_vt_down", "freemium/headerbg_iphone_vt",
                          "freemium/igamoregames_bg_up",      "freemium/igamoregames_bg_down",
                          "freemium/headerbg_iphone_hz"};

// The names of the device and orientation: label, arrow down, arrow up, normal, pressed,
// header.
struct TArtNames {
  str label, arrowDown, arrowUp, normal, pressed, header;
};

// Worked out afresh on each call. PostChildrenInit checks one set of names and Build makes sprites
// from another, so the two agree only while device and orientation stay the same between them.
TArtNames ArtNames() {
  const TArt& art = promo::IsIPad() ? kIPadArt : kIPhoneArt;
  const bool portrait = promo::IsPortrait();
  return {promo::CommonArt(art.label),
          promo::CommonArt(art.arrowDown),
          promo::CommonArt(art.arrowUp),
          promo::CommonArt(portrait ? art.normalPortrait : art.normalLandscape),
          promo::CommonArt(portrait ? art.pressedPortrait : art.pressedLandscape),
          promo::CommonArt(portrait ? art.headerPortrait : art.headerLandscape)};
}

// Asks for all six pictures whatever the mode: a tab that is not modal uses neither the up arrow
// nor the header strip, yet hides without them.
bool ArtComplete(const TArtNames& names) {
  for (const str* name : {&names.label, &names.arrowDown, &names.arrowUp, &names.normal,
                          &names.pressed, &names.header}) {
    if (!promo::GetArt(*name)) return false;
  }
  return true;
}

}  // namespace

TMoreGamesWidgetIGA::TMoreGamesWidgetIGA() = default;

TMoreGamesWidgetIGA::~TMoreGamesWidgetIGA() = default;

void TMoreGamesWidgetIGA::PostChildrenInit(const FW51::TWindowStyle& style) {
  if (!HasContent(style, TPromotionalNetwork::kInGameAdWidget)) return;
  // Missing art leaves this kind pending and returns before HasValidFile, so the file is not
  // judged yet.
  if (!ArtComplete(ArtNames())) {
    TPromotionalNetwork::GetInstance()->SetPendingWidgetKind(TPromotionalNetwork::kInGameAdWidget);
    Hide();
    return;
  }
  if (!HasValidFile(style)) return;
  Build();
  Layout();
}

// Relies on ArtComplete having passed, because Layout uses the sprites without checking them. The
// arrow tells the modes apart: up in modal mode, down otherwise, when no header is made.
void TMoreGamesWidgetIGA::Build() {
  const TArtNames names = ArtNames();
  label = promo::MakeSprite(names.label, 0);
  normalArt = promo::MakeSprite(names.normal, 0);
  pressedArt = promo::MakeSprite(names.pressed, 0);
  if (isModal) {
    arrow = promo::MakeSprite(names.arrowUp, 0);
    BuildHeader(names.header, promo::IsPortrait() ? 36 : 44);
  } else {
    arrow = promo::MakeSprite(names.arrowDown, 0);
  }
}

void TMoreGamesWidgetIGA::Layout() {
  const promo::TSize art = promo::ArtSize(normalArt.get());
  const promo::TSize render = promo::GetRenderSize();
  // The largest scale at which the whole art fits the surface. Art of 320 x 48 on 960 x 640 gives
  // min(13.3, 3), so the tab is 960 wide and 144 high.
  scale = std::min(static_cast<float>(render.h) / static_cast<float>(art.h),
                   static_cast<float>(render.w) / static_cast<float>(art.w));
  for (FW51::TSprite* sprite : {normalArt.get(), pressedArt.get(), label.get()}) {
    promo::Place(*sprite, 0.0f, 0.0f);
    promo::Anchor(*sprite);
    promo::ScaleBy(*sprite, scale);
  }
  const int h = static_cast<int>(static_cast<float>(art.h) * scale);
  const int w = static_cast<int>(static_cast<float>(art.w) * scale);
  // The arrow's x is a share of the scaled width: about 168 for a tab 960 wide in landscape.
  promo::Place(*arrow, static_cast<float>(w) * (promo::IsPortrait() ? 0.27f : 0.175f), 0.0f);
  promo::Anchor(*arrow);
  promo::ScaleBy(*arrow, scale);
  if (isModal) {
    // ArtComplete has already required the device's own header, so the device alone decides here
    // and there is no fallback to remember.
    const int strip = LayoutHeader(h, promo::IsIPad());
    PlaceAtBottom(h, render.w, h + strip);
  } else {
    PlaceAtBottom(h, w, h);
  }
}

void TMoreGamesWidgetIGA::Draw() {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  // The normal art comes after the pressed art and so lies over it while both are visible; neither
  // Build nor Layout hides the pressed art.
  for (FW51::TSprite* sprite :
       {pressedArt.get(), normalArt.get(), label.get(), arrow.get(), header.get()}) {
    DrawSprite(sprite);
  }
}

// A hit on any one of the four sprites counts. Afterwards one background is visible and the other
// hidden, so a call for each move lets the art follow the finger on and off the tab.
void TMoreGamesWidgetIGA::ShowPressed(const FW51::TPoint& point) {
  const auto x = static_cast<float>(point.x);
  const auto y = static_cast<float>(point.y);
  bool onArt = false;
  for (FW51::TSprite* sprite : {normalArt.get(), pressedArt.get(), label.get(), arrow.get()}) {
    onArt = onArt || promo::Hits(sprite, x, y);
  }
  // A tab that hid before Build has no sprites.
  if (pressedArt) pressedArt->SetVisible(onArt);
  if (normalArt) normalArt->SetVisible(!onArt);
}

bool TMoreGamesWidgetIGA::OnMouseDown(const FW51::TPoint& point) {
  ShowPressed(point);
  return true;
}

bool TMoreGamesWidgetIGA::OnMouseMove(const FW51::TPoint& point) {
  ShowPressed(point);
  return true;
}

bool TMoreGamesWidgetIGA::OnMouseUp(const FW51::TPoint& point) {
  // The normal art returns wherever the finger lifts, and before ReleaseTab, which may open or
  // close the dialog.
  if (normalArt) normalArt->SetVisible(true);
  if (pressedArt) pressedArt->SetVisible(false);
  return ReleaseTab(point);
}

void TMoreGamesWidgetIGA::OpenDialog() { OpenDialogWith(kEntry, false); }
