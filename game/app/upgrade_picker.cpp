/*
 * Puts up to one offer in each shelf slot of a restaurant upgrade screen and carries out the
 * purchase of one of them. Setup chooses the offers, copies them into per-slot arrays and builds
 * the windows; button presses then reach OnMessage, where one press selects an offer and a second
 * press on it, or the buy button, buys it. Hovering only changes the description, through
 * OnOfferHeld. Buy applies the upgrade at once but leaves the closing change of the screen to a
 * delayed task on the modal window, which calls FinishPurchase. Picker and task point at each
 * other, so whichever is destroyed first clears the other's pointer.
 */
#include "game/app/upgrade_picker.h"

#include <cstdlib>
#include <string>

#include "core/platform.h"
#include "core/string_table.h"
#include "game/screens/mouse_cursor.h"
#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/session/upgrade_catalog.h"
#include "game/sim/game.h"
#include "render/texture.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/text.h"
#include "windows/window_manager.h"

using FW51::str;

namespace {

constexpr const char kButtonPrefix[] = "upgrade";
// The picture names also begin with the button prefix, so finding the prefix in a name does not
// yet make it a slot button; SlotOf rejects them for want of a number.
constexpr const char kImagePrefix[] = "upgradeimage";
constexpr const char kImageOverPrefix[] = "upgradeimageover";
constexpr const char kItemPrefix[] = "item";
constexpr const char kCheckName[] = "endlesscheck";
constexpr const char kDescription[] = "descrip";
constexpr const char kContinue[] = "continue";
constexpr const char kBuy[] = "buy";
// The shelf's title, and what it says once the purchase is done.
constexpr const char kTitle[] = "title";
constexpr const char kBoughtTitle[] = "upgrades.bought";
constexpr const char kHighlightSuffix[] = "_a";
constexpr const char kNameSuffix[] = ".name";
constexpr const char kDescriptionSuffix[] = ".description";
constexpr const char kTableName[] = "powerup.newtable.name";
constexpr const char kTableDescription[] = "powerup.newtable.description";
// The inventory line of the tables bought: one, or more with their number.
constexpr const char kTableInventory[] = "tables";
constexpr const char kOneTableBought[] = "powerup.newtable.inventory";
constexpr const char kTablesBought[] = "powerup.newtables.inventory";
// The game window's children that announce an upgrade.
constexpr const char* kGameAnnouncements[] = {"upgrade", "upgradeanim"};
// The inventory texts, each named after its upgrade.
constexpr const char* kInventory[] = {"drinks", "podium", "maitred", "stereo",
                                      "shoes",  "bench",  "oven",    "heatlamp"};
// The tutorial offers' catalogue indexes, in slot order.
constexpr int kTutorialUpgrades[] = {2, 3};
// Where the offers stand: the centre of slot s is (kSlotX + kSlotStep * s, kSlotY).
constexpr float kSlotX = 230;
constexpr float kSlotStep = 152;
constexpr float kSlotY = 140;
// Added to the y of the offer pictures and buttons only; the check mark in Buy is centred on
// kSlotY itself.
constexpr float kSlotDrop = 3;
// Distance from the slot's centre to the check mark's left edge, used instead of half the mark's
// width. For slot 2 the edge is at 230 + 2 * 152 - 50 = 484.
constexpr float kCheckLeft = 50;

str Numbered(const char* prefix, int n) { return str((prefix + std::to_string(n)).c_str()); }

str Text(const str& label, const str& argument = str()) {
  FW51::TStringTable* strings = FW51::TPlatform::GetStrings();
  return strings ? strings->GetString(label, argument) : str(FW51::TStringTable::kMissingText);
}

std::shared_ptr<FW51::TTexture> Texture(const str& name) {
  // An empty name means an empty slot, so it gives no texture without a lookup.
  return name.IsEmpty() ? nullptr : FW51::TTexture::Get(name);
}

// A picture window of the texture (none: an empty picture), hidden and disabled when asked.
FW51::TImage* MakeImage(const std::shared_ptr<FW51::TTexture>& texture) {
  auto* image = new FW51::TImage(1);
  image->SetTexture(texture, 1.0f);
  return image;
}

// The next level of the upgrade, null when every level is bought.
const TUpgradeLevel* NextLevel(const TUpgrade& upgrade) {
  // Levels are bought in order, so the count of owned levels is also the index of the next one:
  // with one level owned the offer is levels[1]. The check comes first because a fully bought
  // upgrade has no entry at that index.
  return upgrade.HasUpgradesLeft() ? &upgrade.levels[upgrade.ownedLevel] : nullptr;
}

// The slot a button name names: "upgrade" and a number; -1 for anything else.
int SlotOf(const str& name) {
  // The prefix is skipped by length, not compared, as OnMessage has already looked for it.
  // "upgrade2" leaves "2" and gives 2; "upgradeimage0" leaves "image0", where strtol reads no
  // digit, and gives -1. Trailing characters and numbers from kSlots up are refused too, so a
  // result of 0 or more can index the slot arrays.
  const std::string text = name.c_str();
  const size_t prefix = sizeof(kButtonPrefix) - 1;
  if (text.size() <= prefix) return -1;
  const char* digits = text.c_str() + prefix;
  char* end = nullptr;
  const long slot = std::strtol(digits, &end, 10);
  if (end == digits || *end != '\0' || slot < 0 || slot >= TUpgradePicker::kSlots) return -1;
  return static_cast<int>(slot);
}

}  // namespace

