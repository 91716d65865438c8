/*
 * Keeps the players' scores, chains and level counters in one state record and reports gains and
 * losses as floating texts. Actions, colour bonuses and penalties change the score at once and go
 * through AddPopup; a tip enters tipPoints at once but reaches the score only when Update lands
 * its coin. BeginLevel or RestartLevel runs before play, since scoreFloor is what penalties stop
 * at and FillLevelStats measures from. Update has to run regularly to pay the coins and expire the
 * texts; Draw only shows them. Player numbers index the arrays, so callers pass 0 or 1.
 */
#include "game/sim/score_manager.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "core/format.h"
#include "core/platform.h"
#include "core/string_table.h"
#include "core/xml_document.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"
#include "game/sim/coin_jar.h"
#include "game/sim/party.h"
#include "game/sim/restaurant_layout.h"
#include "game/sim/sim_time.h"
#include "render/draw_params.h"
#include "sprites/animated_sprite.h"
#include "sprites/animated_texture.h"
#include "sprites/text_graphic.h"

using FW51::str;

namespace {

constexpr const char* kRoot = "dataroot";
constexpr const char* kSection = "actionpoints";
constexpr const char* kMaxChairKey = "maxChairBonusMultiplier";
constexpr const char* kBaseChairKey = "baseChairBonus";
// The keys of kinds 1 to 10; kind 0 scores nothing.
constexpr const char* kActionKeys[eActionCount] = {nullptr,  "ticket", "food",   "dessert",
                                                   "dishes", "check",  "drinks", "roses",
                                                   "snack",  "mop",    "camera"};
// A null entry marks a kind whose chain multiplies its points without a chain line: drinks at 20
// points read "+ 20" and then "+ 40".
constexpr const char* kChainLabels[eActionCount] = {nullptr,
                                                    "game.score.orderchain",
                                                    "game.score.foodchain",
                                                    "game.score.dessertchain",
                                                    "game.score.disheschain",
                                                    "game.score.checkchain",
                                                    nullptr,
                                                    nullptr,
                                                    "game.score.snackchain",
                                                    "game.score.mopchain",
                                                    nullptr};

constexpr const char* kPointsFormat = "+ %d";
constexpr const char* kBonusFormat = "+ %d!";
constexpr const char* kPenaltyFormat = "%d";
constexpr const char* kNumberFormat = "%d";
constexpr const char* kLineBreak = "<br>";
// A black outline of width 2 around the text.
constexpr const char* kOutlineOpen = "<outline \"color=000000\" size=\"2\">";
constexpr const char* kOutlineClose = "</outline>";

constexpr FW51::TColor kRed{1, 0, 0, 1};
constexpr FW51::TColor kGreen{0, 1, 0, 1};
// The pop-up colour of a colour chain, by colour index 0-4.
constexpr FW51::TColor kChainColors[] = {
    {1, 0, 0, 1}, {0, 0, 1, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}, {1, 0, 1, 1}};

// Puts the number into the label's text, so "Colour x%1%" with 4 reads "Colour x4". Without a
// string table the missing-text constant stands in.
str Label(const char* label, int number) {
  FW51::TStringTable* table = FW51::TPlatform::GetStrings();
  const str argument = FW51::Format(kNumberFormat, number);
  return table ? table->GetString(label, argument) : str(FW51::TStringTable::kMissingText);
}

}  // namespace

// The graphic starts empty and black. Draw gives it the text and colour each time, so a colour set
// after construction still takes effect.
TScorePopup::TScorePopup(float x_, float y_, const str& text_)
    : x(x_),
      y(y_),
      text(text_),
      graphic(FW51::TTextGraphic::Create("", kBoxWidth, kBoxHeight, 5, TScoreManager::kFont,
                                         kFontSize, FW51::TColor(0, 0, 0, 1), true)) {}

// Defined here because the header only declares TTextGraphic, and unique_ptr needs the full type
// to delete it.
TScorePopup::~TScorePopup() = default;

const char* TScoreManager::ChainLabel(int kind) {
  return kind >= 0 && kind < eActionCount ? kChainLabels[kind] : nullptr;
}

TScoreManager::TScoreManager() {
  LoadActionPoints();
  // Must follow LoadActionPoints: the file may hold a snack key as well, and the layout's value
  // has to replace it.
  state.actionPoints[eActionSnack] =
      TRestaurantLayout::GetStationPoints(TRestaurantLayout::GetInstance(), eSnackStation);
}

TScoreManager::~TScoreManager() = default;

