/*
 * Checks the layout document that holds one restaurant's setup file. Each test loads XML into the
 * one document the program shares and reads it back through static getters that take that
 * document. The getters are checked for values as written, values scaled by 0.5333 and the
 * defaults they give for absent or unreadable input. Because the document outlives a test, the
 * fixture empties it afterwards. The last test swaps the hand-written XML for the assembled bundle
 * and checks the real diner.
 */
#include "game/sim/restaurant_layout.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/file.h"
#include "game/sim/restaurant_list.h"
#include "game/testing/session_test_support.h"
#include "render/test_texture.h"
#include "testing/test_support.h"

namespace {

using FW51::str;
using FW51::TVec2;

// Lies in the folder of the restaurant that SetUp makes current, so the paths expected below begin
// with "restaurants/diner/".
constexpr const char kSetupPath[] = "restaurants/diner/setup.xml";

class RestaurantLayoutTest : public session_test::ProgressTest {
 protected:
  void SetUp() override {
    ProgressTest::SetUp();
    Session().SetCurrentRestaurant("diner");
  }
  // Empties the shared document before the base class tears down, so that the next test does not
  // start with this test's elements.
  void TearDown() override {
    Layout()->Clear();
    ProgressTest::TearDown();
  }

  static FW51::TXmlDocument* Layout() { return TRestaurantLayout::GetInstance(); }

  // Writes the setup file with the children of its root and loads it.
  void WriteSetup(const std::string& children) {
    Write(kSetupPath, "<?xml version=\"1.0\"?>\n<restaurant>" + children + "</restaurant>\n");
    TRestaurantLayout::Load(Layout(), kSetupPath);
  }