TUpgradeButton::TUpgradeButton(TUpgradePicker* picker, int slot) : picker(picker), slot(slot) {
  SetType(kPush);
}

void TUpgradeButton::OnStateChanged(int newState, int oldState) {
  // Any state but normal counts as held, so hovering and pressing both bring up the offer's
  // description.
  if (picker) picker->OnOfferHeld(slot, newState != kNormal);
  TTextDropButton::OnStateChanged(newState, oldState);
}

// Keeps the image of the button's normal layer with both its textures, so that SetSelected can
// swap them. The pressed and hover layers show the highlight already and need no swap.
void TUpgradeButton::SetPictures(FW51::TImage* image, const std::shared_ptr<FW51::TTexture>& normal,
                                 const std::shared_ptr<FW51::TTexture>& highlight) {
  normalImage = image;
  picture = normal;
  lit = highlight;
}

void TUpgradeButton::SetSelected(bool on) {
  selected = on;
  // An offer without a lit picture keeps its own.
  if (normalImage && lit) normalImage->SetTexture(on ? lit : picture, 1.0f);
  InvalidateScreen();
}

TUpgradeTask::TUpgradeTask(TUpgradePicker* picker) : picker(picker) {
  Schedule(kDelayMs, kAfterRun);
}

TUpgradeTask::~TUpgradeTask() {
  // Clears the picker's pointers only if they still refer to this task, so the picker's destructor
  // does not later reach for a task that is gone.
  if (picker && picker->task == this) {
    picker->task = nullptr;
    picker->taskOwner = nullptr;
  }
}

bool TUpgradeTask::Run() {
  // The pointer is null once the picker has been destroyed, and then there is nothing left to
  // finish.
  if (picker) picker->FinishPurchase();
  return false;
}

TUpgradePicker::TUpgradePicker() : check(FW51::TTexture::Get(kCheckTexture)) {}

TUpgradePicker::~TUpgradePicker() {
  if (!task) return;
  // Must come before the delete: with its pointer cleared, the task's destructor does not write
  // back into the picker, and a task that stays alive does nothing when it runs. The task is
  // deleted here only if its owner reports that it was removed.
  task->picker = nullptr;
  if (taskOwner && taskOwner->RemoveTask(task)) delete task;
  task = nullptr;
  taskOwner = nullptr;
}

void TUpgradePicker::Setup(TGame* game, bool tutorial) {
  Setup(game, tutorial, game && game->HasNextLayout());
}

