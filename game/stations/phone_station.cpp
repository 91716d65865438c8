/*
 * Runs the phone that calls a helper into the restaurant. Use opens a panel through ShowPanel,
 * which works out one helper kind per slot and stores it in slotKinds; CallHelper later turns a
 * slot number back into a kind from that array, so a slot reaches nobody until the panel has been
 * set up. A call starts the helper's duty, closes the panel and clears enabled, which stops hits,
 * use and drawing of the phone. Leaving the phone closes the panel without spending the call.
 */
#include "game/stations/phone_station.h"

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/lua_helpers.h"
#include "game/sim/score_manager.h"
#include "game/stations/bus_boy.h"
#include "game/stations/drink_server.h"
#include "game/stations/drink_station.h"
#include "game/stations/entertainer.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/hostess.h"
#include "game/stations/nelo.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "windows/image.h"
#include "windows/text.h"
#include "windows/window.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace {

constexpr const char* kIdle = "Idle";
constexpr const char* kCharge = "Charge1";
constexpr const char* kMain = "main";
constexpr const char* kButton = "phone%d";
// Under each button its helper's name and what the helper does, from the string table by kind.
constexpr const char* kNameWindow = "phonename%d";
constexpr const char* kAboutWindow = "phoneabout%d";
// Indexed by helper kind, as is kButtonArt, so both must keep the order of the present list in
// Columns and of the eCall values.
constexpr const char* kHelperLabels[] = {"phone.busboy", "phone.drinkserver", "phone.hostess",
                                         "phone.entertainer"};
constexpr const char* kNameSuffix = ".name";
constexpr const char* kAboutSuffix = ".about";
// A helper the restaurant has but the day does not offer: its portrait dimmed, and this text.
constexpr const char* kAwayWindow = "phoneaway%d";
constexpr const char* kNotTodayLabel = "phone.nottoday";
constexpr float kAwayAlpha = 0.35f;
constexpr const char* kImages[] = {"image0", "image1", "image2"};
// The button pictures of each helper kind: "_a" for the first image, "_b" for the others; the
// entertainer's are the restaurant's own.
constexpr const char* kButtonArt[] = {"ui/phone_busser", "ui/phone_drinkserver",
                                      "ui/phone_hostess", "ui/phone_entertainer"};

// The kind must be a real one, since it indexes the table unchecked; kNoHelper must be filtered
// out by the caller. The entertainer's name goes to RestaurantArt as an argument of "%s", so it is
// not itself read as a format.
FW51::str ButtonArt(int kind, const char* suffix) {
  const FW51::str art = FW51::str(kButtonArt[kind]) + suffix;
  return kind == TPhoneStation::eCallEntertainer ? RestaurantArt("%s", art.c_str()) : art;
}

// Without a platform or string table the result is empty, which makes SetSlotText hide the window
// instead of showing a blank one.
FW51::str Label(const FW51::str& label) {
  const FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  FW51::TStringTable* strings = platform ? platform->GetStringTable() : nullptr;
  return strings ? strings->GetString(label) : FW51::str();
}

// The slot's text window of the panel set to the text and shown, or hidden without a text.
void SetSlotText(FW51::TWindow* panel, const char* format, int slot, const FW51::str& text) {
  // Slots count from 0 but window names from 1, so slot 0 with "phonename%d" looks for
  // "phonename1".
  auto* window = FW51::window_cast<FW51::TText>(panel->FindChild(FW51::Format(format, slot + 1), -1));
  if (!window) return;
  window->SetLabel(text);
  EnableWindow(window, text.IsEmpty() ? 0 : 1);
}

FW51::TVec2 WideArt(const FW51::TVec2& point) {
  return FW51::TVec2(point.x * TNelo::kWideArtScale, point.y * TNelo::kWideArtScale);
}

}  // namespace

TPhoneStation::TPhoneStation()
    : phone(MakeFloorSprite(kPhoneArt)), poof(MakeFloorSprite(kPoofArt)) {
  phone->PlayAnimation(kIdle);
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindowScript* script = manager ? manager->GetScript() : nullptr;
  // The panel reaches this object through Lua, so the functions are registered only when the
  // window script already has a state.
  if (lua_State* state = script ? script->GetLuaState() : nullptr) RegisterLuaFunctions(state);
  ShowPanel(false);
}

TPhoneStation::~TPhoneStation() = default;

