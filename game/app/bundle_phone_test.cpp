// The phone's call panel on the bundle's days with a phone, opened as a player opens it (a click
// on the phone, and the heroine walks there): it says what a call costs, names each helper it
// offers and what each does, all drawn and each inside its box, and it lies clear of the
// tables, the bar and the dish cart, every table seated, of the counter (the ticket wheel, the
// drinks and the dishes waiting there), and of the scoreboard, the pause button and the money
// jar. Each helper's button stands at one place on every day, whichever helpers the day offers.
// The busser called in with nothing to do waits in sight beside the dish cart, not where he came
// in, behind the money jar. Each room with a phone, and each set of helpers a day offers there,
// is looked at once; its panel is kept in build/<preset>/artifacts/phone_<restaurant>_<day>.png.
// Harness: each level opened on the session's values, its tutorial switched off, every table
// seated by the floor's own calls. Road: the clicks go in as the mouse's presses through the
// game's event entry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "game/session/game_session.h"
#include "game/sim/coin_jar.h"
#include "game/sim/game.h"
#include "game/sim/game_floor.h"
#include "game/sim/level_manager.h"
#include "game/stations/bus_boy.h"
#include "game/stations/dish_cart.h"
#include "game/stations/drink_station.h"
#include "game/stations/eating_station.h"
#include "game/stations/food_station.h"
#include "game/stations/phone_station.h"
#include "game/stations/ticket_station.h"
#include "game/stations/tutorial_interface.h"
#include "game/testing/bundle_play_test_support.h"
#include "game/testing/service_test_support.h"
#include "game/testing/sim_test_support.h"
#include "script/clock.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "windows/text.h"

namespace {

using FW51::TPoint;
using FW51::TRect;

constexpr int kLevels = 10;
const char* const kRestaurants[] = {"diner", "toshiros", "karmas", "museum"};
// What the phone's slots say, by helper kind: "<label>.name" and "<label>.about".
const char* const kHelperLabels[] = {"phone.busboy", "phone.drinkserver", "phone.hostess",
                                     "phone.entertainer"};
constexpr const char* kTitle = "phone.title";
// The places of the panel looked at, this many pixels apart.
constexpr int kGrid = 4;
// A dish waiting on the counter: its plate's picture, centred on the slot.
constexpr TPoint kDishPicture{100, 70};
// Frames the heroine has to reach the phone, and the busser to settle.
constexpr int kWalkFrames = 15 * 50;
constexpr int kSettleFrames = 12 * 50;

class BundlePhoneTest : public app_test::BundlePlayTest {
 protected:
  // A click at the point and a frame.
  void Click(const TPoint& point) {
    app_test::SendMouse(screen_run::EPointer::kDown, point);
    windows->DispatchMessages();
    app_test::SendMouse(screen_run::EPointer::kUp, point);
    windows->DispatchMessages();
    Frames(1);
  }
  void Frames(int frames) {
    for (int i = 0; i < frames; ++i) {
      now.Advance(20);
      windows->Update();
    }
  }
  static FW51::str Text(const FW51::str& label) {
    return FW51::TPlatform::GetInstance()->GetStringTable()->GetString(label);
  }
  static bool Shown(const FW51::TWindow* window) {
    return window && window->HasFlags(FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled);
  }
  static TPoint Middle(const TRect& rect) {
    return TPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
  }
  // The shown text's words, which must fit its window: no line cut off, none beyond its sides.
  static std::string Label(FW51::TWindow* panel, const std::string& name) {
    auto* text = FW51::window_cast<FW51::TText>(panel->FindChild(name.c_str(), -1));
    if (!text || !Shown(text)) return "<not shown>";
    TRect ink;
    text->GetTextBounds(ink);
    EXPECT_TRUE(ink.left >= 0 && ink.top >= 0 && ink.right <= text->GetWidth() &&
                ink.bottom <= text->GetHeight())
        << name << " \"" << text->GetLabel().c_str() << "\" needs " << ink.right - ink.left
        << " x " << ink.bottom - ink.top << " in " << text->GetWidth() << " x "
        << text->GetHeight();
    return text->GetLabel().c_str();
  }

