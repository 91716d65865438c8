#include "game/testing/layout_floor_signs_test_support.h"

#include <gtest/gtest.h>
#include <tinyxml.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/app/game_main.h"
#include "game/session/game_session.h"
#include "game/sim/customer.h"
#include "game/sim/level_layout.h"
#include "game/sim/level_manager.h"
#include "game/sim/party.h"
#include "game/sim/party_state.h"
#include "game/sim/score_manager.h"
#include "game/stations/bar.h"
#include "game/stations/chair.h"
#include "game/stations/eating_station.h"
#include "game/testing/app_test_support.h"
#include "game/testing/floor_check_test_support.h"
#include "game/testing/layout_game_screen_test_support.h"

namespace layout_check {

using screen_run::GameWindow;

namespace {

// The ids of the parties seated at the stations, clear of the level's own.
constexpr int kSeatedPartyIds = 9000;

// What a player reads over the floor, for the check that nothing lies over a party's hearts and
// no colour-run flag over another: each with the table it belongs to.
struct TFloorSign {
  enum EKind { kHearts, kOrderBubble, kRequestBubble, kFlag };
  EKind kind;
  int table;  // the table's number as the player reads it
  TRect rect;
};

const char* SignName(TFloorSign::EKind kind) {
  switch (kind) {
    case TFloorSign::kHearts:
      return "hearts";
    case TFloorSign::kOrderBubble:
      return "order bubble";
    case TFloorSign::kRequestBubble:
      return "request bubble";
    case TFloorSign::kFlag:
      return "colour-run flag";
  }
  return "";
}

// The signs of the floor's eating stations as they show with a party at each (hearts, order
// bubble) and, at each table, its chairs' flags as they show while it is empty.
std::vector<TFloorSign> StationSigns(const std::vector<TEatingStation*>& stations) {
  std::vector<TFloorSign> signs;
  const FW51::TPoint bubble = PictureSize(TParty::kOrderBubbleArt);
  for (const TEatingStation* station : stations) {
    const int table = station->GetTableId() + 1;
    signs.push_back({TFloorSign::kHearts, table, HeartsRect(station->GetHeartPoint(), false)});
    signs.push_back(
        {TFloorSign::kOrderBubble, table, Centred(station->GetOrderBubblePoint(), bubble)});
    for (const TChair* chair : station->GetChairDrawList()) {
      const std::shared_ptr<FW51::TTexture>& flag = chair->GetFlagArt(0);
      if (!flag) continue;
      signs.push_back(
          {TFloorSign::kFlag, table,
           Centred(chair->GetFlagPoint(), FW51::TPoint(static_cast<int>(flag->GetWidth()),
                                                       static_cast<int>(flag->GetHeight())))});
    }
  }
  return signs;
}

// Nothing of another table over a party's hearts, no flag over another table's flag, every
// sign on the screen; each fault names the floor, both signs and their tables.
void CheckSigns(const std::vector<TFloorSign>& signs, const std::string& floorName,
                TLayoutCheck& check) {
  for (size_t i = 0; i < signs.size(); ++i) {
    const TFloorSign& a = signs[i];
    if (!Inside(a.rect, TRect(0, 0, kScreenW, kScreenH))) {
      check.faults.push_back({check.screen + ": " + floorName + ": table " +
                                  std::to_string(a.table) + "'s " + SignName(a.kind) + " at " +
                                  RectText(a.rect) + " runs off the screen",
                              a.rect});
    }
    for (size_t j = i + 1; j < signs.size(); ++j) {
      const TFloorSign& b = signs[j];
      if (a.table == b.table || !Overlap(a.rect, b.rect)) continue;
      const bool hearts = a.kind == TFloorSign::kHearts || b.kind == TFloorSign::kHearts;
      const bool flags = a.kind == TFloorSign::kFlag && b.kind == TFloorSign::kFlag;
      if (!hearts && !flags) continue;
      const TFloorSign& over = b.kind == TFloorSign::kHearts ? a : b;
      const TFloorSign& under = b.kind == TFloorSign::kHearts ? b : a;
      check.faults.push_back({check.screen + ": " + floorName + ": table " +
                                  std::to_string(over.table) + "'s " + SignName(over.kind) +
                                  " at " + RectText(over.rect) + " meets table " +
                                  std::to_string(under.table) + "'s " + SignName(under.kind) +
                                  " at " + RectText(under.rect),
                              over.rect});
    }
  }
}

// The windows of the game screen that stand over the floor (its buttons, the scoreboards, the
// money jar) where they show: nothing of them over a party's hearts.
void CheckHudOverSigns(const std::vector<TFloorSign>& signs, const std::string& floorName,
                       TLayoutCheck& check) {
  TGame* game = GameWindow();
  if (!game) return;
  std::vector<TWindow*> hud;
  const std::function<void(TWindow*)> collect = [&](TWindow* window) {
    if (!TLayoutCheck::Shown(*window)) return;
    const std::string name = window->GetName().c_str();
    if (FW51::window_cast<FW51::TButton>(window) || name.rfind("scoreboard", 0) == 0 ||
        name == "coinjar") {
      hud.push_back(window);
      return;
    }
    for (TWindow* child : window->GetChildren()) collect(child);
  };
  collect(game->GetParent());
  for (const TFloorSign& sign : signs) {
    if (sign.kind != TFloorSign::kHearts) continue;
    for (TWindow* window : hud) {
      const TRect rect = window->GetGlobalRect();
      if (!Overlap(rect, sign.rect)) continue;
      check.faults.push_back({check.screen + ": " + floorName + ": \"" + window->GetName().c_str() +
                                  "\" at " + RectText(rect) + " covers table " +
                                  std::to_string(sign.table) + "'s hearts at " +
                                  RectText(sign.rect),
                              sign.rect});
    }
  }
}

// The layout text of a level file of the restaurant ("level_NNN.xml", or "endless.xml" with its
// further layouts), empty when missing.
std::vector<std::pair<std::string, std::string>> LevelLayouts(const char* restaurant) {
  std::vector<std::pair<std::string, std::string>> layouts;
  const std::filesystem::path folder =
      app_test::BuiltAssets() / "restaurants" / restaurant / "levels";
  std::vector<std::filesystem::path> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".xml") files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  for (const std::filesystem::path& file : files) {
    TiXmlDocument document(file.string().c_str());
    if (!document.LoadFile() || !document.RootElement()) continue;
    for (const TiXmlElement* level = document.RootElement()->FirstChildElement(); level;
         level = level->NextSiblingElement()) {
      for (const TiXmlElement* child = level->FirstChildElement(); child;
           child = child->NextSiblingElement()) {
        const std::string name = child->Value();
        if (name.rfind("layout", 0) != 0 || !child->GetText()) continue;
        // An endless file holds one level of each difficulty, each with its further layouts.
        const std::string difficulty =
            file.stem().string() == "endless" ? std::string(" ") + level->Value() : std::string();
        layouts.emplace_back(
            file.stem().string() + difficulty + (name == "layout" ? "" : " " + name),
            child->GetText());
      }
    }
  }
  return layouts;
}

// The tables and the bar of a layout, placed as a level places them.
struct TPlacedFloor {
  TTableList tables;
  std::unique_ptr<TBar> bar;
  int seats = 0;

