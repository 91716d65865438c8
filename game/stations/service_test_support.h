#pragma once
// Test support of the customers, parties, chairs and tables: a fixture over the stations'
// session fixture whose game clock moves only in 20 ms steps, with writers of the art these
// classes read (animations with named points and timelines of fixed lengths, customer art,
// table art with its chair and plate points, chair and shared pictures) and of the customer
// type file.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/color32.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/customer.h"
#include "game/sim/customer_type.h"
#include "game/stations/stations_test_support.h"
#include "render/renderer.h"
#include "script/clock.h"
#include "testing/gl_context.h"
#include "testing/image_compare.h"

namespace service_test {

struct TPointSpec {
  std::string name;
  int x = 0;
  int y = 0;
};

// A timeline: (1-based frame, milliseconds) keyframes.
struct TTimelineSpec {
  std::string name;
  std::vector<std::pair<int, int>> keys;
};

// How long the test customer's poses last; the rest hold for a minute.
inline constexpr int kDrinkMs = 600;
inline constexpr int kLeaveMs = 1000;
inline constexpr int kShortPoseMs = 500;
inline constexpr int kSmokeMs = 300;
inline constexpr int kLongPoseMs = 60000;

// The customer art's frames: 40 x 80, feet at the registration point.
inline constexpr int kCustomerW = 40;
inline constexpr int kCustomerH = 80;

// The colours of the test customer's body and tint sheets.
inline constexpr FW51::TColor32 kBodyGrey = FW51::TColor32FromRGBA(0x20, 0x20, 0x20, 0xff);
inline constexpr FW51::TColor32 kTintGrey = FW51::TColor32FromRGBA(0xd0, 0xd0, 0xd0, 0xff);

// The text of an animation file "<name>.xml" over the sheet "<name>.png": frames of w x h side
// by side, registration (regx, regy), points[i] on frame i (the last list repeats for later
// frames), and the timelines.
inline std::string AnimationXml(const std::string& name, int frames, int w, int h, int regx,
                                int regy, const std::vector<std::vector<TPointSpec>>& points,
                                const std::vector<TTimelineSpec>& timelines) {
  const size_t slash = name.rfind('/');
  const std::string image = name.substr(slash == std::string::npos ? 0 : slash + 1) + ".png";
  std::string xml = "<sequence name=\"" + name + "\"><img name=\"" + image + "\" w=\"" +
                    std::to_string(w * frames) + "\" h=\"" + std::to_string(h) + "\"/><framelist>";
  for (int i = 0; i < frames; ++i) {
    xml += "<frame x=\"" + std::to_string(i * w) + "\" y=\"0\" w=\"" + std::to_string(w) +
           "\" h=\"" + std::to_string(h) + "\" regx=\"" + std::to_string(regx) + "\" regy=\"" +
           std::to_string(regy) + "\">";
    if (!points.empty()) {
      const auto& list = points[std::min(static_cast<size_t>(i), points.size() - 1)];
      for (const TPointSpec& p : list) {
        xml += "<anchor name=\"" + p.name + "\" x=\"" + std::to_string(p.x) + "\" y=\"" +
               std::to_string(p.y) + "\"/>";
      }
    }
    xml += "</frame>";
  }
  xml += "</framelist>";
  for (const TTimelineSpec& timeline : timelines) {
    xml += "<timeline name=\"" + timeline.name + "\">";
    for (const auto& [frame, ms] : timeline.keys) {
      xml +=
          "<keyframe frame=\"" + std::to_string(frame) + "\" time=\"" + std::to_string(ms) + "\"/>";
    }
    xml += "</timeline>";
  }
  return xml + "</sequence>";
}

// The poses of the test customer: frame 1 held for a minute, except the timed ones; with babies
// also the "_Baby" forms.
inline std::vector<TTimelineSpec> CustomerPoses(bool baby = false) {
  std::vector<TTimelineSpec> poses;
  for (const char* name : {"Stand", "StandUnhappy", "StandMad", "StandRollover"})
    poses.push_back({name, {{1, kLongPoseMs}}});
  for (const std::string suffix : {"", "_Baby"}) {
    if (!baby && !suffix.empty()) break;
    for (const char* name : {"ReadMenu", "CallWaiter", "Idle", "IdleSad", "Eat", "PreFood"})
      poses.push_back({name + suffix, {{1, kLongPoseMs}}});
    poses.push_back({"Drink" + suffix, {{2, kDrinkMs / 2}, {3, kDrinkMs / 2}}});
    poses.push_back({"SitAngry" + suffix, {{4, kShortPoseMs}}});
  }
  for (const char* name : {"CameraSmile", "LeanIn", "BuzzLeftMad", "BuzzRightMad", "BuzzUpMad",
                           "BuzzDownMad", "Leave1"})
    poses.push_back({name, {{2, kShortPoseMs}}});
  poses.push_back({"Leave2", {{2, kLeaveMs / 2}, {3, kLeaveMs / 2}}});
  poses.push_back({"Ditch1", {{4, kLeaveMs}}});
  return poses;
}

// The points of the test customer's art: the first frame's, then the others'.
inline std::vector<std::vector<TPointSpec>> CustomerPoints(bool baby = false) {
  std::vector<TPointSpec> first = {{"sit_offset", 0, -10},
                                   {"smoke", 0, -70},
                                   {"menu", 10, -40},
                                   {"cup", 12, -45},
                                   {"legs", 0, -20}};
  if (baby) first.push_back({"baby", 5, -30});
  return {first, {{"smoke", 0, -70}, {"menu", 10, -40}, {"cup", 12, -45}, {"legs", 0, -20}}};
}

// The points of a test table of the seats: chairs and plates round it (chairs on the left half
// mirror), "heart", "number", "dirt" and "shadow".
inline std::vector<TPointSpec> TablePoints(int seats) {
  std::vector<TPointSpec> points = {
      {"heart", 0, -60}, {"number", 0, -30}, {"dirt", 0, -10}, {"shadow", 0, 40}};
  const int rows = seats / 2;
  for (int k = 1; k <= seats; ++k) {
    const bool left = k <= rows;
    const int row = left ? k - 1 : k - 1 - rows;
    const int y = -40 + row * 40;
    points.push_back({"chair" + std::to_string(k), left ? -100 : 100, y});
    points.push_back({"plate" + std::to_string(k), left ? -40 : 40, y});
  }
  return points;
}

class ServiceTest : public stations_test::StationsTest {
 protected:
  void SetUp() override {
    StationsTest::SetUp();
    Session().SetCurrentRestaurant("diner");
    clock = Session().GetGameClock();
    clock->SetTime(1000);
    TCosmeticRandom::Seed(7);
    Session().GetRandom().Seed(11);
    SharedArt();
  }

