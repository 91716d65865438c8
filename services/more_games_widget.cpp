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

constexpr const char kEntry[] =
    "MoreGamesWidget{ name='moregameswidget', coordframe=kDeviceRelative, ismodal=true }";
constexpr const char kViewMoreGames[] = "View_More_Games";
constexpr const char kViewAnnouncement[] = "View_Annoucement_Slot";
constexpr const char kClickAnnouncement[] = "Click_Annoucement_Slot";
constexpr const char kClickMoreGames[] = "Click_More_Games";
constexpr int kCaptionHeight = 80;
const FW51::TColor kWhite(1.0f, 1.0f, 1.0f, 1.0f);

}  // namespace

TMoreGamesWidget::TMoreGamesWidget() = default;

TMoreGamesWidget::~TMoreGamesWidget() = default;

void TMoreGamesWidget::PostChildrenInit(const FW51::TWindowStyle& style) {
  if (TPromotionalNetwork* network = TPromotionalNetwork::GetInstance()) {
    network->SetWidgetsRebuildable(false);
  }
  if (!MayShow(style, TPromotionalNetwork::kPlainWidget)) return;
  Build();
  // The layout takes its size from the background, and the slot needs a link.
  if (!promo::HasArt(background.get()) || !announcement || announcement->GetLink().IsEmpty()) {
    Hide();
    return;
  }
  Layout();
}

void TMoreGamesWidget::Build() {
  announcement = TAnnouncement::Create(0);
  root = FW51::TSprite::Create(0);

  const bool iPad = promo::IsIPad();
  const bool portrait = promo::IsPortrait();
  const char* backgroundName = iPad ? (portrait ? "xsellbg_ipad_vt" : "xsellbg_ipad_hz")
                                    : (portrait ? "xsellbg_iphone_vt" : "xsellbg_iphone_hz");
  const int captionSize = iPad ? 22 : 36;
  const char* logoName = iPad ? promo::kLogoIPad : promo::kLogoIPhone;

  background = promo::MakeSprite(promo::CommonArt(backgroundName), 0);
  root->AddChild(background);
  const str stamp = FW51::TWallClock::GetTimeStamp();
  if (isModal) {
    arrow = promo::MakeSprite(promo::CommonArt(promo::kArrowClosed), 0);
    promo::RecordMetric(kViewMoreGames, {stamp});
  } else {
    promo::RecordMetric(kViewAnnouncement, {stamp});
    arrow = promo::MakeSprite(promo::CommonArt(promo::kArrowOpen), 0);
  }
  root->AddChild(arrow);
  logo = promo::MakeSprite(promo::CommonArt(logoName), 0);
  root->AddChild(logo);
  caption = FW51::TTextSprite::Create(promo::GetRenderSize().w, kCaptionHeight, 0, promo::kFont,
                                      captionSize, kWhite, 0);
  caption->SetText(promo::kCaption);
  root->AddChild(caption);
}

void TMoreGamesWidget::Layout() {
  const promo::TSize art = promo::ArtSize(background.get());
  const promo::TSize render = promo::GetRenderSize();
  const double W = art.w;
  const double H = art.h;
  scale = std::min(static_cast<float>(render.w) / static_cast<float>(art.w),
                   static_cast<float>(render.h) / static_cast<float>(art.h));
  const int h = static_cast<int>(H * scale);
  const int w = static_cast<int>(W * scale);

  auto whole = [](double value) { return static_cast<float>(static_cast<int>(value)); };
  float captionY, arrowX, arrowY, logoX, logoY, arrowScale = 1.0f, announceScale = scale;
  double inset;
  double announceX;
  double announceY;
  if (promo::IsIPad()) {
    inset = promo::IsPortrait() ? 25 : 153;
    const double d = W - 2 * inset;
    captionY = whole(0.3 * H);
    arrowX = whole(0.17 * d + inset);
    arrowY = whole(0.37 * H);
    logoX = whole(0.82 * d + inset);
    logoY = whole(0.26 * H);
    announceX = 0.5 * d + inset;
    announceY = 0.5 * H;
    arrowScale = 0.5f;
    announceScale = scale - 0.5f;
  } else if (promo::IsPortrait()) {
    inset = whole(0.05 * W);
    captionY = whole(0.7 * H);
    arrowX = whole(0.37 * W);
    arrowY = whole(0.77 * H);
    logoX = whole(0.7 * W);
    logoY = whole(0.69 * H);
    announceX = 0.5 * w;
    announceY = 0.35 * h;
  } else {
    inset = whole(0.02 * W);
    captionY = whole(0.55 * H);
    arrowX = whole(0.22 * W);
    arrowY = whole(0.67 * H);
    logoX = whole(0.03 * W);
    logoY = whole(0.1 * H);
    announceX = 0.67 * w;
    announceY = 0.5 * h;
  }

  promo::Place(*root, 0.0f, 0.0f);
  promo::Anchor(*root);
  promo::ScaleBy(*root, scale);
  promo::Place(*background, 0.0f, 0.0f);
  promo::Anchor(*background);
  promo::Place(*caption, static_cast<float>(inset), captionY);
  promo::Place(*arrow, arrowX, arrowY);
  promo::Anchor(*arrow);
  promo::ScaleBy(*arrow, arrowScale);
  promo::Place(*logo, logoX, logoY);
  promo::Anchor(*logo);
  announcement->Layout(static_cast<int>(announceX), static_cast<int>(announceY), announceScale);
  PlaceAtBottom(h, w, h);
}

void TMoreGamesWidget::Draw() {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  DrawSprite(root.get());
  DrawSprite(announcement.get());
}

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
  if (announcement && promo::Hits(announcement.get(), x, y)) {
    promo::RecordMetric(kClickAnnouncement,
                        {FW51::TWallClock::GetTimeStamp(), announcement->GetGameName(),
                         announcement->GetType(), announcement->GetCampaign()});
    promo::OpenLink(announcement->GetLink());
    return true;
  }
  if (!promo::Hits(root.get(), x, y)) return false;
  if (isModal) {
    CloseDialog();
  } else {
    promo::RecordMetric(kClickMoreGames, {FW51::TWallClock::GetTimeStamp()});
    OpenDialog();
  }
  return true;
}

void TMoreGamesWidget::OpenDialog() { OpenDialogWith(kEntry, true); }
