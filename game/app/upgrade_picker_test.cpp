/*
 * Drives the upgrade picker through its whole life: offers chosen, an offer selected, bought, and
 * the shop left. The fixture writes a small catalogue and string table, opens a game window with
 * the picker as a modal above it, and replaces the platform clock so that the half-second purchase
 * delay passes only when a test says so. Most tests hand button messages straight to the picker
 * and then read back window flags, labels, owned levels and the pending task; the later ones go
 * through the window manager and simulated mouse input. Offers are drawn from a seeded generator,
 * so tests read which upgrade landed in a slot instead of assuming it, unless the catalogue leaves
 * no choice.
 */
#include "game/app/upgrade_picker.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/session/game_session.h"
#include "game/sim/game.h"
#include "game/testing/app_test_support.h"
#include "render/test_texture.h"
#include "render/texture.h"
#include "script/clock.h"
#include "testing/shell_input.h"
#include "windows/button.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/text.h"

namespace {

using app_test::GameTest;
using FW51::str;
using FW51::testing::TTestTexture;

// The names and descriptions of the test's upgrades.
constexpr const char kStrings[] = R"(<?xml version="1.0"?>
<Workbook><Table>
<Row><Cell><Data>powerup.newtable.name</Data></Cell><Cell><Data>More Tables</Data></Cell></Row>
<Row><Cell><Data>powerup.newtable.description</Data></Cell><Cell><Data>Two more</Data></Cell></Row>
<Row><Cell><Data>a1</Data></Cell><Cell><Data>A one</Data></Cell></Row>
<Row><Cell><Data>a1.name</Data></Cell><Cell><Data>Name A1</Data></Cell></Row>
<Row><Cell><Data>a1.description</Data></Cell><Cell><Data>Does A1</Data></Cell></Row>
<Row><Cell><Data>a1.inventory</Data></Cell><Cell><Data>Have A1</Data></Cell></Row>
<Row><Cell><Data>b1.name</Data></Cell><Cell><Data>Name B1</Data></Cell></Row>
<Row><Cell><Data>b1.description</Data></Cell><Cell><Data>Does B1</Data></Cell></Row>
<Row><Cell><Data>b1.inventory</Data></Cell><Cell><Data>Have B1</Data></Cell></Row>
<Row><Cell><Data>c1</Data></Cell><Cell><Data>C one</Data></Cell></Row>
<Row><Cell><Data>c1.name</Data></Cell><Cell><Data>Name C1</Data></Cell></Row>
<Row><Cell><Data>c1.description</Data></Cell><Cell><Data>Does C1</Data></Cell></Row>
<Row><Cell><Data>c1.inventory</Data></Cell><Cell><Data>Have C1</Data></Cell></Row>
<Row><Cell><Data>c1.tutorial</Data></Cell><Cell><Data>Tutorial C1</Data></Cell></Row>
<Row><Cell><Data>d1</Data></Cell><Cell><Data>D one</Data></Cell></Row>
<Row><Cell><Data>d1.tutorial</Data></Cell><Cell><Data>Tutorial D1</Data></Cell></Row>
<Row><Cell><Data>upgrades.title</Data></Cell><Cell><Data>Pick one</Data></Cell></Row>
<Row><Cell><Data>upgrades.bought</Data></Cell><Cell><Data>Bought: %1%</Data></Cell></Row>
</Table></Workbook>
)";

// One upgrade of the catalogue file: its id, and each level as (name, icon).
struct TUpgradeSpec {
  std::string id;
  // The icon may be empty, which one test uses for an upgrade without a picture. The catalogues
  // below give each upgrade a single level, so one purchase exhausts it.
  std::vector<std::pair<std::string, std::string>> levels;
};

// Builds the catalogue's XML. Each level's description is its name plus ".tutorial": level "c1"
// gets "c1.tutorial". The string table also holds "c1", "c1.name" and "c1.description" with
// different texts, so a test can tell from a label which key the picker looked up. Nothing is
// escaped, so ids, names and icons must not contain quotes or other XML markup.
std::string Catalogue(const std::vector<TUpgradeSpec>& upgrades) {
  std::string file = "<?xml version=\"1.0\"?>\n<upgrades>\n";
  for (const TUpgradeSpec& upgrade : upgrades) {
    file += "  <upgrade id=\"" + upgrade.id + "\">\n";
    for (const auto& [name, icon] : upgrade.levels) {
      file += "    <level name=\"" + name + "\" icon=\"" + icon + "\" description=\"" + name +
              ".tutorial\"><props/></level>\n";
    }
    file += "  </upgrade>\n";
  }
  return file + "</upgrades>\n";
}

