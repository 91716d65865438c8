/*
 * Builds the art and data that service tests need without any real asset files. AnimationXml turns
 * frame sizes, anchors and timelines into an animation file's text, and CustomerPoses,
 * CustomerPoints and TablePoints supply the contents. AnimFile writes that text and registers a
 * plain coloured sheet under the image name the text refers to. SetUp fixes the clock and the
 * random seeds and adds the shared art; a test then adds its customers and tables, and draws
 * between BeginFrame and EndFrame.
 */
#include "game/testing/service_test_support.h"

#include <algorithm>

namespace service_test {

// Lays the frames side by side in one image: ui/coinflip with 2 frames of 20 by 20 refers to
// coinflip.png, 40 wide, with frames at x 0 and 20. The sequence keeps the folder in its name, the
// image does not. Names are not escaped for XML.
std::string AnimationXml(const std::string& name, int frames, int w, int h, int regx, int regy,
                         const std::vector<std::vector<TPointSpec>>& points,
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
      // Frames beyond the last list reuse it: with two lists and four frames, the first frame
      // takes list 0 and the other three take list 1. The check for an empty list above also keeps
      // size() - 1 from wrapping round.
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

// The keys number frames from 1 and go up to 4, so the sheet needs at least four frames, as
// CustomerArt gives it. Without a baby there are 21 poses; with one, the eight seated poses come
// again with the suffix, which makes 29.
std::vector<TTimelineSpec> CustomerPoses(bool baby) {
  std::vector<TTimelineSpec> poses;
  for (const char* name : {"Stand", "StandUnhappy", "StandMad", "StandRollover"})
    poses.push_back({name, {{1, kLongPoseMs}}});
  for (const std::string suffix : {"", "_Baby"}) {
    if (!baby && !suffix.empty()) break;
    for (const char* name : {"ReadMenu", "CallWaiter", "Idle", "IdleSad", "Eat", "PreFood"})
      poses.push_back({name + suffix, {{1, kLongPoseMs}}});
    // The two halves add up to kDrinkMs, so the pose changes picture midway without lasting
    // longer.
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

std::vector<std::vector<TPointSpec>> CustomerPoints(bool baby) {
  std::vector<TPointSpec> first = {{"sit_offset", 0, -10},
                                   {"smoke", 0, -70},
                                   {"menu", 10, -40},
                                   {"cup", 12, -45},
                                   {"legs", 0, -20}};
  if (baby) first.push_back({"baby", 5, -30});
  // The second list has neither sit_offset nor baby. As AnimationXml repeats the last list, those
  // two anchors exist on the first frame alone.
  return {first, {{"smoke", 0, -70}, {"menu", 10, -40}, {"cup", 12, -45}, {"legs", 0, -20}}};
}

std::vector<TPointSpec> TablePoints(int seats) {
  std::vector<TPointSpec> points = {
      {"heart", 0, -60}, {"number", 0, -30}, {"dirt", 0, -10}, {"shadow", 0, 40}};
  // The left side is filled first, from the top down, then the right. With 4 seats, chairs 1 and 2
  // stand at x -100 and y -40 and 0, chairs 3 and 4 at x 100 and the same heights. An odd seat
  // goes to the right.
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

ServiceTest::ServiceTest() = default;
ServiceTest::~ServiceTest() = default;

void ServiceTest::SetUp() {
  StationsTest::SetUp();
  // Has to match the restaurants/diner paths under which SharedArt and TableArt register their
  // pictures.
  Session().SetCurrentRestaurant("diner");
  clock = Session().GetGameClock();
  clock->SetTime(1000);
  // Two separate generators, one for cosmetic draws and one in the session; both get a fixed seed
  // so that a test draws the same values on each run.
  TCosmeticRandom::Seed(7);
  Session().GetRandom().Seed(11);
  SharedArt();
}

void ServiceTest::AnimFile(const std::string& name, int frames, int w, int h, int regx, int regy,
                           const std::vector<std::vector<TPointSpec>>& points,
                           const std::vector<TTimelineSpec>& timelines, FW51::TColor32 colour) {
  Write(name + ".xml", AnimationXml(name, frames, w, h, regx, regy, points, timelines));
  const size_t slash = name.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  const std::string image = name.substr(folder.size()) + ".png";
  // The key must be the folder and image name that AnimationXml refers to, with the suffix:
  // ui/coinflip gives ui/coinflip.png?noqueue. The frames all share one colour, so pixels cannot
  // tell which frame is showing.
  sheets.Add(folder + image + "?noqueue",
             FW51::testing::TSheetTexture::Strips(
                 static_cast<unsigned>(w), static_cast<unsigned>(h),
                 std::vector<FW51::TColor32>(static_cast<size_t>(frames), colour),
                 (folder + image).c_str()));
}

void ServiceTest::CustomerArt(const std::string& graphic, bool baby) {
  const std::string folder = "customers/" + graphic + "/";
  const std::vector<std::vector<TPointSpec>> points = CustomerPoints(baby);
  const auto poses = CustomerPoses(baby);
  // The registration point is the bottom middle of the frame. The body and its tint sheet get the
  // same points and poses, so the two stay aligned in whichever pose is played.
  AnimFile(folder + "anim", 4, kCustomerW, kCustomerH, kCustomerW / 2, kCustomerH, points, poses,
           kBodyGrey);
  AnimFile(folder + "anim_tint", 4, kCustomerW, kCustomerH, kCustomerW / 2, kCustomerH, points,
           poses, kTintGrey);
  Texture(folder + "legs", 30, 20);
  Texture(folder + "legs_tint", 30, 20);
}

std::shared_ptr<FW51::testing::TSheetTexture> ServiceTest::Picture(const std::string& name,
                                                                   unsigned w, unsigned h,
                                                                   FW51::TColor32 colour) {
  // Widened before multiplying, so that the pixel count is not worked out in unsigned.
  return Picture(name, w, h, std::vector<FW51::TColor32>(static_cast<size_t>(w) * h, colour));
}

std::shared_ptr<FW51::testing::TSheetTexture> ServiceTest::Picture(
    const std::string& name, unsigned w, unsigned h, std::vector<FW51::TColor32> pixels) {
  auto picture =
      std::make_shared<FW51::testing::TSheetTexture>(w, h, std::move(pixels), name.c_str());
  manager.AddAsset(name.c_str(), picture, false);
  // A second owner beside the manager: the picture lives at least as long as this list holds it.
  kept.push_back(picture);
  return picture;
}

void ServiceTest::SharedArt() {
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
  // Named through the customer's own constants, so the art follows if those paths change.
  Texture(TCustomer::kDessertIcon, 24, 24);
  Texture(TCustomer::kSpillIcon, 24, 24);
  Texture(TCustomer::kPhotoIcon, 24, 24);
  Texture("ui/tablenumber_a", 30, 30);
  Texture("ui/tablenumber_b", 30, 30);
  Texture("restaurants/tableshadow", 120, 40);
  Texture("restaurants/romanticrendezvous/props/rose_prop", 20, 30);
  // Dirt exists for tables of 2, 4 and 6 seats; a test with another size has to add its own.
  for (const char* name : {"furniture/dirt2top", "furniture/dirt4top", "furniture/dirt6top"})
    Texture(name, 60, 30);
  for (const char* colour : {"red", "blue", "green", "yellow", "purple"})
    Texture(std::string("ui/flag_") + colour, 14, 18);
  for (const char* colour : {"red", "blue", "green", "yellow", "purple", "none", "grey"})
    Texture(std::string("restaurants/diner/chairs/chair_") + colour, 40, 50);
}

// Called for each table size a test uses, as SharedArt adds no tables. The single list of points
// serves both frames.
void ServiceTest::TableArt(int seats) {
  AnimFile("restaurants/diner/tables/" + std::to_string(seats) + "top", 2, 160, 100, 80, 50,
           {TablePoints(seats)}, {});
}

void ServiceTest::BeginFrame(int w, int h, const FW51::TColor& background) {
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, w, h));
  renderer->PushClipRect(FW51::TRect(0, 0, w, h));
  EXPECT_TRUE(renderer->BeginDraw());
  // The guard ends with this method, while the frame begun above stays open for the test's own
  // drawing until EndFrame.
  FW51::TBegin2dGuard in2d(renderer->Begin2d());
  renderer->FillRect(FW51::TRect(0, 0, w, h), background, nullptr);
}

void ServiceTest::EndFrame() {
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->EndDraw();
  // Takes off the clip rectangle that BeginFrame pushed, so the two calls have to come in pairs.
  renderer->PopClipRect();
}

void ServiceTest::TypeFile(const std::string& types) {
  // The types come as finished XML elements, since just the root is added. The file name is fixed,
  // so several types belong in one call.
  Write(TCustomerTypeTable::kFile, "<dataroot>" + types + "</dataroot>");
}

}  // namespace service_test