// Without the file, its root or its section this returns early and the defaults stay: multiplier
// 4, base bonus 100, actions 0. A single missing key likewise keeps its own default.
void TScoreManager::LoadActionPoints() {
  FW51::TXmlDocument document;
  document.LoadFileByName(kActionPointsFile);
  const TiXmlElement* root = document.FirstChildElement(kRoot);
  const TiXmlElement* section = root ? root->FirstChildElement(kSection) : nullptr;
  if (!section) return;
  if (const TiXmlElement* e = section->FirstChildElement(kMaxChairKey))
    state.maxChairMultiplier = TXmlUtil::GetIntText(e);
  if (const TiXmlElement* e = section->FirstChildElement(kBaseChairKey))
    state.baseChairBonus = TXmlUtil::GetIntText(e);
  // Starts at 1 because kind 0 has a null key.
  for (int kind = 1; kind < eActionCount; ++kind) {
    if (const TiXmlElement* e = section->FirstChildElement(kActionKeys[kind]))
      state.actionPoints[static_cast<size_t>(kind)] = TXmlUtil::GetIntText(e);
  }
}

FW51::TVec2 TScorePopup::TextSize() const {
  // By its lines and their letters, so the place does not wait for the font: a letter of the
  // rounded font is a little over half as wide as it is high.
  const std::string all(text.c_str());
  // "+ 100<br>Order chain x2" has 2 lines, the longer of 14 characters, so it measures 14 * 30 *
  // 0.6 = 252 wide and 2 * 30 * 1.25 = 75 high. An empty text still counts as one line.
  int lines = 0;
  size_t longest = 0;
  for (size_t start = 0;;) {
    const size_t end = all.find(kLineBreak, start);
    ++lines;
    longest = std::max(longest, (end == std::string::npos ? all.size() : end) - start);
    if (end == std::string::npos) break;
    start = end + std::strlen(kLineBreak);
  }
  return FW51::TVec2(static_cast<float>(longest) * kFontSize * 0.6f,
                     static_cast<float>(lines) * kFontSize * 1.25f);
}

// Returns the stored text so that the caller can set its colour, speed or duration. The reference
// holds until Update expires the text or ClearEffects drops it.
TScorePopup& TScoreManager::AddPopup(float x, float y, const str& text) {
  auto popup = std::make_unique<TScorePopup>(x, y, text);
  // Texts born over one another (two guests' colour bonuses) would be read as one: the new one
  // goes up above each text it would cover, and they rise together from there.
  const FW51::TVec2 size = popup->TextSize();
  // Each pass settles it above one more text at most; a size that is not a number settles nothing.
  bool moved = true;
  // A move can carry the new text onto one already looked at in this pass, so passes repeat until
  // one moves nothing. The cap ends the loop whatever rounding does to the positions.
  for (size_t pass = 0; moved && pass <= popups.size(); ++pass) {
    moved = false;
    for (const auto& other : popups) {
      const FW51::TVec2 otherSize = other->TextSize();
      const float apartY = (size.y + otherSize.y) / 2;
      // The comparisons are negated so that a NaN position or size skips the pair. Texts exactly
      // apartY from each other count as apart.
      if (!(apartY > 0) || !std::isfinite(apartY) ||
          !(std::abs(popup->x - other->x) < (size.x + otherSize.x) / 2) ||
          !(std::abs(popup->y - other->y) < apartY))
        continue;
      // This moves the text upwards only, since an overlapping one lies less than apartY above the
      // other. A two-line text (75 high) born on a one-line text (37.5 high) at y 200 goes to 200
      // - 56.25 = 143.75.
      popup->y = other->y - apartY;
      moved = true;
    }
  }
  popups.push_back(std::move(popup));
  return *popups.back();
}

void TScoreManager::BlinkCoinJar() {
  if (coinJar) coinJar->StartBlink();
}

// Leaves the chain at 0, not 1: the next AddActionPoints of this kind finds its kind already set,
// counts up to 1 and pays the single points.
void TScoreManager::ResetChain(int player, int kind) {
  const auto p = static_cast<size_t>(player);
  if (state.lastKind[p] == kind) return;
  state.lastKind[p] = kind;
  state.chain[p] = 0;
}