// The picker's window file: the description, the three names, the button that leaves and the
// inventory texts.
constexpr const char kPickerFile[] = R"(
PushModal("upgrades")
MakeDialog{
  UpgradePicker{ name = "upgradepicker", w = 1024, h = 768,
    Text{ name = "title", x = 100, y = 180, w = 500, h = 40, label = "upgrades.title" },
    Text{ name = "descrip", x = 300, y = 500, w = 400, h = 40 },
    Text{ name = "item1", x = 150, y = 220, w = 160, h = 30 },
    Text{ name = "item2", x = 302, y = 220, w = 160, h = 30 },
    Text{ name = "item3", x = 454, y = 220, w = 160, h = 30 },
    Button{ name = "continue", x = 412, y = 600, w = 200, h = 60, close = true },
    Button{ name = "buy", x = 412, y = 600, w = 200, h = 60 },
    Text{ name = "drinks", x = 700, y = 300, w = 200, h = 20 },
    Text{ name = "shoes", x = 700, y = 320, w = 200, h = 20 },
    Text{ name = "oven", x = 700, y = 340, w = 200, h = 20 },
    Text{ name = "podium", x = 700, y = 360, w = 200, h = 20 },
    Text{ name = "bench", x = 700, y = 380, w = 200, h = 20 },
  },
}
)";

// Holds one game window and one picker at a time. SetUp prepares strings, session and generator,
// but windows appear only when a test calls Open, so textures and a different game mode can be put
// in place first.
class UpgradePickerTest : public GameTest {
 protected:
  // The session is configured after StartGame and before any Open. Endless mode matters because
  // the catalogue stays empty in other modes, and the fixed seed makes the draws repeatable and
  // lets a test compare the generator with a fresh one seeded alike.
  void SetUp() override {
    GameTest::SetUp();
    Write("pickerstrings.xml", kStrings);
    platform->GetStringTable()->Load("pickerstrings.xml");
    StartGame();
    Session().SetCurrentGameMode(TGameSession::kEndlessMode);
    Session().SetCurrentRestaurant("diner");
    Session().GetRandom().Seed(7);
  }
  void TearDown() override {
    // The hook is a fixture member and would otherwise live until the fixture is destroyed, after
    // the base class has torn down.
    now.reset();
    GameTest::TearDown();
  }

  static TGameSession& Session() { return *TGameSession::GetInstance(); }

  // A texture of that size filed under the name.
  void Texture(const std::string& name, unsigned w, unsigned h) {
    auto texture = TTestTexture::Make(w, h, name.c_str());
    manager.AddAsset(name.c_str(), texture, false);
    // Keeps a reference of the fixture's own, so the texture lives for the whole test whatever the
    // windows using it do.
    kept.push_back(texture);
  }

  // The game window (with its upgrade announcements) over the catalogue, then the picker on
  // top of it, set up.
  TUpgradePicker* Open(const std::vector<TUpgradeSpec>& upgrades, bool tutorial = false,
                       bool nextLayout = false) {
    // The order counts: the catalogue file is there before the game window is made, and Setup runs
    // last because it chooses the offers from that window's catalogue.
    Write("config/endlessupgrades.xml", Catalogue(upgrades));
    Eval(
        "MakeDialog{ GameWindow{ name = 'maingamewindow', w = 1024, h = 768,"
        "  Window{ name = 'upgrade', w = 10, h = 10 },"
        "  Window{ name = 'upgradeanim', w = 10, h = 10 } } }");
    game = FW51::window_cast<TGame>(root->FindChild("maingamewindow", -1));
    // EXPECT is used here because gtest's ASSERT macros need a function returning void. A failed
    // lookup therefore carries on to the null check below, and the caller can assert on the
    // returned picker.
    EXPECT_NE(game, nullptr);
    Eval(kPickerFile);
    picker = FW51::window_cast<TUpgradePicker>(Find("upgradepicker"));
    EXPECT_NE(picker, nullptr);
    // The overload taking nextLayout is called, so the test decides whether a further table layout
    // exists, not the level.
    if (picker && game) picker->Setup(game, tutorial, nextLayout);
    return picker;
  }