  std::vector<TEatingStation*> Stations() const {
    std::vector<TEatingStation*> stations;
    for (const auto& table : tables) stations.push_back(table.get());
    if (bar) {
      for (const auto& group : bar->GetSeatGroups()) stations.push_back(group.get());
    }
    return stations;
  }
};

// Adds the layout's tables to the floor, as a level or an endless level's further layout does.
void PlaceOnto(TPlacedFloor& placed, const std::string& text) {
  TLevelLayout layout;
  layout.Load(text.c_str());
  layout.PlaceTables(placed.tables, placed.bar, Session()->GetCurrentRestaurantFolder(), nullptr);
  placed.seats = 0;
  for (const TEatingStation* station : placed.Stations()) placed.seats += station->GetSeatCount();
}

TPlacedFloor PlaceLayout(const std::string& text) {
  TPlacedFloor placed;
  PlaceOnto(placed, text);
  return placed;
}

}  // namespace

void CheckEveryFloorsSigns(const char* restaurant, TLayoutCheck& check) {
  std::map<std::string, TPlacedFloor> growing;
  for (const auto& [name, text] : LevelLayouts(restaurant)) {
    const auto further = name.find(" layout");
    TPlacedFloor& placed = growing[further == std::string::npos ? name : name.substr(0, further)];
    if (further == std::string::npos) placed = TPlacedFloor();
    PlaceOnto(placed, text);
    CheckSigns(StationSigns(placed.Stations()), std::string(restaurant) + " " + name, check);
  }
}

