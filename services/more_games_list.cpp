/*
 * Stacks one row per game, scaled to the screen's width, and turns pointer input into presses,
 * clicks and scrolling. PostChildrenInit builds the rows and sets pressTop, the screen y below
 * which the list takes presses, so it has to run before any input. Down, move and up serve finger
 * and mouse alike and work on screen points; a finger's press goes straight to the rows, while the
 * mouse's is kept in the mouse member until it ends as a click or a drag.
 */
#include "services/more_games_list.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/platform.h"
#include "platform/coordinate_scaling.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "services/more_games.h"
#include "services/more_games_campaign.h"
#include "services/more_games_row.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "services/tap_swipe_gesture.h"
#include "windows/event.h"
#include "windows/swipe_position_gesture.h"
#include "windows/touch_dispatcher.h"
#include "windows/window_manager.h"

namespace {

constexpr const char kIPadLimitDoubleScaling[] = "kludgedoublescaling";
constexpr int kIPadLimit = 224;
constexpr int kPortraitLimit = 495;
constexpr int kLandscapeLimit = 462;

// Draw and FindRow's hit test share this placement; changing it for one alone would part the
// buttons from their pictures.
const FW51::TDrawParams& Origin() {
  static const FW51::TDrawParams origin(FW51::TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
  return origin;
}

// ScaleCoordinate of the limit, halved with "kludgedoublescaling".
int PhoneLimit(int limit) {
  const int scaled = FW51::ScaleCoordinate(limit);
  // Whole-number halving: a scaled 495 gives 247.
  return FW51::TPlatform::GetSettingBool(kIPadLimitDoubleScaling) ? scaled / 2 : scaled;
}

}  // namespace

TMoreGamesList::TMoreGamesList() { SetDeviceRelative(); }

TMoreGamesList::~TMoreGamesList() {
  // The handler first: it holds the swipe gesture and this window.
  tapSwipeGesture.reset();
  swipeGesture.reset();
  rows.clear();
}

int TMoreGamesList::GetVisibleLimit() {
  if (promo::IsIPad()) return kIPadLimit;
  // Each orientation reads the settings once.
  if (promo::IsPortrait()) {
    // Kept for the life of the process: a scaling setting changed after the first call no longer
    // alters this limit.
    static const int portrait = PhoneLimit(kPortraitLimit);
    return portrait;
  }
  static const int landscape = PhoneLimit(kLandscapeLimit);
  return landscape;
}

void TMoreGamesList::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  const TMoreGamesCampaign read =
      TMoreGamesCampaign::Read(network ? network->GetMoreGamesText() : nullptr);
  campaign = read.name;

  const promo::TSize render = promo::GetRenderSize();
  int total = 0;
  for (const TMoreGame& game : read.games) {
    auto row = TMoreGamesRow::Create(0);
    // The index counts the rows kept so far, not the games read, so a game left out below leaves
    // no gap and the next one takes its index.
    row->Setup(static_cast<unsigned>(rows.size()), game, this);
    // A row takes its size from its background: without one it is left out.
    if (!row->HasBackground()) continue;
    row->SetScale(static_cast<float>(render.w) / row->GetWidth());
    const float h = row->GetHeight();
    // Centres of rows 50 high lie at 25, 75 and 125. FindRow undoes this stacking with index times
    // GetHeight, so the two must change together.
    row->Layout(static_cast<int>(static_cast<float>(render.w) * 0.5f),
                static_cast<int>(h * 0.5f + static_cast<float>(rows.size()) * h));
    total = static_cast<int>(static_cast<float>(total) + h);
    rows.push_back(row);
  }