  // Searches the top modal only. Once the picker is open the game window's children are out of its
  // reach, so tests look those up through game.
  FW51::TWindow* Find(const std::string& name) const {
    FW51::TWindow* top = windows->GetTopModal();
    return top ? top->FindChild(name.c_str(), -1) : nullptr;
  }
  // A window that does not exist also counts as not shown, so a false result alone does not prove
  // that the window is there and hidden.
  bool Shown(const std::string& name) const {
    FW51::TWindow* window = Find(name);
    return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  std::string Label(const std::string& name) const {
    auto* text = FW51::window_cast<FW51::TText>(Find(name));
    return text ? text->GetLabel().c_str() : "<none>";
  }
  FW51::TPoint Corner(const std::string& name) const {
    // The window must exist, as the result of Find is dereferenced unchecked.
    const FW51::TRect rect = Find(name)->GetRect();
    return {rect.left, rect.top};
  }
  // Calls the picker's handler directly, without the button or the message queue, and returns
  // whether the message was consumed. The name need not belong to a real button, which lets tests
  // send names such as "upgrade3".
  bool Press(const std::string& name) {
    FW51::TMessage message(FW51::TMessage::kButtonPress, name.c_str(), nullptr);
    return picker->OnMessage(&message);
  }
  // The picker's children that are shown, by name.
  std::set<std::string> ShownChildren() const {
    std::set<std::string> shown;
    for (FW51::TWindow* child : picker->GetChildren()) {
      if (child->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled)) {
        shown.insert(child->GetName().c_str());
      }
    }
    return shown;
  }
  // Gives 0 for an upgrade in the catalogue that is not yet bought, and -1 for an id the catalogue
  // does not have.
  int OwnedLevel(const std::string& id) {
    for (const TUpgrade& upgrade : game->GetUpgradeCatalog().GetUpgrades()) {
      if (upgrade.id == str(id.c_str())) return upgrade.ownedLevel;
    }
    return -1;
  }
  void Later(uint32_t milliseconds) {
    // The clock moves first, so that the update already sees the new time and runs the tasks that
    // have become due.
    now->Advance(milliseconds);
    windows->Update();
  }

  // Plain pointers into the window tree, not owners. After a test deletes the picker or its modal
  // window, picker dangles until the next Open or Find assigns it.
  TGame* game = nullptr;
  TUpgradePicker* picker = nullptr;
  std::vector<std::shared_ptr<TTestTexture>> kept;
  // Time stands at 10000 ms and moves only through Later, so a purchase made before any such call
  // falls due at exactly 10500.
  std::unique_ptr<FW51::TClock::TPlatformTimeHook> now =
      std::make_unique<FW51::TClock::TPlatformTimeHook>(10000);
};

// Three upgrades of one level each.
const std::vector<TUpgradeSpec> kThree = {
    {"drinks", {{"a1", "icons/a"}}}, {"shoes", {{"b1", "icons/b"}}}, {"oven", {{"c1", "icons/c"}}}};
// What the inventory says once each is bought.
const std::map<std::string, std::string> kInventory = {
    {"drinks", "Have A1"}, {"shoes", "Have B1"}, {"oven", "Have C1"}};

// The odd picture size pins down the rounding. Slot 2 is centred on (534, 143); half of 101 by 51
// in whole numbers is 50 by 25, which puts the corner at (484, 118). The slots are 152 apart,
// hence 332 and 180 for the other two.
TEST_F(UpgradePickerTest, AnOfferStandsCentredOnItsSlot) {
  for (const char* icon : {"icons/a", "icons/b", "icons/c"}) {
    Texture(icon, 101, 51);
    // The lit picture of an icon is the texture of the same name with "_a" added.
    Texture(std::string(icon) + "_a", 101, 51);
  }
  ASSERT_NE(Open(kThree), nullptr);
  for (const char* name : {"upgrade2", "upgradeimage2", "upgradeimageover2"}) {
    ASSERT_NE(Find(name), nullptr) << name;
    EXPECT_EQ(Corner(name), FW51::TPoint(484, 118)) << name;
    EXPECT_EQ(Find(name)->GetWidth(), 101) << name;
    EXPECT_EQ(Find(name)->GetHeight(), 51) << name;
  }
  EXPECT_EQ(Corner("upgrade0"), FW51::TPoint(180, 118));
  EXPECT_EQ(Corner("upgrade1"), FW51::TPoint(332, 118));
  // The pictures wait hidden; the buttons show.
  EXPECT_FALSE(Shown("upgradeimage0"));
  EXPECT_FALSE(Shown("upgradeimageover0"));
  EXPECT_TRUE(Shown("upgrade0"));
  // The leaving button and the game window's announcements are hidden.
  EXPECT_FALSE(Shown("continue"));
  for (const char* child : {"upgrade", "upgradeanim"}) {
    EXPECT_FALSE(game->FindChild(child, -1)->HasFlags(FW51::TWindow::kFlagVisible)) << child;
  }
  // Each offer once, its name under it.
  std::set<std::string> ids, names;
  // Sets are compared because the draw decides which upgrade gets which slot. Three distinct ids
  // from three slots also show that none is offered twice.
  for (int slot = 0; slot < 3; ++slot) ids.insert(picker->GetOfferId(slot).c_str());
  for (const char* item : {"item1", "item2", "item3"}) names.insert(Label(item));
  EXPECT_EQ(ids, (std::set<std::string>{"drinks", "shoes", "oven"}));
  EXPECT_EQ(names, (std::set<std::string>{"Name A1", "Name B1", "Name C1"}));
}

