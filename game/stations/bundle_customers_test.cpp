// The bundle's customers, as the build assembled them: a party of every type of
// config/customer.xml sits at a diner table of each size with every picture, animation and sound
// it names, serves and leaves on its own timers, and draws; every look of every type has its
// folder, shows the seven customer colours on its clothes and times its poses; the tables with
// their parties, the shared floor art, a waiting line, a party walking out and every look standing
// and seated in the seven colours are left in build/test/artifacts/bundle_customers.png for a
// person to look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/score_manager.h"
#include "game/stations/chair.h"
#include "game/stations/dish.h"
#include "game/stations/table.h"
#include "game/testing/session_test_support.h"
#include "game/testing/stations_test_support.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sound/sound.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"

namespace {

using FW51::str;
using FW51::TPoint;
using FW51::TRect;

constexpr int kCellW = 420;
constexpr int kCellH = 300;
constexpr int kSeats[] = {2, 4, 6};

class BundleCustomersTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    const std::filesystem::path bundle =
        std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
    ASSERT_TRUE(std::filesystem::exists(bundle / "config/customer.xml")) << bundle;
    std::filesystem::copy(bundle, kxtest::AssetDir(),
                          std::filesystem::copy_options::recursive |
                              std::filesystem::copy_options::overwrite_existing);
    FW51::ClearFileMap();
    FW51::BuildFileMap();
    platform->GetStringTable()->Load("strings.xml");
    TProfilesModule::Create();
    TGameSession::Create();
    TGameSession::GetInstance()->SetCurrentRestaurant("diner");
    TRestaurantLayout::Load(TRestaurantLayout::GetInstance(), "restaurants/diner/setup.xml");
    LoadCustomerColors();
    clock = TGameSession::GetInstance()->GetGameClock();
    clock->SetTime(1000);
  }
  void TearDown() override {
    TRestaurantLayout::GetInstance()->Clear();
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  // The looks of the types of config/customer.xml (graphicType and its overrides), each once, in
  // the order the types name them.
  static std::vector<std::string> Graphics(const TCustomerTypeTable& types,
                                           const std::vector<std::string>& ids) {
    std::vector<std::string> graphics;
    for (const std::string& id : ids) {
      TCustomerType type;
      LoadCustomerType(type, &types, id.c_str());
      for (const FW51::str& graphic : type.graphicOverride) {
        const std::string name = graphic.c_str();
        if (!name.empty() && std::find(graphics.begin(), graphics.end(), name) == graphics.end())
          graphics.push_back(name);
      }
    }
    return graphics;
  }

  // The type ids of config/customer.xml in their order.
  static std::vector<std::string> TypeIds() {
    FW51::TXmlDocument document;
    document.LoadFileByName(TCustomerTypeTable::kFile);
    std::vector<std::string> ids;
    const TiXmlElement* root = document.FirstChildElement("dataroot");
    for (const TiXmlElement* type = root ? root->FirstChildElement() : nullptr; type;
         type = type->NextSiblingElement()) {
      const TiXmlElement* id = type->FirstChildElement("id");
      if (id && id->GetText()) ids.emplace_back(id->GetText());
    }
    return ids;
  }

  void Step() { clock->SetTime(clock->GetTime() + 20); }

  std::shared_ptr<FW51::TClock> clock;
};

// A pose's length on the game clock, in 20 ms steps: from the eating pose, until the pose ends.
int PoseSteps(TCustomer& customer, const std::function<void()>& start,
              const std::function<bool()>& running, const std::shared_ptr<FW51::TClock>& clock) {
  customer.PlayStateAnimation(eEating);
  start();
  int steps = 0;
  while (running() && steps < 1000) {
    clock->SetTime(clock->GetTime() + 20);
    customer.Tick(eEating, false);
    ++steps;
  }
  return steps;
}

