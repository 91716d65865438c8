#pragma once
// The ticket station, where the heroine drops her order tickets and the orders go to the oven.
// The floor builds it at the layout's "ticketstation" point and attaches it to the oven and the
// food counters at every level start. Main thread only.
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
  // Frame 1 is the idle picture, frame 0 the highlight.
  static constexpr int kIdleFrame = 1;
  // The tap area reaches this far above and below the art.
  static constexpr int kTapMargin = 20;

  explicit TTicketStation(const FW51::TVec2& point);
  ~TTicketStation() override;

  void Attach(TOven* oven, const std::vector<TFoodStation*>* foodCounters);
  // Once per step: the art moves on.
  void Tick();
  // here once: the blink while a heroine carries a ticket, dropping tickets.

  // here once: the station and its blink.
  void Draw() override {}
  // Frame 0's rectangle at the position, 20 px taller above and below.
  FW51::TRect GetBounds() override;

  TOven* GetOven() const { return oven; }
  const std::vector<TFoodStation*>* GetFoodCounters() const { return foodCounters; }
  const std::shared_ptr<FW51::TAnimatedSprite>& GetArt() const { return art; }

 private:
  std::shared_ptr<FW51::TAnimatedSprite> art;
  const std::vector<TFoodStation*>* foodCounters = nullptr;
  TOven* oven = nullptr;
  float blinkTime = 0;
  std::array<std::shared_ptr<FW51::TSound>, 2> deliverSounds;
};
