/*
 * Turns the more-games JSON text into plain structs in one pass. Read parses the text, lets
 * TPromotionalNetwork choose one campaign object and hands each object of its row array to
 * ReadGame, which fills the texts and calls ReadButton for the icon and the further buttons. No
 * step reports a failure: the caller gets whatever was filled by then.
 */
#include "services/more_games_campaign.h"

#include <json/json.h>

#include "services/json_reader.h"
#include "services/promo_support.h"
#include "services/promotional_network.h"
#include "windows/text.h"

namespace {

using FW51::str;

constexpr const char kCampaigns[] = "moregames";
constexpr const char kCampaign[] = "campaign";
constexpr const char kGames[] = "row";
constexpr const char kHeadline[] = "headline";
constexpr const char kSubline[] = "subline";
constexpr const char kGameName[] = "gamename";
constexpr const char kIcon[] = "icon";
constexpr const char kButtons[] = "buttons";
constexpr const char kUp[] = "up";
constexpr const char kDown[] = "down";
constexpr const char kLink[] = "link";
constexpr const char kType[] = "type";

// A picture name from the file, kept only while it stays inside the game's data.
str DataPicture(const Json::Value& button, const char* name) {
  const str picture = JsonText(button, name);
  return promo::IsDataPath(picture) ? picture : str();
}

TMoreGamesRowButton ReadButton(const Json::Value& button) {
  // The order must match the fields of TMoreGamesRowButton: all four are strings, so a swap would
  // still compile.
  return {DataPicture(button, kUp), DataPicture(button, kDown), JsonText(button, kLink),
          JsonText(button, kType)};
}

TMoreGame ReadGame(const Json::Value& game) {
  TMoreGame read;
  read.headline = FW51::TText::EscapeMarkup(JsonText(game, kHeadline));
  read.subline = FW51::TText::EscapeMarkup(JsonText(game, kSubline));
  read.gameName = JsonText(game, kGameName);
  // Added even when the game has no icon, so index 0 stays the icon's and the further buttons
  // count from 1.
  read.buttons.push_back(ReadButton(JsonMember(game, kIcon)));
  const Json::Value& buttons = JsonMember(game, kButtons);
  if (buttons.isArray()) {
    for (const Json::Value& button : buttons) read.buttons.push_back(ReadButton(button));
  }
  return read;
}

}  // namespace

TMoreGamesCampaign TMoreGamesCampaign::Read(const char* text) {
  TMoreGamesCampaign campaign;
  Json::Value file;
  if (!text || !ParseJsonText(text, file)) return campaign;
  const Json::Value* chosen = TPromotionalNetwork::SelectByConditions(JsonMember(file, kCampaigns));
  if (!chosen) return campaign;
  campaign.name = JsonText(*chosen, kCampaign);
  const Json::Value& games = JsonMember(*chosen, kGames);
  // The name is already set here, so a campaign without a row array comes back named but with no
  // games.
  if (!games.isArray()) return campaign;
  for (const Json::Value& game : games) {
    if (game.isObject()) campaign.games.push_back(ReadGame(game));
  }
  return campaign;
}
