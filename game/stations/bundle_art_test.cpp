// The bundle's shared art, as the build assembled it: every ingredient animation of every dish
// moves (two frames at least); every table of every restaurant has its chairs in the order the
// layout grid gives their colours, a plate beside each chair and its other points; the bar's
// dividers run down between its stools; the heroine has every flourish, half and hand point the
// game and the loading screen ask for, and the shared people and props are there; every outfit
// the unlock table promises has its copy of every sheet of her dress, and the heroine of a
// player who earned one wears it (drawn from its sheets), after a restart too.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <tinyxml.h>

#include "core/format.h"
#include "core/system.h"
#include "game/session/unlock_manager.h"
#include "game/sim/game_floor.h"
#include "game/sim/restaurant_layout.h"
#include "game/stations/bar.h"
#include "game/stations/cooking_gesture_ingredient.h"
#include "game/stations/cooking_step.h"
#include "game/stations/dish.h"
#include "game/stations/nelo.h"
#include "game/testing/session_test_support.h"
#include "render/renderer.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"
#include "testing/null_art.h"
#include "testing/test_support.h"

namespace {

using FW51::str;

class BundleArtTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    ASSERT_TRUE(session_test::UseBuiltBundle("scripts/dishes.lua"));
    TProfilesModule::Create();
    TGameSession::Create();
  }
  void TearDown() override {
    TRestaurantLayout::GetInstance()->Clear();
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  static std::shared_ptr<FW51::TAnimatedTexture> Animation(const std::string& name) {
    return FW51::TAnimatedTexture::Get(name.c_str(), true);
  }
  static bool HasFile(const std::string& name) {
    return std::filesystem::exists(std::filesystem::path(kxtest::AssetDir()) / name);
  }
};

struct TPoint {
  int x = 0;
  int y = 0;
};

// A named point of frame 0, or fails.
TPoint PointOf(FW51::TAnimatedTexture& art, const std::string& name, const std::string& what) {
  TPoint point;
  EXPECT_TRUE(art.GetFramePointAt(0, name.c_str(), &point.x, &point.y)) << what << ": " << name;
  return point;
}

TEST_F(BundleArtTest, EveryIngredientOfEveryDishMoves) {
  kxtest::TNullArt nullArt;
  ASSERT_TRUE(TDish::LoadDishTables());
  // The dish types: every global table of dishes.lua named "...Dish" that has cooking steps
  // (the list of all dishes has none).
  std::ifstream in(std::filesystem::path(kxtest::AssetDir()) / "scripts/dishes.lua");
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const std::regex dishPattern(R"(\n([A-Za-z0-9_]+Dish)\s*=\s*\{)");
  std::set<std::string> dishes;
  for (std::sregex_iterator it(text.begin(), text.end(), dishPattern), end; it != end; ++it) {
    const size_t start = static_cast<size_t>(it->position(0));
    const std::string body = text.substr(start, text.find("\n}", start + 1) - start);
    if (body.find("steps") != std::string::npos) dishes.insert((*it)[1]);
  }
  ASSERT_GE(dishes.size(), 3u);

  int ingredients = 0;
  for (const std::string& name : dishes) {
    TDish dish;
    dish.Load(name.c_str());
    ASSERT_GT(dish.GetStepCount(), 0) << name;
    for (int index = 0; index < dish.GetStepCount(); ++index) {
      TCookingStep* step = dish.GetStep(index);
      ASSERT_NE(step, nullptr) << name << " step " << index;
      for (int slot = 0; slot < 3; ++slot) {
        TCookingGestureIngredient* ingredient = step->GetSlot(slot);
        if (!ingredient) continue;
        ++ingredients;
        ASSERT_NE(ingredient->GetAnimation(), nullptr) << name << " step " << index << " " << slot;
        const auto art = ingredient->GetAnimation()->GetAnimatedTexture();
        ASSERT_NE(art, nullptr) << name << " step " << index << " slot " << slot;
        EXPECT_GE(art->GetFrameCount(), 2)
            << name << " step " << index << " slot " << slot << ": " << art->GetName().c_str();
      }
    }
  }
  EXPECT_GE(ingredients, 6);
  EXPECT_TRUE(nullArt.GetMissing().empty()) << nullArt.GetMissing().front();
}