TEST_F(UpgradePickerTest, ASecondPressOfTheSameOfferBuysItAndHalfASecondLaterOnlyContinueStays) {
  for (const char* icon : {"icons/a", "icons/b", "icons/c"}) {
    Texture(icon, 101, 51);
    Texture(std::string(icon) + "_a", 101, 51);
  }
  Texture(TUpgradePicker::kCheckTexture, 60, 40);
  ASSERT_NE(Open(kThree), nullptr);
  // Both are read before the purchase, since the draw decides what slot 2 holds and the offers are
  // gone by the time they are compared.
  const std::string bought = picker->GetOfferId(2).c_str();
  const std::string name = Label("item3");
  EXPECT_EQ(Label("title"), "upgrades.title") << "the window file's title";

  // Pressing a different offer moves the selection and buys nothing; only a repeated press of the
  // same slot does.
  EXPECT_TRUE(Press("upgrade1"));
  EXPECT_EQ(picker->GetSelectedSlot(), 1);
  EXPECT_TRUE(Press("upgrade2"));
  EXPECT_EQ(picker->GetSelectedSlot(), 2);
  EXPECT_EQ(OwnedLevel(bought), 0);
  EXPECT_EQ(Find("endlesscheck"), nullptr);

  EXPECT_TRUE(Press("upgrade2"));
  EXPECT_EQ(picker->GetSelectedSlot(), -1);
  EXPECT_EQ(OwnedLevel(bought), 1);
  // After the purchase the buttons are hidden and plain pictures stand in their places: the lit
  // one in the bought slot, the normal ones in the other two.
  for (const char* name : {"upgrade0", "upgrade1", "upgrade2", "upgradeimageover0",
                           "upgradeimageover1", "upgradeimage2"}) {
    EXPECT_FALSE(Shown(name)) << name;
  }
  for (const char* name : {"upgradeimageover2", "upgradeimage0", "upgradeimage1"}) {
    EXPECT_TRUE(Shown(name)) << name;
  }
  ASSERT_NE(Find("endlesscheck"), nullptr);
  // The mark starts at the left edge of the offer's picture, 484. It is not centred on the slot,
  // where a mark 60 wide would start at 504.
  EXPECT_EQ(Corner("endlesscheck"), FW51::TPoint(484, 120));
  EXPECT_EQ(Find("endlesscheck")->GetWidth(), 60);
  // The inventory texts are named after the upgrade ids, so the id doubles as a window name. The
  // level is already owned here, but its text is filled in only when the purchase ends.
  EXPECT_EQ(Label(bought), "");
  ASSERT_NE(picker->GetTask(), nullptr);

  // Checks both sides of the limit: nothing has changed after 499 ms, and the task runs and is
  // gone at 500.
  Later(TUpgradeTask::kDelayMs - 1);
  EXPECT_TRUE(Shown("upgradeimageover2"));
  Later(1);
  EXPECT_EQ(picker->GetTask(), nullptr);
  EXPECT_EQ(ShownChildren(), (std::set<std::string>{"title", "continue", "descrip", "drinks",
                                                    "shoes", "oven", "podium", "bench"}));
  // The shelf is empty: its title says what was bought, not to pick.
  EXPECT_EQ(Label("title"), "Bought: " + name);
  EXPECT_EQ(Label("descrip"), "");
  for (const auto& [id, text] : kInventory) {
    EXPECT_EQ(Label(id), id == bought ? text : "") << id;
  }
  EXPECT_EQ(Label("podium"), "");
}