TEST_F(BundleCustomersTest, EveryTypeSitsAtEveryTableServedAndDrawn) {
  kxtest::TScopedGLContext context{kCellW, kCellH};
  ASSERT_TRUE(context.IsValid());
  setenv("LC_ALL", "en_US.UTF-8", 1);
  const std::vector<std::string> ids = TypeIds();
  ASSERT_EQ(ids, (std::vector<std::string>{"default", "patient", "boy", "critic", "kid", "tourist",
                                             "lovebirds", "mom", "businesswoman", "senior"}));
  const TCustomerTypeTable types;
  const std::vector<std::string> graphics = Graphics(types, ids);
  EXPECT_EQ(graphics, (std::vector<std::string>{"guest", "critic", "kid_boy", "kid_girl",
                                                "tourist", "lovebird_female", "lovebird_male",
                                                "mom_female", "businesswoman", "senior_male"}));
  // Every look a type names has its folder with the body, its tint and the legs.
  for (const std::string& graphic : graphics) {
    for (const char* file : {"anim.ani", "anim.png", "anim_tint.ani", "anim_tint.png", "legs.png",
                             "legs_tint.png"}) {
      const std::string path = "customers/" + graphic + "/" + file;
      EXPECT_TRUE(FW51::FileExists(path.c_str())) << path;
    }
  }
  // The looks the customers' code knows by name.
  const auto typeOf = [&](const char* id) {
    TCustomerType type;
    LoadCustomerType(type, &types, id);
    return type;
  };
  EXPECT_TRUE(typeOf("tourist").AnyGraphicContains("tourist"));
  EXPECT_GT(typeOf("tourist").specialChance, 0.0f);
  EXPECT_EQ(CountGraphicOverrides(&types, "lovebirds"), 2);
  EXPECT_GT(typeOf("lovebirds").specialChance, 0.0f);
  EXPECT_TRUE(typeOf("mom").AnyGraphicContains("mom_female"));
  EXPECT_TRUE(typeOf("kid").AnyGraphicContains("kid_"));
  TScoreManager score;
  EXPECT_GT(score.GetState().actionPoints[eActionTicket], 0);
  EXPECT_EQ(FW51::TPlatform::GetInstance()->GetStringTable()->GetString(
                TScoreManager::kColorChainLabel, "3"),
            str("Colour match x3"));
  for (const char* label :
       {"game.score.orderchain", "game.score.foodchain", "game.score.dessertchain",
        "game.score.disheschain", "game.score.checkchain", "game.score.snackchain",
        "game.score.mopchain"}) {
    EXPECT_TRUE(FW51::TPlatform::GetInstance()->GetStringTable()->HasString(label)) << label;
  }
  for (int colour = 0; colour < eColorCount; ++colour) {
    const FW51::TColor c = GetCustomerColor(colour);
    EXPECT_GT(c.r + c.g + c.b, 0.3f) << colour;
  }
  ASSERT_TRUE(TDish::LoadDishTables());
  lines.clear();

  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(TRect(0, 0, kCellW, kCellH));
  renderer->PushClipRect(TRect(0, 0, kCellW, kCellH));
  // The types' tables, every look in the seven colours (three to a row), the floor's row.
  const int lookRows = (static_cast<int>(graphics.size()) + 2) / 3;
  const int rows = static_cast<int>(ids.size()) + 1 + lookRows;
  kxtest::TImage sheet(kCellW * 3, kCellH * rows);
  const auto cell = [&](int column, int row, const std::function<void()>& draw) {
    EXPECT_TRUE(renderer->BeginDraw());
    {
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(TRect(0, 0, kCellW - 1, kCellH - 1), FW51::TColor(0.80f, 0.74f, 0.64f, 1),
                         nullptr);
    }
    draw();
    renderer->EndDraw();
    const kxtest::TImage image = kxtest::ReadPixels(0, 0, kCellW, kCellH, true);
    for (int y = 0; y < kCellH; ++y) {
      for (int x = 0; x < kCellW; ++x)
        sheet.Set(column * kCellW + x, row * kCellH + y, image.At(x, y));
    }
    return image;
  };

  for (int row = 0; row < static_cast<int>(ids.size()); ++row) {
    const std::string& id = ids[static_cast<size_t>(row)];
    for (int column = 0; column < 3; ++column) {
      const int seats = kSeats[column];
      const int colours[8] = {eColorRed,    eColorBlue, eColorGreen, eColorYellow,
                              eColorPurple, eColorGrey, eColorBlack, eColorRed};
      TTable table("restaurants/diner/", column, seats, colours, TPoint(kCellW / 2, 150), nullptr);
      ASSERT_NE(table.GetTableArt(), nullptr) << seats;
      ASSERT_EQ(table.GetChairCount(), seats) << seats;
      EXPECT_NE(table.GetDirtArt(), nullptr) << seats;
      EXPECT_NE(table.GetSpillSprite()->GetAnimatedTexture(), nullptr);
      for (int c = 0; c < TChair::kColors; ++c)
        EXPECT_NE(table.GetChair(0)->GetChairArt(c), nullptr) << c;
      for (int c = 0; c < TChair::kFlagColors; ++c)
        EXPECT_NE(table.GetChair(0)->GetFlagArt(c), nullptr) << c;

      std::vector<int> partyColours;
      for (int k = 0; k < seats; ++k) partyColours.push_back(colours[(k + 1) % 5]);
      TParty party(row * 3 + column, partyColours, 0, true, id.c_str(), &types, "SoupDish");
      ASSERT_EQ(party.GetMemberCount(), seats);
      // A couple of lovebirds is linked; a mother comes with her baby in her arms.
      if (id == "lovebirds") EXPECT_EQ(party.IsCouple(), seats == 2);
      if (id == "mom") EXPECT_EQ(party.CountBabies(), 1) << "the mother's, the children have none";
      for (const auto& member : party.GetMembers()) {
        const TCustomerArt& art = member->GetArt();
        ASSERT_NE(art.body->GetAnimatedTexture(), nullptr) << member->GetArtFolder().c_str();
        EXPECT_NE(art.tint->GetAnimatedTexture(), nullptr);
        EXPECT_NE(art.legs, nullptr);
        EXPECT_NE(art.legsTint, nullptr);
        EXPECT_NE(art.smoke->GetAnimatedTexture(), nullptr);
        EXPECT_NE(art.heartGrow->GetAnimatedTexture(), nullptr);
        EXPECT_NE(art.menu, nullptr);
        EXPECT_NE(art.cup, nullptr);
        // No bubble is empty: every request kind has its picture in the bundle.
        for (int kind = eDessertRequest; kind < eRequestKindCount; ++kind)
          EXPECT_NE(member->GetRequestIcon(kind), nullptr) << "request " << kind;
      }
      party.SeatAtTable(0, &table, false);
      table.SeatParty(0, &party, &score);
      party.SetState(eDeciding);
      // The table's last seat gets a second colour run to show its flag once the party left.
      table.GetChair(seats - 1)->SetMatchCount(2);
      for (int i = 0; i < 30; ++i) {
        Step();
        table.Update(0.02f, {nullptr, nullptr}, {}, &score, nullptr, nullptr, false, false, 1);
      }
      // The tables show four moments in turn: reading (with a rose waiting), ready to order,
      // waiting for the food, paying.
      const int moment = (row * 3 + column) % 4;
      if (moment == 1 || moment == 2) party.SetState(eReady);
      if (moment == 2) party.SetState(eOrdered);
      if (moment == 3) {
        party.SetState(eCheck);
        table.CollectCheck(0);
      }
      table.SetRoseWaiting(moment == 0);
      Step();
      table.Update(0.02f, {nullptr, nullptr}, {}, &score, nullptr, nullptr, false, false, 1);
      const kxtest::TImage image = cell(column, row, [&] { stations_test::DrawSeated(table); });
      // A customer's shirt shows its colour: the body's dark cloth plus the tinted grey layer.
      const TCustomer& first = *party.GetDrawOrder().back();
      const TPoint at(static_cast<int>(first.GetPosition().x) + (first.IsFacingLeft() ? 2 : -2),
                      static_cast<int>(first.GetPosition().y) - 30);
      const auto shirt = image.At(at.x, at.y);
      const FW51::TColor want = GetCustomerColor(first.GetColor());
      EXPECT_NEAR(shirt[0], 0x1e + 0xd0 * want.r, 40) << id << " at " << seats;
      EXPECT_NEAR(shirt[1], 0x1e + 0xd0 * want.g, 40) << id << " at " << seats;
      EXPECT_NEAR(shirt[2], 0x1e + 0xd0 * want.b, 40) << id << " at " << seats;
    }
    // The whole visit of a party of this type at a two-seat table, nothing drawn.
    const int colours[8] = {};
    TTable table("restaurants/diner/", 9, 2, colours, TPoint(200, 300), nullptr);
    TParty party(99, {eColorRed, eColorBlue}, 0, true, id.c_str(), &types, "SoupDish");
    party.SeatAtTable(0, &table, false);
    table.SeatParty(0, &party, &score);
    party.SetState(eDeciding);
    int steps = 0;
    int result = TEatingStation::kStillSeated;
    while (result == TEatingStation::kStillSeated && steps < 5000) {
      // Served at once: the order, the food, and the check whenever it is wanted.
      if (party.GetState() == eReady) party.SetState(eOrdered);
      if (party.GetState() == eOrdered) party.SetState(eEating);
      if (party.GetState() == eOrderDessert) party.SetState(eEatingDessert);
      if (party.GetState() == eCheck) table.CollectCheck(0);
      Step();
      result =
          table.Update(0.02f, {nullptr, nullptr}, {}, &score, nullptr, nullptr, false, true, 1);
      ++steps;
    }
    EXPECT_EQ(result, TEatingStation::kPartyLeft) << id;
    EXPECT_TRUE(table.IsDirty()) << id;
    EXPECT_LT(steps * 20, 40000) << id;
  }

  // The poses that time a party last 0.5 to 1.5 s, in every look; a walk-out, whose guests stand
  // fuming before they go, up to 2 s. A kid never drinks: its drink is timed on the art alone.
  for (const std::string& graphic : graphics) {
    const std::string folder = "customers/" + graphic;
    TCustomer customer(eColorRed, folder.c_str(), 10);
    const bool kid = graphic.find("kid_") != std::string::npos;
    const auto animating = [&] { return customer.IsAnimating(); };
    const struct {
      const char* name;
      std::function<void()> start;
      std::function<bool()> running;
      int longestMs = 1520;
    } poses[] = {
        {"Leave1", [&] { customer.PlayPaying(); }, animating},
        {"Leave2", [&] { customer.PlayStateAnimation(eLeaving); }, animating},
        {"Ditch1", [&] { customer.PlayStateAnimation(eDitching); }, animating, 2000},
        {"Drink", [&] { kid ? customer.GetArt().body->PlayAnimation("Drink") : customer.Drink(); },
         [&] { return kid ? customer.IsAnimating() : customer.IsDrinking(); }},
        {"CameraSmile", [&] { customer.PlayCameraSmile(); }, animating},
        {"LeanIn", [&] { customer.PlayLeanIn(); }, animating}};
    for (const auto& pose : poses) {
      std::string started;
      const auto start = [&] {
        pose.start();
        started = customer.GetAnimationName().c_str();
      };
      const int steps = PoseSteps(customer, start, pose.running, clock);
      // The pose plays as itself (a mother holding her baby drinks in its "_Baby" form).
      if (!kid || std::string(pose.name) != "Drink") {
        EXPECT_TRUE(started == pose.name || started == std::string(pose.name) + "_Baby")
            << graphic << " plays " << started << " for " << pose.name;
      }
      EXPECT_GE(steps * 20, 500) << graphic << " " << pose.name;
      EXPECT_LE(steps * 20, pose.longestMs) << graphic << " " << pose.name;
    }
    customer.PlayStateAnimation(eEating);
    customer.Drink();
    EXPECT_EQ(customer.IsDrinking(), !kid) << graphic;
  }

  // Every look, standing and seated, in the seven colours: its clothes show seven distinct
  // colours, each the dark cloth plus the tinted grey layer.
  constexpr int kStandingY = 81;
  for (size_t g = 0; g < graphics.size(); ++g) {
    const std::string folder = "customers/" + graphics[g];
    std::vector<std::unique_ptr<TCustomer>> standing;
    std::vector<std::unique_ptr<TCustomer>> seated;
    for (int colour = 0; colour < eColorCount; ++colour) {
      for (auto* row : {&standing, &seated}) {
        row->push_back(std::make_unique<TCustomer>(colour, folder.c_str(), 6));
        TCustomer& customer = *row->back();
        const bool sits = row == &seated;
        // A standing guest hangs from the head (the line's hearts clear it), a seated one
        // stands on the point: the standing one's clothes are 22 below its point.
        customer.MoveTo(TPoint(30 + 60 * colour, sits ? 275 : kStandingY), colour % 2 == 1,
                        false);
        if (sits) customer.PlayStateAnimation(eOrdered);
        // The tint layer takes the body's frame as the customer ticks.
        customer.Tick(sits ? eOrdered : eWaiting, false);
      }
    }
    const int column = static_cast<int>(g) % 3;
    const int row = static_cast<int>(ids.size()) + static_cast<int>(g) / 3;
    const kxtest::TImage image = cell(column, row, [&] {
      for (const auto& customer : seated) {
        customer->DrawLegs();
        customer->Draw(eOrdered, false, eNoRequest);
      }
      for (const auto& customer : standing) customer->Draw(eWaiting, false, eNoRequest);
    });
    std::vector<std::array<int, 3>> seen;
    for (int colour = 0; colour < eColorCount; ++colour) {
      const auto pixel = image.At(30 + 60 * colour, kStandingY + 22);
      const FW51::TColor want = GetCustomerColor(colour);
      EXPECT_NEAR(pixel[0], 0x1e + 0xd0 * want.r, 40) << graphics[g] << " colour " << colour;
      EXPECT_NEAR(pixel[1], 0x1e + 0xd0 * want.g, 40) << graphics[g] << " colour " << colour;
      EXPECT_NEAR(pixel[2], 0x1e + 0xd0 * want.b, 40) << graphics[g] << " colour " << colour;
      for (const auto& other : seen) {
        EXPECT_GT(std::abs(other[0] - pixel[0]) + std::abs(other[1] - pixel[1]) +
                      std::abs(other[2] - pixel[2]),
                  40)
            << graphics[g] << " colour " << colour;
      }
      seen.push_back({pixel[0], pixel[1], pixel[2]});
    }
  }
  // The last row of looks ends in empty floor.
  for (int g = static_cast<int>(graphics.size()); g % 3 != 0; ++g)
    cell(g % 3, static_cast<int>(ids.size()) + g / 3, [] {});

  // The shared art of the floor in the last row.
  TParty hearts(50, {eColorRed}, 0, true, "default", &types, "SoupDish");
  hearts.SetHeartsPosition(120, 40, false);
  TParty few(51, {eColorRed}, 0, true, "default", &types, "SoupDish");
  few.LoseMood(4, 0, nullptr);
  few.SetHeartsPosition(120, 70, false);
  const std::vector<std::pair<std::string, TPoint>> pictures = {
      {"ui/tablenumber_a", {180, 40}},
      {"ui/tablenumber_b", {220, 40}},
      {"ui/flag_red", {260, 40}},
      {"ui/flag_blue", {280, 40}},
      {"ui/flag_green", {300, 40}},
      {"ui/flag_yellow", {320, 40}},
      {"ui/flag_purple", {340, 40}},
      {"ui/bubbles/request_bubble", {60, 140}},
      {"gestures/ui/order_bubble", {140, 140}},
      {"restaurants/romanticrendezvous/props/rose_prop", {210, 140}},
      {"accessories/menu_up", {250, 140}},
      {"accessories/menu_down", {290, 140}},
      {"ui/check", {330, 140}},
      {"restaurants/diner/food/cup", {370, 140}},
      {"restaurants/diner/requests/request_snack", {60, 140}},
      {"furniture/dirt4top", {100, 240}}};
  const std::vector<std::pair<std::string, TPoint>> animations = {{"furniture/spill", {300, 220}},
                                                                  {"ui/coinflip", {200, 220}},
                                                                  {"ui/angersmoke", {240, 220}},
                                                                  {"ui/heartgrow", {380, 40}}};
  cell(0, rows - 1, [&] {
    hearts.DrawHearts();
    few.DrawHearts();
    FW51::TBegin2dGuard in2d(renderer->Begin2d());
    for (const auto& [name, at] : pictures) {
      const std::shared_ptr<FW51::TTexture> texture = FW51::TTexture::Get(name.c_str());
      ASSERT_NE(texture, nullptr) << name;
      texture->DrawAt(static_cast<float>(at.x), static_cast<float>(at.y), 1.0f, 1.0f, 0.0f, 0);
    }
    // The shadow as a table casts it.
    const std::shared_ptr<FW51::TTexture> shadow = FW51::TTexture::Get("restaurants/tableshadow");
    ASSERT_NE(shadow, nullptr);
    shadow->DrawAt(300, 270, 0.25f, 1.0f, 0.0f, 0);
    for (const auto& [name, at] : animations) {
      const auto texture = FW51::TAnimatedTexture::Get(name.c_str(), true);
      ASSERT_NE(texture, nullptr) << name;
      EXPECT_NE(texture->GetAnimation("main"), nullptr) << name;
      texture->SetFrame(texture->GetFrameCount() - 1);
      texture->DrawAt(static_cast<float>(at.x), static_cast<float>(at.y), 1.0f, 1.0f, 0.0f, 0);
    }
  });
  // Beside it, the waiting line: a party of three as patient as it came, a party of two about to
  // walk out; its hearts beside each.
  TParty content(52, {eColorRed, eColorBlue, eColorGreen}, 0, true, "default", &types, "SoupDish");
  content.PlaceInLine(TPoint(120, 70), false);
  TParty cross(53, {eColorYellow, eColorPurple}, 0, true, "boy", &types, "SoupDish");
  cross.LoseMood(5, 0, nullptr);
  cross.PlaceInLine(TPoint(120, 210), false);
  EXPECT_EQ(cross.GetMembers()[0]->GetAnimationName(), str("StandMad"));
  cell(1, rows - 1, [&] {
    for (TParty* party : {&content, &cross}) {
      party->Tick(false);
      party->Draw(nullptr, false);
      party->DrawHearts();
    }
  });
  // Last, a party that paid walking away from its table, half-way out.
  {
    const int colours[8] = {eColorRed, eColorBlue, eColorGreen, eColorYellow};
    TTable table("restaurants/diner/", 4, 4, colours, TPoint(kCellW / 2, 150), nullptr);
    TParty party(54, {eColorRed, eColorBlue, eColorGreen, eColorYellow}, 0, true, "critic", &types,
                 "SoupDish");
    party.SeatAtTable(0, &table, false);
    table.SeatParty(0, &party, &score);
    party.SetState(eCheck);
    table.CollectCheck(0);
    int steps = 0;
    while (party.GetState() != eLeaving && steps++ < 200) {
      Step();
      table.Update(0.02f, {nullptr, nullptr}, {}, &score, nullptr, nullptr, false, false, 1);
    }
    ASSERT_EQ(party.GetState(), eLeaving);
    for (int i = 0; i < 30; ++i) {
      Step();
      table.Update(0.02f, {nullptr, nullptr}, {}, &score, nullptr, nullptr, false, false, 1);
    }
    ASSERT_EQ(party.GetState(), eLeaving) << "still on its way out";
    cell(2, rows - 1, [&] { stations_test::DrawSeated(table); });
  }
  EXPECT_NE(FW51::TAnimatedTexture::Get("ui/angersmoke", true)->GetAnimation("LoopAnim"), nullptr);
  for (const char* sound : {TParty::kHeartSound, TParty::kReadySound, TParty::kPayingSound,
                            TEatingStation::kDeliverSounds[0], TEatingStation::kDeliverSounds[1],
                            TEatingStation::kOrderSound}) {
    EXPECT_NE(FW51::TSound::Get(sound, false), nullptr) << sound;
  }
  kxtest::SavePng(kxtest::ArtifactDir() + "/bundle_customers.png", sheet);
  for (const std::string& line : lines) ADD_FAILURE() << "trace: " << line;
  unsetenv("LC_ALL");
}

}  // namespace