void TUpgradePicker::Setup(TGame* setupGame, bool tutorial, bool nextLayout) {
  game = setupGame;
  if (!game) return;
  const std::array<TOffer, kSlots> offers = ChooseOffers(tutorial, nextLayout);
  // The arrays are filled before any slot is built, since BuildSlot reads icons. The offers
  // themselves are local, and later steps, such as ShowDescription and Buy, use these copies.
  for (int slot = 0; slot < kSlots; ++slot) {
    ids[slot] = offers[slot].id;
    icons[slot] = offers[slot].icon;
    descriptions[slot] = offers[slot].description;
  }
  for (int slot = 0; slot < kSlots; ++slot) BuildSlot(slot, offers[slot].name);
  EnableNamedWindow(kContinue, 0);
  EnableNamedWindow(kBuy, 0);
  for (const char* child : kGameAnnouncements) EnableChildWindow(game, child, 0);
  InvalidateScreen();
  RefreshInventory();
}

std::array<TUpgradePicker::TOffer, TUpgradePicker::kSlots> TUpgradePicker::ChooseOffers(
    bool tutorial, bool nextLayout) {
  std::array<TOffer, kSlots> offers;
  const std::vector<TUpgrade>& upgrades = game->GetUpgradeCatalog().GetUpgrades();
  TGameSession* session = TGameSession::GetInstance();
  // The fixed tutorial offers need both endless mode and the tutorial flag; a tutorial in another
  // mode gets the random choice below. The table offer is not made on the tutorial path.
  const bool endless = session && session->GetCurrentGameMode() == TGameSession::kEndlessMode;

  if (endless && tutorial) {
    // A catalogue too short for an offer, or an upgrade bought out, leaves its slot empty.
    for (int slot = 0; slot < static_cast<int>(std::size(kTutorialUpgrades)); ++slot) {
      const size_t index = static_cast<size_t>(kTutorialUpgrades[slot]);
      if (index >= upgrades.size()) continue;
      const TUpgradeLevel* level = NextLevel(upgrades[index]);
      if (!level) continue;
      offers[slot] = {upgrades[index].id, level->icon, Text(level->name), Text(level->description)};
    }
    return offers;
  }

  int first = 0;
  if (nextLayout) {
    offers[0] = {TUpgradeCatalog::kTableId, kTableIcon, Text(kTableName), Text(kTableDescription)};
    first = 1;
  }
  // An empty catalogue has nothing to offer, so no number is drawn.
  if (upgrades.empty() || !session) return offers;
  const size_t count = upgrades.size();
  for (int slot = first; slot < kSlots; ++slot) {
    // One number is drawn for each slot, whether or not an offer is found. The search walks on
    // from there and wraps round, trying each upgrade once: with 5 upgrades and a draw of 13 it
    // starts at 3 and goes 3, 4, 0, 1, 2. If none fits, the slot stays empty.
    const size_t start = session->GetRandom().GenRand() % count;
    for (size_t step = 0; step < count; ++step) {
      const TUpgrade& upgrade = upgrades[(start + step) % count];
      const TUpgradeLevel* level = NextLevel(upgrade);
      // An icon already offered (an empty slot's included) is passed over.
      if (!level || level->icon == offers[0].icon || level->icon == offers[1].icon) continue;
      const str name = level->name;
      offers[slot] = {upgrade.id, level->icon, Text(name + kNameSuffix),
                      Text(name + kDescriptionSuffix)};
      break;
    }
  }
  return offers;
}