TEST_F(UpgradePickerTest, ThePressedOfferShowsItsDescriptionWhileHeld) {
  Open(kThree);
  auto* button = dynamic_cast<TUpgradeButton*>(Find("upgrade1"));
  ASSERT_NE(button, nullptr);
  // The button reports its base's class name, so tests reach TUpgradeButton by dynamic_cast.
  EXPECT_STREQ(button->ClassName(), "TTextDropButton");
  EXPECT_EQ(button->GetType(), FW51::TButton::kPush);
  button->SetButtonState(FW51::TButton::kPressed);
  EXPECT_EQ(Label("descrip"), picker->GetOfferDescription(1).c_str());
  EXPECT_FALSE(picker->GetOfferDescription(1).IsEmpty());
  // No press message was sent, so no offer is selected and the description has nothing to fall
  // back on.
  button->SetButtonState(FW51::TButton::kNormal);
  EXPECT_EQ(Label("descrip"), "");
}

// A player's first click on an offer: it lights, its description stays once the button is let
// go, and Buy shows; hovering another offer shows that one's only while over it.
TEST_F(UpgradePickerTest, TheFirstPressSelectsLightsAndKeepsTheDescriptionTheSecondBuys) {
  for (const char* icon : {"icons/a", "icons/b", "icons/c"}) {
    Texture(icon, 101, 51);
    Texture(std::string(icon) + "_a", 101, 51);
  }
  ASSERT_NE(Open(kThree), nullptr);
  EXPECT_FALSE(Shown("buy"));
  auto* one = dynamic_cast<TUpgradeButton*>(Find("upgrade1"));
  auto* two = dynamic_cast<TUpgradeButton*>(Find("upgrade2"));
  ASSERT_TRUE(one && two && one->GetNormalImage());
  // Held for comparison, since selecting the offer swaps the texture of this same picture window.
  const auto picture = one->GetNormalImage()->GetTexture();
  const std::string id = picker->GetOfferId(1).c_str();

  // The click as the mouse makes it: held, the press, let go.
  one->SetButtonState(FW51::TButton::kPressed);
  EXPECT_TRUE(Press("upgrade1"));
  one->SetButtonState(FW51::TButton::kNormal);
  EXPECT_EQ(picker->GetSelectedSlot(), 1);
  EXPECT_EQ(Label("descrip"), picker->GetOfferDescription(1).c_str());
  EXPECT_TRUE(one->IsSelected());
  EXPECT_NE(one->GetNormalImage()->GetTexture(), picture) << "lit";
  EXPECT_EQ(one->GetNormalImage()->GetTexture(),
            FW51::TTexture::Get(picker->GetOfferIcon(1) + "_a"));
  EXPECT_TRUE(Shown("buy"));
  EXPECT_EQ(OwnedLevel(id), 0) << "nothing bought yet";

  // Hovering changes only the description. Slot 1 remains selected, which is why the next press of
  // "upgrade1" counts as its second and buys.
  two->SetButtonState(FW51::TButton::kHover);
  EXPECT_EQ(Label("descrip"), picker->GetOfferDescription(2).c_str());
  two->SetButtonState(FW51::TButton::kNormal);
  EXPECT_EQ(Label("descrip"), picker->GetOfferDescription(1).c_str()) << "back to the selected";

  EXPECT_TRUE(Press("upgrade1"));
  EXPECT_EQ(OwnedLevel(id), 1);
  EXPECT_FALSE(Shown("buy"));
}

// Buy buys the selected offer; with nothing selected it does nothing.
TEST_F(UpgradePickerTest, BuyBuysTheSelectedOffer) {
  ASSERT_NE(Open(kThree), nullptr);
  // The message is consumed even with nothing selected; the missing task and the levels still at 0
  // show that it had no effect.
  EXPECT_TRUE(Press("buy"));
  EXPECT_EQ(picker->GetTask(), nullptr);
  for (int slot = 0; slot < 3; ++slot) EXPECT_EQ(OwnedLevel(picker->GetOfferId(slot).c_str()), 0);
  Press("upgrade0");
  const std::string id = picker->GetOfferId(0).c_str();
  EXPECT_TRUE(Press("buy"));
  EXPECT_EQ(OwnedLevel(id), 1);
  EXPECT_NE(picker->GetTask(), nullptr);
}