void TPhoneStation::SetHelpers(const std::array<TNelo*, 2>* slots, TBusBoy* boy,
                               TDrinkServer* server, THostess* host, TEntertainer* performer) {
  // Keeps a pointer to the caller's array, not a copy: later changes to its entries are seen here,
  // and the array must stay alive as long as the station may use it.
  heroines = slots;
  busBoy = boy;
  drinkServer = server;
  hostess = host;
  entertainer = performer;
}

void TPhoneStation::Reset() {
  phone->PlayAnimation(kIdle);
  ShowPanel(false);
  slotKinds.fill(kNoHelper);
  helperCalled = false;
  poof->StopAnimation();
}

void TPhoneStation::Tick() {
  phone->Advance();
  poof->Advance();
}

void TPhoneStation::SetPlace(const FW51::TPoint& point, const FW51::TPoint& stand) {
  position = point;
  standPoint = stand;
}

// Packs the helpers the restaurant has to the left, in kind order, and fills the rest with
// kNoHelper. With just a drink server and a hostess the result is {1, 2, kNoHelper, kNoHelper} and
// count is 2.
std::array<int, TPhoneStation::kSlots> TPhoneStation::Columns(int* count) const {
  std::array<int, kSlots> kinds{kNoHelper, kNoHelper, kNoHelper, kNoHelper};
  int n = 0;
  const bool present[kSlots] = {busBoy != nullptr, drinkServer != nullptr, hostess != nullptr,
                                entertainer && entertainer->HasArt()};
  for (int kind = 0; kind < kSlots; ++kind) {
    if (present[kind]) kinds[static_cast<size_t>(n++)] = kind;
  }
  *count = n;
  return kinds;
}

// Tells whether a helper can be called now, a stricter test than being present in Columns. The two
// differ for the drink server, who needs an enabled drink station, and the hostess, who must be
// available; the bus boy and entertainer are offered whenever they are present.
bool TPhoneStation::IsOffered(int kind) const {
  switch (kind) {
    case eCallBusBoy:
      return busBoy != nullptr;
    case eCallDrinkServer: {
      const TDrinkStation* drinks = drinkServer ? drinkServer->GetDrinkStation() : nullptr;
      return drinks && drinks->IsEnabled();
    }
    case eCallHostess:
      return hostess && hostess->IsAvailable();
    case eCallEntertainer:
      return entertainer && entertainer->HasArt();
    default:
      return false;
  }
}

void TPhoneStation::ShowPanel(bool show) {
  FW51::TWindowManager* manager = FW51::TWindowManager::GetInstance();
  FW51::TWindow* top = manager ? manager->GetTopModal() : nullptr;
  if (!show) {
    // Which panel was opened is not remembered, so every one is hidden. slotKinds is left alone
    // here; Reset and CallHelper clear it themselves.
    for (const char* panel : kPanels) EnableChildWindow(top, panel, 0);
    return;
  }
  int count = 0;
  const std::array<int, kSlots> columns = Columns(&count);
  // The slots are set even without the panel, so a call through the Lua global still works.
  for (int slot = 0; slot < kSlots; ++slot) {
    const int kind = columns[static_cast<size_t>(slot)];
    // A helper who is present but not offered keeps the column and gets kNoHelper as its kind.
    // With a bus boy and an unavailable hostess, columns start {0, 2} while slotKinds start {0,
    // kNoHelper}, so the second slot is drawn but calls nobody.
    slotKinds[static_cast<size_t>(slot)] = IsOffered(kind) ? kind : kNoHelper;
  }
  // Up to two helpers share the first panel, three take index 1 and four take index 2.
  FW51::TWindow* panel = top ? top->FindChild(kPanels[count < 3 ? 0 : count - 2], -1) : nullptr;
  if (!panel) return;
  EnableWindow(panel, 1);
  for (int slot = 0; slot < kSlots; ++slot) {
    const int column = columns[static_cast<size_t>(slot)];
    const bool offered = slotKinds[static_cast<size_t>(slot)] != kNoHelper;
    const FW51::str helper = column != kNoHelper ? FW51::str(kHelperLabels[column]) : FW51::str();
    // An empty column passes the empty string straight on, which hides both texts of the slot
    // without a lookup.
    SetSlotText(panel, kNameWindow, slot, helper.IsEmpty() ? helper : Label(helper + kNameSuffix));
    const FW51::str about = offered ? helper + kAboutSuffix : FW51::str(kNotTodayLabel);
    SetSlotText(panel, kAboutWindow, slot, helper.IsEmpty() ? helper : Label(about));
    // A helper the restaurant has but not today: its portrait dimmed where its button stands.
    auto* away =
        FW51::window_cast<FW51::TImage>(panel->FindChild(FW51::Format(kAwayWindow, slot + 1), -1));
    if (away) {
      const bool dimmed = column != kNoHelper && !offered;
      if (dimmed) {
        away->SetTexture(FW51::TTexture::Get(ButtonArt(column, "_a")), 1.0f);
        away->SetAlpha(kAwayAlpha);
      }
      EnableWindow(away, dimmed ? 1 : 0);
    }
    FW51::TWindow* button = panel->FindChild(FW51::Format(kButton, slot + 1), -1);
    if (!offered) {
      EnableWindow(button, 0);
      continue;
    }
    if (!button) continue;
    EnableWindow(button, 1);
    for (size_t i = 0; i < std::size(kImages); ++i) {
      auto* image = FW51::window_cast<FW51::TImage>(button->FindChild(kImages[i], -1));
      if (image)
        image->SetTexture(FW51::TTexture::Get(ButtonArt(column, i == 0 ? "_a" : "_b")), 1.0f);
    }
  }
}