  // Registers a small texture under the given name and returns it, so a test can compare pointers
  // and prove that a getter found this very picture. Call it before the getter that looks the name
  // up, and give the full name with the restaurant's folder.
  std::shared_ptr<FW51::testing::TTestTexture> Texture(const std::string& name) {
    auto texture = FW51::testing::TTestTexture::Make(8, 8, name.c_str());
    manager.AddAsset(name.c_str(), texture, false);
    return texture;
  }
};

// The second drinkstation, at (1, 1), must change nothing: the first element of a name is the one
// that is read.
TEST_F(RestaurantLayoutTest, AStationsPointAndStandPoint) {
  WriteSetup(
      "<drinkstation x='400' y='300' standx='10' standy='60' points='3'/>"
      "<mop x='20' y='30' standy='5'/><drinkstation x='1' y='1'/>");
  EXPECT_EQ(TRestaurantLayout::GetStationPos(Layout(), eDrinkStation), TVec2(400, 300));
  // The stand attributes are offsets from the station's point: 400 + 10 and 300 + 60.
  EXPECT_EQ(TRestaurantLayout::GetStandPos(Layout(), eDrinkStation), TVec2(410, 360));
  EXPECT_EQ(TRestaurantLayout::GetStationPoints(Layout(), eDrinkStation), 3);
  // Without "standx" the walker stands straight below or above the point.
  EXPECT_EQ(TRestaurantLayout::GetStandPos(Layout(), eMopStation), TVec2(20, 35));
  // A station whose element is absent reads as (0, 0), the same as one placed there.
  EXPECT_EQ(TRestaurantLayout::GetStationPos(Layout(), eDishCart), TVec2());
  // 24 is the first value past the 24 named types, and the negative values guard the lower end.
  // Each getter must check the range itself and answer with an empty value.
  for (int type : {24, 100, -1, -24}) {
    EXPECT_EQ(TRestaurantLayout::StationTypeName(type), str()) << type;
    EXPECT_EQ(TRestaurantLayout::GetStationPos(Layout(), type), TVec2()) << type;
    EXPECT_EQ(TRestaurantLayout::GetStandPos(Layout(), type), TVec2()) << type;
    EXPECT_EQ(TRestaurantLayout::GetStationPoints(Layout(), type), 0) << type;
    EXPECT_EQ(TRestaurantLayout::GetStationFile(Layout(), type), str()) << type;
  }
}

TEST_F(RestaurantLayoutTest, TheTypeTableNamesEveryElement) {
  // The order must follow the enum's values, because the loop uses the type as the index. A type
  // added to the enum needs its name here too, or the loop reads past the end of this array.
  const char* names[] = {
      "dessertstation", "dishcart",      "drinkstation", "rosestation",     "chef",
      "radio",          "stereo",        "entertainer",  "entertainerprop", "snackstation",
      "snackstation2",  "ticketstation", "foodstation",  "dirtydishes",     "closedsign",
      "queue",          "highchair",     "mop",          "mopbucket",       "nelo1",
      "nelo2",          "sitoffset",     "flagoffset",   "foodflag"};
  for (int type = 0; type < eStationTypeCount; ++type) {
    EXPECT_EQ(TRestaurantLayout::StationTypeName(type), str(names[type])) << type;
  }
}

TEST_F(RestaurantLayoutTest, FilesNamesAndTuning) {
  WriteSetup(
      "<dishcart file='props/cart'/><dirtydishes file=''/><flashlight file='fx/light'/>"
      "<closedsign file='signs/closed' x='5' y='6'/><intro file='music/intro'/>"
      "<music file='music/diner'/><queue x='50' y='600' xspacing='-40.5' yspacing='3'/>"
      "<careertuning nelospeed='1.25'/><generaltuning helper='robot'/>");
  // A station's file comes back with the restaurant's folder in front, while the flashlight,
  // closed sign, intro and music files below come back as written.
  EXPECT_EQ(TRestaurantLayout::GetStationFile(Layout(), eDishCart),
            str("restaurants/diner/props/cart"));
  // An empty attribute gives an empty string and not the bare folder, so a caller can test for
  // emptiness. The absent mop element on the next line gives the same.
  EXPECT_EQ(TRestaurantLayout::GetStationFile(Layout(), eDirtyDishesArt), str());
  EXPECT_EQ(TRestaurantLayout::GetStationFile(Layout(), eMopStation), str());
  EXPECT_EQ(TRestaurantLayout::GetFlashlightFile(Layout()), str("fx/light"));
  EXPECT_EQ(TRestaurantLayout::GetClosedSignFile(Layout()), str("signs/closed"));
  EXPECT_EQ(TRestaurantLayout::GetStationPos(Layout(), eClosedSign), TVec2(5, 6));
  EXPECT_EQ(TRestaurantLayout::GetIntroFile(Layout()), str("music/intro"));
  EXPECT_EQ(TRestaurantLayout::GetMusicFile(Layout()), str("music/diner"));
  EXPECT_EQ(TRestaurantLayout::GetQueueSpacing(Layout()), TVec2(-40.5f, 3));
  // Index 0 is the speed. The neighbours 1 and -1 read as 0 and not as the default speed of 1.
  // Exact comparison works here because 1.25 has an exact float value.
  EXPECT_EQ(TRestaurantLayout::GetCareerTuning(Layout(), 0), 1.25f);
  EXPECT_EQ(TRestaurantLayout::GetCareerTuning(Layout(), 1), 0.0f);
  EXPECT_EQ(TRestaurantLayout::GetCareerTuning(Layout(), -1), 0.0f);
  EXPECT_TRUE(TRestaurantLayout::HasRobotHelper(Layout()));
}

TEST_F(RestaurantLayoutTest, TuningDefaults) {
  // A missing or empty speed gives 1, but text without a leading number gives 0. "0.8fast" is read
  // up to the first letter and gives 0.8. The helper must be exactly "robot": a capital letter or
  // a trailing space turns it off.
  const struct {
    const char* children;
    float speed;
    bool robot;
  } cases[] = {
      {"<careertuning nelospeed=''/><generaltuning helper='Robot'/>", 1.0f, false},
      {"<careertuning/><generaltuning/>", 1.0f, false},
      {"<careertuning nelospeed='0.8fast'/><generaltuning helper='robot '/>", 0.8f, false},
      {"<careertuning nelospeed='fast'/>", 0.0f, false},
      {"", 1.0f, false},
  };
  for (const auto& c : cases) {
    // Each load replaces the previous case's elements, so the last case, with no children, must
    // fall back to the defaults.
    WriteSetup(c.children);
    EXPECT_EQ(TRestaurantLayout::GetCareerTuning(Layout(), 0), c.speed) << c.children;
    EXPECT_EQ(TRestaurantLayout::GetCareerTuning(Layout(), 1), 0.0f) << c.children;
    EXPECT_EQ(TRestaurantLayout::HasRobotHelper(Layout()), c.robot) << c.children;
  }
}

TEST_F(RestaurantLayoutTest, FoodStationsAreAppendedInDocumentOrder) {
  WriteSetup(
      "<foodstation x='10' y='20' standx='1' standy='2'/><mop x='0'/>"
      "<foodstation x='30' y='40'/><foodstation x='50' y='60' standy='-5'/>");
  // The seeded point proves that the getter appends. It also shifts the two lists against each
  // other: points[1] belongs to stands[0].
  std::vector<TVec2> points{TVec2(-1, -1)};
  std::vector<TVec2> stands;
  TRestaurantLayout::GetFoodStations(Layout(), points, stands);
  EXPECT_EQ(points,
            (std::vector<TVec2>{TVec2(-1, -1), TVec2(10, 20), TVec2(30, 40), TVec2(50, 60)}));
  // Each stand point is its station's point plus the offsets, with a missing offset counted as 0:
  // (10 + 1, 20 + 2), then (30, 40) unchanged, then (50, 60 - 5).
  EXPECT_EQ(stands, (std::vector<TVec2>{TVec2(11, 22), TVec2(30, 40), TVec2(50, 55)}));
  TRestaurantLayout::GetFoodStations(Layout(), points, stands);
  // The second call adds three more to each list: 1 + 3 + 3 points and 3 + 3 stands. The second
  // round of stands therefore starts at index 3.
  EXPECT_EQ(points.size(), 7u);
  EXPECT_EQ(stands.size(), 6u);
  EXPECT_EQ(stands[3], TVec2(11, 22));
}

TEST_F(RestaurantLayoutTest, TheFlashlightCoverIsScaledFromWideArt) {
  // Registered with the restaurant's folder, although the XML below names just "fx/cover": the
  // getter has to add the folder.
  auto cover = Texture("restaurants/diner/fx/cover");
  WriteSetup("<flashlightcover file='fx/cover' x='0' y='0' w='1920' h='1440'/>");
  const std::unique_ptr<TFlashlightCover> record = TRestaurantLayout::GetFlashlightCover(Layout());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->texture, cover);
  EXPECT_EQ(record->point, TVec2());
  // The expected value is the same single-precision product, so it can be compared exactly. The
  // looser checks below give the size in plain numbers, a little under 1024 by 768.
  EXPECT_EQ(record->width, 1920 * 0.5333f);
  EXPECT_EQ(record->height, 1440 * 0.5333f);
  EXPECT_NEAR(record->width, 1023.94f, 5e-3);
  EXPECT_NEAR(record->height, 767.95f, 5e-3);

