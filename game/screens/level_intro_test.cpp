#include "game/screens/level_intro.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/format.h"
#include "game/testing/screens_test_support.h"
#include "testing/image_compare.h"
#include "testing/test_support.h"
#include "testing/null_art.h"
#include "windows/button.h"
#include "windows/image.h"
#include "windows/message.h"
#include "windows/modal_window.h"
#include "windows/text.h"

namespace {

using screens_test::ProgressScreensTest;

constexpr const char kIntroScript[] = "scripts/levelintro.lua";
constexpr const char kIntroFile[] = R"(
local function Label(name) return Text{ name = name, x = 0, y = 0, w = 300, h = 40 } end
MakeDialog{
  LevelIntro{ name = 'levelintrowin', x = 0, y = 0, w = 1024, h = 768,
    Window{ name = 'introbackground', x = 0, y = 0, w = 1024, h = 768,
      Label('restaurant_name'), Label('level'), Label('goal'), Label('expert'),
      Label('expertlabel'),
      Bitmap{ name = 'chalkpic', x = 0, y = 0 },
      Bitmap{ name = 'chalkpicside', x = 0, y = 0 },
      Label('careerintro'), Label('careerintroside'),
      Window{ name = 'tutoriallevel', x = 0, y = 0, w = 10, h = 10 },
      Button{ name = 'letsplay', x = 400, y = 600, w = 200, h = 60 },
      Button{ name = 'other', x = 100, y = 600, w = 200, h = 60 },
    },
  },
})";

constexpr int kShown = FW51::TWindow::kFlagVisible | FW51::TWindow::kFlagEnabled;

class LevelIntroTest : public ProgressScreensTest {
 protected:
  void SetUp() override {
    ProgressScreensTest::SetUp();
    Strings({{"formattext.outline_rgb_cpp", "[%%4%%]%%5%%"},
             {"restaurant.diner.name", "Nelo's Diner"}});
    Write(kIntroScript, kIntroFile);
    Session().SetCurrentRestaurant("diner");
  }

  // Opens the intro as the game window does: a new modal window with the script run in it.
  TLevelIntro* OpenIntro() {
    auto* modal = new FW51::TModalWindow();
    modal->SetName(kIntroScript);
    windows->PushModal(modal);
    modal->SetSize(1024, 768);
    windows->RunScriptInWindow(modal, kIntroScript);
    return Find<TLevelIntro>("levelintrowin");
  }

  std::string Label(const char* name) {
    auto* text = Find<FW51::TText>(name);
    return text ? text->GetLabel().c_str() : "<none>";
  }
  // Pictures know their sizes without GL.
  kxtest::TNullArt art;

  bool Shown(const char* name) {
    FW51::TWindow* window = Find(name);
    return window && window->HasFlags(kShown);
  }
  // Presses the button as a tap does: its press message reaches the windows above it.
  void Press(const char* name) {
    auto* button = Find<FW51::TButton>(name);
    ASSERT_NE(button, nullptr) << name;
    button->Press();
    windows->Update();
  }
};

TEST_F(LevelIntroTest, TheThirdDinerLevelShowsItsChalkPictureBelowTheCentre) {
  WritePng("ui/nelos_intro/level3soup", 100, 60, {200, 200, 200, 255});
  Session().SetCurrentLevel(2);
  TLevelIntro* intro = OpenIntro();
  ASSERT_NE(intro, nullptr);
  intro->FillLevelInfo(false, "Soup is served.", 1200, 1800);
  EXPECT_EQ(Label("restaurant_name"), "[3]Nelo's Diner");
  EXPECT_EQ(Label("level"), "[3]3");
  EXPECT_EQ(Label("goal"), "[3]1200");
  EXPECT_EQ(Label("expert"), "[3]1800");
  EXPECT_TRUE(Shown("expert"));
  EXPECT_TRUE(Shown("expertlabel"));

  auto* picture = Find<FW51::TImage>("chalkpic");
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->GetTexture(), nullptr);
  EXPECT_EQ(picture->GetTexture(), FW51::TTexture::Get("ui/nelos_intro/level3soup"));
  EXPECT_EQ(picture->GetRect(),
            FW51::TRect(512 - 50 + 48, 384 - 30 + 110, 512 + 50 + 48, 384 + 30 + 110));
  EXPECT_TRUE(Shown("chalkpic"));
  EXPECT_FALSE(Shown("chalkpicside"));
  EXPECT_TRUE(Shown("careerintro"));
  EXPECT_FALSE(Shown("careerintroside"));
  EXPECT_EQ(Label("careerintro"), "Soup is served.");
  EXPECT_FALSE(Shown("tutoriallevel")) << "no tutorial on this level";
}