void PlaceFullestFloor(const char* restaurant, TGameFloor& floor) {
  TPlacedFloor fullest;
  for (const auto& [name, text] : LevelLayouts(restaurant)) {
    TPlacedFloor placed = PlaceLayout(text);
    if (placed.seats > fullest.seats) fullest = std::move(placed);
  }
  floor.GetTables() = std::move(fullest.tables);
  floor.GetOwnedBar() = std::move(fullest.bar);
  floor.RebuildStationLists();
}

void ShowEveryFlag(TGameFloor& floor) {
  const int longest = floor.GetScoreManager()->GetMaxChairMultiplier() - 1;
  int colour = 0;
  for (TEatingStation* station : floor.GetEatingStations()) {
    for (TChair* chair : station->GetChairDrawList()) {
      chair->SetColor(colour++ % TChair::kFlagColors);
      chair->SetMatchCount(longest);
      chair->SetFlagShown(true);
    }
  }
}

void SeatEveryStation(TGameFloor& floor, int state) {
  const auto colour = [](int k) { return k % TChair::kFlagColors; };
  for (TEatingStation* station : floor_check::SeatParties(floor, kSeatedPartyIds, colour)) {
    ADD_FAILURE() << (station->IsTable() ? "table " : "the bar's seats ")
                  << TEatingStation::NumberText(station->GetTableId()).c_str()
                  << " stays without a party: its signs would go unchecked";
  }
  for (TEatingStation* station : floor.GetEatingStations()) {
    if (TParty* party = station->GetSeatedParty()) party->SetState(state);
  }
  // The colour-run bonuses the seating scored float away within a second; the picture shows
  // the floor without them.
  floor.GetScoreManager()->BeginLevel();
}

void CheckDrawnFloor(TLayoutCheck& check) {
  TGame* game = GameWindow();
  if (!game || !game->GetFloor()) return;
  TGameFloor& floor = *game->GetFloor();
  std::vector<TFloorSign> signs;
  const FW51::TPoint bubble = PictureSize(TParty::kOrderBubbleArt);
  for (TEatingStation* station : floor.GetEatingStations()) {
    const int table = station->GetTableId() + 1;
    if (const TParty* party = station->GetSeatedParty()) {
      signs.push_back({TFloorSign::kHearts, table,
                       HeartsRect(party->GetHeartsPoint(), party->AreHeartsVertical())});
      if (party->GetState() == eReady && party->GetOrder()) {
        signs.push_back(
            {TFloorSign::kOrderBubble, table, Centred(party->GetOrderBubblePoint(), bubble)});
      }
      // Which member asks is a cosmetic roll: the bubble of each must stay clear.
      if (party->GetRequestKind() > 0) {
        for (const auto& member : party->GetMembers()) {
          signs.push_back({TFloorSign::kRequestBubble, table, member->GetRequestBubbleRect()});
        }
      }
      continue;
    }
    for (TChair* chair : station->GetChairDrawList()) {
      if (!chair->IsFlagVisible()) continue;
      const std::shared_ptr<FW51::TTexture>& art = chair->GetFlagArt(chair->GetColor());
      const TRect flag = Centred(
          chair->GetFlagPoint(),
          FW51::TPoint(static_cast<int>(art->GetWidth()), static_cast<int>(art->GetHeight())));
      signs.push_back({TFloorSign::kFlag, table, flag});
      const FW51::TTextGraphic* label = chair->GetLabelGraphic();
      if (!label) continue;
      const FW51::TPoint at = chair->GetLabelPoint();
      const TRect ink = Offset(label->GetTextBounds(1.0f), at.x, at.y);
      // The run is written on the flag's round paper badge.
      const TFramedPicture* framed = FindFramed(art);
      TRect badge =
          framed ? framed->inside : TRect(0, 0, flag.right - flag.left, flag.bottom - flag.top);
      if (chair->IsMirrored()) {
        badge = TRect(flag.right - flag.left - badge.right, badge.top,
                      flag.right - flag.left - badge.left, badge.bottom);
      }
      badge = Offset(badge, flag.left, flag.top);
      if (!Inside(ink, badge)) {
        check.faults.push_back({check.screen + ": table " + std::to_string(table) +
                                    ": the flag's text \"" + Plain(*label) + "\" at " +
                                    RectText(ink) + " runs off its badge " + RectText(badge),
                                ink});
      }
    }
  }
  CheckSigns(signs, "the drawn floor", check);
  CheckHudOverSigns(signs, "the drawn floor", check);
}

}  // namespace layout_check