// Chair k of an n-seat table sits where the layout grid reads colour k: down the left side
// (left of the glyph's row, then of the rows below), then up the right side, so that chair k
// and chair n + 1 - k face each other across the table.
TEST_F(BundleArtTest, EveryTableHasItsChairsInLayoutOrderAndItsPoints) {
  kxtest::TNullArt nullArt;
  const std::filesystem::path restaurants = std::filesystem::path(kxtest::AssetDir()) / "restaurants";
  int tables = 0;
  for (const auto& entry : std::filesystem::directory_iterator(restaurants)) {
    if (!std::filesystem::is_directory(entry.path() / "tables")) continue;
    const std::string folder = "restaurants/" + entry.path().filename().string() + "/tables/";
    for (int seats : {2, 4, 6}) {
      const std::string name = folder + std::to_string(seats) + "top";
      if (!HasFile(name + ".ani")) {
        ADD_FAILURE() << name << " is missing";
        continue;
      }
      ++tables;
      const auto art = Animation(name + ".xml");
      ASSERT_NE(art, nullptr) << name;
      std::vector<TPoint> chairs;
      for (int k = 1; k <= seats; ++k)
        chairs.push_back(PointOf(*art, FW51::Format("chair%d", k).c_str(), name));
      EXPECT_FALSE(art->GetFramePointAt(0, FW51::Format("chair%d", seats + 1))) << name;
      const int half = seats / 2;
      for (int k = 0; k < seats; ++k) {
        const bool left = k < half;
        EXPECT_EQ(chairs[k].x < 0, left) << name << " chair" << k + 1 << " on the wrong side";
        // Down the left, up the right.
        if (k > 0 && k != half) {
          if (left)
            EXPECT_GT(chairs[k].y, chairs[k - 1].y) << name << " chair" << k + 1;
          else
            EXPECT_LT(chairs[k].y, chairs[k - 1].y) << name << " chair" << k + 1;
        }
        const TPoint& facing = chairs[seats - 1 - k];
        EXPECT_NEAR(chairs[k].y, facing.y, 4) << name << " chair" << k + 1 << " faces no chair";
        const TPoint plate = PointOf(*art, FW51::Format("plate%d", k + 1).c_str(), name);
        EXPECT_EQ(plate.x < 0, left) << name << " plate" << k + 1 << " away from its chair";
      }
      for (const char* point : {"heart", "number", "dirt", "shadow"}) PointOf(*art, point, name);
    }
  }
  EXPECT_GE(tables, 3);
  EXPECT_TRUE(nullArt.GetMissing().empty()) << nullArt.GetMissing().front();
}

TEST_F(BundleArtTest, TheBarsDividersRunDownBetweenItsStools) {
  kxtest::TNullArt nullArt;
  const auto art = Animation(TBar::kArt);
  ASSERT_NE(art, nullptr);
  std::vector<TPoint> stools;
  std::vector<TPoint> dividers;
  for (int n = 1; n <= 8; ++n) {
    stools.push_back(PointOf(*art, FW51::Format("chair%d", n).c_str(), TBar::kArt));
    dividers.push_back(PointOf(*art, FW51::Format("divider%d", n).c_str(), TBar::kArt));
    PointOf(*art, FW51::Format("plate%d", n).c_str(), TBar::kArt);
  }
  // The border below stool n: under it and above the next.
  for (int n = 0; n < 8; ++n) {
    EXPECT_GT(dividers[n].y, stools[n].y) << "divider" << n + 1;
    if (n < 7) EXPECT_LT(dividers[n].y, stools[n + 1].y) << "divider" << n + 1;
  }
  EXPECT_NE(FW51::TTexture::Get(TBar::kDividerArt), nullptr);
  EXPECT_TRUE(nullArt.GetMissing().empty()) << nullArt.GetMissing().front();
}