  const int visible = std::min(total, GetVisibleLimit());
  // The container gets the visible height, the list the full one: 600 of rows under a limit of 495
  // leave 105 to scroll.
  if (FW51::TWindow* container = GetParent()) container->SetSize(render.w, visible);
  SetPosition(0, 0);
  SetSize(render.w, total);
  const int header = network ? network->GetHeaderHeight() : 0;
  // Supposes the container's bottom at the screen's: a screen 960 high with 150 of rows and a
  // header of 50 gives 760, and the rows begin at 810.
  pressTop =
      static_cast<float>(render.h) - static_cast<float>(visible) - static_cast<float>(header);

  constexpr float kNoLimit = std::numeric_limits<float>::max();
  swipeGesture = std::make_shared<FW51::TSwipePositionGesture>(this, GetParent(), kMomentum,
                                                               FW51::TVec2(kNoLimit, kNoLimit));
  // A finger's points come as the mouse's do from the window manager: the list's own.
  tapSwipeGesture =
      std::make_shared<FW51::TTapSwipeGesture>(this, swipeGesture, false, /*localPoints=*/true);
}

void TMoreGamesList::Draw() {
  FW51::TRenderer* renderer = FW51::TRenderer::FindInstance();
  if (!renderer) return;
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  for (const auto& row : rows) row->Draw(Origin(), -1);
}

TMoreGamesRow* TMoreGamesList::FindRow(const FW51::TPoint& point, FW51::TVec2& inRow) const {
  FW51::TWindow* container = GetParent();
  if (!container) return nullptr;
  FW51::TPoint local = point;
  container->GlobalToLocal(local);
  const int x = local.x;
  // The list's top turns negative as it scrolls: at -105 a container y of 480 becomes 585, which
  // is 35 into the row with index 11 when rows are 50 high.
  const int y = local.y - GetRect().top;
  for (const auto& row : rows) {
    if (!row->HitTest(x, y, Origin(), 0, -1)) continue;
    inRow =
        FW51::TVec2(static_cast<float>(x),
                    static_cast<float>(y) - static_cast<float>(row->GetIndex()) * row->GetHeight());
    return row.get();
  }
  return nullptr;
}

// Drags must be measured on the screen, because the list's own coordinates move with it: a pointer
// and a list that both went up 30 would show no movement in local points.
FW51::TPoint TMoreGamesList::ScreenPoint(const FW51::TPoint& local) const {
  FW51::TPoint point = local;
  LocalToGlobal(point);
  return point;
}

bool TMoreGamesList::FromFinger() const {
  return tapSwipeGesture && tapSwipeGesture->IsPassingTouch();
}

bool TMoreGamesList::PressRows(const FW51::TPoint& point) {
  const auto y = static_cast<float>(point.y);
  if (y < pressTop) {
    FW51::TWindow* container = GetParent();
    // Under any other kind of window the cast gives null; nothing is closed then, but the touch
    // handler is still removed.
    if (auto* dialog =
            FW51::window_cast<TMoreGames>(container ? container->GetParent() : nullptr)) {
      dialog->Close();
    }
    if (tapSwipeGesture)
      FW51::TTouchDispatcher::GetInstance()->RemoveHandler(tapSwipeGesture.get());
    return false;
  }
  if (!IsOnRows(y)) return false;
  FW51::TVec2 inRow;
  TMoreGamesRow* row = FindRow(point, inRow);
  return row && row->Press(inRow);
}

// With pressTop 760 and a header of 50, 760 itself passes, 761 to 809 are refused and 810 onwards
// passes. The header height is read anew here while pressTop dates from the build, so the height
// has to be set before the list is built.
bool TMoreGamesList::IsOnRows(float y) const {
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  const float header = network ? static_cast<float>(network->GetHeaderHeight()) : 0.0f;
  // Above them the more-games button, and rows turned out of sight.
  return y >= pressTop && !(y > pressTop && y < pressTop + header);
}

// The release goes to the row under the point now, which need not be the row that was pressed.
void TMoreGamesList::ReleaseRows(const FW51::TPoint& point) {
  FW51::TVec2 inRow;
  TMoreGamesRow* row = IsOnRows(static_cast<float>(point.y)) ? FindRow(point, inRow) : nullptr;
  if (row) row->Release(inRow);
  // Released anywhere, nothing stays pressed.
  ResetRows();
}

