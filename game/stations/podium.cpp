/*
 * Runs the podium as a cycle of cooling, ready, charging and active, where a finished charge lifts
 * the mood of the parties at the head of the waiting line and sends up hearts. Update moves the
 * cycle on and is the only place where the boost is given. The heroine enters through Use and
 * leaves through OnHeroineLeave; the hostess has StartCharge and HostessLeaves instead. The shared
 * user field says whose charge it is, and the heroine pointer is set only for her, which is how
 * Update tells a podium that was left from one the hostess works.
 */
#include "game/stations/podium.h"

#include <algorithm>
#include <cmath>

#include "game/session/xml_util.h"
#include "game/sim/party.h"
#include "game/sim/score_manager.h"
#include "game/sim/sim_time.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/globals_file.h"
#include "game/stations/nelo.h"
#include "render/draw_params.h"
#include "render/texture.h"
#include "sprites/animated_sprite.h"

namespace {

// The heart shape, in wide-art pixels from the podium's position.
constexpr FW51::TVec2 kHeartShape[TPodium::kHearts] = {{3, 0},  {-12, -5}, {-22, 10}, {-12, 28},
                                                       {3, 41}, {20, 28},  {27, 13},  {16, -6}};

// The flight of the hearts, by heart number modulo 5: rise (px/s), sway (px) and its speed
// (rad/s); each heart leaves 0.1 s after the one before.
constexpr float kHeartRise[] = {300, 200, 100, 250, 150};
constexpr float kHeartSway[] = {-50, 30, -20, 80, -40};
// The three tables have five entries each, while there are eight hearts, so hearts 0 to 2 fly like
// hearts 5 to 7, only half a second earlier.
constexpr float kHeartSwaySpeed[] = {6, 8, 4, 5, 3};
constexpr float kHeartDelay = 0.1f;

// The settings are in milliseconds, so 2500 becomes 2.5 s; a missing setting keeps the current
// value.
float Seconds(const TiXmlDocument* globals, const char* key, float current) {
  const TiXmlElement* value = FindGlobalSetting(globals, key);
  return value ? TXmlUtil::GetFloatText(value) / 1000.0f : current;
}

}  // namespace

TPodium::TPodium()
    : podiumArt(FW51::TTexture::Get(kPodiumArt)),
      heartArt(FW51::TTexture::Get(kHeartArt)),
      charge(MakeFloorSprite(kChargeArt)) {
  ResetHearts();
  charge->SetFrame(-1);
}

TPodium::~TPodium() = default;

void TPodium::LoadGlobals(const TiXmlDocument* globals) {
  chargeTime = Seconds(globals, "podiumChargeTime", chargeTime);
  activeTime = Seconds(globals, "podiumActiveTime", activeTime);
  delayTime = Seconds(globals, "podiumDelayTime", delayTime);
  if (const TiXmlElement* boost = FindGlobalSetting(globals, "podiumMoodBoost"))
    moodBoost = TXmlUtil::GetIntText(boost);
}

// Switches the podium on as well as tuning it. The state and the timers are left alone, so a level
// start also needs Reset.
void TPodium::SetTuning(float chargeSeconds, float activeSeconds, float delaySeconds, int mood,
                        int parties) {
  enabled = true;
  chargeTime = chargeSeconds;
  activeTime = activeSeconds;
  delayTime = delaySeconds;
  moodBoost = mood;
  partiesBoosted = parties;
  heroine = nullptr;
}

void TPodium::Reset() {
  // A level begins with the cooling delay, not with a ready podium.
  state = ePodiumCooling;
  delayTimer = 0;
  user = ePodiumNobody;
  heroine = nullptr;
  ResetHearts();
}

// Puts each heart back on its place in the heart shape around the podium and records it as the
// start of its flight, since UpdateHearts computes from the start and not from the last place.
void TPodium::ResetHearts() {
  for (int i = 0; i < kHearts; ++i) {
    const FW51::TVec2 at(static_cast<float>(position.x) + kHeartShape[i].x * TNelo::kWideArtScale,
                         static_cast<float>(position.y) + kHeartShape[i].y * TNelo::kWideArtScale);
    heartStarts[static_cast<size_t>(i)] = hearts[static_cast<size_t>(i)] = at;
  }
}

void TPodium::Tick() { charge->Advance(); }

FW51::TRect TPodium::GetBounds() { return CentredBounds(podiumArt, position); }