// The bench bought shows in the inventory with the rest.
TEST_F(UpgradePickerTest, TheBoughtBenchIsListedInTheInventory) {
  // With one upgrade in the catalogue slot 0 is certain. Its level is "a1", so the expected "Have
  // A1" shows that the inventory text follows the name of the owned level and not the upgrade's
  // id.
  ASSERT_NE(Open({{"bench", {{"a1", "icons/a"}}}}), nullptr);
  ASSERT_EQ(picker->GetOfferId(0), str("bench"));
  Press("upgrade0");
  Press("upgrade0");
  Later(TUpgradeTask::kDelayMs);
  EXPECT_EQ(Label("bench"), "Have A1");
}

TEST_F(UpgradePickerTest, WithAFurtherLayoutSlotZeroIsTheNewTable) {
  Texture(TUpgradePicker::kTableIcon, 80, 40);
  // The table does not come from the catalogue, so slot 0 is the same whatever the generator
  // gives; only slots 1 and 2 are drawn from the three upgrades.
  Open(kThree, false, true);
  EXPECT_EQ(picker->GetOfferId(0), str("table"));
  EXPECT_EQ(picker->GetOfferIcon(0), str(TUpgradePicker::kTableIcon));
  EXPECT_EQ(picker->GetOfferDescription(0), str("Two more"));
  EXPECT_EQ(Label("item1"), "More Tables");
  EXPECT_FALSE(picker->GetOfferId(1).IsEmpty());
  EXPECT_FALSE(picker->GetOfferId(2).IsEmpty());
  EXPECT_NE(picker->GetOfferId(1), picker->GetOfferId(2));
  // Buying the table places the next layout; the catalogue counts nothing.
  Press("upgrade0");
  Press("upgrade0");
  EXPECT_EQ(game->GetUpgradeTuning().layoutsAdded, 1);
}

TEST_F(UpgradePickerTest, TheLastUpgradeLeftTakesSlotZeroAndTheOthersStayEmpty) {
  Open({{"a", {{"a1", "icons/a"}}}, {"b", {{"b1", "icons/b"}}}});
  // "a" is bought out before the picker opens again.
  game->GetUpgradeCatalog().BuyUpgrade("a", game);
  // Setup works once per picker, so the second look needs a new one. The old picker is taken from
  // its parent before it is deleted, or the parent would keep a pointer to freed memory. The game
  // window stays, and with it the level bought.
  picker->GetParent()->RemoveChild(picker);
  delete picker;
  Eval(kPickerFile);
  picker = FW51::window_cast<TUpgradePicker>(Find("upgradepicker"));
  ASSERT_NE(picker, nullptr);
  picker->Setup(game, false, false);
  EXPECT_EQ(picker->GetOfferId(0), str("b"));
  EXPECT_TRUE(picker->GetOfferId(1).IsEmpty());
  EXPECT_TRUE(picker->GetOfferId(2).IsEmpty());
  // An empty slot still has its button, at the slot's default place; buying it buys nothing.
  ASSERT_NE(Find("upgrade2"), nullptr);
  // Without a picture there is no size to halve, so the corner is the slot's centre itself, where
  // a 101 by 51 picture would start at (484, 118).
  EXPECT_EQ(Corner("upgrade2"), FW51::TPoint(534, 143));
  EXPECT_EQ(Find("upgradeimage2"), nullptr);
  Press("upgrade2");
  // An empty slot goes through the same two presses as a filled one, and the second is consumed
  // too.
  EXPECT_TRUE(Press("upgrade2"));
  EXPECT_EQ(OwnedLevel("b"), 0);
}

TEST_F(UpgradePickerTest, TwoUpgradesWhoseNextLevelsShareAPictureAreNeverOfferedTogether) {
  Open({{"a", {{"a1", "icons/same"}}}, {"b", {{"b1", "icons/same"}}}, {"c", {{"c1", "icons/c"}}}});
  // A multiset, so that a picture offered twice would be counted twice. The third slot has to stay
  // empty because the only upgrade left shares the picture already on offer.
  std::multiset<std::string> icons;
  for (int slot = 0; slot < 3; ++slot) icons.insert(picker->GetOfferIcon(slot).c_str());
  EXPECT_EQ(icons.count("icons/same"), 1u);
  EXPECT_EQ(icons.count("icons/c"), 1u);
  EXPECT_EQ(icons.count(""), 1u);
}

