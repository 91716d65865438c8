#pragma once
// The level's end (window type "LevelOver"): the counts of the shift fly in one after another,
// an expert stamp pops up when the expert score was reached, the upgrade earned at this level is
// shown, and finally the buttons for what comes next appear; the screen script handles them.
// The game window runs "scripts/levelover.lua" in a new modal window, finds "leveloverwin" and
// fills it (EnableHighScoreButton, SetStats, SetOutcome, SetExpertReached, SetLevelInfoText);
// its task then runs the screen by itself, 16 ms a step. Also the expert stamp
// ("LevelOverExpert") and the doodle ("LevelOverDoodle").
#include <memory>

#include "core/str.h"
#include "core/vec.h"
#include "game/screens/screen_identity.h"
#include "game/screens/screen_task.h"

namespace FW51 {
class TSound;
class TTexture;
}  // namespace FW51

class TLevelOver;

// The screen's step: exactly 0.016 s a run, missed runs caught up, until the buttons are shown.
class TUpdateLevelOverTask : public TScreenTask {
 public:
  explicit TUpdateLevelOverTask(TLevelOver* screen);
  bool Run() override;

 private:
  TLevelOver* screen;
};

// One row of the earned upgrades: the restaurant and level (0-based), the picture under
// "backgrounds/" and the label of its text.
struct TLevelUpgradeImage {
  const char* restaurant;
  int level;
  const char* image;
  const char* textKey;
};

class TLevelOver : public TScreenIdentity<TLevelOver> {
 public:
  static constexpr const char* kClassName = "TLevelOver";
  static constexpr const char* kTypeName = "LevelOver";
  static constexpr const char* kButtonSound = "audio/sfx/sfx_button_general?group=0";
  static constexpr int kStepMs = 16;
  static constexpr float kStepSeconds = 0.016f;
  // Pixels a second of a flying count.
  static constexpr float kFlightSpeed = 800.0f;

  // The phases: a pause, the counts flying in (1 to 8), the expert stamp, the buttons, done.
  enum EPhase {
    kPause = 0,
    kScoreFlying = 8,
    kExpertStamp = 9,
    kShowButtons = 10,
    kDone = 11,
  };

  // Gets the button sound and makes the staged promotional content live.
  TLevelOver();

  // Starts its task on the top modal window and plays the button sound.
  void PostChildrenInit(const FW51::TWindowStyle& style) override;
  // Nothing to see of its own.
  void Draw() override {}
  // (0, 0, 1024, 768).
  virtual bool GetDesignRect(FW51::TRect* rect);

  void EnableHighScoreButton() { highScoreButton = true; }
  // The counts as texts; the earned upgrade's picture when the level has one (a story level:
  // level mode 0).
  void SetStats(const FW51::str& served, const FW51::str& lost, const FW51::str& level,
                const FW51::str& orders, const FW51::str& tips, const FW51::str& colorMatches,
                const FW51::str& penalties, const FW51::str& score);
  void SetLevelInfoText(const FW51::str& text);
  // Hides the expert picture and its label; the stamp shows them in its phase.
  void SetExpertReached(bool reached);
  // Passed (with the doodle's name) or lost: what the screen shows and where the counts stand.
  void SetOutcome(bool passed, bool gameOver, const FW51::str& doodle);

  // One step of the given seconds.
  void Update(float seconds);

  // The upgrade row of the restaurant and level, -1 when none.
  static int FindUpgradeRow(const FW51::str& restaurant, int level);
  static const TLevelUpgradeImage& GetUpgradeRow(int row);

  int GetPhase() const { return phase; }
  float GetPhaseTime() const { return phaseTime; }
  int GetUpgradeRow() const { return upgradeRow; }
  FW51::TWindow* GetFlyingWindow() const { return flying; }
  const TScreenTask* GetTask() const { return task.Get(); }

 private:
  // Makes the named window the flying one, from the start point to where it stands now.
  void StartFlight(const char* name);
  // Moves the flying window on; true once it has arrived (at once without one).
  bool AdvanceFlight(float seconds);
  void UpdateExpertStamp(float seconds);
  void ShowButtons();
  void PlayButtonSound();

  int phase = kPause;
  bool expertReached = false;
  bool passed = false;
  bool gameOver = false;
  float phaseTime = 0;
  bool highScoreButton = false;
  int upgradeRow = -1;
  // The level's number was shown and waits, hidden, for the counts rising past it.
  bool levelNumberHeld = false;
  FW51::TWindow* flying = nullptr;
  FW51::TVec2 position;
  FW51::TVec2 target;
  FW51::TVec2 direction;
  std::shared_ptr<FW51::TSound> buttonSound;
  TScreenTaskHold task;
};

// The expert stamp: once its phase has begun it draws the picture of the screen's "expert"
// image at that image's place, at its own scale.
class TLevelOverExpert : public TScreenIdentity<TLevelOverExpert> {
 public:
  static constexpr const char* kClassName = "TLevelOverExpert";
  static constexpr const char* kTypeName = "LevelOverExpert";

  void Draw() override;

  void SetActive(bool on) { active = on; }
  bool IsActive() const { return active; }
  void SetScale(float value) { scale = value; }
  float GetScale() const { return scale; }

 private:
  bool active = false;
  float scale = 1.0f;
};

// The level's doodle, at (260, 205) of the screen, or that far below a screen top above 0.
class TLevelOverDoodle : public TScreenIdentity<TLevelOverDoodle> {
 public:
  static constexpr const char* kClassName = "TLevelOverDoodle";
  static constexpr const char* kTypeName = "LevelOverDoodle";

  void Draw() override;

  void SetTexture(const std::shared_ptr<FW51::TTexture>& picture) { texture = picture; }
  const std::shared_ptr<FW51::TTexture>& GetTexture() const { return texture; }

 private:
  std::shared_ptr<FW51::TTexture> texture;
};
