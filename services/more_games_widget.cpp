// The plain more-games button: a bar with the caption, the logo, the slider arrow and the
// announcement slot.
#include <algorithm>

#include "core/color.h"
#include "core/wall_clock.h"
#include "render/renderer.h"
#include "services/announcement.h"
#include "services/more_games_widget.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "sprites/text_sprite.h"

namespace {

using FW51::str;

// Describes the same class again, but modal: the copy built from it heads the dialog, and a
// release on it closes instead of opening.
constexpr const char kEntry[] =
    "MoreGamesWidget{ name='moregameswidget', coordframe=kDeviceRelative, ismodal=true }";
constexpr const char kViewMoreGames[] = "View_More_Games";
constexpr const char kViewAnnouncement[] = "View_Annoucement_Slot";
constexpr const char kClickAnnouncement[] = "Click_Annoucement_Slot";
constexpr const char kClickMoreGames[] = "Click_More_Games";
constexpr int kCaptionHeight = 80;

// The bar's look on each device and orientation.
struct TBarStyle {
  const char* background;
  int captionSize;
  const char* logo;
  // The iPad cuts it from both sides, the iPhone only moves the caption by it: 0.05 of art 640
  // wide puts the caption at x 32.
  double inset;  // pixels on the iPad, a fraction of the art's width on the iPhone
  // Fractions of the art's height (y) and width without insets (x); the announcement's place.
  double captionY;
  double arrowX;
  double arrowY;
  double logoX;
  double logoY;
  double announceX;
  double announceY;
  float arrowScale;
  // A difference, not a factor: on the iPad a bar at scale 1.0 draws the announcement at 0.5,
  // while on the iPhone both scales are equal.
  float announceScaleLess;  // taken from the bar's scale
};

// clang-format off
constexpr TBarStyle kIPadPortrait{"xsellbg_ipad_vt", 22, promo::kLogoIPad, 25,
                                  0.3, 0.17, 0.37, 0.82, 0.26, 0.5, 0.5, 0.5f, 0.5f};
constexpr TBarStyle kIPadLandscape{"xsellbg_ipad_hz", 22, promo::kLogoIPad, 153,
                                   0.3, 0.17, 0.37, 0.82, 0.26, 0.5, 0.5, 0.5f, 0.5f};
constexpr TBarStyle kIPhonePortrait{"xsellbg_iphone_vt", 36, promo::kLogoIPhone, 0.05,
                                    0.7, 0.37, 0.77, 0.7, 0.69, 0.5, 0.35, 1.0f, 0.0f};
constexpr TBarStyle kIPhoneLandscape{"xsellbg_iphone_hz", 36, promo::kLogoIPhone, 0.02,
                                     0.55, 0.22, 0.67, 0.03, 0.1, 0.67, 0.5, 1.0f, 0.0f};
// clang-format on

const TBarStyle& Style() {
  if (promo::IsIPad()) return promo::IsPortrait() ? kIPadPortrait : kIPadLandscape;
  return promo::IsPortrait() ? kIPhonePortrait : kIPhoneLandscape;
}
const FW51::TColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

TMoreGamesWidget::TMoreGamesWidget() = default;

TMoreGamesWidget::~TMoreGamesWidget() = default;

void TMoreGamesWidget::PostChildrenInit(const FW51::TWindowStyle& style) {
  // Told to the controller before the checks, so it also holds for a button that ends up hidden.
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->SetWidgetsRebuildable(false);
  }
  // The order counts: HasContent does the base initialisation, then HasValidFile reads isModal,
  // which Build needs for its arrow and metric. If either fails, nothing is built and the sprites
  // stay null, which is why the mouse methods test the announcement before using it.
  if (!HasContent(style, TPromotionalNetwork::kPlainWidget) || !HasValidFile(style)) return;
  Build();
  // The layout takes its size from the background, and the slot needs a link.
  if (!promo::HasArt(background.get()) || !announcement || announcement->GetLink().IsEmpty()) {
    Hide();
    return;
  }
  Layout();
}

void TMoreGamesWidget::Build() {
  // Kept out of the root's children: it is drawn by itself after the root, and Layout has to give
  // it a place and scale of its own.
  announcement = TAnnouncement::Create(0);
  root = FW51::TSprite::Create(0);
  const TBarStyle& style = Style();
  background = promo::MakeSprite(promo::CommonArt(style.background), 0);
  // Added first so that the arrow, logo and caption lie over it.
  root->AddChild(background);
  const str stamp = FW51::TWallClock::GetTimeStamp();
  // The view metric tells the two roles apart: the modal head counts as a view of the dialog, the
  // plain bar as a view of the announcement slot.
  if (isModal) {
    arrow = promo::MakeSprite(promo::CommonArt(promo::kArrowClosed), 0);
    promo::RecordMetric(kViewMoreGames, {stamp});
  } else {
    promo::RecordMetric(kViewAnnouncement, {stamp});
    arrow = promo::MakeSprite(promo::CommonArt(promo::kArrowOpen), 0);
  }
  root->AddChild(arrow);
  logo = promo::MakeSprite(promo::CommonArt(style.logo), 0);
  root->AddChild(logo);
  caption = FW51::TTextSprite::Create(promo::GetRenderSize().w, kCaptionHeight, 0, promo::kFont,
                                      style.captionSize, kWhite, 0);
  caption->SetText(promo::kCaption);
  root->AddChild(caption);
}