TEST_F(LevelIntroTest, TheFirstLevelsPictureGoesToTheSideWithTheTutorialNote) {
  WritePng("ui/nelos_intro/level1customer", 80, 40, {200, 200, 200, 255});
  Session().SetCurrentLevel(0);
  TLevelIntro* intro = OpenIntro();
  ASSERT_NE(intro, nullptr);
  intro->FillLevelInfo(true, "Seat your first guests.", 500, 900);
  EXPECT_FALSE(Shown("chalkpic"));
  EXPECT_TRUE(Shown("chalkpicside"));
  EXPECT_EQ(Find("chalkpicside")->GetRect().left, 512 - 40 + 204);
  EXPECT_EQ(Find("chalkpicside")->GetRect().top, 384 - 20 + 30);
  EXPECT_FALSE(Shown("careerintro"));
  EXPECT_TRUE(Shown("careerintroside"));
  EXPECT_EQ(Label("careerintroside"), "Seat your first guests.");
  EXPECT_TRUE(Shown("tutoriallevel"));
}

TEST_F(LevelIntroTest, LevelsWithoutAPictureHideBothAndTakeTheMainText) {
  for (const auto& [restaurant, level] :
       {std::pair{"diner", 10}, std::pair{"toshiros", 2}, std::pair{"Diner", 2}}) {
    SCOPED_TRACE(std::string(restaurant) + " " + std::to_string(level));
    Session().SetCurrentRestaurant(restaurant);
    Session().SetCurrentLevel(level);
    TLevelIntro* intro = OpenIntro();
    ASSERT_NE(intro, nullptr);
    intro->FillLevelInfo(true, TLevelIntro::kEndlessIntro, 0, 0);
    EXPECT_FALSE(Shown("chalkpic"));
    EXPECT_FALSE(Shown("chalkpicside"));
    EXPECT_TRUE(Shown("careerintro"));
    EXPECT_EQ(Label("careerintro"), TLevelIntro::kEndlessIntro);
    windows->DoPopModal(kIntroScript);
    windows->Update();
  }
  EXPECT_EQ(TLevelIntro::FindPicture("diner", 9)->picture, std::string("level10list"));
  EXPECT_EQ(TLevelIntro::FindPicture("diner", -1), nullptr);
}

TEST_F(LevelIntroTest, LetsPlaySlidesTheBoardOutClosesTheIntroAndRecordsTheStart) {
  Session().SetCurrentLevel(2);
  TLevelIntro* intro = OpenIntro();
  ASSERT_NE(intro, nullptr);
  FW51::TWindow* introModal = windows->GetTopModal();
  FW51::TWindow* board = Find("introbackground");
  ASSERT_NE(board, nullptr);

  Press("other");
  EXPECT_FALSE(intro->WasLetsPlayPressed()) << "another button is not the intro's";
  Press("letsplay");
  EXPECT_TRUE(intro->WasLetsPlayPressed());
  ASSERT_NE(intro->GetSlide(), nullptr);
  EXPECT_FALSE(Shown("letsplay")) << "no second press while the board moves";
  FW51::TMessage again(FW51::TMessage::kButtonPress, "letsplay", nullptr);
  EXPECT_FALSE(intro->OnMessage(&again)) << "only the first press counts";

  for (int run = 1; run <= 38; ++run) {
    Step(16);
    ASSERT_EQ(board->GetRect().top, -20 * run) << run;
  }
  EXPECT_EQ(windows->GetTopModal(), introModal);
  EXPECT_TRUE(session_test::StatusBlocks(*states, "Start_Level").empty());
  Step(16);
  EXPECT_EQ(windows->GetTopModal(), dialog) << "the 39th run closes the intro";
  windows->Update();
  const auto blocks = session_test::StatusBlocks(*states, "Start_Level");
  ASSERT_EQ(blocks.size(), 1u);
  ASSERT_EQ(blocks[0].size(), 4u);
  EXPECT_EQ(blocks[0][1], "add-value=2") << "the level tag of the diner's third level";
  EXPECT_EQ(blocks[0][2].rfind("add-value=", 0), 0u);
  EXPECT_GT(blocks[0][2].size(), std::string("add-value=").size()) << "the time stamp";
}