TEST_F(BundleArtTest, TheHeroineHasEveryFlourishHalfAndHandAndHerProps) {
  kxtest::TNullArt nullArt;
  // Her poses and first two hands are the level test's; with four hands in use (the robot, or
  // the restaurant where she has four) every frame shows the third and fourth too.
  const auto body = Animation(TNelo::kBodyArt);
  ASSERT_NE(body, nullptr);
  for (int frame = 0; frame < body->GetFrameCount(); ++frame) {
    for (const char* hand : {"hand3", "hand4"})
      EXPECT_TRUE(body->GetFramePointAt(frame, hand)) << "frame " << frame << " " << hand;
  }
  for (const char* flourish : TNelo::kFlourishes) {
    const auto art = Animation(std::string(TNelo::kFlourishFolder) + flourish);
    ASSERT_NE(art, nullptr) << flourish;
    EXPECT_NE(art->GetAnimation("main"), nullptr) << flourish;
    EXPECT_GE(art->GetFrameCount(), 3) << flourish;
  }
  // The loading screen's halves, with the poses of the helpers' halves.
  const auto upper = Animation("nelo/upper");
  const auto lower = Animation("nelo/lower");
  ASSERT_NE(upper, nullptr);
  ASSERT_NE(lower, nullptr);
  for (const char* pose : {"IdleForwardUpper", "ForwardUpper", "SideUpper", "BackwardUpper",
                           "OneHandForwardUpper", "TwoHandForwardUpper"})
    EXPECT_NE(upper->GetAnimation(pose), nullptr) << pose;
  for (const char* pose : {"IdleForwardLower", "ForwardLower", "SideLower", "BackwardLower"})
    EXPECT_NE(lower->GetAnimation(pose), nullptr) << pose;

  // What she holds and shows, and the mime on the floor.
  const auto flash = Animation(TNelo::kCameraFlashArt);
  ASSERT_NE(flash, nullptr);
  EXPECT_NE(flash->GetAnimation("main"), nullptr);
  const auto mime = Animation(TGameFloor::kMimeArt);
  ASSERT_NE(mime, nullptr);
  EXPECT_NE(mime->GetAnimation("main"), nullptr);
  EXPECT_NE(FW51::TTexture::Get(TNelo::kCheckmarkArt), nullptr);
  for (const char* prop : TNelo::kPropArt) {
    // The restaurant's props ("%s") are the restaurants' own.
    if (prop && !std::string(prop).starts_with("%s"))
      EXPECT_NE(FW51::TTexture::Get(prop), nullptr) << prop;
  }
  EXPECT_TRUE(nullArt.GetMissing().empty()) << nullArt.GetMissing().front();
}

// The outfits the unlock table of the built bundle promises.
std::vector<std::string> PromisedOutfits() {
  std::vector<std::string> outfits;
  TiXmlDocument document((kxtest::AssetDir() + "/" + TUnlockManager::kFile).c_str());
  if (!document.LoadFile()) {
    ADD_FAILURE() << "no " << TUnlockManager::kFile;
    return outfits;
  }
  const TiXmlElement* unlocks = document.FirstChildElement("unlocks");
  for (const TiXmlElement* entry = unlocks ? unlocks->FirstChildElement("unlock") : nullptr; entry;
       entry = entry->NextSiblingElement("unlock")) {
    const char* type = entry->Attribute("type");
    const char* name = entry->Attribute("name");
    if (type && name && std::string(type) == "outfit") outfits.emplace_back(name);
  }
  return outfits;
}

TEST_F(BundleArtTest, EveryPromisedOutfitHasEverySheetOfHerDressWithTheSameFrames) {
  kxtest::TNullArt nullArt;
  const std::vector<std::string> outfits = PromisedOutfits();
  ASSERT_FALSE(outfits.empty()) << "the unlock table names an outfit";
  // Every animation of her dress: the poses, the podium, the flourishes and the halves.
  std::vector<std::string> animations;
  for (const auto& entry :
       std::filesystem::directory_iterator(std::filesystem::path(kxtest::AssetDir()) / "nelo")) {
    if (entry.path().extension() == ".ani") animations.push_back(entry.path().stem().string());
  }
  std::sort(animations.begin(), animations.end());
  for (const char* name : {"base", "podium", "upper", "lower"})
    EXPECT_TRUE(std::binary_search(animations.begin(), animations.end(), name)) << name;
  for (const char* flourish : TNelo::kFlourishes)
    EXPECT_TRUE(std::binary_search(animations.begin(), animations.end(), flourish)) << flourish;
  for (const std::string& outfit : outfits) {
    for (const std::string& name : animations) {
      SCOPED_TRACE(outfit + ": nelo/" + name);
      const auto own = Animation("nelo/" + name);
      ASSERT_NE(own, nullptr);
      const std::string sheet = own->GetData().imageName.c_str();
      unsigned w = 0, h = 0, ow = 0, oh = 0;
      ASSERT_TRUE(kxtest::ReadImageSize(("nelo/" + sheet).c_str(), &w, &h));
      ASSERT_TRUE(kxtest::ReadImageSize(("nelo/" + outfit + "/" + sheet).c_str(), &ow, &oh))
          << "the outfit's " << sheet;
      EXPECT_EQ(ow, w);
      EXPECT_EQ(oh, h);
      const auto dressed = Animation("nelo/" + name + "?image=" + outfit + "/" + sheet);
      ASSERT_NE(dressed, nullptr);
      ASSERT_EQ(dressed->GetFrameCount(), own->GetFrameCount());
      for (int frame = 0; frame < own->GetFrameCount(); ++frame)
        EXPECT_EQ(dressed->GetFrameRect(frame), own->GetFrameRect(frame)) << "frame " << frame;
    }
  }
  EXPECT_TRUE(nullArt.GetMissing().empty()) << nullArt.GetMissing().front();
}