void TMoreGamesList::ResetRows() {
  for (const auto& row : rows) row->Reset();
}

void TMoreGamesList::EndMousePress() {
  mouse = TMousePress();
  SetMouseTracking(false);
}

bool TMoreGamesList::OnMouseDown(const FW51::TPoint& local) {
  const FW51::TPoint point = ScreenPoint(local);
  const bool pressed = PressRows(point);
  if (FromFinger() || static_cast<float>(point.y) < pressTop) return pressed;
  // The mouse's press is followed to its release wherever it goes: a click, or a drag.
  mouse = TMousePress{true, false, false, point, point};
  SetMouseTracking(true);
  // True even where no button was hit, so a drag can begin between the buttons too.
  return true;
}

bool TMoreGamesList::OnMouseMove(const FW51::TPoint& local) {
  const FW51::TPoint point = ScreenPoint(local);
  if (!FromFinger() && mouse.held) {
    const int dx = point.x - mouse.start.x;
    const int dy = point.y - mouse.start.y;
    const int radius = FW51::TTapSwipeGesture::GetTapRadius();
    // Squared lengths save the root: with a radius of 10, an offset of 6 and 8 gives 100 and
    // already starts the drag. Coming back inside the radius does not make it a click again.
    if (!mouse.dragging && dx * dx + dy * dy >= radius * radius) {
      // A drag, not a click: the pressed look goes.
      mouse.dragging = true;
      mouse.cancelled = true;
      ResetRows();
    }
    if (mouse.dragging) {
      // The first step covers the whole way from the press: pressed at y 400 and first beyond the
      // radius at 370, the list scrolls by -30.
      if (swipeGesture) {
        swipeGesture->ScrollBy(FW51::TVec2(static_cast<float>(point.x - mouse.last.x),
                                           static_cast<float>(point.y - mouse.last.y)));
      }
      mouse.last = point;
      return true;
    }
  }
  FW51::TVec2 inRow;
  if (TMoreGamesRow* row = FindRow(point, inRow)) row->Move(inRow);
  return true;
}

bool TMoreGamesList::OnMouseUp(const FW51::TPoint& local) {
  const FW51::TPoint point = ScreenPoint(local);
  if (FromFinger()) {
    ReleaseRows(point);
    return true;
  }
  // Only the release of a press on the list that neither dragged nor left it is a click.
  const bool click = mouse.held && !mouse.cancelled;
  // Clears the flags that click was worked out from, so it has to come after that line.
  EndMousePress();
  if (click) {
    ReleaseRows(point);
  } else {
    ResetRows();
  }
  return true;
}

bool TMoreGamesList::OnMouseButton(const FW51::TPoint&, int button) {
  const float notch = button == FW51::TEvent::kWheelUp     ? 1.0f
                      : button == FW51::TEvent::kWheelDown ? -1.0f
                                                           : 0.0f;
  // The exact comparison holds because notch is one of three literals; zero means a button other
  // than the wheel, which is left unhandled.
  if (notch == 0.0f || !swipeGesture) return false;
  // Up shows the rows above, as a finger drawing the list down does.
  swipeGesture->ScrollBy(FW51::TVec2(0.0f, notch * static_cast<float>(kWheelStep)));
  return true;
}

bool TMoreGamesList::OnMouseLeave() {
  ResetRows();
  if (FromFinger() || !mouse.held) return true;
  const FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  // Without a manager the pointer counts as gone, and a later release finds no held press to click
  // with.
  if (manager && manager->IsHeldPointerLeaving()) {
    // Dragged off the list: the drag goes on, the click is gone.
    mouse.cancelled = true;
  } else {
    EndMousePress();
  }
  return true;
}