  // Moves the game clock on by n steps of 20 ms, calling the step after each move.
  template <class Step>
  void Steps(int n, Step step) {
    for (int i = 0; i < n; ++i) {
      clock->SetTime(clock->GetTime() + 20);
      step();
    }
  }

  // An animation file "<name>.xml" with frames of w x h side by side, registration (regx, regy),
  // points[i] on frame i (the last list repeats for later frames), and the timelines; its sheet
  // shows every frame in the colour.
  void AnimFile(const std::string& name, int frames, int w, int h, int regx, int regy,
                const std::vector<std::vector<TPointSpec>>& points,
                const std::vector<TTimelineSpec>& timelines,
                FW51::TColor32 colour = FW51::TColor32(0xff808080)) {
    Write(name + ".xml", AnimationXml(name, frames, w, h, regx, regy, points, timelines));
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string image = name.substr(folder.size()) + ".png";
    sheets.Add(folder + image + "?noqueue",
               FW51::testing::TSheetTexture::Strips(
                   static_cast<unsigned>(w), static_cast<unsigned>(h),
                   std::vector<FW51::TColor32>(static_cast<size_t>(frames), colour),
                   (folder + image).c_str()));
  }

  // Customer art under "customers/<graphic>/": body and tint of four frames with the named
  // points, legs and legs tint. A baby variant has the point "baby" and the "_Baby" poses.
  void CustomerArt(const std::string& graphic, bool baby = false) {
    const std::string folder = "customers/" + graphic + "/";
    const std::vector<std::vector<TPointSpec>> points = CustomerPoints(baby);
    const auto poses = CustomerPoses(baby);
    AnimFile(folder + "anim", 4, kCustomerW, kCustomerH, kCustomerW / 2, kCustomerH, points, poses,
             kBodyGrey);
    AnimFile(folder + "anim_tint", 4, kCustomerW, kCustomerH, kCustomerW / 2, kCustomerH, points,
             poses, kTintGrey);
    Texture(folder + "legs", 30, 20);
    Texture(folder + "legs_tint", 30, 20);
  }

