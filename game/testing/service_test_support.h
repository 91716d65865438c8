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
#include "game/testing/stations_test_support.h"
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
std::string AnimationXml(const std::string& name, int frames, int w, int h, int regx, int regy,
                         const std::vector<std::vector<TPointSpec>>& points,
                         const std::vector<TTimelineSpec>& timelines);

// The poses of the test customer: frame 1 held for a minute, except the timed ones; with babies
// also the "_Baby" forms.
std::vector<TTimelineSpec> CustomerPoses(bool baby = false);

// The points of the test customer's art: the first frame's, then the others'.
std::vector<std::vector<TPointSpec>> CustomerPoints(bool baby = false);

// The points of a test table of the seats: chairs and plates round it (chairs on the left half
// mirror), "heart", "number", "dirt" and "shadow".
std::vector<TPointSpec> TablePoints(int seats);

class ServiceTest : public stations_test::StationsTest {
 protected:
  ServiceTest();
  ~ServiceTest() override;
  void SetUp() override;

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
                FW51::TColor32 colour = FW51::TColor32(0xff808080));

  // Customer art under "customers/<graphic>/": body and tint of four frames with the named
  // points, legs and legs tint. A baby variant has the point "baby" and the "_Baby" poses.
  void CustomerArt(const std::string& graphic, bool baby = false);

  // A picture of one colour, or of the pixels (rows from the top), found under the name from
  // now on; it draws its pixels on a GL context (whole only when its sides are powers of two).
  std::shared_ptr<FW51::testing::TSheetTexture> Picture(const std::string& name, unsigned w,
                                                        unsigned h, FW51::TColor32 colour);
  std::shared_ptr<FW51::testing::TSheetTexture> Picture(const std::string& name, unsigned w,
                                                        unsigned h,
                                                        std::vector<FW51::TColor32> pixels);

  // The shared art of customers, parties and tables.
  void SharedArt();

  // "restaurants/diner/tables/<seats>top.xml": frames of 160 x 100 around their centre with
  // the points of TablePoints; frame 2 is the upgraded look.
  void TableArt(int seats);

 public:
  // Draws one frame of w x h over the background, black unless given (the renderer set up as
  // the screen is), and reads it back, rows from the top. Needs a GL context.
  template <class Draw>
  static kxtest::TImage Frame(int w, int h, Draw draw,
                              const FW51::TColor& background = FW51::TColor(0, 0, 0, 1)) {
    DrawFrame(w, h, draw, background);
    return kxtest::ReadPixels(0, 0, w, h, true);
  }
  // The same frame drawn and not read back, for a test that looks at what drawing does to the
  // game rather than at the picture (a read-back of the whole screen costs more than the draw).
  template <class Draw>
  static void DrawFrame(int w, int h, Draw draw,
                        const FW51::TColor& background = FW51::TColor(0, 0, 0, 1)) {
    BeginFrame(w, h, background);
    draw();
    EndFrame();
  }

 protected:
  // Writes config/customer.xml with the type elements (inside "dataroot").
  void TypeFile(const std::string& types);

  std::shared_ptr<FW51::TClock> clock;

 private:
  // A frame's set-up before its drawing (the screen cleared to the background), and its end.
  static void BeginFrame(int w, int h, const FW51::TColor& background);
  static void EndFrame();
};

}  // namespace service_test