void TScoreManager::AddActionPoints(int player, int kind, float x, float y) {
  const auto p = static_cast<size_t>(player);
  // Snacks take the other branch each time, so their chain stays at 1 and longestChain is not
  // touched. A kind worth 0 points still passes here and so breaks another kind's chain.
  if (state.lastKind[p] == kind && kind != eActionSnack) {
    ++state.chain[p];
    state.longestChain[p] = std::max(state.longestChain[p], state.chain[p]);
  } else {
    state.lastKind[p] = kind;
    state.chain[p] = 1;
  }
  // At 50 points a ticket, the first pays 50, the second in a row 2 * 50 = 100 and the third 150.
  const int points = state.chain[p] * state.actionPoints[static_cast<size_t>(kind)];
  if (points >= 1) {
    state.orderPoints[p] += points;
    str text = FW51::Format(kPointsFormat, points);
    if (state.chain[p] >= 2) {
      if (const char* label = ChainLabel(kind)) {
        text += kLineBreak;
        text += Label(label, state.chain[p]);
      }
    }
    AddPopup(x, y, text);
    state.score[p] += points;
    BlinkCoinJar();
  }
}

void TScoreManager::AddColorChainBonus(int player, int chain, int colour, float x, float y) {
  const auto p = static_cast<size_t>(player);
  // Equality counts a chain when it reaches this length and not again as it grows longer. It
  // stands before the bonus test, so the event counts even if the bonus is 0.
  if (chain == TDayStats::kChainLength) ++state.day.colourChains;
  // With the defaults a chain of 7 pays min(7, 4) * 100 = 400, and the text shows the capped 4.
  // The action chain and its last kind stay as they are.
  const int multiplier = std::min(chain, state.maxChairMultiplier);
  const int bonus = multiplier * state.baseChairBonus;
  if (bonus < 1) return;
  state.colorPoints[p] += bonus;
  str text = FW51::Format(kBonusFormat, bonus);
  text += kLineBreak;
  text += Label(kColorChainLabel, multiplier);
  TScorePopup& popup = AddPopup(x, y, text);
  // An index outside the table leaves the text in its default white.
  if (colour >= 0 && colour < static_cast<int>(std::size(kChainColors)))
    popup.color = kChainColors[colour];
  state.score[p] += bonus;
  BlinkCoinJar();
}

void TScoreManager::AddTip(int player, int amount, float x, float y) {
  if (amount < 1) return;
  state.tipPoints[static_cast<size_t>(player)] += amount;
  auto coin = std::make_unique<TCoinFlip>();
  coin->sprite = FW51::TAnimatedSprite::Create(0);
  coin->sprite->SetTexture(FW51::TAnimatedTexture::Get(TCoinFlip::kArt, false));
  if (const TGameSession* session = TGameSession::GetInstance())
    coin->sprite->SetClock(session->GetGameClock());
  coin->sprite->PlayAnimation("main");
  coin->player = player;
  coin->amount = amount;
  // The start point is kept apart from the moving one: Update works out the flight from it and
  // puts the gain's text there.
  coin->x = coin->startX = x;
  coin->y = coin->startY = y;
  coins.push_back(std::move(coin));
}

void TScoreManager::AddPenalty(int player, int amount, float x, float y) {
  const auto p = static_cast<size_t>(player);
  if (amount >= 1) {
    // penaltyPoints takes the whole amount, while the score stops at the floor. From 600 with a
    // floor of 500, an amount of 250 lowers penaltyPoints by 250 and the score by 100, and the
    // text reads "-100".
    state.penaltyPoints[p] -= amount;
    amount = -amount;
  }
  const int before = state.score[p];
  state.score[p] = std::max(state.score[p] + amount, state.scoreFloor[p]);
  // Counted before the early return, so a party is lost even when the score cannot fall.
  ++state.lost[p];
  // At the day's floor nothing is lost, and no "0" floats for it.
  if (state.score[p] == before) return;
  TScorePopup& popup = AddPopup(x, y, FW51::Format(kPenaltyFormat, state.score[p] - before));
  popup.color = kRed;
  popup.speed = TScorePopup::kLossSpeed;
  popup.duration = TScorePopup::kLossDuration;
}

void TScoreManager::CountGroupLeft(const TParty& party, bool paid, bool fromLine) {
  const int player = party.GetPayingPlayer();
  // A paying player outside 0 to 1 adds to nobody's served count, but the day's record still gets
  // the group.
  if (paid && player >= 0 && player < kPlayers) ++state.served[static_cast<size_t>(player)];
  state.day.CountLeft(party, paid, fromLine);
}