  // A flashlight element is not a cover, so the getter answers null and its callers have to test
  // for it.
  WriteSetup("<flashlight file='x'/>");
  EXPECT_EQ(TRestaurantLayout::GetFlashlightCover(Layout()), nullptr);
}

TEST_F(RestaurantLayoutTest, TheCarpetIsItsPictureAtItsPointAsWritten) {
  auto rug = Texture("restaurants/diner/carpet");
  // The queue stands at another point, which shows that the carpet takes its place from its own
  // element.
  WriteSetup("<queue x='62' y='550'/><carpet file='carpet' x='140' y='487'/>");
  const std::unique_ptr<TFloorCarpet> record = TRestaurantLayout::GetCarpet(Layout());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->texture, rug);
  EXPECT_EQ(record->point, TVec2(140, 487)) << "not scaled from wide art";

  WriteSetup("<queue x='62' y='550'/>");
  EXPECT_EQ(TRestaurantLayout::GetCarpet(Layout()), nullptr);
}

TEST_F(RestaurantLayoutTest, ScrollingBackgroundsAreAppendedOnePerElement) {
  auto clouds = Texture("restaurants/diner/sky/clouds");
  auto hills = Texture("restaurants/diner/sky/hills");
  // The mop between the two layers shows that other elements are skipped. The second layer gives
  // matchheight as 2, which does not count as set: it has to be 1.
  WriteSetup(
      "<scrollingbackground file='sky/clouds' x='100' y='-20' speed='12.5' altitude='4'"
      " frequency='2' matchheight='1'/><mop/>"
      "<scrollingbackground file='sky/hills' matchheight='2'/>");
  std::vector<std::unique_ptr<TScrollingBackground>> layers;
  TRestaurantLayout::GetScrollingBackgrounds(Layout(), layers);
  ASSERT_EQ(layers.size(), 2u);
  EXPECT_EQ(layers[0]->texture, clouds);
  // The point is scaled from wide art, but speed, altitude and frequency below are taken as
  // written. The current place starts at home.
  EXPECT_EQ(layers[0]->home, TVec2(100 * 0.5333f, -20 * 0.5333f));
  EXPECT_EQ(layers[0]->current, layers[0]->home);
  EXPECT_EQ(layers[0]->speed, 12.5f);
  EXPECT_EQ(layers[0]->altitude, 4.0f);
  EXPECT_EQ(layers[0]->frequency, 2.0f);
  EXPECT_TRUE(layers[0]->matchHeight);
  EXPECT_EQ(layers[1]->texture, hills);
  EXPECT_FALSE(layers[1]->matchHeight);
  TRestaurantLayout::GetScrollingBackgrounds(Layout(), layers);
  EXPECT_EQ(layers.size(), 4u) << "appended, never emptied";
}

