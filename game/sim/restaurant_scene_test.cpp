/*
 * Checks the restaurant scene through its accessors and through the draws it leaves in test
 * pictures. The fixture writes a base restaurant and makes it current; its helpers replace the
 * setup, upgrades or background-state file, or set the decor the player owns. The scene takes this
 * data in while it is being constructed, so a test puts its files, publishes them and sets what is
 * owned before it makes a scene. After that it steps Update, changes states, or draws within a
 * recorded frame and compares positions and order with values worked out from the files.
 */
#include "game/sim/restaurant_scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "game/testing/floor_test_support.h"
#include "game/testing/sim_test_support.h"
#include "render/test_texture.h"
#include "sound/sound.h"
#include "sprites/text_graphic.h"

namespace {

using FW51::str;
using FW51::TVec2;

class RestaurantSceneTest : public sim_test::SimTest {
 protected:
  // The base fixture comes first, since the session used here is its own. The restaurant is made
  // current before a test body runs, because a scene finds its folder from the current restaurant
  // when it is built.
  void SetUp() override {
    SimTest::SetUp();
    WriteRestaurant();
    Session().SetCurrentRestaurant(sim_test::kRestaurant);
  }

  // Frames are named "<decor number>_<n>": 0_1 is the plain picture of slot 0, 1_0 an upgraded
  // one. regx and regy become the layer's offset.
  void Upgrades(const std::string& frames) {
    Put(std::string(sim_test::kFolder) + "upgrades/upgrades.xml",
        "<sequence name=\"upgrades\"><framelist>" + frames + "</framelist></sequence>");
  }
  void States(const std::string& states) {
    Put(std::string(sim_test::kFolder) + "upgrades/bgstate.xml",
        "<bgstate>" + states + "</bgstate>");
  }
  // A scrolling layer of a picture of the width in the setup.
  void Scrolling(const std::string& layers) {
    // Each call starts again from the base setup, so the layers of an earlier call are gone. The
    // base text must hold the closing tag: with find failing, insert would throw.
    std::string setup = sim_test::kSetup;
    setup.insert(setup.find("</restaurant>"), layers);
    Put(std::string(sim_test::kFolder) + "setup.xml", setup);
  }
  // The player owns these decor upgrades of the restaurant.
  static void Own(std::initializer_list<int> upgrades) {
    // Each upgrade takes four bytes and the first of them is set, so index 3 writes byte 12. An
    // index must stay below a quarter of kDecorUpgradesSize or the write leaves the array.
    unsigned char bytes[TGameSession::kDecorUpgradesSize] = {};
    for (const int index : upgrades) bytes[index * 4] = 1;
    TProfilesModule* profiles = TProfilesModule::GetInstance();
    profiles->GetPrefs()->SetBinary(str(TGameSession::kDecorUpgradesPrefix) + sim_test::kRestaurant,
                                    bytes, sizeof(bytes), profiles->GetCurrentUser(), false);
  }
};

TEST_F(RestaurantSceneTest, ScrollingLayersMoveWrapAndBobWithTheirPictures) {
  PutPicture(std::string(sim_test::kFolder) + "clouds", 200, 40);
  PutPicture(std::string(sim_test::kFolder) + "nothing", 0, 0);
  // Points are wide art (x 0.5333): 0 stays 0.
  Scrolling(R"(<scrollingbackground file="clouds" x="0" y="0" speed="30"/>
    <scrollingbackground file="clouds" x="0" y="0" speed="-30"/>
    <scrollingbackground file="nothing" x="10" y="0" speed="30"/>)");
  Publish();
  TRestaurantScene scene;
  const auto& layers = scene.GetScrollingBackgrounds();
  ASSERT_EQ(layers.size(), 3u);
  // The start must differ from 0 (10 becomes about 5.33): otherwise a layer left alone could not
  // be told from one set back to 0.
  const float still = layers[2]->current.x;
  ASSERT_NE(still, 0);
  scene.Update(0.02f);
  EXPECT_NEAR(layers[0]->current.x, 0.6f, 1e-5f);
  EXPECT_NEAR(layers[1]->current.x, -0.6f, 1e-5f);
  int steps = 1;
  // The update above already moved the layer off 0 and counts as step 1; without it the loop would
  // end at once. At 0.6 px a step, 333 steps make 199.8 and the 334th would make 200.4, so it
  // wraps. The limit of 1000 turns a layer that fails to wrap into a failed count instead of an
  // endless loop.
  while (layers[0]->current.x != 0 && steps < 1000) {
    scene.Update(0.02f);
    ++steps;
  }
  EXPECT_EQ(steps, 334) << "set back to 0 in the step that would pass 200 px";
  EXPECT_EQ(layers[1]->current.x, 0) << "and below -200 the same step";
  EXPECT_EQ(layers[2]->current.x, still) << "a picture without width is skipped";

  // A layer with altitude 10 and frequency 1 at x 50 of 200: -10; the next, matching the
  // height, too; one with altitude 0 has none and passes none on.
  PutPicture(std::string(sim_test::kFolder) + "hills", 200, 40);
  Scrolling(R"(<scrollingbackground file="hills" x="0" y="0" speed="0" altitude="10" frequency="1"/>
    <scrollingbackground file="hills" x="0" y="0" speed="0" matchheight="1"/>
    <scrollingbackground file="hills" x="0" y="0" speed="0"/>
    <scrollingbackground file="hills" x="0" y="0" speed="0" matchheight="1"/>)");
  Publish();
  TRestaurantScene hills;
  const auto& bobbing = hills.GetScrollingBackgrounds();
  ASSERT_EQ(bobbing.size(), 4u);
  // The getter's vector is const but the layers it points to are not, so the test can place them.
  // With speed 0 the update leaves x at 50, and only the height is worked out anew.
  for (const auto& layer : bobbing) layer->current.x = 50;
  hills.Update(0.02f);
  EXPECT_FLOAT_EQ(bobbing[0]->current.y, -10.0f);
  EXPECT_FLOAT_EQ(bobbing[1]->current.y, -10.0f);
  EXPECT_FLOAT_EQ(bobbing[2]->current.y, 0.0f);
  EXPECT_FLOAT_EQ(bobbing[3]->current.y, 0.0f);
  // Clearing has to empty the list as well, since loading appends: four layers after the reload,
  // not eight.
  hills.ClearBackground();
  EXPECT_TRUE(hills.GetScrollingBackgrounds().empty());
  EXPECT_EQ(hills.GetBackground(), nullptr);
  hills.LoadBackground();
  EXPECT_NE(hills.GetBackground(), nullptr);
  EXPECT_EQ(hills.GetScrollingBackgrounds().size(), 4u);
}

// A picture that notes its name in a shared list each time it is drawn.
class TNotedPicture : public FW51::testing::TTestTexture {
 public:
  TNotedPicture(const std::string& name, std::vector<std::string>& drawn)
      : TTestTexture(40, 40, name.c_str()), drawn(drawn) {}
  void Draw(const FW51::TDrawParams& params) override {
    TTestTexture::Draw(params);
    drawn.push_back(GetName().c_str());
  }

