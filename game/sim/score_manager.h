#pragma once
// The score of the level being played: one score per player (two at most), the chains of like
// actions that multiply an action's points, the colour-chain bonus of chairs, tips that land as
// coins a second later, penalties for parties that leave angry, and the floating texts and coins
// these make on the floor. It fills the level's statistics record at the end of a level. One per
// floor; main thread only.
#include <array>
#include <cstdint>
#include <list>
#include <memory>

#include "core/color.h"
#include "core/str.h"
#include "core/vec.h"
#include "game/session/level_stats.h"
#include "game/sim/day_stats.h"

namespace FW51 {
class TAnimatedSprite;
class TTextGraphic;
}  // namespace FW51
class TCoinJar;
class TParty;

// What an action at a station scores; a plain integer 0 to 10 at every interface.
enum EScoreAction : std::int32_t {
  eActionNone = 0,
  eActionTicket = 1,
  eActionFood = 2,
  eActionDessert = 3,
  eActionDishes = 4,
  eActionCheck = 5,
  eActionDrinks = 6,
  eActionRoses = 7,
  eActionSnack = 8,
  eActionMop = 9,
  eActionCamera = 10,
  eActionCount = 11,
};

// A floating text of the floor; y decreases upwards.
struct TScorePopup {
  static constexpr float kSpeed = 100.0f;    // units a second
  static constexpr float kDuration = 0.75f;  // seconds
  // A loss stays longer, rising as far: the player is often looking elsewhere when a group goes.
  static constexpr float kLossSpeed = 37.5f;
  static constexpr float kLossDuration = 2.0f;
  static constexpr int kBoxWidth = 440;
  static constexpr int kBoxHeight = 200;
  static constexpr int kFontSize = 30;

  TScorePopup(float x, float y, const FW51::str& text);
  ~TScorePopup();
  TScorePopup(const TScorePopup&) = delete;
  TScorePopup& operator=(const TScorePopup&) = delete;

  // The width and height its text takes on the screen, about.
  FW51::TVec2 TextSize() const;

  float x = 0;
  float y = 0;
  float speed = kSpeed;
  float elapsed = 0;
  float duration = kDuration;
  // Tips rise and fall back.
  bool ease = false;
  FW51::TColor color{1, 1, 1, 1};
  FW51::str text;
  std::unique_ptr<FW51::TTextGraphic> graphic;
};

// A tip's coin, flipping up and back before the tip counts in the score.
struct TCoinFlip {
  static constexpr const char* kArt = "ui/coinflip";
  static constexpr float kHeight = 40.0f;
  static constexpr float kFlightTime = 1.0f;

  std::shared_ptr<FW51::TAnimatedSprite> sprite;
  int player = 0;
  int amount = 0;
  float x = 0;
  float y = 0;
  float elapsed = 0;
  float startX = 0;
  float startY = 0;
};

class TScoreManager {
 public:
  static constexpr int kPlayers = 2;
  // The last kind of a player who has scored nothing yet.
  static constexpr int kNoKind = eActionCount;
  static constexpr const char* kActionPointsFile = "config/actionpoints.xml";
  static constexpr const char* kFont = "assets/fonts/vagrounded.mvec";
  static constexpr const char* kColorChainLabel = "game.score.colorchain";
  static constexpr int kDefaultMaxChairMultiplier = 4;
  static constexpr int kDefaultBaseChairBonus = 100;

  // The counters, one record of 32-bit integers.
  struct TState {
    std::array<std::int32_t, kPlayers> score{};
    std::array<std::int32_t, kPlayers> scoreFloor{};
    std::array<std::int32_t, kPlayers> served{};
    std::array<std::int32_t, kPlayers> lost{};
    std::array<std::int32_t, kPlayers> lastKind{kNoKind, kNoKind};
    std::array<std::int32_t, kPlayers> chain{};
    std::array<std::int32_t, kPlayers> longestChain{};
    // The points of every scored action (the level's end shows them as its service line).
    std::array<std::int32_t, kPlayers> orderPoints{};
    std::array<std::int32_t, kPlayers> tipPoints{};
    std::array<std::int32_t, kPlayers> colorPoints{};
    std::array<std::int32_t, kPlayers> penaltyPoints{};
    std::int32_t maxChairMultiplier = kDefaultMaxChairMultiplier;
    std::int32_t baseChairBonus = kDefaultBaseChairBonus;
    std::array<std::int32_t, eActionCount> actionPoints{};
    // The day's events an end card may speak of.
    TDayStats day;
  };

  // Reads kActionPointsFile and the snack points of the current restaurant's layout, so the
  // restaurant must be chosen first.
  TScoreManager();
  ~TScoreManager();
  TScoreManager(const TScoreManager&) = delete;
  TScoreManager& operator=(const TScoreManager&) = delete;

  // The display's money jar, whose blink every gain restarts; null for none. Not owned.
  void SetCoinJar(TCoinJar* jar) { coinJar = jar; }
  TCoinJar* GetCoinJar() const { return coinJar; }
  // Switches the player's chain to the kind without scoring; nothing when it is the kind already.
  void ResetChain(int player, int kind);
  // Scores one action at a floor point.
  void AddActionPoints(int player, int kind, float x, float y);
  // Scores a colour match continued for chain customers in a colour index.
  void AddColorChainBonus(int player, int chain, int colour, float x, float y);
  // Counts the tip now and adds it to the score when its coin lands.
  void AddTip(int player, int amount, float x, float y);
  // Subtracts the amount, never below the player's score floor; counts a lost party. Its red
  // text at the point says what the score lost (less than the amount near the floor), so that
  // the texts add up to the penalties the level's end shows.
  void AddPenalty(int player, int amount, float x, float y);
  // A group leaves the floor: paid (served, for the player who took its check, the heroine's or
  // a helper's for her), or walked out of the line or from its table (its penalty counted it).
  void CountGroupLeft(const TParty& party, bool paid, bool fromLine);
  // Seconds: moves the coins (landing ones pay) and the texts.
  void Update(float seconds);
  // The coins, then the texts; inside the caller's 2D pass.
  void Draw();
  // A new level: the floor becomes the score; the level's counters and effects are cleared.
  void BeginLevel();
  // The level again: the score falls back to the floor; the level's counters are cleared.
  void RestartLevel();
  // Player 0's record of this level; a flag is set when the level score is at least its mark.
  void FillLevelStats(TLevelStats& out, int goal, int expert) const;

  const TState& GetState() const { return state; }
  TDayStats& GetDay() { return state.day; }
  TState& GetState() { return state; }
  int GetScore(int player) const { return state.score[static_cast<size_t>(player)]; }
  void SetScore(int player, int score) { state.score[static_cast<size_t>(player)] = score; }
  int GetMaxChairMultiplier() const { return state.maxChairMultiplier; }
  const std::list<std::unique_ptr<TScorePopup>>& GetPopups() const { return popups; }
  const std::list<std::unique_ptr<TCoinFlip>>& GetCoins() const { return coins; }

  // The chain line's label of a kind, null for kinds that show none.
  static const char* ChainLabel(int kind);

 private:
  void LoadActionPoints();
  TScorePopup& AddPopup(float x, float y, const FW51::str& text);
  void ClearEffects();
  // Zeroes the per-level counters both a start and a restart clear.
  void ClearLevelCounters();
  void BlinkCoinJar();

  TState state;
  std::list<std::unique_ptr<TScorePopup>> popups;
  std::list<std::unique_ptr<TCoinFlip>> coins;
  TCoinJar* coinJar = nullptr;
};
