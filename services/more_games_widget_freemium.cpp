// The free-to-play more-games tab; in modal mode with the spinning cross and the header strip.
#include <algorithm>

#include "render/draw_params.h"
#include "render/renderer.h"
#include "services/more_games_widget.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "sprites/sprite.h"

namespace {

using FW51::str;

// The description OpenDialog hands to OpenDialogWith. With ismodal=true the new copy gets the
// closing tab, the cross and the header strip from Build.
constexpr const char kEntry[] =
    "MoreGamesWidgetFreemium{ name='moregameswidgetfreemium', ismodal=true, "
    "coordframe=kDeviceRelative }";
// Design sizes of the scale on phones, portrait (landscape swaps them).
constexpr float kDesignShort = 640.0f;
constexpr float kDesignLong = 960.0f;
constexpr float kEighthTurn = 0.7853982f;

}  // namespace

TMoreGamesWidgetFreemium::TMoreGamesWidgetFreemium() = default;

TMoreGamesWidgetFreemium::~TMoreGamesWidgetFreemium() = default;

// Each check comes before Build, so a tab that fails one owns no sprites. A failed HasContent also
// skips HasValidFile.
void TMoreGamesWidgetFreemium::PostChildrenInit(const FW51::TWindowStyle& style) {
  if (!HasContent(style, TPromotionalNetwork::kFreemiumWidget) || !HasValidFile(style)) return;
  Build();
  // The layout takes its sizes from the tab and, in modal mode, the header strip.
  if (!promo::HasArt(tab.get()) || (isModal && !promo::HasArt(header.get()))) {
    Hide();
    return;
  }
  Layout();
}

// Only creates the sprites; their size and place come from Layout. Outside modal mode the tab is
// the one sprite made here.
void TMoreGamesWidgetFreemium::Build() {
  const bool portrait = promo::IsPortrait();
  if (!isModal) {
    tab = promo::MakeSprite(promo::CommonArt("freemium/xsellbg_open"), 0);
    return;
  }
  str headerName =
      promo::CommonArt(portrait ? "freemium/headerbg_iphone_vt" : "freemium/headerbg_iphone_hz");
  const int captionSize = portrait ? 36 : 44;
  if (promo::IsIPad()) {
    const str iPadName =
        promo::CommonArt(portrait ? "freemium/headerbg_ipad_vt" : "freemium/headerbg_ipad_hz");
    // Without iPad art the phone strip stays in use. iPadHeader records which one was taken,
    // because Layout keeps the phone scale for the phone strip even on an iPad.
    if (promo::GetArt(iPadName)) {
      headerName = iPadName;
      iPadHeader = true;
    }
  }
  spinBackground = promo::MakeSprite(promo::CommonArt("freemium/xsellbg_anim_bg"), 0);
  cross = promo::MakeSprite(promo::CommonArt("freemium/xsellbg_anim_cross"), 0);
  tab = promo::MakeSprite(promo::CommonArt("freemium/xsellbg_close"), 0);
  BuildHeader(headerName, captionSize);
}

void TMoreGamesWidgetFreemium::Layout() {
  const promo::TSize render = promo::GetRenderSize();
  const auto renderW = static_cast<float>(render.w);
  const auto renderH = static_cast<float>(render.h);
  if (promo::IsIPad() && iPadHeader) {
    scale = 1.0f;
  } else if (promo::IsPortrait()) {
    // The smaller ratio keeps the whole design on the surface: 320 x 640 gives min(0.5, 0.67), so
    // 0.5.
    scale = std::min(renderW / kDesignShort, renderH / kDesignLong);
  } else {
    scale = std::min(renderW / kDesignLong, renderH / kDesignShort);
  }

  promo::Place(*tab, 0.0f, 0.0f);
  promo::Anchor(*tab);
  promo::ScaleBy(*tab, scale);
  int top = 0;
  int left = 0;
  if (promo::HasArt(spinBackground.get())) {
    const promo::TSize spin = promo::ArtSize(spinBackground.get());
    promo::Place(*spinBackground, 0.0f, 0.0f);
    promo::Anchor(*spinBackground);
    promo::ScaleBy(*spinBackground, scale);
    // The cross starts a fifth of the scaled background's height down and a tenth of its width in,
    // cut to whole pixels. A 100 x 100 background at scale 0.5 gives top 10 and left 5; without
    // background art both stay 0.
    top = static_cast<int>(static_cast<float>(spin.h) * scale * 0.2f);
    left = static_cast<int>(scale * static_cast<float>(spin.w) * 0.1f);
  }
  if (promo::HasArt(cross.get())) {
    // Drawn about its centre, which sits at the middle of its scaled size, so it spins in
    // place.
    const promo::TSize art = promo::ArtSize(cross.get());
    promo::ScaleBy(*cross, scale);
    promo::Place(*cross, static_cast<float>(left) + static_cast<float>(art.w) * scale * 0.5f,
                 static_cast<float>(top) + static_cast<float>(art.h) * scale * 0.5f);
  }

  const promo::TSize art = promo::ArtSize(tab.get());
  const int h = static_cast<int>(static_cast<float>(art.h) * scale);
  if (isModal) {
    // The strip adds to the window's height but not to the first argument, so only the tab rises
    // above the bottom edge. A 32 high tab with a 40 high strip makes a window 72 high whose top
    // is 32 above the edge.
    const int strip = LayoutHeader(h, promo::IsIPad() && iPadHeader);
    PlaceAtBottom(h, render.w, h + strip);
  } else {
    PlaceAtBottom(h, static_cast<int>(static_cast<float>(art.w) * scale), h);
  }
}

void TMoreGamesWidgetFreemium::Draw() {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  // Back to front: the cross has to follow its background, or it would be covered.
  DrawSprite(tab.get());
  if (promo::HasArt(spinBackground.get())) DrawSprite(spinBackground.get());
  if (promo::HasArt(cross.get())) DrawSprite(cross.get());
  DrawSprite(header.get());
}

// A step of 1 turns the cross by 45 degrees, and closing turns it the other way. Once done, both
// spinning sprites are hidden and the matrix is left alone; a later call with done false shows
// them again.
void TMoreGamesWidgetFreemium::AnimateCross(float step, bool opening, bool done) {
  if (!promo::HasArt(cross.get()) || !promo::HasArt(spinBackground.get())) return;
  cross->SetVisible(!done);
  spinBackground->SetVisible(!done);
  if (done) return;
  cross->GetParams().matrix.Rotate(opening ? step * kEighthTurn : -step * kEighthTurn);
}

bool TMoreGamesWidgetFreemium::OnMouseDown(const FW51::TPoint&) { return true; }

bool TMoreGamesWidgetFreemium::OnMouseMove(const FW51::TPoint&) { return true; }

bool TMoreGamesWidgetFreemium::OnMouseUp(const FW51::TPoint& point) { return ReleaseTab(point); }

void TMoreGamesWidgetFreemium::OpenDialog() { OpenDialogWith(kEntry, true); }
