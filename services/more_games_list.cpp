#include "services/more_games_list.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/platform.h"
#include "platform/coordinate_scaling.h"
#include "render/draw_params.h"
#include "render/renderer.h"
#include "services/json_reader.h"
#include "services/more_games.h"
#include "services/more_games_row.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "services/tap_swipe_gesture.h"
#include "windows/swipe_position_gesture.h"
#include "windows/touch_dispatcher.h"

namespace {

using FW51::str;

constexpr const char kCampaignArray[] = "moregames";
constexpr const char kIPadLimitDoubleScaling[] = "kludgedoublescaling";
constexpr int kIPadLimit = 224;
constexpr int kPortraitLimit = 495;
constexpr int kLandscapeLimit = 462;

const FW51::TDrawParams& Origin() {
  static const FW51::TDrawParams origin(FW51::TVec2(0.0f, 0.0f), 1.0f, 1.0f, 0);
  return origin;
}

// ScaleCoordinate of the limit, halved with "kludgedoublescaling".
int PhoneLimit(int limit) {
  const int scaled = FW51::ScaleCoordinate(limit);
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
    static const int portrait = PhoneLimit(kPortraitLimit);
    return portrait;
  }
  static const int landscape = PhoneLimit(kLandscapeLimit);
  return landscape;
}

void TMoreGamesList::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  const char* text = network ? network->GetMoreGamesText() : nullptr;
  Json::Value file;
  const Json::Value* chosen = nullptr;
  if (text && ParseJsonText(text, file)) {
    chosen = TPromotionalNetwork::SelectByConditions(JsonMember(file, kCampaignArray));
    campaign = chosen ? JsonText(*chosen, "campaign") : str();
  }

  const promo::TSize render = promo::GetRenderSize();
  int total = 0;
  const Json::Value& objects = chosen ? JsonMember(*chosen, "row") : Json::Value::nullSingleton();
  if (objects.isArray()) {
    for (const Json::Value& object : objects) {
      if (!object.isObject()) continue;
      auto row = TMoreGamesRow::Create(0);
      row->Setup(static_cast<unsigned>(rows.size()), object, this);
      // A row takes its size from its background: without one it is left out.
      if (!row->HasBackground()) continue;
      row->SetScale(static_cast<float>(render.w) / row->GetWidth());
      const float h = row->GetHeight();
      row->Layout(static_cast<int>(static_cast<float>(render.w) * 0.5f),
                  static_cast<int>(h * 0.5f + static_cast<float>(rows.size()) * h));
      total = static_cast<int>(static_cast<float>(total) + h);
      rows.push_back(row);
    }
  }

  const int visible = std::min(total, GetVisibleLimit());
  if (FW51::TWindow* container = GetParent()) container->SetSize(render.w, visible);
  SetPosition(0, 0);
  SetSize(render.w, total);
  const int header = network ? network->GetHeaderHeight() : 0;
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

FW51::TPoint TMoreGamesList::ScreenPoint(const FW51::TPoint& local) const {
  FW51::TPoint point = local;
  LocalToGlobal(point);
  return point;
}

bool TMoreGamesList::OnMouseDown(const FW51::TPoint& local) {
  const FW51::TPoint point = ScreenPoint(local);
  const auto y = static_cast<float>(point.y);
  if (y < pressTop) {
    FW51::TWindow* container = GetParent();
    if (auto* dialog =
            FW51::window_cast<TMoreGames>(container ? container->GetParent() : nullptr)) {
      dialog->Close();
    }
    if (tapSwipeGesture)
      FW51::TTouchDispatcher::GetInstance()->RemoveHandler(tapSwipeGesture.get());
    return false;
  }
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  const float header = network ? static_cast<float>(network->GetHeaderHeight()) : 0.0f;
  // On the more-games button above the list.
  if (y > pressTop && y < pressTop + header) return false;
  FW51::TVec2 inRow;
  TMoreGamesRow* row = FindRow(point, inRow);
  return row && row->Press(inRow);
}

bool TMoreGamesList::OnMouseMove(const FW51::TPoint& local) {
  const FW51::TPoint point = ScreenPoint(local);
  FW51::TVec2 inRow;
  if (TMoreGamesRow* row = FindRow(point, inRow)) row->Move(inRow);
  return true;
}

bool TMoreGamesList::OnMouseUp(const FW51::TPoint& local) {
  const FW51::TPoint point = ScreenPoint(local);
  if (static_cast<float>(point.y) < pressTop) return true;
  FW51::TVec2 inRow;
  if (TMoreGamesRow* row = FindRow(point, inRow)) row->Release(inRow);
  return true;
}

bool TMoreGamesList::OnMouseLeave() {
  for (const auto& row : rows) row->Reset();
  return true;
}