void TUpgradePicker::BuildSlot(int slot, const str& offerName) {
  auto* button = new TUpgradeButton(this, slot);
  button->SetName(Numbered(kButtonPrefix, slot));

  const std::shared_ptr<FW51::TTexture> picture = Texture(icons[slot]);
  // The suffix is added only to a real icon name; otherwise an empty slot would ask for a texture
  // named by the suffix alone.
  const std::shared_ptr<FW51::TTexture> highlight =
      Texture(icons[slot].IsEmpty() ? str() : icons[slot] + kHighlightSuffix);
  int w = 0;
  int h = 0;
  if (picture) {
    w = static_cast<int>(picture->GetWidth());
    h = static_cast<int>(picture->GetHeight());
    button->SetSize(w, h);
  }
  // Turns the slot's centre into a top left corner. A 64 by 80 picture in slot 1 goes to x = 230 +
  // 152 - 32 = 350 and y = 140 - 40 + 3 = 103.
  const int x =
      static_cast<int>(kSlotX + kSlotStep * static_cast<float>(slot) - static_cast<float>(w / 2));
  const int y = static_cast<int>(kSlotY - static_cast<float>(h / 2) + kSlotDrop);
  if (picture) {
    const struct {
      const char* prefix;
      const std::shared_ptr<FW51::TTexture>& texture;
    } pictures[] = {{kImagePrefix, picture}, {kImageOverPrefix, highlight}};
    for (const auto& shown : pictures) {
      FW51::TImage* image = MakeImage(shown.texture);
      image->SetName(Numbered(shown.prefix, slot));
      image->SetSize(w, h);
      AddChild(image, true);
      image->SetPosition(x, y);
      // Both pictures lie switched off at the button's place until Buy turns the buttons off and
      // shows one of them per slot instead.
      EnableWindow(image, 0);
    }
  }
  // Normal, pressed and hover pictures.
  const std::shared_ptr<FW51::TTexture>* layers[] = {&picture, &highlight, &highlight};
  for (int layer = 0; layer < static_cast<int>(std::size(layers)); ++layer) {
    button->SetLayer(layer);
    FW51::TImage* image = MakeImage(*layers[layer]);
    button->AddChild(image, true);
    if (layer == 0) button->SetPictures(image, picture, highlight);
  }
  AddChild(button, true);
  button->SetPosition(x, y);

  // The item texts count from 1 and the slots from 0, so slot 0 fills "item1".
  if (auto* item = FW51::window_cast<FW51::TText>(FindChild(Numbered(kItemPrefix, slot + 1), -1))) {
    item->SetLabel(offerName);
  }
}

bool TUpgradePicker::OnMessage(FW51::TMessage* message) {
  if (!message || message->type != FW51::TMessage::kButtonPress) return false;
  if (message->name == kBuy) {
    // With nothing selected the press is still reported as handled, but buys nothing.
    if (selected < 0) return true;
    pressed = selected;
  } else {
    if (std::string(message->name.c_str()).find(kButtonPrefix) == std::string::npos) return false;
    const int slot = SlotOf(message->name);
    if (slot < 0) return false;
    pressed = slot;
  }
  if (FW51::TModalWindow* modal = GetModalParent()) modal->RemoveMouseTracker(this);
  // A slot button needs two presses: the first on slot 1 selects it, the next on slot 1 buys,
  // while one on slot 2 moves the selection. The buy button sets pressed to the selection above,
  // so it passes this test at once.
  if (selected < 0 || selected != pressed) {
    Select(pressed);
    return true;
  }
  // Clears the highlight and switches the buy button off before the purchase. Buy therefore works
  // from pressed, which this call leaves alone.
  Select(-1);
  Buy();
  return true;
}

void TUpgradePicker::Select(int slot) {
  // A slot of -1 matches no button, so it clears each highlight and turns the buy button off.
  selected = slot;
  for (int s = 0; s < kSlots; ++s) {
    if (auto* button = dynamic_cast<TUpgradeButton*>(FindChild(Numbered(kButtonPrefix, s), -1)))
      button->SetSelected(s == slot);
  }
  EnableNamedWindow(kBuy, slot >= 0 ? 1 : 0);
  ShowDescription();
}

void TUpgradePicker::OnOfferHeld(int slot, bool on) {
  if (on) {
    held = slot;
  } else if (held == slot) {
    held = -1;
  }
  ShowDescription();
}