TEST_F(RestaurantLayoutTest, AnUnreadableFileLeavesEveryDefault) {
  // A good file is loaded first, so that the defaults checked below prove that a failed load also
  // drops the old contents.
  WriteSetup("<mop x='3' y='4'/>");
  EXPECT_EQ(TRestaurantLayout::GetStationPos(Layout(), eMopStation), TVec2(3, 4));
  // Three kinds of failure: a file cut off inside a tag, an empty file, and well-formed XML under
  // another root. The last one holds a mop at x 1, which must not be found.
  for (const char* broken : {"<restaurant><mop x='1'", "", "<other><mop x='1'/></other>"}) {
    Write(kSetupPath, broken);
    TRestaurantLayout::Load(Layout(), kSetupPath);
    EXPECT_EQ(TRestaurantLayout::GetStationPos(Layout(), eMopStation), TVec2()) << broken;
    EXPECT_EQ(TRestaurantLayout::GetCareerTuning(Layout(), 0), 1.0f) << broken;
    EXPECT_EQ(TRestaurantLayout::GetFlashlightCover(Layout()), nullptr) << broken;
    EXPECT_EQ(TRestaurantLayout::GetCarpet(Layout()), nullptr) << broken;
    EXPECT_FALSE(TRestaurantLayout::HasRobotHelper(Layout())) << broken;
    std::vector<TVec2> points;
    std::vector<TVec2> stands;
    TRestaurantLayout::GetFoodStations(Layout(), points, stands);
    EXPECT_TRUE(points.empty()) << broken;
  }
  // A file that does not exist leaves the document without a root.
  TRestaurantLayout::Load(Layout(), "restaurants/none/setup.xml");
  EXPECT_EQ(Layout()->FirstChildElement(), nullptr);
  EXPECT_EQ(TRestaurantLayout::GetInstance(), Layout()) << "one document for the program";
}