void TScoreManager::Update(float seconds) {
  // Coins go before texts, so the text of a coin that lands now already makes its first move in
  // this same call.
  for (auto it = coins.begin(); it != coins.end();) {
    TCoinFlip& coin = **it;
    coin.elapsed += seconds;
    const float t = coin.elapsed;
    // The coin slows towards the top and speeds up on the way down: it is 20 above its start at
    // 0.125 s, 40 at 0.5 s, 30 at 0.75 s and back at 1 s.
    if (t < 0.5f) {
      coin.y = coin.startY - TCoinFlip::kHeight * std::sqrt(2 * t);
    } else if (t < TCoinFlip::kFlightTime) {
      const float u = 2 * t - 1;
      coin.y = coin.startY - TCoinFlip::kHeight * (1 - u * u);
    }
    if (coin.sprite) coin.sprite->Advance();
    if (!HasReached(t, TCoinFlip::kFlightTime)) {
      ++it;
      continue;
    }
    TScorePopup& popup =
        AddPopup(coin.startX, coin.startY, FW51::Format(kBonusFormat, coin.amount));
    popup.color = kGreen;
    popup.ease = true;
    state.score[static_cast<size_t>(coin.player)] += coin.amount;
    BlinkCoinJar();
    // The erase destroys the coin, so its amount, player and start point have to be used before
    // this.
    it = coins.erase(it);
  }
  for (auto it = popups.begin(); it != popups.end();) {
    TScorePopup& popup = **it;
    const float half = popup.duration / 2;
    const float c = popup.elapsed;
    // An eased text loses its speed evenly up to half its time, then gains it downwards. At speed
    // 100 for 0.75 s it rises 100 * 0.375 / 2 = 18.75 units and falls back as far, while a plain
    // text rises 75.
    if (!popup.ease) {
      popup.y -= seconds * popup.speed;
    } else if (c < half) {
      popup.y -= seconds * popup.speed * (1 - c / half);
    } else {
      popup.y += seconds * popup.speed * ((c - half) / half);
    }
    popup.elapsed += seconds;
    it = popup.elapsed > popup.duration ? popups.erase(it) : std::next(it);
  }
}

void TScoreManager::Draw() {
  for (const auto& coin : coins) {
    if (!coin->sprite) continue;
    coin->sprite->Draw(FW51::TDrawParams(FW51::TVec2(coin->x, coin->y), 1.0f, 1.0f, 0), -1);
  }
  for (const auto& popup : popups) {
    if (!popup->graphic) continue;
    str markup(kOutlineOpen);
    markup += popup->text;
    markup += kOutlineClose;
    popup->graphic->SetText(markup);
    popup->graphic->SetColor(popup->color);
    // The popup's point is the middle of its box, so the corner lies 220 left of it and 100 above.
    // The casts put the text on whole units: x 140.7 gives 140 - 220 = -80.
    const FW51::TVec2 at(
        static_cast<float>(static_cast<int>(popup->x) - TScorePopup::kBoxWidth / 2),
        static_cast<float>(static_cast<int>(popup->y) - TScorePopup::kBoxHeight / 2));
    popup->graphic->Draw(at, TScorePopup::kBoxHeight, 1.0f, 1.0f, nullptr);
  }
}

// Coins still in the air go without paying, so a tip of one attempt cannot land in the score of
// the next.
void TScoreManager::ClearEffects() {
  popups.clear();
  coins.clear();
}

// Leaves score and scoreFloor to the callers and keeps the loaded points. kNoKind equals no
// action, so the first action afterwards starts its chain at 1.
void TScoreManager::ClearLevelCounters() {
  for (size_t p = 0; p < kPlayers; ++p) {
    state.served[p] = 0;
    state.lost[p] = 0;
    state.lastKind[p] = kNoKind;
    state.chain[p] = 0;
    // The level's record is saved per level, so nothing of an earlier level may stay in it.
    state.longestChain[p] = 0;
    state.orderPoints[p] = 0;
    state.tipPoints[p] = 0;
    state.colorPoints[p] = 0;
    state.penaltyPoints[p] = 0;
  }
  state.day = TDayStats();
}

void TScoreManager::BeginLevel() {
  state.scoreFloor = state.score;
  ClearLevelCounters();
  ClearEffects();
}

void TScoreManager::RestartLevel() {
  state.score = state.scoreFloor;
  ClearLevelCounters();
  ClearEffects();
}

void TScoreManager::FillLevelStats(TLevelStats& out, int goal, int expert) const {
  out = TLevelStats();
  out.served = state.served[0];
  out.lost = state.lost[0];
  out.longestChain = state.longestChain[0];
  out.orderPoints = state.orderPoints[0];
  out.tipPoints = state.tipPoints[0];
  out.colorMatchPoints = state.colorPoints[0];
  out.penaltyPoints = state.penaltyPoints[0];
  // Only what was gained since the floor counts: a score of 1370 over a floor of 1000 gives 370.
  // The marks compare with this difference, so a goal of 0 is met by a level score of 0.
  out.score = state.score[0] - state.scoreFloor[0];
  out.goalReached = out.score >= goal ? 1 : 0;
  out.expertReached = out.score >= expert ? 1 : 0;
}