TEST_F(LevelIntroTest, ASlideUpStopsOnePixelAboveWhereItWasAndClosesItsModalWindow) {
  ASSERT_NE(OpenIntro(), nullptr);
  FW51::TWindow* board = Find("introbackground");
  ASSERT_NE(board, nullptr);
  TWindowSlide slide(board, -1, "");
  EXPECT_EQ(slide.GetEndY(), -767);
  for (int run = 1; run <= 38; ++run) ASSERT_TRUE(slide.Run()) << run;
  EXPECT_EQ(board->GetRect().top, -760);
  EXPECT_FALSE(slide.Run()) << "-780 is past the end";
  EXPECT_EQ(board->GetRect().top, -767);
  EXPECT_EQ(windows->GetTopModal(), dialog);
  windows->Update();
}

TEST_F(LevelIntroTest, WithoutABoardThePressIsTakenAndTheIntroStays) {
  Write(kIntroScript,
        "MakeDialog{ LevelIntro{ name = 'levelintrowin', w = 1024, h = 768, "
        "Button{ name = 'letsplay', x = 0, y = 0, w = 10, h = 10 } } }");
  TLevelIntro* intro = OpenIntro();
  ASSERT_NE(intro, nullptr);
  FW51::TMessage press(FW51::TMessage::kButtonPress, "letsplay", nullptr);
  EXPECT_TRUE(intro->OnMessage(&press));
  EXPECT_EQ(intro->GetSlide(), nullptr);
  for (int i = 0; i < 50; ++i) Step(16);
  EXPECT_EQ(Find<TLevelIntro>("levelintrowin"), intro);
}

TEST_F(LevelIntroTest, AnIntroClosedWhileItsBoardSlidesTakesTheSlideAlong) {
  TLevelIntro* intro = OpenIntro();
  ASSERT_NE(intro, nullptr);
  Press("letsplay");
  Step(16);
  windows->DoPopModal(kIntroScript);
  windows->Update();
  for (int i = 0; i < 50; ++i) Step(16);
  EXPECT_EQ(windows->GetTopModal(), dialog);
  EXPECT_EQ(session_test::StatusBlocks(*states, "Start_Level").size(), 1u);
}

TEST_F(LevelIntroTest, ASlideDownStartsAboveItsPlaceAndShowsItsChildAtTheEnd) {
  Open("windows/panel.lua", R"(MakeDialog{
    Window{ name = 'holder', x = 100, y = 50, w = 400, h = 300,
      Window{ name = 'panel', x = 10, y = 0, w = 200, h = 100,
        Button{ name = 'go', x = 0, y = 0, w = 50, h = 20 } } } })");
  FW51::TWindow* panel = Find("panel");
  ASSERT_NE(panel, nullptr);
  auto* slide = new TWindowSlide(panel, 1, "go");
  EXPECT_EQ(slide->GetEndY(), 50) << "its screen top";
  EXPECT_EQ(panel->GetGlobalRect().top, 50 - 150 + 1) << "moved just above its place";
  EXPECT_EQ(panel->GetRect().left, 10);
  EXPECT_FALSE(Shown("go"));
  dialog->AddTask(slide);
  int runs = 0;
  while (panel->GetGlobalRect().top != 50 && runs < 20) {
    Step(16);
    ++runs;
  }
  EXPECT_EQ(runs, 8) << "149 pixels in runs of 20";
  EXPECT_EQ(panel->GetRect().top, 0);
  EXPECT_TRUE(Shown("go"));
  EXPECT_FALSE(dialog->GetTaskList()->Contains(slide)) << "ended at its place";
}

TEST_F(LevelIntroTest, TheIntroStatesTheFullScreenDesign) {
  TLevelIntro* intro = OpenIntro();
  ASSERT_NE(intro, nullptr);
  EXPECT_FALSE(intro->GetDesignRect(nullptr));
  FW51::TRect rect;
  EXPECT_TRUE(intro->GetDesignRect(&rect));
  EXPECT_EQ(rect, FW51::TRect(0, 0, 1024, 768));
  EXPECT_FALSE(intro->IsKindOf(TLevelIntroDoodle::ClassId()));
}

TEST_F(LevelIntroTest, AnEndlessShiftShowsItsFirstGoalAndNoExpertLine) {
  TLevelIntro* intro = OpenIntro();
  ASSERT_NE(intro, nullptr);
  intro->FillLevelInfo(false, TLevelIntro::kEndlessIntro, 250, 0);
  EXPECT_EQ(Label("goal"), "[3]250");
  EXPECT_FALSE(Shown("expert"));
  EXPECT_FALSE(Shown("expertlabel"));
  EXPECT_TRUE(Shown("goal"));
}