// The bundle's restaurant, as the build assembled it: its catalogue record and its setup file.
TEST_F(RestaurantLayoutTest, TheBundlesDinerLoadsAndItsWalkersStandOnTheFloor) {
  // Needs the assembled assets beside the artifact folder. The assertion below stops the test at
  // once when they are absent.
  const std::filesystem::path bundle =
      std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets" / "restaurants";
  ASSERT_TRUE(std::filesystem::exists(bundle / "diner.xml")) << bundle;
  std::filesystem::copy(
      bundle, kxtest::AssetDir() + "/restaurants",
      std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  // The files were copied after the map was built, so the map is made anew before the list and the
  // layout look for them.
  FW51::ClearFileMap();
  FW51::BuildFileMap();

  TRestaurantList* list = TRestaurantList::GetInstance();
  const TRestaurantInfo* diner = list->Find("diner");
  ASSERT_NE(diner, nullptr);
  EXPECT_EQ(diner->id, 1);
  EXPECT_FALSE(diner->lockedByDefault);
  EXPECT_EQ(diner->prerequisite, str());
  EXPECT_EQ(list->GetFirstName(), str("diner"));
  EXPECT_NE(diner->size, TVec2());
  // Ends the list's time as the session's catalogue. The diner pointer dies with it and must not
  // be used below.
  TRestaurantList::DestroyInstance();

  TRestaurantLayout::Load(Layout(),
                          Session().GetCurrentRestaurantFolder() + TRestaurantLayout::kSetupFile);
  // Stops here after a failed load, because the root is dereferenced further down.
  ASSERT_NE(Layout()->FirstChildElement("restaurant"), nullptr);
  std::vector<TVec2> points;
  std::vector<TVec2> stands;
  TRestaurantLayout::GetFoodStations(Layout(), points, stands);
  EXPECT_EQ(points.size(), 3u);
  // Every stand point lies below y 300, and right of x 373 unless at the front (y 700 on).
  int checked = 0;
  // Counts its calls, so that the total can be checked at the end.
  const auto expectOnFloor = [&](const TVec2& stand, const std::string& what) {
    ++checked;
    EXPECT_GE(stand.y, 300.0f) << what;
    EXPECT_TRUE(stand.x >= 373.0f || stand.y >= 700.0f) << what;
  };
  for (size_t i = 0; i < stands.size(); ++i) expectOnFloor(stands[i], "food station");
  const TiXmlElement* root = Layout()->FirstChildElement("restaurant");
  for (int type = 0; type < eStationTypeCount; ++type) {
    const str name = TRestaurantLayout::StationTypeName(type);
    const TiXmlElement* element = root->FirstChildElement(name.c_str());
    // Food stations were checked above, one by one, while GetStandPos answers for a single element
    // of a type.
    if (type == eFoodStation || !element) continue;
    // With neither offset the stand point is the station's own point, which need not lie on the
    // floor.
    if (!element->Attribute("standx") && !element->Attribute("standy")) continue;
    expectOnFloor(TRestaurantLayout::GetStandPos(Layout(), type), name.c_str());
  }
  // Without this the loops could pass by checking nothing. Three food stations leave at least nine
  // other stations with a stand point.
  EXPECT_GE(checked, 12);
  EXPECT_EQ(TRestaurantLayout::GetCareerTuning(Layout(), 0), 1.0f);
  EXPECT_FALSE(TRestaurantLayout::HasRobotHelper(Layout()));
  EXPECT_NE(TRestaurantLayout::GetStationPos(Layout(), eFoodFlag), TVec2());
  EXPECT_NE(TRestaurantLayout::GetQueueSpacing(Layout()), TVec2());
}

}  // namespace