void TUpgradePicker::ShowDescription() {
  auto* text = FW51::window_cast<FW51::TText>(FindChild(kDescription, -1));
  if (!text) return;
  // The held offer goes before the selected one: with slot 2 selected and the pointer on slot 0,
  // the text is that of slot 0, and it returns to slot 2 when the pointer leaves. With neither,
  // the text is emptied.
  const int shown = held >= 0 ? held : selected;
  text->SetLabel(shown >= 0 && shown < kSlots ? descriptions[shown] : str());
  InvalidateScreen();
}

void TUpgradePicker::Buy() {
  if (check) {
    FW51::TImage* image = MakeImage(check);
    image->SetName(kCheckName);
    const unsigned height = check->GetHeight();
    image->SetSize(static_cast<int>(check->GetWidth()), static_cast<int>(height));
    AddChild(image, true);
    image->SetPosition(
        static_cast<int>(kSlotX + kSlotStep * static_cast<float>(pressed) - kCheckLeft),
        static_cast<int>(kSlotY - static_cast<float>(height / 2)));
  }
  InvalidateScreen();
  // The buttons go off so that no further press can change pressed, which FinishPurchase still
  // reads. The still pictures take their place, the bought one highlighted.
  for (int slot = 0; slot < kSlots; ++slot) EnableNamedWindow(Numbered(kButtonPrefix, slot), 0);
  for (int slot = 0; slot < kSlots; ++slot) {
    EnableNamedWindow(Numbered(slot == pressed ? kImageOverPrefix : kImagePrefix, slot), 1);
  }
  TMouseCursor::GetInstance()->SetCursor(TMouseCursor::kArrow);
  if (game) game->GetUpgradeCatalog().BuyUpgrade(ids[pressed], game);

  FW51::TModalWindow* modal = GetModalParent();
  // A task still pending will finish the purchase, so no second one is added. The owner is kept
  // beside it so that the destructor can withdraw the task from the same modal window.
  if (!modal || task) return;
  task = new TUpgradeTask(this);
  taskOwner = modal;
  modal->AddTask(task);
}

void TUpgradePicker::FinishPurchase() {
  // The names are written out for slots 0 to 2 and items 1 to 3, so they must be extended if
  // kSlots grows.
  static constexpr const char* kHidden[] = {"upgradeimage0",
                                            "upgradeimage1",
                                            "upgradeimage2",
                                            "upgradeimageover0",
                                            "upgradeimageover1",
                                            "upgradeimageover2",
                                            kCheckName,
                                            "item1",
                                            "item2",
                                            "item3",
                                            kBuy};
  // The shelf is empty now: the title says what was bought, not to pick.
  const auto* item =
      FW51::window_cast<FW51::TText>(FindChild(Numbered(kItemPrefix, pressed + 1), -1));
  if (auto* title = FW51::window_cast<FW51::TText>(FindChild(kTitle, -1)))
    title->SetLabel(Text(kBoughtTitle, item ? item->GetLabel() : str()));
  for (const char* name : kHidden) EnableNamedWindow(name, 0);
  EnableNamedWindow(kContinue, 1);
  RefreshInventory();
  InvalidateScreen();
}

void TUpgradePicker::RefreshInventory() {
  if (game) {
    // Each name serves twice: it finds the text window and is the key for the catalogue's
    // inventory text. Windows absent from the screen are skipped.
    for (const char* name : kInventory) {
      if (auto* text = FW51::window_cast<FW51::TText>(FindChild(name, -1))) {
        text->SetLabel(game->GetUpgradeCatalog().GetInventoryText(name));
      }
    }
    if (auto* text = FW51::window_cast<FW51::TText>(FindChild(kTableInventory, -1)))
      text->SetLabel(TablesBoughtText(game->GetUpgradeTuning().tablesAdded));
  }
  InvalidateScreen();
}

str TUpgradePicker::TablesBoughtText(int tables) {
  // No tables gives an empty line, 1 the singular text, and 3 the plural text with "3" as its
  // argument.
  if (tables <= 0) return str();
  return tables == 1 ? Text(kOneTableBought) : Text(kTablesBought, str::Format("%d", tables));
}
