#pragma once
// Test support of the stations: the session fixture with the profiles module and the game
// session, animations written as files with their sheets handed to the texture maker, test
// textures by name, dish tables defined in the window script, and an eating station drawn with
// its guests as the floor draws them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/color32.h"
#include "game/session/game_session.h"
#include "game/session/profiles_module.h"
#include "game/stations/eating_station.h"
#include "game/testing/session_test_support.h"
#include "render/test_texture.h"
#include "sprites/test_sheet_texture.h"

namespace stations_test {

// An eating station as the floor draws it: the station, then the guests on its chairs, in the
// floor's depth order.
inline void DrawSeated(TEatingStation& station) {
  std::vector<TSortedObject*> objects{&station};
  station.AddSeatViews(objects);
  TSortedObject::SortForDrawing(objects);
  for (TSortedObject* object : objects) object->Draw();
}

class StationsTest : public session_test::SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    TProfilesModule::Create();
    TGameSession::Create();
  }
  void TearDown() override {
    TGameSession::Destroy();
    TProfilesModule::Destroy();
    SessionTest::TearDown();
  }

  static TGameSession& Session() { return *TGameSession::GetInstance(); }

  // The animation "<name>.xml" (a lower-case name): frames of w x h side by side, each with its
  // registration point at its centre, every one of the colour; a "main" sequence of 50 ms a
  // frame. Its sheet is made when the animation first loads.
  void Anim(const std::string& name, int frames, int w = 20, int h = 20,
            FW51::TColor32 colour = FW51::TColor32(0xff808080)) {
    const size_t slash = name.rfind('/');
    const std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
    const std::string image = name.substr(folder.size()) + ".png";
    std::string xml = "<sequence name=\"" + name + "\"><img name=\"" + image + "\" w=\"" +
                      std::to_string(w * frames) + "\" h=\"" + std::to_string(h) +
                      "\"/><framelist>";
    for (int i = 0; i < frames; ++i) {
      xml += "<frame x=\"" + std::to_string(i * w) + "\" y=\"0\" w=\"" + std::to_string(w) +
             "\" h=\"" + std::to_string(h) + "\" regx=\"" + std::to_string(w / 2) + "\" regy=\"" +
             std::to_string(h / 2) + "\"/>";
    }
    xml += "</framelist></sequence>";
    Write(name + ".xml", xml);
    if (frames > 0) {
      sheets.Add(folder + image + "?noqueue",
                 FW51::testing::TSheetTexture::Strips(
                     static_cast<unsigned>(w), static_cast<unsigned>(h),
                     std::vector<FW51::TColor32>(static_cast<size_t>(frames), colour),
                     (folder + image).c_str()));
    }
  }

  // A texture of that size, found under the name from now on.
  std::shared_ptr<FW51::testing::TTestTexture> Texture(const std::string& name, unsigned w,
                                                       unsigned h) {
    auto texture = FW51::testing::TTestTexture::Make(w, h, name.c_str());
    manager.AddAsset(name.c_str(), texture, false);
    kept.push_back(texture);
    return texture;
  }

  // Whether a trace line holds the text.
  bool Traced(const std::string& text) const {
    for (const std::string& line : lines) {
      if (line.find(text) != std::string::npos) return true;
    }
    return false;
  }

  FW51::testing::TSheetMaker sheets;
  std::vector<std::shared_ptr<FW51::testing::TTestTexture>> kept;
};

}  // namespace stations_test