void TMoreGamesWidget::Layout() {
  const TBarStyle& style = Style();
  const promo::TSize art = promo::ArtSize(background.get());
  const promo::TSize render = promo::GetRenderSize();
  const double W = art.w;
  const double H = art.h;
  // The smaller ratio makes the whole bar fit. For art of 640 x 200 on a 320 x 480 screen the
  // ratios are 0.5 and 2.4, so the scale is 0.5 and the bar is 320 x 100.
  scale = std::min(static_cast<float>(render.w) / static_cast<float>(art.w),
                   static_cast<float>(render.h) / static_cast<float>(art.h));
  const int h = static_cast<int>(H * scale);
  const int w = static_cast<int>(W * scale);

  // On the iPad the x places are fractions of the art without its insets, the announcement's
  // of that too; on the iPhone of the art, the announcement's of the scaled bar.
  const bool iPad = promo::IsIPad();
  const double inset = iPad ? style.inset : static_cast<int>(style.inset * W);
  // For iPad portrait art 768 wide the span is 768 - 2 x 25 = 718, and the arrow's x is 0.17 x 718
  // + 25 = 147.06, cut to 147.
  const double span = iPad ? W - 2 * inset : W;
  // Zero on the iPhone, where arrow and logo are measured from the art's left edge.
  const double offset = iPad ? inset : 0;
  auto whole = [](double value) { return static_cast<float>(static_cast<int>(value)); };

  promo::Place(*root, 0.0f, 0.0f);
  promo::Anchor(*root);
  // The root alone carries the scale, so its children below are placed in unscaled art pixels.
  promo::ScaleBy(*root, scale);
  promo::Place(*background, 0.0f, 0.0f);
  promo::Anchor(*background);
  promo::Place(*caption, static_cast<float>(inset), whole(style.captionY * H));
  promo::Place(*arrow, whole(style.arrowX * span + offset), whole(style.arrowY * H));
  promo::Anchor(*arrow);
  promo::ScaleBy(*arrow, style.arrowScale);
  promo::Place(*logo, whole(style.logoX * span + offset), whole(style.logoY * H));
  promo::Anchor(*logo);
  // The root's scale does not reach the announcement, so on the iPhone the place is worked out in
  // scaled pixels: half of a bar 320 wide is 160.
  const double announceX = style.announceX * (iPad ? span : w) + offset;
  const double announceY = style.announceY * (iPad ? H : h);
  announcement->Layout(static_cast<int>(announceX), static_cast<int>(announceY),
                       scale - style.announceScaleLess);
  // The bar has no header strip, so the height that shows and the window's full height are the
  // same h.
  PlaceAtBottom(h, w, h);
}

void TMoreGamesWidget::Draw() {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  // The guard lives to the end of the method, so both sprites are drawn inside the same 2D
  // section.
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  DrawSprite(root.get());
  DrawSprite(announcement.get());
}

// The slot looks pressed just while the pointer is on it. Moves come here as well, so sliding off
// lifts it and sliding back presses it again. The event counts as handled even outside the slot.
bool TMoreGamesWidget::OnMouseDown(const FW51::TPoint& point) {
  if (announcement) {
    announcement->SetPressed(
        promo::Hits(announcement.get(), static_cast<float>(point.x), static_cast<float>(point.y)));
  }
  return true;
}

bool TMoreGamesWidget::OnMouseMove(const FW51::TPoint& point) { return OnMouseDown(point); }

bool TMoreGamesWidget::OnMouseUp(const FW51::TPoint& point) {
  const auto x = static_cast<float>(point.x);
  const auto y = static_cast<float>(point.y);
  // The slot lies on the bar, so it is asked first; otherwise a tap on the announcement would also
  // open or close the dialog. This holds in both modes.
  if (announcement && promo::Hits(announcement.get(), x, y)) {
    promo::RecordMetric(kClickAnnouncement,
                        {FW51::TWallClock::GetTimeStamp(), announcement->GetGameName(),
                         announcement->GetType(), announcement->GetCampaign()});
    promo::OpenLink(announcement->GetLink());
    return true;
  }
  // A release off the bar is left unhandled, unlike a press, which is taken anywhere.
  if (!promo::Hits(root.get(), x, y)) return false;
  // Only opening is recorded as a click; closing sends no metric from here.
  if (isModal) {
    CloseDialog();
  } else {
    promo::RecordMetric(kClickMoreGames, {FW51::TWallClock::GetTimeStamp()});
    OpenDialog();
  }
  return true;
}

// The flag goes with the device-relative frame in the entry, so the dialog and its head use the
// same coordinates.
void TMoreGamesWidget::OpenDialog() { OpenDialogWith(kEntry, true); }