// The built bundle's folder.
std::filesystem::path BuiltAssets() {
  return std::filesystem::path(kxtest::ArtifactDir()).parent_path() / "assets";
}

// The "career" element of the diner's day (its index from 0), read into the document; null when
// the file does not load.
const TiXmlElement* DinerDay(TiXmlDocument& document, int level) {
  const std::filesystem::path file =
      BuiltAssets() / FW51::Format("restaurants/diner/levels/level_%03d.xml", level + 1).c_str();
  if (!document.LoadFile(file.string().c_str())) {
    ADD_FAILURE() << file;
    return nullptr;
  }
  return document.RootElement() ? document.RootElement()->FirstChildElement("career") : nullptr;
}

// A solid chalk stroke of the colour: opaque, each channel within a little of it.
bool SolidChalk(const std::array<uint8_t, 4>& pixel, const std::array<int, 3>& colour) {
  return pixel[3] > 200 && std::abs(pixel[0] - colour[0]) < 20 &&
         std::abs(pixel[1] - colour[1]) < 20 && std::abs(pixel[2] - colour[2]) < 20;
}

// The diner's chalk pictures of a dish each draw one their day serves, and on a tutorial day the
// one its first guests order, which the player cooks while the tutorial shows how (the names are
// the ones the intro asks for: day 2's, "level2burger", draws the salad; the other days draw
// what their intros teach). A dish is told by the chalk colour its food is drawn in most: a
// salad's leaves green, a soup's broth pink, a burger's bun yellow, counted over the built
// picture's solid strokes.
TEST(LevelIntroBundle, EachChalkPictureOfADishShowsOneItsDayServes) {
  constexpr struct {
    const char* dish;
    std::array<int, 3> colour;
  } kFoodColours[] = {{"SaladDish", {0xa8, 0xdc, 0x8c}},
                      {"SoupDish", {0xf4, 0xa7, 0xb9}},
                      {"BurgerDish", {0xf7, 0xe2, 0x7a}}};
  constexpr const char* kDishPictures[] = {"level2burger"};
  const std::filesystem::path assets = BuiltAssets();
  // The dish whose colour the picture's solid strokes show most.
  const auto drawn = [&](const char* picture) -> std::string {
    kxtest::TImage image;
    if (!kxtest::LoadPng((assets / TLevelIntro::kPictureFolder / picture).string() + ".png", image))
      return "<no picture>";
    std::string best = "<none>";
    int most = 0;
    for (const auto& food : kFoodColours) {
      int count = 0;
      for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
          count += SolidChalk(image.At(x, y), food.colour);
        }
      }
      if (count > most) {
        most = count;
        best = food.dish;
      }
    }
    return best;
  };
  int checked = 0;
  for (int level = 0; level < 10; ++level) {
    const TLevelIntroPicture* row = TLevelIntro::FindPicture("diner", level);
    ASSERT_NE(row, nullptr) << "day " << level + 1;
    if (std::find_if(std::begin(kDishPictures), std::end(kDishPictures), [&](const char* name) {
          return std::string(name) == row->picture;
        }) == std::end(kDishPictures))
      continue;
    SCOPED_TRACE(std::string(row->picture) + ", day " + std::to_string(level + 1));
    ++checked;
    const std::string dish = drawn(row->picture);
    TiXmlDocument document;
    const TiXmlElement* career = DinerDay(document, level);
    ASSERT_NE(career, nullptr);
    std::vector<std::string> served;
    for (int group = 1;; ++group) {
      const TiXmlElement* type =
          career->FirstChildElement(FW51::Format("dishType%d", group).c_str());
      if (!type || !type->GetText()) break;
      served.emplace_back(type->GetText());
    }
    ASSERT_FALSE(served.empty());
    // The first two days are the tutorial's.
    if (level < 2) {
      EXPECT_EQ(dish, served.front());
    } else {
      EXPECT_NE(std::find(served.begin(), served.end(), dish), served.end()) << dish;
    }
  }
  EXPECT_EQ(checked, static_cast<int>(std::size(kDishPictures)));
}

