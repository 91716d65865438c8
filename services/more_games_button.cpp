// What the three more-games buttons share.
#include <string>

#include "core/color.h"
#include "core/format.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "script/window_style.h"
#include "services/more_games.h"
#include "services/more_games_widget.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "sprites/text_sprite.h"
#include "windows/modal_window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

using FW51::str;

constexpr const char kModalKey[] = "ismodal";
// The same name stands in the Lua text below and in the PopModal call of TMoreGames; all of them
// must change together.
constexpr const char kDialogName[] = "xselldialog";
constexpr const char kHeaderText[] = "Check out more fun games from";
constexpr int kHeaderCaptionHeight = 64;
constexpr int kCentred = 5;  // centred both ways
// The dialog: the button entry (a table constructor) goes in place of %s.
constexpr const char kDialogChunk[] =
    "MakeDialog{ name='xselldialog', coordframe=kDeviceRelative, "
    "MoreGames{ coordframe=kDeviceRelative, %s, "
    "Window{ name='moregameslist_viewcontainer', coordframe=kDeviceRelative, "
    "MoreGamesList{ name='moregameslist', coordframe=kDeviceRelative } } } }";
const FW51::TColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

TMoreGamesButton::TMoreGamesButton() { SetFlags(GetFlags() | FW51::TWindow::kFlagDeviceRelative); }

int TMoreGamesButton::GetHeaderHeight() const {
  // The product is cut to whole pixels: art 65 high at scale 0.5 gives 32.
  return static_cast<int>(static_cast<float>(promo::ArtSize(header.get()).h) * scale);
}

// Runs TButton's PostChildrenInit before any check, so the base class is set up whatever the
// result. True needs both the controller and the common art folder. Otherwise the button is made
// invisible and, if there is a controller, the kind is left with it as pending.
bool TMoreGamesButton::HasContent(const FW51::TWindowStyle& style, int kind) {
  FW51::TButton::PostChildrenInit(style);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  const bool there = TPromotionalNetwork::PromoContentExists(
      str::Concat("assets/", TPromotionalNetwork::kCommonFolder));
  if (network && there) return true;
  if (network) network->SetPendingWidgetKind(kind);
  SetFlags(GetFlags() & ~FW51::TWindow::kFlagVisible);
  return false;
}

// The modal setting is read only once the controller has accepted the more-games data. On failure
// the button is hidden and isModal keeps its earlier value.
bool TMoreGamesButton::HasValidFile(const FW51::TWindowStyle& style) {
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  if (!network || !network->ValidateMoreGames()) {
    Hide();
    return false;
  }
  isModal = style.GetBool(kModalKey, false);
  return true;
}

// Besides clearing the visible flag this frees the controller's more-games text, which HasContent
// does not do when it hides the button.
void TMoreGamesButton::Hide() {
  SetFlags(GetFlags() & ~FW51::TWindow::kFlagVisible);
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->FreeMoreGamesText();
  }
}

// Creates the strip with the caption and the logo as its children. It has to run before
// LayoutHeader, which uses all three sprites without checking them.
void TMoreGamesButton::BuildHeader(const str& image, int captionSize) {
  header = promo::MakeSprite(image, 0);
  caption = FW51::TTextSprite::Create(promo::GetRenderSize().w * 2, kHeaderCaptionHeight, kCentred,
                                      promo::kFont, captionSize, kWhite, 0);
  caption->SetText(kHeaderText);
  header->AddChild(caption);
  logo = promo::MakeSprite(promo::CommonArt(promo::kLogoIPhone), 0);
  header->AddChild(logo);
}

// Places the strip at height h and its children at fractions of the art size. For art 1000 wide
// the caption goes to 365 in portrait or 440 in landscape, and the logo to 800 when large or 850
// otherwise. These are unscaled sizes, with the scale applied to the strip itself.
int TMoreGamesButton::LayoutHeader(int h, bool largeLogo) {
  promo::Place(*header, 0.0f, static_cast<float>(h));
  promo::Anchor(*header);
  promo::ScaleBy(*header, scale);
  const promo::TSize art = promo::ArtSize(header.get());
  const double m = art.w;
  const double l = art.h;
  const double captionAt = promo::IsPortrait() ? 0.365 : 0.44;
  const double logoAt = largeLogo ? 0.8 : 0.85;
  const auto middle = static_cast<float>(static_cast<int>(l * 0.5));
  promo::Place(*caption, static_cast<float>(static_cast<int>(m * captionAt)), middle);
  promo::Place(*logo, static_cast<float>(static_cast<int>(m * logoAt)), middle);
  // The strip is drawn at the button's scale: a window of its unscaled height would cut off its
  // foot, and the list that meets it would leave a gap.
  return GetHeaderHeight();
}

// The top edge is set h above the foot of the screen: with a render height of 768 and h of 60 it
// is at 708. The window's own height is a separate argument, and that is the one the controller is
// told.
void TMoreGamesButton::PlaceAtBottom(int h, int width, int height) {
  SetPosition(0, promo::GetRenderSize().h - h);
  SetSize(width, height);
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->SetHeaderHeight(height);
  }
}

void TMoreGamesButton::CloseDialog() {
  // Only the direct parent is tried, which fits the dialog text, where the button entry stands
  // directly inside MoreGames. With any other parent the cast gives null and nothing happens.
  if (auto* dialog = FW51::window_cast<TMoreGames>(GetParent())) dialog->Close();
}

bool TMoreGamesButton::ReleaseTab(const FW51::TPoint& point) {
  if (promo::Hits(header.get(), static_cast<float>(point.x), static_cast<float>(point.y))) {
    return true;
  }
  // One button class serves both ends: in modal mode, inside the dialog, it closes the panel, and
  // elsewhere it opens the dialog.
  if (isModal) {
    CloseDialog();
  } else {
    OpenDialog();
  }
  return true;
}

// Opens the dialog around the given button entry. The entry is pasted between commas in
// kDialogChunk, so it must be a complete table constructor without a trailing comma.
void TMoreGamesButton::OpenDialogWith(const char* buttonEntry, bool deviceRelative) {
  FW51::TWindowManager* windows = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = windows ? windows->GetScript() : nullptr;
  // Checked before the window is created, so without a script no empty modal window is pushed.
  if (!script) return;
  auto* dialog = new FW51::TModalWindow();
  if (deviceRelative) dialog->SetFlags(dialog->GetFlags() | FW51::TWindow::kFlagDeviceRelative);
  windows->PushModal(dialog);
  // The window is on the modal stack and carries its name before the script runs, and that name is
  // what PopModal later asks for.
  dialog->SetName(kDialogName);
  script->DoLuaString(FW51::Format(kDialogChunk, str(buttonEntry)), -1, 0);
}

void TMoreGamesButton::DrawSprite(FW51::TSprite* sprite) {
  if (!sprite) return;
  // Built at the first draw that has a sprite and then shared by all later draws, so it must stay
  // independent of any one button.
  static const FW51::TDrawParams origin(FW51::TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
  sprite->Draw(origin, -1);
}