  // A picture of one colour, or of the pixels (rows from the top), found under the name from
  // now on; it draws its pixels on a GL context (whole only when its sides are powers of two).
  std::shared_ptr<FW51::testing::TSheetTexture> Picture(const std::string& name, unsigned w,
                                                        unsigned h, FW51::TColor32 colour) {
    return Picture(name, w, h, std::vector<FW51::TColor32>(static_cast<size_t>(w) * h, colour));
  }
  std::shared_ptr<FW51::testing::TSheetTexture> Picture(const std::string& name, unsigned w,
                                                        unsigned h,
                                                        std::vector<FW51::TColor32> pixels) {
    auto picture =
        std::make_shared<FW51::testing::TSheetTexture>(w, h, std::move(pixels), name.c_str());
    manager.AddAsset(name.c_str(), picture, false);
    kept.push_back(picture);
    return picture;
  }

  // The shared art of customers, parties and tables.
  void SharedArt() {
    AnimFile("ui/angersmoke", 2, 20, 20, 10, 10, {},
             {{"main", {{1, kSmokeMs}}}, {"LoopAnim", {{2, kSmokeMs}}}});
    AnimFile("ui/heartgrow", 2, 20, 20, 10, 10, {}, {{"main", {{1, 200}, {2, 200}}}});
    AnimFile("furniture/spill", 3, 60, 30, 30, 15, {}, {{"main", {{1, 100}, {2, 100}, {3, 100}}}});
    AnimFile("ui/coinflip", 2, 20, 20, 10, 10, {}, {{"main", {{1, 100}, {2, 100}}}});
    Texture("accessories/heart", 16, 14);
    Texture("accessories/empty_heart", 16, 14);
    Texture("gestures/ui/order_bubble", 60, 50);
    Texture("ui/bubbles/request_bubble", 50, 40);
    Texture("accessories/menu_up", 20, 24);
    Texture("accessories/menu_down", 20, 14);
    Texture("restaurants/diner/food/cup", 10, 10);
    Texture("ui/check", 20, 14);
    Texture("restaurants/diner/requests/request_snack", 24, 24);
    Texture("restaurants/diner/requests/request_snack2", 24, 24);
    Texture(TCustomer::kDessertIcon, 24, 24);
    Texture(TCustomer::kSpillIcon, 24, 24);
    Texture(TCustomer::kPhotoIcon, 24, 24);
    Texture("ui/tablenumber_a", 30, 30);
    Texture("ui/tablenumber_b", 30, 30);
    Texture("restaurants/tableshadow", 120, 40);
    Texture("restaurants/romanticrendezvous/props/rose_prop", 20, 30);
    for (const char* name : {"furniture/dirt2top", "furniture/dirt4top", "furniture/dirt6top"})
      Texture(name, 60, 30);
    for (const char* colour : {"red", "blue", "green", "yellow", "purple"})
      Texture(std::string("ui/flag_") + colour, 14, 18);
    for (const char* colour : {"red", "blue", "green", "yellow", "purple", "none", "grey"})
      Texture(std::string("restaurants/diner/chairs/chair_") + colour, 40, 50);
  }

  // "restaurants/diner/tables/<seats>top.xml": frames of 160 x 100 around their centre with
  // the points of TablePoints; frame 2 is the upgraded look.
  void TableArt(int seats) {
    AnimFile("restaurants/diner/tables/" + std::to_string(seats) + "top", 2, 160, 100, 80, 50,
             {TablePoints(seats)}, {});
  }

 public:
  // Draws one frame of w x h over black (the renderer set up as the screen is) and reads it
  // back, rows from the top. Needs a GL context.
  template <class Draw>
  static kxtest::TImage Frame(int w, int h, Draw draw) {
    DrawFrame(w, h, draw);
    return kxtest::ReadPixels(0, 0, w, h, true);
  }
  // The same frame drawn and not read back, for a test that looks at what drawing does to the
  // game rather than at the picture (a read-back of the whole screen costs more than the draw).
  template <class Draw>
  static void DrawFrame(int w, int h, Draw draw) {
    FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
    renderer->OnSetting("initcache", "1");
    renderer->SetViewport(FW51::TRect(0, 0, w, h));
    renderer->PushClipRect(FW51::TRect(0, 0, w, h));
    EXPECT_TRUE(renderer->BeginDraw());
    {
      FW51::TBegin2dGuard in2d(renderer->Begin2d());
      renderer->FillRect(FW51::TRect(0, 0, w - 1, h - 1), FW51::TColor(0, 0, 0, 1), nullptr);
    }
    draw();
    renderer->EndDraw();
    renderer->PopClipRect();
  }

 protected:
  // Writes config/customer.xml with the type elements (inside "dataroot").
  void TypeFile(const std::string& types) {
    Write(TCustomerTypeTable::kFile, "<dataroot>" + types + "</dataroot>");
  }

  std::shared_ptr<FW51::TClock> clock;
};

}  // namespace service_test