void TPhoneStation::CallHelper(int slot) {
  // The kind is read before the slots are cleared below, and a slot outside the range counts as
  // kNoHelper rather than indexing the array.
  const int kind = slot >= 0 && slot < kSlots ? slotKinds[static_cast<size_t>(slot)] : kNoHelper;
  // One call per level: a second press reaches nobody.
  slotKinds.fill(kNoHelper);
  switch (kind) {
    case eCallBusBoy:
      if (busBoy) {
        // The entry point is scaled by WideArt before it is handed over; the hostess and
        // entertainer take no position, just the shared dutyTime.
        const FW51::TVec2 at = WideArt(kBusBoyEntry);
        busBoy->StartDuty(at.x, at.y, dutyTime);
        helperCalled = true;
      }
      break;
    case eCallDrinkServer:
      if (drinkServer) {
        const FW51::TVec2 at = WideArt(kDrinkServerEntry);
        drinkServer->StartDuty(at.x, at.y, dutyTime);
        helperCalled = true;
      }
      break;
    case eCallHostess:
      if (hostess) {
        hostess->StartDuty(dutyTime);
        helperCalled = true;
      }
      break;
    case eCallEntertainer:
      if (entertainer) {
        entertainer->Start(dutyTime);
        helperCalled = true;
      }
      break;
    default:
      break;
  }
  // From here on the steps run for any slot, even one that started nobody; helperCalled is what
  // records that a helper really was sent.
  ShowPanel(false);
  if (heroines) {
    // The call does not say which heroine made it, so both are released from the phone; an entry
    // may be null.
    for (TNelo* heroine : *heroines) {
      if (heroine) heroine->SetOnPhone(false);
    }
  }
  enabled = false;
  poof->PlayAnimation(kMain);
}

void TPhoneStation::Draw() {
  TFloorPass pass;
  const FW51::TVec2 at = FloatPoint(position);
  // Drawn regardless of enabled, because CallHelper starts this animation just after disabling the
  // phone and it has to play where the phone stood.
  if (poof->IsAnimating(-1)) poof->Draw(FW51::TDrawParams(at, 1.0f, 1.0f, 0), -1);
  if (enabled) phone->Draw(FW51::TDrawParams(at, 1.0f, 1.0f, FW51::TDrawParams::kFlipHorizontal), -1);
}

FW51::TRect TPhoneStation::GetBounds() { return SpriteBoundsAt(phone, position); }

bool TPhoneStation::HitTest(int, const FW51::TPoint& point, ITutorial*, int* outPart) {
  return HitTestBounds(point, enabled, outPart);
}

// A disabled phone returns false and changes nothing. Otherwise the panel opens, the heroine's
// chain is reset and she is marked as on the phone until CallHelper or OnHeroineLeave releases
// her.
bool TPhoneStation::Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial*, int) {
  if (!enabled) return false;
  ShowPanel(true);
  if (scoreManager && heroine) scoreManager->ResetChain(heroine->GetPlayer(), 0);
  phone->PlayAnimation(kCharge);
  if (heroine) heroine->SetOnPhone(true);
  return true;
}

// Undoes what Use set up but leaves enabled as it is, so a heroine who walks off without calling
// can come back and use the phone again.
void TPhoneStation::OnHeroineLeave(TNelo* heroine) {
  if (heroine) heroine->SetOnPhone(false);
  phone->PlayAnimation(kIdle);
  ShowPanel(false);
}
