#pragma once
#include <memory>

// What the floor, its stations, the parties, the oven and the game window ask of the tutorial
// overlay and tell it. The overlay itself is a screen (game/screens/tutorial.h) and implements
// this interface; the floor holds it through it. Main thread only.

// The game events the tutorial hears, with the key each carries.
enum ETutorialEvent : int {
  eTutorialGroupArrived = 0,   // a new group of customers came in; -1
  eTutorialPartyPickedUp = 1,  // a party is picked up to be seated; -1
  eTutorialPartySeated = 2,    // a party was seated (2, 3 and 19 in this order); table id
  eTutorialPartySeatedAgain = 3,
  eTutorialReadyToOrder = 4,      // table id
  eTutorialTicketDelivered = 5,   // an order ticket was put on the ticket station; table id
  eTutorialFoodOnCounter = 6,     // cooked food went to the food counter (6 then 25); table id
  eTutorialFoodTaken = 7,         // food was taken from the food counter; table id
  eTutorialCheckWanted = 8,       // table id
  eTutorialDishesDropped = 9,     // dirty dishes were dropped at the dish cart; -1
  eTutorialOrderTaken = 10,       // table id
  eTutorialFoodServed = 11,       // table id
  eTutorialCheckCollected = 12,   // table id
  eTutorialDishesTaken = 13,      // table id
  eTutorialPartyLeft = 14,        // table id
  eTutorialTwoSeconds = 15,       // -1
  eTutorialFourSeconds = 16,      // -1
  eTutorialUpgradeScreen = 17,    // -1
  eTutorialOkPressed = 18,        // -1
  eTutorialPartySeatedLast = 19,  // table id
  eTutorialTicketDragBegan = 20,  // -1
  eTutorialTicketsCombined = 21,  // -1
  eTutorialEnd = 22,
  eTutorialLevelMarker = 23,      // key: the level number, 1-based
  eTutorialCookingStepDone = 24,  // -1
  eTutorialFoodOnCounterAgain = 25,
  eTutorialTwoPlayerNote = 26,
  eTutorialTableEnd = 27,
  eTutorialCookingOpened = 28,  // the cooking window was opened on the dish; -1
};

class TGameFloor;

class ITutorial {
 public:
  // The restaurant whose first levels teach the game.
  static constexpr const char* kTutorialRestaurant = "diner";

  // Makes the game's tutorial; the screens register it at start-up.
  using TMaker = std::unique_ptr<ITutorial> (*)();

  virtual ~ITutorial();

  // The registered maker's tutorial; null while none is registered (everything is allowed
  // then).
  static std::unique_ptr<ITutorial> Make();
  // Answers the maker registered before.
  static TMaker SetMaker(TMaker maker);

  // Per-level reset.
  virtual void ResetForLevel() = 0;
  virtual void SetEnabled(bool on) = 0;
  virtual bool IsEnabled() const = 0;
  // The current step moves on when it waits for the event and key (a step key of -1 matches
  // any key). Nothing while off.
  virtual void OnEvent(int event, int key) = 0;
  // True while off, or when the current step waits for the event and key.
  virtual bool AllowsEvent(int event, int key) const = 0;
  // What a station asks before it takes a click: true while off, or when the current step or one
  // of the click steps right after it waits for the event and key, so that a click queued for
  // the next step is kept.
  virtual bool AllowsClick(int event, int key) const { return AllowsEvent(event, key); }
  // True while off, or when the current step waits for a seating.
  virtual bool AllowsSeating() const = 0;
  // False only while the current step waits for a seating at another table.
  virtual bool AllowsTable(int tableId) const = 0;
  // One step back when the current step waits for the event.
  virtual void StepBack(int event) = 0;
  // A dragged party was dropped on a table that AllowsTable refused: the current step stays and
  // tells the player so. Nothing by default.
  virtual void RefuseTable() {}
  // A click on a station was refused by the current step: the step stays and tells the player
  // so. Nothing by default.
  virtual void RefuseClick() {}
  // The floor whose tables, guests and kitchen the overlay's arrows and box follow; the floor
  // that makes the overlay hands itself over and outlives it. Nothing by default.
  virtual void SetFloor(TGameFloor*) {}
  // True while off, or when the current step waits for the first group.
  virtual bool IsWaitingForStart() const = 0;
  // False only in the tutorial levels.
  virtual bool IsOutsideTutorialLevel() const = 0;
  // True unless the current step waits for a cooking event, or the click steps right after it
  // lead to one (the kitchen then waits for the tickets the player brings).
  virtual bool IsOutsideCookingSteps() const = 0;
  // Seconds of play.
  virtual void Update(float seconds) = 0;
  // Draws the overlay.
  virtual void Draw() = 0;

  // False only on the first level of the restaurant "diner" (the session's current position).
  static bool IsOutsideFirstLevel();

  // A station's tutorial rule for a click: a null tutorial allows everything.
  static bool Allows(const ITutorial* tutorial, int event, int key) {
    return !tutorial || tutorial->AllowsClick(event, key);
  }
};
