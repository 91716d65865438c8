#pragma once
// The upgrade picker (window type "UpgradePicker"): after an endless level the player picks one
// of up to three upgrades of the game window's catalogue. Each offer is a button showing the
// picture of the upgrade's next level with its name below; the first press of an offer selects
// it: its picture is lit and its description stays shown, and "buy" appears. A second press of
// the same offer, or "buy", buys it: a check mark goes on it, the purchase applies to the
// running game, and half a second later the offers give way to the "continue" button and the
// inventory texts are brought up to date. Nothing is paid.
//
// Names it relies on: from its window file "descrip" (the description text), "item1" to "item3"
// (the offers' names), "buy", "continue" and the inventory texts "drinks", "podium", "maitred",
// "stereo", "shoes", "bench", "oven", "heatlamp" and "tables"; it makes "upgrade0" to "upgrade2"
// (the offer buttons), "upgradeimage0" to "upgradeimage2", "upgradeimageover0" to
// "upgradeimageover2" and "endlesscheck"; it hides the game window's children "upgrade" and
// "upgradeanim".
#include <array>
#include <memory>

#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "game/screens/text_drop_button.h"
#include "script/anim_task.h"

namespace FW51 {
class TImage;
class TModalWindow;
class TText;
class TTexture;
}  // namespace FW51

class TGame;
class TUpgradePicker;

// The button of one offer: it tells its picker when it is held or hovered, and shows its lit
// picture while it is the selected offer.
class TUpgradeButton : public TTextDropButton {
 public:
  // A push button of the picker's slot; the picker outlives it (it is the button's parent).
  TUpgradeButton(TUpgradePicker* picker, int slot);
  void OnStateChanged(int newState, int oldState) override;
  // The picture window of the normal state and the two pictures it shows.
  void SetPictures(FW51::TImage* normalImage, const std::shared_ptr<FW51::TTexture>& picture,
                   const std::shared_ptr<FW51::TTexture>& lit);
  void SetSelected(bool on);
  bool IsSelected() const { return selected; }
  // The picture window of the normal state; null before SetPictures.
  FW51::TImage* GetNormalImage() const { return normalImage; }

 private:
  TUpgradePicker* picker;
  int slot;
  bool selected = false;
  FW51::TImage* normalImage = nullptr;
  std::shared_ptr<FW51::TTexture> picture;
  std::shared_ptr<FW51::TTexture> lit;
};

// Ends a purchase 500 ms after it, once, on the platform's millisecond time.
class TUpgradeTask : public FW51::TAnimTask {
 public:
  static constexpr int kDelayMs = 500;

  explicit TUpgradeTask(TUpgradePicker* picker);
  // Tells its picker that it is gone.
  ~TUpgradeTask() override;
  // The end of the purchase; false, so it runs once.
  bool Run() override;

 private:
  friend class TUpgradePicker;
  TUpgradePicker* picker;
};

class TUpgradePicker : public TScreenIdentity<TUpgradePicker> {
 public:
  static constexpr const char* kClassName = "TUpgradePicker";
  static constexpr const char* kTypeName = "UpgradePicker";
  static constexpr int kSlots = 3;
  // The check mark, and the new-table offer's picture.
  static constexpr const char* kCheckTexture = "upgrades/endshop_check";
  static constexpr const char* kTableIcon = "upgrades/endshop_table";

  // Takes the check mark's texture.
  TUpgradePicker();
  // Takes a pending purchase task off its modal window.
  ~TUpgradePicker() override;

  // Draws nothing itself; the children draw as usual.
  void Draw() override {}
  // Chooses the offers from the game window's catalogue and builds the buttons and pictures;
  // once per picker. Tutorial offers (an endless game whose tutorial runs) are the catalogue's
  // third and fourth upgrades; otherwise a further table layout takes slot 0 and the other
  // slots are drawn from the session's generator.
  void Setup(TGame* game, bool tutorial);
  // As Setup, with whether the level has a further table layout given.
  void Setup(TGame* game, bool tutorial, bool nextLayout);
  // The presses of the offer buttons ("upgrade0" to "upgrade2"): the first selects, a second of
  // the same offer, or "buy", buys it. Other messages, and a slot outside 0 to 2, are not
  // consumed.
  bool OnMessage(FW51::TMessage* message) override;
  // The inventory texts from the catalogue, and the line of the tables bought ("tables").
  void RefreshInventory();
  // The inventory line of that many tables bought; empty for none.
  static FW51::str TablesBoughtText(int tables);
  // An offer button held or hovered (on) or let go: the description shows the held offer's,
  // else the selected offer's, else nothing.
  void OnOfferHeld(int slot, bool on);

  const FW51::str& GetOfferId(int slot) const { return ids[slot]; }
  const FW51::str& GetOfferIcon(int slot) const { return icons[slot]; }
  const FW51::str& GetOfferDescription(int slot) const { return descriptions[slot]; }
  int GetSelectedSlot() const { return selected; }
  int GetPressedSlot() const { return pressed; }
  const TUpgradeTask* GetTask() const { return task; }

 private:
  friend class TUpgradeTask;

  struct TOffer {
    FW51::str id;
    FW51::str icon;
    FW51::str name;
    FW51::str description;
  };

  std::array<TOffer, kSlots> ChooseOffers(bool tutorial, bool nextLayout);
  void BuildSlot(int slot, const FW51::str& offerName);
  void Select(int slot);
  void ShowDescription();
  void Buy();
  // The end of a purchase.
  void FinishPurchase();

  std::array<FW51::str, kSlots> ids;
  std::array<FW51::str, kSlots> icons;
  std::array<FW51::str, kSlots> descriptions;
  std::shared_ptr<FW51::TTexture> check;
  int held = -1;
  int pressed = -1;
  TGame* game = nullptr;
  int selected = -1;
  // The purchase's task and the modal window whose list owns it; null once it is gone.
  TUpgradeTask* task = nullptr;
  FW51::TModalWindow* taskOwner = nullptr;
};