TEST_F(UpgradePickerTest, AnUpgradeWithoutAPictureWaitsWhileSlotZeroOrOneIsEmpty) {
  // The rule against shared pictures decides this as well: an unfilled slot has an empty picture,
  // and the empty icon of "a" equals it. Slot 0 therefore goes to "c" whichever of the two is
  // drawn first.
  Open({{"a", {{"a1", ""}}}, {"c", {{"c1", "icons/c"}}}});
  EXPECT_EQ(picker->GetOfferId(0), str("c"));
  // Slot 1 compares with slot 1's own empty picture: "a" is passed over again.
  EXPECT_TRUE(picker->GetOfferId(1).IsEmpty());
  EXPECT_TRUE(picker->GetOfferId(2).IsEmpty());
}

TEST_F(UpgradePickerTest, TheTutorialOffersTheThirdAndFourthUpgrades) {
  const std::vector<TUpgradeSpec> four = {{"a", {{"a1", "icons/a"}}},
                                          {"b", {{"b1", "icons/b"}}},
                                          {"c", {{"c1", "icons/c"}}},
                                          {"d", {{"d1", "icons/d"}}}};
  // A further layout is given too, yet slot 0 holds "c" and not the table: the tutorial's offers
  // take precedence. Slot 2 stays empty although "a" and "b" could still be offered.
  Open(four, true, true);
  EXPECT_EQ(picker->GetOfferId(0), str("c"));
  EXPECT_EQ(picker->GetOfferId(1), str("d"));
  EXPECT_TRUE(picker->GetOfferId(2).IsEmpty());
  // The level's own name and description texts, looked up as labels.
  EXPECT_EQ(Label("item1"), "C one");
  EXPECT_EQ(Label("item2"), "D one");
  EXPECT_EQ(picker->GetOfferDescription(0), str("Tutorial C1"));
}

TEST_F(UpgradePickerTest, OutsideEndlessModeTheTutorialFlagChangesNothing) {
  // Replaces the mode chosen in SetUp, and must come before Open because the mode decides whether
  // the catalogue is filled.
  Session().SetCurrentGameMode(TGameSession::kStoryMode);
  // The catalogue is filled in endless mode only.
  Open(kThree, true, false);
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(picker->GetOfferId(slot).IsEmpty()) << slot;
}

TEST_F(UpgradePickerTest, AShortCatalogueLeavesMissingTutorialOffersEmpty) {
  // The third upgrade of three is "oven" and there is no fourth; slot 1 is left empty and does not
  // fall back on an earlier upgrade.
  Open(kThree, true, false);
  EXPECT_EQ(picker->GetOfferId(0), str("oven"));
  EXPECT_TRUE(picker->GetOfferId(1).IsEmpty());
  EXPECT_TRUE(picker->GetOfferId(2).IsEmpty());
}

TEST_F(UpgradePickerTest, AnEmptyCatalogueOffersNothingAndDrawsNoNumber) {
  // A second generator with the seed from SetUp. The two give the same next number only if nothing
  // drew from the session's generator in between, so a draw made for an empty catalogue would show
  // up here.
  FW51::TRandom expected;
  expected.Seed(7);
  Open({});
  for (int slot = 0; slot < 3; ++slot) EXPECT_TRUE(picker->GetOfferId(slot).IsEmpty()) << slot;
  EXPECT_EQ(Session().GetRandom().GenRand(), expected.GenRand());
  EXPECT_NE(Find("upgrade0"), nullptr);
}

TEST_F(UpgradePickerTest, OtherMessagesAndSlotsOutsideTheOffersAreNotConsumed) {
  Open(kThree);
  // The names cover the first slot past the end, a negative number, the bare prefix, the prefix
  // followed by letters, and a button that is not the picker's to handle.
  EXPECT_FALSE(Press("upgrade3"));
  EXPECT_FALSE(Press("upgrade-1"));
  EXPECT_FALSE(Press("upgrade"));
  EXPECT_FALSE(Press("upgradeanim"));
  EXPECT_FALSE(Press("continue"));
  // A valid offer name in a message of another type is refused, so the type counts as well as the
  // name. The last line sends the same name as a button press and it is accepted.
  FW51::TMessage other(FW51::TMessage::kGeneric, "upgrade1", nullptr);
  EXPECT_FALSE(picker->OnMessage(&other));
  EXPECT_EQ(picker->GetSelectedSlot(), -1);
  EXPECT_TRUE(Press("upgrade1"));
}

