#pragma once
// The level intro (window type "LevelIntro"): the board shown over the restaurant before a level
// is played, with the restaurant's name, the level's number, its goal and expert scores, a chalk
// picture with the level's introduction text and a "letsplay" button. The game window runs
// "scripts/levelintro.lua" in a new modal window, finds "levelintrowin" and fills it with
// FillLevelInfo; "letsplay" slides "introbackground" up out of view and then closes the intro's
// modal window. The intro records the level's start in the play metrics when it goes. Also the
// doodle screen scripts may place on it (window type "Doodle"), and the slide task.
#include <memory>

#include "core/str.h"
#include "game/screens/screen_identity.h"
#include "game/screens/screen_task.h"

namespace FW51 {
class TTexture;
}

// Slides a window by 20 pixels a run, 16 ms apart. Up and out (direction -1): from where it is
// until its bottom edge is one pixel below the top of where it was, then the window's modal
// window closes. Down into place (+1): from just above its place back to it. A named child of
// the window is hidden while it moves (and shown again at the end of a slide down).
class TWindowSlide : public TScreenTask {
 public:
  static constexpr int kStepMs = 16;
  static constexpr int kStepPixels = 20;

  // Moves a sliding-in window above its place at once; the caller adds the task to a list.
  TWindowSlide(FW51::TWindow* window, int direction, const FW51::str& childName);
  // One run; false when the window has arrived.
  bool Run() override;

  int GetEndY() const { return endY; }

 private:
  FW51::TWindow* window;
  int endY = 0;
  int direction;
  FW51::str childName;
};

// One row of the level pictures: the restaurant and level (0-based) it belongs to, the picture
// under "ui/nelos_intro/" and whether it goes into the side picture.
struct TLevelIntroPicture {
  const char* restaurant;
  int level;
  const char* picture;
  int side;
};

class TLevelIntro : public TScreenIdentity<TLevelIntro> {
 public:
  static constexpr const char* kClassName = "TLevelIntro";
  static constexpr const char* kTypeName = "LevelIntro";
  static constexpr const char* kPictureFolder = "ui/nelos_intro/";
  static constexpr const char* kLetsPlay = "letsplay";
  static constexpr const char* kBoard = "introbackground";
  // The introduction text of an endless game.
  static constexpr const char* kEndlessIntro =
      "Welcome to the Endless Shift! Here customers come in constantly, and it's your job to "
      "make sure that you're serving them before they get mad and leave.";

  // Nothing to see of its own.
  void Draw() override {}
  // "letsplay", the first time: slides the board out and consumes the press.
  bool OnMessage(FW51::TMessage* message) override;
  // (0, 0, 1024, 768).
  virtual bool GetDesignRect(FW51::TRect* rect);

  // Sends the level's start to the play metrics.
  ~TLevelIntro() override;

  // The restaurant's name, level number, goal and expert scores, the level's picture and the
  // introduction text; "tutoriallevel" goes without the tutorial. An extra level shows its
  // own name and mark for the restaurant's name and the number, and no picture.
  void FillLevelInfo(bool tutorialOn, const FW51::str& introText, int goal, int expert);

  // The picture row of the restaurant and level; null when none.
  static const TLevelIntroPicture* FindPicture(const FW51::str& restaurant, int level);
  bool WasLetsPlayPressed() const { return letsPlayPressed; }
  const TScreenTask* GetSlide() const { return slide.Get(); }

 private:
  bool letsPlayPressed = false;
  TScreenTaskHold slide;
};

// Holds a texture and draws it at its place; nothing gives it one, so it draws nothing.
class TLevelIntroDoodle : public TScreenIdentity<TLevelIntroDoodle> {
 public:
  static constexpr const char* kClassName = "TLevelIntroDoodle";
  static constexpr const char* kTypeName = "Doodle";

  void Draw() override;

 private:
  std::shared_ptr<FW51::TTexture> texture;
};