// Each diner day's chalk picture shows what the day's intro names: its drawing says in its title
// what it shows (a word of the intro), and what a player reads off it is checked where a player
// met another picture than the text: the fifth day's critic is the man who comes, in his beret
// (pink chalk over his face), not a woman with a yellow bun.
TEST(LevelIntroBundle, EachChalkPictureShowsWhatItsDaysIntroNames) {
  // The built string table's text of the label.
  std::ifstream table(BuiltAssets() / "strings.xml");
  ASSERT_TRUE(table.good());
  const std::string strings((std::istreambuf_iterator<char>(table)),
                            std::istreambuf_iterator<char>());
  const auto text = [&strings](const std::string& label) {
    const std::string head = "<Data>" + label + "</Data></Cell><Cell><Data>";
    const size_t at = strings.find(head);
    if (at == std::string::npos) return std::string();
    const size_t from = at + head.size();
    return strings.substr(from, strings.find('<', from) - from);
  };
  const auto lower = [](std::string words) {
    for (char& c : words) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return words;
  };
  for (int level = 0; level < 10; ++level) {
    const TLevelIntroPicture* row = TLevelIntro::FindPicture("diner", level);
    ASSERT_NE(row, nullptr) << "day " << level + 1;
    SCOPED_TRACE(std::string(row->picture) + ", day " + std::to_string(level + 1));
    std::ifstream source(kxtest::SourcePath("bundle/ui/nelos_intro/" + std::string(row->picture) +
                                            ".svg"));
    ASSERT_TRUE(source.good());
    const std::string svg((std::istreambuf_iterator<char>(source)),
                          std::istreambuf_iterator<char>());
    const size_t open = svg.find("<title>");
    ASSERT_NE(open, std::string::npos) << "the picture says what it shows";
    const std::string shows = lower(svg.substr(open + 7, svg.find("</title>") - open - 7));
    const std::string intro = text(FW51::Format("restaurant.diner.%02d.intro", level + 1).c_str());
    EXPECT_NE(lower(intro).find(shows), std::string::npos)
        << "it shows the " << shows << "; the intro says: " << intro;
  }

  const TLevelIntroPicture* critic = TLevelIntro::FindPicture("diner", 4);
  ASSERT_NE(critic, nullptr);
  kxtest::TImage image;
  ASSERT_TRUE(kxtest::LoadPng(
      (BuiltAssets() / TLevelIntro::kPictureFolder / critic->picture).string() + ".png", image));
  // Over his face, the top of the picture down to his eyes.
  int beret = 0;
  int bun = 0;
  for (int y = 0; y < 42; ++y) {
    for (int x = 0; x < image.width; ++x) {
      beret += SolidChalk(image.At(x, y), {0xf4, 0xa7, 0xb9});
      bun += SolidChalk(image.At(x, y), {0xf7, 0xe2, 0x7a});
    }
  }
  EXPECT_GT(beret, 100) << "his beret";
  EXPECT_EQ(bun, 0) << "no bun of yellow hair";
}

// The diner's sixth day brings its big table for six (and snacks); the podium comes two days
// later. Its chalk picture shows the day's new table: a long cloth drawn in blue chalk, wider
// than half the picture, where the podium's picture has no blue at all.
TEST(LevelIntroBundle, TheSixthDaysChalkPictureShowsItsTableForSixNotThePodium) {
  constexpr int kDay = 5;
  TiXmlDocument document;
  const TiXmlElement* career = DinerDay(document, kDay);
  const TiXmlElement* glyphs = career ? career->FirstChildElement("layout") : nullptr;
  const std::string today(glyphs && glyphs->GetText() ? glyphs->GetText() : "");
  EXPECT_NE(today.find('6'), std::string::npos) << "the table for six";
  // The feature marks are the layout's first three rows.
  std::istringstream rows(today);
  std::string features;
  for (std::string row; features.size() < 3 * 16 && rows >> row;) features += row;
  EXPECT_EQ(features.find('o'), std::string::npos) << "no podium yet: " << features;

  const TLevelIntroPicture* row = TLevelIntro::FindPicture("diner", kDay);
  ASSERT_NE(row, nullptr);
  kxtest::TImage image;
  ASSERT_TRUE(kxtest::LoadPng(
      (BuiltAssets() / TLevelIntro::kPictureFolder / row->picture).string() + ".png", image));
  // The longest run of solid blue chalk along a row.
  int longest = 0;
  for (int y = 0; y < image.height; ++y) {
    int run = 0;
    for (int x = 0; x < image.width; ++x) {
      run = SolidChalk(image.At(x, y), {0x9f, 0xd0, 0xf0}) ? run + 1 : 0;
      longest = std::max(longest, run);
    }
  }
  EXPECT_GT(longest, image.width / 2) << row->picture;
}

}  // namespace