// Her figure drawn on a 160 x 200 frame, her feet at (80, 180); the pixels of her red dress and
// of the summer dress's blue.
struct TDressPixels {
  int red = 0;
  int blue = 0;
};
TDressPixels DrawHer(TNelo& nelo) {
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, 160, 200));
  renderer->PushClipRect(FW51::TRect(0, 0, 160, 200));
  EXPECT_TRUE(renderer->BeginDraw());
  {
    FW51::TBegin2dGuard in2d(renderer->Begin2d());
    renderer->FillRect(FW51::TRect(0, 0, 159, 199), FW51::TColor(1, 1, 1, 1), nullptr);
  }
  nelo.SetPosition(FW51::TVec2(80, 180));
  nelo.Draw();
  renderer->EndDraw();
  renderer->PopClipRect();
  const kxtest::TImage image = kxtest::ReadPixels(0, 0, 160, 200, true);
  const auto near = [](const std::array<uint8_t, 4>& p, int r, int g, int b) {
    return std::abs(p[0] - r) < 10 && std::abs(p[1] - g) < 10 && std::abs(p[2] - b) < 10;
  };
  TDressPixels seen;
  for (int y = 0; y < 200; ++y) {
    for (int x = 0; x < 160; ++x) {
      const auto p = image.At(x, y);
      seen.red += near(p, 0xd8, 0x43, 0x3a);
      seen.blue += near(p, 0x4f, 0xb0, 0xe0);
    }
  }
  return seen;
}