 private:
  // Held by reference, so the list must outlive every draw of the picture.
  std::vector<std::string>& drawn;
};

// The waiting line's carpet lies on the room's background, under the background's layers,
// centred on its point; it goes and comes back with the background.
TEST_F(RestaurantSceneTest, TheCarpetIsDrawnOnTheBackgroundUnderItsLayers) {
  std::vector<std::string> drawn;
  const std::string folder = sim_test::kFolder;
  std::shared_ptr<TNotedPicture> pictures[3];
  const char* names[3] = {"background", "carpet", "upgrades/0_1"};
  for (int k = 0; k < 3; ++k) {
    pictures[k] = std::make_shared<TNotedPicture>(folder + names[k], drawn);
    // Registered under the paths the scene will ask for, and before it is built, so that the scene
    // draws these very objects.
    manager.AddAsset((folder + names[k]).c_str(), pictures[k], false);
  }
  Upgrades(R"(<frame name="0_1" regx="0" regy="0"/>)");
  // Numbers in a state count from 1, so this shows slot 0 with frame 0_1. The entry is called
  // layer here and slot in the background-state test; both expect it to be shown.
  States("<state0><layer>1</layer></state0>");
  Scrolling(R"(<carpet file="carpet" x="140" y="487"/>)");
  Publish();
  TRestaurantScene scene;
  ASSERT_NE(scene.GetCarpet(), nullptr);
  {
    floor_test::TRecordedFrame frame;
    ASSERT_TRUE(frame.IsDrawing());
    scene.Draw();
  }
  const std::vector<std::string> order{folder + names[0], folder + names[1], folder + names[2]};
  EXPECT_EQ(drawn, order);
  ASSERT_EQ(pictures[1]->draws.size(), 1u);
  // The carpet's point is used as written in the setup, without the 0.5333 scale of the scrolling
  // layers.
  EXPECT_EQ(pictures[1]->draws[0].matrix[2].x, 140.0f);
  EXPECT_EQ(pictures[1]->draws[0].matrix[2].y, 487.0f);
  EXPECT_EQ(pictures[1]->draws[0].alpha, 1.0f);
  scene.ClearBackground();
  EXPECT_EQ(scene.GetCarpet(), nullptr);
  scene.LoadBackground();
  ASSERT_NE(scene.GetCarpet(), nullptr);
  EXPECT_EQ(scene.GetCarpet()->texture, pictures[1]);
}

// Each tile is drawn centred on its point; wherever the strip is in its cycle, its tiles meet
// edge to edge and cover the screen from its left edge to its right, with none wholly off it.
TEST_F(RestaurantSceneTest, ScrollingTilesCoverTheWholeWidthAtEveryPlaceOfTheirCycle) {
  const auto clouds =
      floor_test::RecordedPicture(manager, std::string(sim_test::kFolder) + "clouds", 200, 40);
  // Points are wide art (x 0.5333): the two strips run at different heights.
  Scrolling(R"(<scrollingbackground file="clouds" x="0" y="75" speed="30"/>
    <scrollingbackground file="clouds" x="0" y="150" speed="-30"/>)");
  Publish();
  TRestaurantScene scene;
  ASSERT_EQ(scene.GetScrollingBackgrounds().size(), 2u);
  // A cycle takes 334 steps at 0.6 px each, so 340 steps take both strips through their wrap.
  for (int step = 0; step < 340; ++step) {
    SCOPED_TRACE(step);
    // The picture keeps its draws from frame to frame; without this the tiles of earlier steps
    // would be counted too.
    clouds->draws.clear();
    {
      floor_test::TRecordedFrame frame;
      ASSERT_TRUE(frame.IsDrawing());
      scene.Draw();
    }
    for (const auto& layer : scene.GetScrollingBackgrounds()) {
      std::vector<float> lefts;
      for (const FW51::TDrawParams& draw : clouds->draws) {
        // Both strips share one picture, so the height tells their tiles apart; 100 is half the
        // tile's width. With a tile centred on 0 the left edges are -100, 100 and so on to 900,
        // and the last tile ends at 1100, past the screen's 1024.
        if (draw.matrix[2].y == layer->current.y) lefts.push_back(draw.matrix[2].x - 100);
      }
      std::sort(lefts.begin(), lefts.end());
      ASSERT_FALSE(lefts.empty());
      EXPECT_LE(lefts.front(), 0.0f);
      EXPECT_GT(lefts.front() + 200, 0.0f);
      EXPECT_GE(lefts.back() + 200, 1024.0f);
      EXPECT_LT(lefts.back(), 1024.0f);
      for (size_t i = 1; i < lefts.size(); ++i) EXPECT_FLOAT_EQ(lefts[i] - lefts[i - 1], 200.0f);
    }
    scene.Update(0.02f);
  }
}

TEST_F(RestaurantSceneTest, TheBackgroundStateShowsTheSlotsItLists) {
  std::string frames;
  for (int k = 1; k <= 9; ++k) {
    frames += "<frame name=\"0_" + std::to_string(k) + "\" regx=\"" + std::to_string(k) +
              "\" regy=\"-5\"/>";
    PutPicture(std::string(sim_test::kFolder) + "upgrades/0_" + std::to_string(k), 30, 30);
  }
  Upgrades(frames);
  States(
      "<state0><slot>1</slot></state0><state2><slot>1</slot><slot>3</slot><slot>7</slot>"
      "<slot>11</slot><slot>0</slot></state2>");
  Publish();
  TRestaurantScene scene;
  ASSERT_EQ(scene.GetSlotCount(), 10);
  EXPECT_TRUE(scene.IsSlotShown(0)) << "state 0 at construction";
  // Of the listed 1, 3, 7, 11 and 0, the first three give slots 0, 2 and 6; 11 and 0 fall outside
  // the ten slots and are ignored.
  scene.SetBackgroundState(2);
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_EQ(scene.IsSlotShown(slot), slot == 0 || slot == 2 || slot == 6) << slot;
  EXPECT_NE(scene.GetLayerArt(6), nullptr);
  EXPECT_EQ(scene.GetLayerOffset(6), TVec2(7, -5));
  EXPECT_EQ(scene.GetLayerArt(9), nullptr) << "nine layers at most";
  // The file has no state 4, which hides every slot instead of keeping the last state.
  scene.SetBackgroundState(4);
  for (int slot = 0; slot < 10; ++slot) EXPECT_FALSE(scene.IsSlotShown(slot)) << slot;
  EXPECT_EQ(scene.GetBanner(), nullptr) << "only the diner has a banner";
  EXPECT_EQ(scene.ClearDecorPick(), -1);
  EXPECT_EQ(scene.ClearDecorHighlight(), -1);
  EXPECT_EQ(scene.GetDecorHighlight(0), -1);
  scene.ShowFlashlightCover(false);
  EXPECT_EQ(scene.GetFlashlightCover(), nullptr);
}

TEST_F(RestaurantSceneTest, OwnedDecorUpgradesChangePicturesAndTheTableLevel) {
  Upgrades(R"(<frame name="0_1" regx="0" regy="0"/><frame name="0_4" regx="4" regy="4"/>
    <frame name="1_0" regx="10" regy="11"/><frame name="2_0" regx="0" regy="0"/>
    <frame name="3_0" regx="0" regy="0"/>)");
  for (const char* name : {"0_1", "0_4", "1_0", "2_0", "3_0"})
    PutPicture(std::string(sim_test::kFolder) + "upgrades/" + name, 20, 20);
  Publish();
  Own({0, 3});
  TRestaurantScene scene;
  EXPECT_EQ(scene.GetHighestDecorNumber(), 3);
  EXPECT_EQ(scene.GetTableUpgradeLevel(), 1) << "upgrade 3 is the tables'";
  EXPECT_EQ(scene.GetLayerOffset(0), TVec2(10, 11)) << "slot 0 shows decor number 1";
  EXPECT_EQ(scene.GetPendingDecorState(0), 0);
  EXPECT_EQ(scene.GetCommittedDecorState(0), 0);
  EXPECT_EQ(scene.GetLayerOffset(3), TVec2(4, 4)) << "slot 3 keeps its plain picture";
  EXPECT_EQ(scene.GetPendingDecorState(3), -1);
  // Slot 3 matches the highest decor number, so its state sets the table level, 1 + 1 = 2.
  scene.SetDecorState(3, 1);
  EXPECT_EQ(scene.GetTableUpgradeLevel(), 2);
  // The picture goes at once, while the committed state stays 0 until the commit copies the
  // pending one.
  scene.SetDecorState(0, -1);
  EXPECT_EQ(scene.GetLayerArt(0), nullptr);
  EXPECT_EQ(scene.GetCommittedDecorState(0), 0);
  scene.CommitDecorStates();
  EXPECT_EQ(scene.GetCommittedDecorState(0), -1);
}

TEST_F(RestaurantSceneTest, TheDinerShowsItsBannerAndTheTablePicturesStayLoaded) {
  Put("restaurants/diner/setup.xml", sim_test::kSetup);
  PutPicture("restaurants/diner/background", 1024, 768);
  for (const int seats : {2, 4, 6}) {
    Put("restaurants/diner/tables/" + std::to_string(seats) + "top.xml",
        service_test::AnimationXml(std::to_string(seats) + "top", 1, 100, 80, 50, 40, {}, {}));
    PutPicture("restaurants/diner/tables/" + std::to_string(seats) + "top", 100, 80);
  }
  Put("strings.xml", FW51::testing::StringFile("game.diner_banner", "Welcome"));
  Publish();
  // The strings are loaded before the scene is built, because the banner takes its text during
  // construction.
  platform->GetStringTable()->Load("strings.xml");
  Session().SetCurrentRestaurant("diner");
  TRestaurantScene scene;
  ASSERT_NE(scene.GetBanner(), nullptr);
  EXPECT_NE(std::string(scene.GetBanner()->GetText().c_str()).find("Welcome"), std::string::npos);
  EXPECT_EQ(scene.GetTableArtMap().GetCount(), 3u) << "no 2_2top in this restaurant";
  EXPECT_NE(scene.GetBackground(), nullptr);
}

TEST_F(RestaurantSceneTest, MusicTracksAreCountedAndPickedByTheCosmeticGenerator) {
  for (const char* file :
       {"audio/music/music_c1.ogg", "audio/music/music_c2.caf", "audio/music/music_j1.ogg",
        "audio/music/notes.ogg", "audio/music/old/music_i1.ogg"})
    Put(file, "not a sound");
  Publish();
  TRestaurantScene scene;
  // Both extensions count, so music_c1.ogg and music_c2.caf make two; notes.ogg carries none of
  // the three marks and is left out of the map as well.
  EXPECT_EQ(scene.GetTrackCount(0), 2);
  EXPECT_EQ(scene.GetTrackCount(1), 0) << "sub-folders are not looked into";
  EXPECT_EQ(scene.GetTrackCount(2), 1);
  EXPECT_EQ(scene.GetMusicFiles().GetCount(), 3u);

  // The kind is the cosmetic generator's: the session's is not drawn from.
  TCosmeticRandom::Seed(21);
  // A twin with the same seed foretells the scene's first draw. Seeding comes after construction,
  // so nothing drawn there can shift it.
  FW51::TRandom twin;
  twin.Seed(21);
  Session().GetRandom().Seed(4);
  FW51::TRandom game;
  game.Seed(4);
  scene.StartMusic();
  EXPECT_EQ(scene.GetMusicKind(), static_cast<int>(twin.GenRand() % 3));
  // The session's next number is still the first of its seed, so starting the music took none from
  // it.
  EXPECT_EQ(Session().GetRandom().GenRand(), game.GenRand());
  scene.PauseMusic(true);
  scene.PlayIntro();
}

TEST_F(RestaurantSceneTest, PauseMusicIsALuaGlobalThatOutlivesNoScene) {
  auto scene = std::make_unique<TRestaurantScene>();
  EXPECT_EQ(Call(TRestaurantScene::kPauseMusicFunction, {true}), "nil");
  // The Lua global stays callable after this; its binding notices that the owner is gone and logs
  // a message instead of reaching the destroyed scene.
  scene.reset();
  // Emptied so that the message found below can only come from the second call.
  lines.clear();
  Call(TRestaurantScene::kPauseMusicFunction, {false});
  EXPECT_TRUE(Traced("PauseMusic: called after its owner was destroyed"));
}

}  // namespace