TEST_F(UpgradePickerTest, APressOfTheButtonReachesThePickerThroughTheWindowManager) {
  Open(kThree);
  auto* button = FW51::window_cast<FW51::TButton>(Find("upgrade0"));
  ASSERT_NE(button, nullptr);
  button->Press();
  // The button's message goes through the window manager, so an update is run before the selection
  // is read.
  windows->Update();
  EXPECT_EQ(picker->GetSelectedSlot(), 0);
}

TEST_F(UpgradePickerTest, APickerClosedBeforeThePurchaseEndsTakesItsTaskAlong) {
  // The waiting task is in the list of a modal window, so the test first makes sure that the top
  // window is one.
  Open(kThree);
  auto* modal = FW51::window_cast<FW51::TModalWindow>(windows->GetTopModal());
  ASSERT_NE(modal, nullptr);
  Press("upgrade0");
  Press("upgrade0");
  ASSERT_NE(picker->GetTask(), nullptr);
  picker->GetParent()->RemoveChild(picker);
  delete picker;
  // The time at which the purchase would have ended. There is no expectation to check: a task left
  // in the list would now call into the deleted picker.
  Later(TUpgradeTask::kDelayMs);
  // The screen closes while a purchase waits: the task list goes with its window.
  Open(kThree);
  Press("upgrade1");
  Press("upgrade1");
  // Popping only takes the window off the stack; DeleteQueuedWindows destroys it together with its
  // picker and task list. The picker must not be used after that.
  windows->PopModal();
  windows->DeleteQueuedWindows();
  Later(TUpgradeTask::kDelayMs);
}

// Buy clicked with the mouse as the desktop delivers it, the pointer left where Continue then
// shows (resting, or moved a little on it): one click on Continue leaves the shop.
TEST_F(UpgradePickerTest, AfterBuyTheFirstClickOnContinueUnderThePointerLeaves) {
  for (const char* icon : {"icons/a", "icons/b", "icons/c"}) {
    Texture(icon, 101, 51);
    Texture(std::string(icon) + "_a", 101, 51);
  }
  // Mouse input needs screen positions, hence the global rectangle. "buy" and "continue" have the
  // same place in the window file, so the middle of one, (512, 630) within the picker, is also the
  // middle of the other.
  const auto middle = [this](const std::string& name) {
    const FW51::TRect rect = Find(name)->GetGlobalRect();
    return FW51::TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  };
  for (const bool moved : {false, true}) {
    SCOPED_TRACE(moved ? "moved on Buy" : "resting on Buy");
    ASSERT_NE(Open(kThree), nullptr);
    FW51::TWindow* shop = windows->GetTopModal();
    kxtest::TShellInput shell;
    ASSERT_TRUE(shell.IsValid());
    const FW51::TPoint offer = middle("upgrade1");
    shell.Press(offer);
    shell.Release(offer);
    windows->Update();
    ASSERT_EQ(picker->GetSelectedSlot(), 1);
    const FW51::TPoint buy = middle("buy");
    shell.Move(buy);
    shell.Press(buy);
    shell.Release(buy);
    windows->Update();
    ASSERT_NE(picker->GetTask(), nullptr) << "bought";
    // This move falls in the half second when "buy" is already hidden and "continue" not yet
    // shown. The shift of (3, 2) stays well inside the 200 by 60 area both buttons share.
    if (moved) shell.Move(FW51::TPoint(buy.x + 3, buy.y + 2));
    Later(TUpgradeTask::kDelayMs);
    ASSERT_TRUE(Shown("continue"));
    ASSERT_FALSE(Shown("buy"));

    // No move is sent between the appearance of "continue" and this press, so the button has to
    // react to a pointer that was there before it.
    const FW51::TPoint here = moved ? FW51::TPoint(buy.x + 3, buy.y + 2) : buy;
    shell.Press(here);
    EXPECT_EQ(FW51::window_cast<FW51::TButton>(Find("continue"))->GetButtonState(),
              FW51::TButton::kPressed);
    shell.Release(here);
    windows->Update();
    // Compared before the queued windows are deleted, while shop still points to a live window. If
    // the click failed, the next line closes the shop so that the second round does not open on
    // top of it.
    EXPECT_NE(windows->GetTopModal(), shop) << "Continue left the shop";
    if (windows->GetTopModal() == shop) windows->PopModal();
    windows->DeleteQueuedWindows();
  }
}

}  // namespace