  FW51::TClock::TPlatformTimeHook now{5000};
};

// The pixels of the rectangle whose red stands clear of its green and blue: the panel's red
// letters.
int RedPixels(const kxtest::TImage& image, const TRect& rect) {
  int count = 0;
  for (int y = std::max(rect.top, 0); y < std::min(rect.bottom, image.height); ++y) {
    for (int x = std::max(rect.left, 0); x < std::min(rect.right, image.width); ++x) {
      const auto rgb = app_test::Rgb(image, x, y);
      count += rgb[0] > rgb[1] + 40 && rgb[0] > rgb[2] + 40 ? 1 : 0;
    }
  }
  return count;
}

TEST_F(BundlePhoneTest, ThePanelSaysWhatEachHelperDoesAndLiesClearOfTheTablesAndTheDishCart) {
  app_test::TBundleFaultWatch faults;
  std::set<std::vector<int>> rooms;
  // Where each helper's button (or its dimmed portrait) stood on the first day looked at.
  std::map<int, TRect> places;
  int looked = 0;
  bool busserSeen = false;
  for (const char* restaurant : kRestaurants) {
    for (int level = 0; level < kLevels; ++level) {
      const std::string day = std::string(restaurant) + " " + std::to_string(level + 1);
      SCOPED_TRACE(day);
      TGame* game = app_test::OpenStoryLevel(*windows, *script, now, restaurant, level, 1);
      ASSERT_NE(game, nullptr);
      TGameFloor& floor = *game->GetFloor();
      TPhoneStation& phone = floor.GetPhoneStation();
      // A room by its tables, its bar, its dish cart and its phone.
      std::vector<int> room;
      for (const auto& table : floor.GetTables()) {
        const TPoint at = table->GetPosition();
        room.insert(room.end(), {at.x, at.y, table->GetSeatCount()});
      }
      if (floor.GetBar()) room.insert(room.end(), {floor.GetBar()->GetPosition().x, -1});
      // And by the helpers the day can offer.
      room.insert(room.end(), {floor.GetDrinkStation()->IsEnabled() ? 1 : 0,
                               floor.GetPodium().IsEnabled() ? 1 : 0});
      for (IStation* station : {static_cast<IStation*>(floor.GetDishCart()),
                                static_cast<IStation*>(&phone)}) {
        const TRect bounds = station ? station->GetBounds() : TRect();
        room.insert(room.end(), {bounds.left, bounds.top});
      }
      if (!phone.IsEnabled() || !rooms.insert(room).second) {
        CloseGameScreen();
        continue;
      }
      ++looked;
      floor.GetTutorial()->SetEnabled(false);
      const TLevelManager& manager = *floor.GetLevelManager();
      sim_test::SeatEveryTable(floor, manager.GetGroupType(), manager.GetDishType());

      // The phone clicked: she walks there and picks up.
      FW51::TWindow* screen = game->GetParent();
      ASSERT_NE(screen, nullptr);
      Click(Middle(phone.GetBounds()));
      FW51::TWindow* panel = nullptr;
      for (int frame = 0; frame < kWalkFrames && !panel; ++frame) {
        Frames(1);
        for (const char* name : TPhoneStation::kPanels) {
          FW51::TWindow* each = screen->FindChild(name, -1);
          if (Shown(each)) panel = each;
        }
      }
      ASSERT_NE(panel, nullptr) << "the panel opens once she is at the phone";

      // What a call costs, then each helper it offers: its name and what it does.
      const std::string buttons = std::string(panel->GetName().c_str()).substr(8);
      EXPECT_EQ(Label(panel, "phonetitle" + buttons), Text(kTitle).c_str());
      const auto& kinds = phone.GetSlotKinds();
      for (int slot = 0; slot < TPhoneStation::kSlots; ++slot) {
        const std::string number = std::to_string(slot + 1);
        const int kind = kinds[static_cast<size_t>(slot)];
        if (kind < 0 || kind >= static_cast<int>(std::size(kHelperLabels))) {
          EXPECT_FALSE(Shown(panel->FindChild(("phone" + number).c_str(), -1))) << slot;
          continue;
        }
        const FW51::str helper = kHelperLabels[kind];
        EXPECT_TRUE(Shown(panel->FindChild(("phone" + number).c_str(), -1))) << slot;
        EXPECT_EQ(Label(panel, "phonename" + number), Text(helper + ".name").c_str());
        EXPECT_EQ(Label(panel, "phoneabout" + number), Text(helper + ".about").c_str());
      }
      // Each helper's column where it stood before: its button, or its dimmed portrait with
      // "Not today" on a day that does not offer it.
      for (int slot = 0; slot < TPhoneStation::kSlots; ++slot) {
        const std::string number = std::to_string(slot + 1);
        FW51::TWindow* button = panel->FindChild(("phone" + number).c_str(), -1);
        FW51::TWindow* away = panel->FindChild(("phoneaway" + number).c_str(), -1);
        const FW51::TWindow* shown = Shown(button) ? button : Shown(away) ? away : nullptr;
        if (!shown) continue;
        const int kind = kinds[static_cast<size_t>(slot)];
        if (shown == away) {
          EXPECT_EQ(kind, TPhoneStation::kNoHelper) << slot;
          EXPECT_EQ(Label(panel, "phoneabout" + number), Text("phone.nottoday").c_str());
        }
        const std::string name = Label(panel, "phonename" + number);
        const auto label = std::find_if(std::begin(kHelperLabels), std::end(kHelperLabels),
                                        [&](const char* each) {
                                          return name == Text(FW51::str(each) + ".name").c_str();
                                        });
        ASSERT_NE(label, std::end(kHelperLabels)) << "\"" << name << "\" names no helper";
        const int column = static_cast<int>(label - std::begin(kHelperLabels));
        const TRect place = shown->GetGlobalRect();
        const auto [first, fresh] = places.emplace(column, place);
        EXPECT_EQ(place, first->second)
            << name << " stands at (" << place.left << ", " << place.top << "), first at ("
            << first->second.left << ", " << first->second.top << ")";
      }

      // Nowhere over the panel does a click reach a table, the bar or the dish cart.
      const TRect over = panel->GetGlobalRect();
      std::set<std::string> covered;
      for (int y = over.top; y < over.bottom; y += kGrid) {
        for (int x = over.left; x < over.right; x += kGrid) {
          IStation* station = floor.StationAt(TPoint(x, y), nullptr, nullptr);
          if (!station) continue;
          if (station == floor.GetDishCart()) covered.insert("the dish cart");
          for (const TEatingStation* seating : floor.GetEatingStations()) {
            if (station != seating) continue;
            covered.insert(seating->IsBarSeatGroup()
                               ? "the bar"
                               : "table " + std::to_string(seating->GetTableId() + 1));
          }
        }
      }
      for (const std::string& what : covered) ADD_FAILURE() << "the panel lies over " << what;
      // The counter stays in sight: the ticket wheel, the drinks and every slot where a dish
      // waits.
      // The pictures, without the taps' margins.
      const auto drawn = [](TRect bounds, int margin) {
        return TRect(bounds.left, bounds.top + margin, bounds.right, bounds.bottom - margin);
      };
      std::vector<std::pair<std::string, TRect>> counter = {
          {"the ticket wheel",
           drawn(floor.GetTicketStation()->GetBounds(), TTicketStation::kTapMargin)}};
      if (floor.GetDrinkStation()->IsEnabled())
        counter.emplace_back("the drink station",
                             drawn(floor.GetDrinkStation()->GetBounds(), TDrinkStation::kTapMargin));
      for (const TFoodStation* slot : floor.GetFoodCounters()) {
        const TPoint at = slot->GetPosition();
        counter.emplace_back("a dish on the counter",
                             TRect(at.x - kDishPicture.x / 2, at.y - kDishPicture.y / 2,
                                   at.x + kDishPicture.x / 2, at.y + kDishPicture.y / 2));
      }
      for (const auto& [what, at] : counter) {
        EXPECT_FALSE(at.left < over.right && over.left < at.right && at.top < over.bottom &&
                     over.top < at.bottom)
            << "the panel lies over " << what << " (" << at.left << ", " << at.top << ")";
      }
      // The score, the goal, the pause button and the money jar stay in sight.
      for (const char* name : {"scoreboard0", "pause", "coinjar"}) {
        const FW51::TWindow* hud = screen->FindChild(name, -1);
        ASSERT_NE(hud, nullptr) << name;
        const TRect at = hud->GetGlobalRect();
        EXPECT_FALSE(at.left < over.right && over.left < at.right && at.top < over.bottom &&
                     over.top < at.bottom)
            << "the panel lies over " << name;
      }

      // The panel is drawn with its words.
      const kxtest::TImage image = service_test::ServiceTest::Frame(
          kScreenWidth, kScreenHeight, [&] { windows->Draw(); });
      kxtest::SavePng(kxtest::ArtifactDir() + "/phone_" + restaurant + "_" +
                          std::to_string(level + 1) + ".png",
                      image);
      EXPECT_GT(RedPixels(image, panel->FindChild(("phonetitle" + buttons).c_str(), -1)
                                     ->GetGlobalRect()),
                40)
          << "the title's letters";
      EXPECT_GT(RedPixels(image, panel->FindChild("phonename1", -1)->GetGlobalRect()), 20)
          << "the first helper's name";

      // The busser, where the phone offers him: called in, with nothing to do he waits in sight
      // by the dish cart, not behind the money jar where he came in.
      if (!busserSeen && kinds[0] == TPhoneStation::eCallBusBoy && floor.GetDishCart() &&
          floor.GetCoinJar()) {
        busserSeen = true;
        const TRect button = panel->FindChild("phone1", -1)->GetGlobalRect();
        Click(Middle(button));
        TBusBoy& busser = *floor.GetBusBoy();
        ASSERT_TRUE(busser.IsOnDuty());
        Frames(kSettleFrames);
        ASSERT_EQ(busser.GetTarget(), nullptr) << "nothing to do";
        const TPoint feet(static_cast<int>(busser.GetPosition().x),
                          static_cast<int>(busser.GetPosition().y));
        const TRect jar = floor.GetCoinJar()->GetGlobalRect();
        EXPECT_FALSE(feet.x >= jar.left - 40 && feet.x < jar.right + 40 && feet.y < jar.bottom + 120)
            << "he waits at " << feet.x << ", " << feet.y << ", under the money jar";
        const TPoint cart = floor.GetDishCart()->GetStandPoint();
        EXPECT_LT(std::hypot(feet.x - cart.x, feet.y - cart.y), 80.0) << "by the dish cart";
      }
      CloseGameScreen();
    }
  }
  std::printf("rooms with a phone looked at: %d\n", looked);
  EXPECT_GT(looked, 0) << "rooms with a phone";
  EXPECT_TRUE(busserSeen);
}

}  // namespace