TEST_F(BundleArtTest, APlayerWhoEarnedTheSummerDressSeesHerInItFromTheNextLevelAndAfterARestart) {
  kxtest::TScopedGLContext context{160, 200};
  ASSERT_TRUE(context.IsValid());
  TProfilesModule::GetInstance()->CreateNewUser("Ada");
  TGameSession::GetInstance()->SetOutfit("summerdress");
  TProfilesModule::GetInstance()->CreateNewUser("Bo");
  TProfilesModule::GetInstance()->CreateNewUser("Cy");
  TGameSession::GetInstance()->SetOutfit("ballgown");
  // The program started anew: the store read again.
  TGameSession::Destroy();
  TProfilesModule::Destroy();
  TProfilesModule::Create();
  TGameSession::Create();

  const struct {
    int user;
    int player;
    const char* outfit;
  } cases[] = {{0, 0, "summerdress"}, {1, 0, ""}, {0, 1, ""}, {2, 0, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE("user " + std::to_string(c.user) + ", player " + std::to_string(c.player));
    TProfilesModule::GetInstance()->SetCurrentUser(c.user, true);
    std::vector<std::string> lines;
    FW51::TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    TNelo nelo(nullptr, c.player);
    EXPECT_EQ(nelo.GetOutfit(), str(c.outfit));
    const bool dressed = *c.outfit != '\0';
    // Standing, on the podium, and in a flourish: each from the outfit's sheets.
    for (const char* pose : {"standing", "podium", "flourish"}) {
      SCOPED_TRACE(pose);
      if (std::string(pose) == "podium") nelo.SetOnPodium(true, true);
      if (std::string(pose) == "flourish") {
        nelo.SetOnPodium(false, true);
        nelo.PlayAnimation("fistpump", 0);
      }
      const TDressPixels seen = DrawHer(nelo);
      EXPECT_GT(dressed ? seen.blue : seen.red, 150);
      EXPECT_EQ(dressed ? seen.red : seen.blue, 0);
    }
    if (c.user == 2) {
      ASSERT_EQ(lines.size(), 1u) << "the outfit without art is traced";
      EXPECT_EQ(lines[0].rfind("TNelo: no art for the outfit \"ballgown\"", 0), 0u) << lines[0];
    } else {
      EXPECT_TRUE(lines.empty()) << lines.front();
    }
  }

  // Earned in a level: the floor's heroine, made before, wears it from the next level's start.
  TProfilesModule::GetInstance()->SetCurrentUser(1, true);
  TNelo nelo(nullptr, 0);
  EXPECT_GT(DrawHer(nelo).red, 150);
  TGameSession::GetInstance()->SetOutfit("summerdress");
  nelo.ResetForLevel();
  EXPECT_EQ(nelo.GetOutfit(), str("summerdress"));
  const TDressPixels seen = DrawHer(nelo);
  EXPECT_GT(seen.blue, 150);
  EXPECT_EQ(seen.red, 0);
  FW51::TRenderer::DeleteInstance();
}

// An outfit is one dress in every pose: the summer dress's blue, not a white apron over it, is
// what a player sees of her standing, walking each way, carrying, on the phone and on the
// podium, and on the level end's portraits. (A front view whose apron covered the dress read as
// another outfit than the dotted dress she walked sideways in.)
TEST_F(BundleArtTest, TheSummerDressIsOneDressInEveryPoseAndOnTheEndCard) {
  // At least this many times as much of the dress's blue as of white, dots included.
  constexpr int kDressOverWhite = 4;
  const auto near = [](const std::array<uint8_t, 4>& p, int r, int g, int b) {
    return std::abs(p[0] - r) < 12 && std::abs(p[1] - g) < 12 && std::abs(p[2] - b) < 12;
  };
  struct TSeen {
    int blue = 0;
    int white = 0;
  };
  const auto count = [&](const kxtest::TImage& image, const std::array<uint8_t, 3>& ground) {
    TSeen seen;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x) {
        const auto p = image.At(x, y);
        if (p[3] < 128 || near(p, ground[0], ground[1], ground[2])) continue;
        seen.blue += near(p, 0x4f, 0xb0, 0xe0) || near(p, 0x2f, 0x86, 0xb8);
        seen.white += p[0] > 240 && p[1] > 240 && p[2] > 230;
      }
    }
    return seen;
  };

  kxtest::TScopedGLContext context{160, 200};
  ASSERT_TRUE(context.IsValid());
  TProfilesModule::GetInstance()->CreateNewUser("Ada");
  TGameSession::GetInstance()->SetOutfit("summerdress");
  TNelo nelo(nullptr, 0);
  ASSERT_EQ(nelo.GetOutfit(), str("summerdress"));
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  const auto draw = [&] {
    renderer->SetViewport(FW51::TRect(0, 0, 160, 200));
    renderer->PushClipRect(FW51::TRect(0, 0, 160, 200));
    EXPECT_TRUE(renderer->BeginDraw());
    {
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(FW51::TRect(0, 0, 159, 199), FW51::TColor(0, 0, 0, 1), nullptr);
    }
    nelo.SetPosition(FW51::TVec2(80, 180));
    nelo.Draw();
    renderer->EndDraw();
    renderer->PopClipRect();
    return count(kxtest::ReadPixels(0, 0, 160, 200, true), {0, 0, 0});
  };
  // Every frame of her sheets as the game draws them: her body's (standing, walking each way,
  // carrying, waving, on the phone), the podium's and each flourish's.
  const auto everyFrame = [&](const std::shared_ptr<FW51::TAnimatedSprite>& sprite,
                              const std::string& what) {
    ASSERT_NE(sprite, nullptr) << what;
    sprite->StopAnimation();
    const int frames = sprite->GetFrameCount();
    EXPECT_GT(frames, 0) << what;
    for (int frame = 0; frame < frames; ++frame) {
      sprite->SetFrame(frame);
      const TSeen seen = draw();
      EXPECT_GT(seen.blue, 300) << what << " frame " << frame;
      EXPECT_GE(seen.blue, kDressOverWhite * seen.white) << what << " frame " << frame;
    }
  };
  everyFrame(nelo.GetBody(), "her body");
  nelo.SetOnPodium(true, false);
  everyFrame(nelo.GetPodiumSprite(), "on the podium");
  nelo.SetOnPodium(false, false);
  for (const char* flourish : TNelo::kFlourishes) {
    nelo.PlayAnimation(flourish, 0);
    everyFrame(nelo.GetFlourish(), flourish);
  }
  // The level end's portraits of her in it.
  for (const char* mood : {"win", "lose"}) {
    SCOPED_TRACE(mood);
    kxtest::TImage portrait;
    const std::string picture = kxtest::AssetDir() + "/nelo/summerdress/levelover_" + mood;
    ASSERT_TRUE(kxtest::LoadPng(picture + ".png", portrait));
    const TSeen seen = count(portrait, {0, 0, 0});
    EXPECT_GT(seen.blue, 300);
    EXPECT_GE(seen.blue, kDressOverWhite * seen.white);
  }
  FW51::TRenderer::DeleteInstance();
}

}  // namespace