bool TPodium::Update(float seconds, const std::vector<TParty*>& waitingLine) {
  // The heroine has walked away. An unfinished charge is lost and the podium is ready again at
  // once; a cheer is cut short and has to cool down. The hostess is left out because she never
  // sets the heroine pointer.
  if ((state == ePodiumCharging || state == ePodiumActive) && !heroine &&
      user != ePodiumHostess) {
    const bool wasCharging = state == ePodiumCharging;
    state = wasCharging ? ePodiumReady : ePodiumCooling;
    delayTimer = 0;
    user = ePodiumNobody;
    ResetHearts();
    return false;
  }
  // Each state's step in turn: a state entered here runs its own step in the same update.
  bool fired = false;
  // The order of these blocks is the order of the cycle. With steps of 0.1 s, a cooling that ends
  // with somebody waiting starts the charge and already counts 0.1 s towards it.
  if (state == ePodiumCooling) {
    charge->SetFrame(-1);
    delayTimer += seconds;
    if (HasPassed(delayTimer, delayTime)) {
      ResetHearts();
      // Whoever came during the cooling, or stayed after the last cheer, starts charging without
      // another tap; with nobody there the podium just becomes ready.
      if (user == ePodiumNobody) {
        state = ePodiumReady;
      } else {
        if (user == ePodiumHeroine && heroine) heroine->SetOnPodium(true, true);
        state = ePodiumCharging;
        charge->SetFrame(0);
        chargeTimer = 0;
      }
    }
  }
  if (state == ePodiumReady) charge->SetFrame(0);
  if (state == ePodiumCharging) {
    chargeTimer += seconds;
    const int last = std::max(0, charge->GetFrameCount() - 1);
    if (HasPassed(chargeTimer, chargeTime)) {
      state = ePodiumActive;
      charge->SetFrame(last);
      activeTimer = 0;
      BoostLine(waitingLine);
      if (user == ePodiumHeroine && heroine) heroine->PlayPodiumDone();
      fired = true;
    } else {
      // Shows the charge as a share of the frames: 1 s of 4 s with 9 frames gives 0.25 * 8 = frame
      // 2. A charge time of zero counts as full and avoids the division.
      const float part = chargeTime > 0 ? std::min(chargeTimer / chargeTime, 1.0f) : 1.0f;
      charge->SetFrame(static_cast<int>(part * static_cast<float>(last)));
    }
  }
  if (state == ePodiumActive) {
    activeTimer += seconds;
    if (HasPassed(activeTimer, activeTime)) {
      // The user is kept, so a heroine or hostess who stays charges again after the delay.
      state = ePodiumCooling;
      delayTimer = 0;
    }
  }
  UpdateHearts();
  return fired;
}

void TPodium::BoostLine(const std::vector<TParty*>& waitingLine) const {
  // At least one party is boosted even when the tuning says 0, and never more than are waiting; an
  // empty line is left alone.
  const size_t count = std::min(waitingLine.size(), static_cast<size_t>(std::max(1, partiesBoosted)));
  for (size_t i = 0; i < count; ++i) waitingLine[i]->AddMood(moodBoost, i == 0);
}

void TPodium::UpdateHearts() {
  if (state != ePodiumActive) return;
  for (int i = 0; i < kHearts; ++i) {
    // Heart 5 starts 0.5 s into the cheer, so at 1.5 s it has flown for 1 s and, with the first
    // entry's speed, risen 300 px. Hearts whose turn has not come stay in the heart shape.
    const float t = activeTimer - kHeartDelay * static_cast<float>(i);
    if (t < 0) continue;
    const size_t k = static_cast<size_t>(i % 5);
    const size_t n = static_cast<size_t>(i);
    hearts[n] = FW51::TVec2(heartStarts[n].x + kHeartSway[k] * std::sin(kHeartSwaySpeed[k] * t),
                            heartStarts[n].y - kHeartRise[k] * t);
  }
}

bool TPodium::IsReady() const { return enabled && state == ePodiumReady; }

// Does not check the state, so the caller asks IsReady first. A charge by the heroine also needs
// her pointer from Use, or the next Update takes the podium for abandoned.
void TPodium::StartCharge(bool byHeroine) {
  user = byHeroine ? ePodiumHeroine : ePodiumHostess;
  chargeTimer = 0;
  state = ePodiumCharging;
}

// Goes back to ready directly, whatever the state was, without a cooling delay.
void TPodium::HostessLeaves() {
  state = ePodiumReady;
  user = ePodiumNobody;
}

void TPodium::Draw() {
  if (!enabled) return;
  TFloorPass pass;
  const FW51::TVec2 at = FloatPoint(position);
  if (podiumArt) podiumArt->DrawAt(at.x, at.y, 1.0f, 1.0f, 0.0f, 0);
  charge->Draw(FW51::TDrawParams(FW51::TVec2(at.x + kChargeOffset.x, at.y + kChargeOffset.y), 1.0f,
                                 1.0f, 0),
               -1);
  if (state != ePodiumActive || !heartArt) return;
  // The hearts fade evenly over the cheer: after 1 s of 4 s they are at 0.75. With no active time
  // they are not visible at all.
  const float alpha = activeTime > 0 ? std::max(0.0f, 1.0f - activeTimer / activeTime) : 0.0f;
  for (const FW51::TVec2& heart : hearts) heartArt->DrawAt(heart.x, heart.y, alpha, kHeartScale, 0.0f, 0);
}

bool TPodium::HitTest(int, const FW51::TPoint& point, ITutorial*, int* outPart) {
  // While the hostess works the podium, the heroine's taps are refused.
  return HitTestBounds(point, enabled && user != ePodiumHostess, outPart);
}

// The user and the heroine are recorded even when nothing can be charged yet; that is what lets
// Update start her charge once the cooling is over. Using it during a charge starts the charge
// from zero.
bool TPodium::Use(TNelo* visitor, TScoreManager* scoreManager, ITutorial*, int) {
  user = ePodiumHeroine;
  heroine = visitor;
  if (enabled && (state == ePodiumReady || state == ePodiumCharging)) {
    chargeTimer = 0;
    state = ePodiumCharging;
    if (visitor) visitor->SetOnPodium(true, true);
    return true;
  }
  // A visit that starts no charge ends her chain of like actions.
  if (scoreManager && visitor) scoreManager->ResetChain(visitor->GetPlayer(), 0);
  if (visitor) {
    visitor->SetOnPodium(false, false);
    // Cooling down or cheering the line already: nothing to charge now.
    if (enabled) visitor->ShowSign(eSignWait);
  }
  return true;
}

void TPodium::OnHeroineLeave(TNelo* visitor) {
  // Ignores a heroine who is not the one recorded, so another one passing by cannot end the
  // charge. The state is left as it is; the next Update sees the missing heroine and drops the
  // charge or the cheer.
  if (user != ePodiumHeroine || !heroine || visitor != heroine) return;
  heroine->SetOnPodium(false, true);
  user = ePodiumNobody;
  heroine = nullptr;
}
