#pragma once
// The ticket station, where the heroine drops her order tickets and the orders go to the oven.
// The floor builds it at the layout's "ticketstation" point and attaches it to the oven and the
// food counters at every level start. While a heroine carries a ticket and the station rests, its
// highlight blinks. Main thread only.
#include <array>
#include <memory>
#include <vector>

#include "game/stations/placed_station.h"

namespace FW51 {
class TAnimatedSprite;
class TSound;
}  // namespace FW51

class TFoodStation;
class TOven;

class TTicketStation : public TPlacedStation {
 public:
  static constexpr const char* kArt = "furniture/ticketstation";
  static constexpr const char* kDeliverSounds[2] = {"audio/sfx/sfx_deliver_order_1_snd?group=0",
                                                    "audio/sfx/sfx_deliver_order_2_snd?group=0"};
  // The delivery's sequence of the art.
  static constexpr const char* kDeliverSequence = "main";
  // Frame 1 is the idle picture, frame 0 the highlight.
  static constexpr int kIdleFrame = 1;
  static constexpr int kHighlightFrame = 0;
  // The tap area reaches this far above and below the art.
  static constexpr int kTapMargin = 20;

  explicit TTicketStation(const FW51::TVec2& point);
  ~TTicketStation() override;

  void Attach(TOven* oven, const std::vector<TFoodStation*>* foodCounters);
  // One step: the art rests on its idle picture once the delivery is over; the blink runs
  // while a heroine (either may be null) holds an order ticket and the art rests.
  void Update(float dt, const std::array<TNelo*, 2>& heroines);
  // Once per step: the art moves on.
  void Tick();
  // The highlight's alpha t seconds into the blink: up from 0 to 1 and back every 0.5 s.
  static float BlinkAlpha(float t);

  // The art at the position; while blinking the idle picture with the highlight over it.
  // Leaves the art as it was.
  void Draw() override;
  // Frame 0's rectangle at the position, 20 px taller above and below.
  FW51::TRect GetBounds() override;
  // Refused unless the tutorial allows delivering a ticket.
  bool HitTest(int player, const FW51::TPoint& point, ITutorial* tutorial, int* outPart) override;
  // Every order ticket in her hands, in hand order, becomes an oven order (tutorial event 5 for
  // each); then the delivery plays with one of the two sounds. False when she held none.
  bool Use(TNelo* heroine, TScoreManager* scoreManager, ITutorial* tutorial, int part) override;

  TOven* GetOven() const { return oven; }
  const std::vector<TFoodStation*>* GetFoodCounters() const { return foodCounters; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetArt() const { return art; }
  float GetBlinkTime() const { return blinkTime; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> art;
  const std::vector<TFoodStation*>* foodCounters = nullptr;
  TOven* oven = nullptr;
  float blinkTime = 0;
  std::array<std::shared_ptr<FW51::TSound>, 2> deliverSounds;
};
