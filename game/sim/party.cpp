/*
 * Runs one party of customers from the waiting line or bench to a table and on through ordering,
 * eating, paying and leaving, with hearts as its mood. Update is called with the elapsed time and
 * lets one concern act per call: a smile, lean-in, drink, disturbance, open request or, failing
 * those, the state clocks in RunStateTimers; spills, movement and noise follow. SetState is the
 * usual way into a state, since it settles what the old one still owes and rolls the requests of
 * the new one. LoseMood and AddMood change the hearts, which decide dessert, noise, the tip and
 * whether the party walks out. A false result from Update means the party is over. The placing
 * methods set the member positions and sign points that drawing and hit tests read.
 */
#include "game/sim/party.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/format.h"
#include "core/system.h"
#include "game/session/game_session.h"
#include "game/sim/cosmetic_random.h"
#include "game/sim/customer.h"
#include "game/sim/score_manager.h"
#include "game/sim/sim_time.h"
#include "game/stations/dish.h"
#include "game/stations/eating_station.h"
#include "game/stations/floor_art.h"
#include "game/stations/floor_pass.h"
#include "game/stations/tutorial_interface.h"
#include "game/stations/waiting_bench.h"
#include "render/texture.h"
#include "sound/sound.h"

using FW51::str;
using FW51::TPoint;

namespace {

constexpr const char* kTooManyMembers =
    "Party %d: %d customers asked for, a party has at most %d; the others stay away";
// The call pose of a shown request.
constexpr int kCallPoseState = 11;

// The next value of the session's generator, which every gameplay roll takes.
std::uint32_t GameRoll() {
  // Without a session the roll is 0, which passes every percent test whose chance is at least 1.
  TGameSession* session = TGameSession::GetInstance();
  return session ? session->GetRandom().GenRand() : 0;
}

}  // namespace

TParty::TParty(int id, const std::vector<int>& colours, int snackChance_, bool moodsOn_,
               const str& typeId, const TCustomerTypeTable* types, const str& dishName)
    : partyId(id), moodsOn(moodsOn_), snackChance(snackChance_) {
  order = std::make_unique<TDish>();
  order->Load(dishName);
  int n = static_cast<int>(colours.size());
  // The count is cut before the loop because k indexes both the colours and each record's
  // graphicOverride.
  if (n > kMaxMembers) {
    FW51::TSystem::DebugOut(FW51::Format(kTooManyMembers, id, n, kMaxMembers));
    n = kMaxMembers;
  }
  const bool coupleType = typeId == str(kCoupleType);
  for (int k = 0; k < n; ++k) {
    str memberType = typeId;
    // Only the first member keeps the couple type; later ones alternate, so members 1 and 3 take
    // the second type and member 2 the third.
    if (k >= 1 && coupleType) memberType = k % 2 == 1 ? kCoupleSecondType : kCoupleThirdType;
    TCustomerType record;
    LoadCustomerType(record, types, memberType);
    // The first member's record becomes the party's own, so its timings, chances and mood figures
    // hold for the whole group.
    if (k == 0) type = record;
    const str& graphic = record.graphicOverride[static_cast<size_t>(k)];
    auto member = std::make_unique<TCustomer>(colours[static_cast<size_t>(k)],
                                              str(TCustomer::kArtRoot) + graphic, hearts);
    // Odd members pair with the one before them, 1 with 0 and 3 with 2. The links are raw pointers
    // to heap objects, so they stay good when the member moves into the vector and when the vector
    // grows.
    if (k % 2 == 1 && graphic.Find(kLovebird) >= 0) {
      TCustomer* previous = members.back().get();
      previous->SetNextPartner(member.get());
      member->SetPreviousPartner(previous);
      couple = true;
    }
    members.push_back(std::move(member));
  }
  // Pairs may exist in a larger group, but the party counts as a couple only when it has no more
  // than two members.
  if (n > 2) couple = false;
  SortMembers();
  heartArt = FW51::TTexture::Get(kHeartArt);
  emptyHeartArt = FW51::TTexture::Get(kEmptyHeartArt);
  orderBubbleArt = FW51::TTexture::Get(kOrderBubbleArt);
  heartSound = FW51::TSound::Get(kHeartSound, false);
  readySound = FW51::TSound::Get(kReadySound, false);
  payingSound = FW51::TSound::Get(kPayingSound, false);
  ScalePatience(kCreationPatience);
}

TParty::~TParty() = default;

void TParty::PlaySound(const std::shared_ptr<FW51::TSound>& sound) const {
  if (sound) sound->Play(false, 0.0f);
}

// An entry outside the timing table counts as untimed, so callers can pass any state.
bool TParty::IsTimed(int entry) const {
  return entry >= 0 && entry < TCustomerType::kTimingEntries &&
         type.timing[static_cast<size_t>(entry)].timedPatience;
}

bool TParty::TutorialOn(const ITutorial* tutorial) const {
  return tutorial && tutorial->IsEnabled();
}

bool TParty::IsFinished() const {
  return state == ePaying || state == eLeaving || state == eDitching;
}

// Rebuilds the back-to-front order by whole-pixel y. The sort is stable, so members level with
// each other keep their member order instead of swapping as they move by fractions. Must run after
// any change of position.
void TParty::SortMembers() {
  drawOrder.clear();
  for (const auto& member : members) drawOrder.push_back(member.get());
  std::stable_sort(drawOrder.begin(), drawOrder.end(), [](TCustomer* a, TCustomer* b) {
    return static_cast<int>(a->GetPosition().y) < static_cast<int>(b->GetPosition().y);
  });
}

// Gives the seconds allowed for a timing entry. Table values are milliseconds: a mad time of 8000
// with a time multiplier of 1 and a patience multiplier of 1.5 gives 12 seconds. The result never
// falls below the type's minimum, which is also the answer for an entry outside the table.
float TParty::GetStateLimit(int entry, bool happy) const {
  if (entry < 0 || entry >= TCustomerType::kTimingEntries) return type.minimumStateTime / 1000.0f;
  const TCustomerTiming& timing = type.timing[static_cast<size_t>(entry)];
  // The sign is dropped because a negative mad time is a flag: RunStateTimers then gives a heart
  // at the end of the limit instead of taking one.
  const float v =
      timing.timedPatience ? std::fabs(happy ? timing.happy : timing.mad) : timing.duration;
  float r = timeMultiplier * v / 1000.0f;
  // Waiting answers to the line multiplier alone; the other timed patience entries take the
  // patience multiplier.
  if (TCustomerType::IsTimedPatienceEntry(entry) && entry != eWaiting) r *= patienceMultiplier;
  if (entry == eWaiting) r *= lineMultiplier;
  return std::max(r, type.minimumStateTime / 1000.0f);
}

// Applies changed multipliers or timings to the state in progress without touching its clocks.
void TParty::RefreshStateLimit() { limit = GetStateLimit(state, false); }

// Changes the party's own timings, so repeated calls compound: 0.5 twice leaves a quarter. The
// running limit stays as it was until it is worked out again.
void TParty::ScalePatience(float factor) {
  for (int entry = 0; entry < TCustomerType::kTimingEntries; ++entry) {
    if (!TCustomerType::IsTimedPatienceEntry(entry)) continue;
    TCustomerTiming& timing = type.timing[static_cast<size_t>(entry)];
    timing.happy *= factor;
    timing.mad *= factor;
    timing.duration *= factor;
  }
}

float TParty::GetStateProgress() const { return limit > 0 ? stateClock / limit : 0.0f; }

void TParty::StartBoostFlash(float delay) {
  // Update lights the members only when it counts a positive delay down past zero. A delay of
  // exactly 0 would skip that step, so it becomes a moment that the next call uses up.
  boostFlashDelay = delay == 0 ? 0.001f : delay;
  boostFlashTime = kBoostFlashTime;
}

void TParty::StopBoostFlash() {
  // The flash time is set when the flash is started, so this also covers a flash still in its
  // delay.
  if (boostFlashTime > 0) {
    for (const auto& member : members) member->SetHighlight(false);
  }
  boostFlashDelay = 0;
  boostFlashTime = 0;
}

// Enters a state. The old state's debts come first, while state still names it: AddMood refuses
// hearts from paying onwards, so hearts earned earlier would be lost if the state changed before
// they were added.
void TParty::SetState(int newState) {
  // Drinks cut short by the change still pay their hearts, once.
  if (drinking) {
    for (const auto& member : members) member->StopDrinking();
    drinking = false;
    AddMood(pendingDrinkHearts, true);
    pendingDrinkHearts = 0;
  }
  // Leaving a timed state within its happy time earns the time bonus. The test uses stateTime,
  // which runs on through the whole state, while stateClock starts again each time patience runs
  // out.
  if (state > eWaiting && IsTimed(state) && GetStateLimit(state, true) > stateTime)
    AddMood(static_cast<int>(type.timeMood), true);
  state = static_cast<EPartyState>(newState);
  eaten = eaten || state == eEating;
  stateClock = stateTime = 0;
  // Requests belong to the state that rolled them, so shown and pending ones are dropped here.
  snackPending = snackShown = photoPending = photoShown = lovePending = false;
  requestLimit = requestTimeLeft = requestAppearTime = 0;
  for (const auto& member : members) {
    if (state == ePaying) {
      member->PlayPaying();
    } else {
      member->PlayStateAnimation(state);
    }
  }
  const auto count = static_cast<std::uint32_t>(members.size());
  if (state == ePaying) PlaySound(payingSound);
  // Which member shows a request is a matter of looks, so it is drawn from the cosmetic generator
  // and leaves the session's sequence of gameplay rolls alone.
  if (state == eOrderDessert && count > 0)
    chosenMember = static_cast<int>(TCosmeticRandom::Next() % count);
  spillActive = false;
  spillTimer = 0;
  limit = GetStateLimit(state, false);

  // The roll is 0 to 99, so a chance of 30 hits on 0 to 29. A negative chance is raised to 0
  // first, as the cast to unsigned would turn it into a huge number that always hits.
  if ((state == eDeciding || state == eEating) &&
      GameRoll() % 100 < static_cast<std::uint32_t>(std::max(snackChance, 0))) {
    snackPending = true;
    if (count > 0) chosenMember = static_cast<int>(TCosmeticRandom::Next() % count);
    // The request appears at a random part of the state: a roll of 50 with a limit of 10 seconds
    // gives 5 seconds. The largest part is 0.99, so it falls before the limit.
    requestAppearTime = static_cast<float>(GameRoll() % 100) / 100.0f * limit;
    requestLimit = requestTimeLeft = GetStateLimit(TCustomerType::kSnackRequestEntry, false);
  }
  // A photo is asked for at most once per party and only without a pending snack, because both
  // kinds share the same appear time and time left. The roll stands last so that it is taken only
  // when the other conditions hold.
  if ((state == eDeciding || state == eCheck) && !snackPending && cameraAtHand &&
      type.AnyGraphicContains(kTourist) && !photoAsked &&
      GameRoll() % 100 <
          static_cast<std::uint32_t>(std::max(0, static_cast<int>(type.specialChance * 100)))) {
    photoPending = true;
    photoAsked = true;
    if (count > 0) chosenMember = static_cast<int>(TCosmeticRandom::Next() % count);
    requestAppearTime = static_cast<float>(GameRoll() % 100) / 100.0f * limit;
    requestLimit = requestTimeLeft = GetStateLimit(TCustomerType::kSpecialRequestEntry, false);
  }
  RollLoveEffect();
}

// Decides whether lovebirds will lean in during the current patience period. Both SetState and
// LoseMood call it, since each starts a new situation with its own roll.
void TParty::RollLoveEffect() {
  if (state == eWaiting || onBench || !IsTimed(state) || !type.AnyGraphicContains(kLovebird))
    return;
  const auto chance =
      static_cast<std::uint32_t>(std::max(0, static_cast<int>(type.specialChance * 100)));
  if (GameRoll() % 100 >= chance) return;
  // The moment lies between 0 and two seconds short of the limit, with a span of at least one
  // second: a limit of 20 and a roll of 50 give 9 seconds.
  loveTime = static_cast<float>(GameRoll() % 100) / 100.0f * std::max(1.0f, limit - 2.0f);
  lovePending = true;
}

// Advances the party by dt seconds and returns false once it is over, either through the last
// heart lost in line or at the end of walking out.
bool TParty::Update(float dt, TScoreManager* scoreManager, ITutorial* tutorial,
                    TNoiseRingList* rings, bool spillRunning, bool dessertAllowed, int snackKinds) {
  if (state == eWaiting) {
    if (boostFlashDelay > 0) {
      boostFlashDelay -= dt;
      if (boostFlashDelay <= 0) {
        for (const auto& member : members) member->SetHighlight(true);
      }
    } else if (boostFlashTime > 0) {
      boostFlashTime -= dt;
      if (boostFlashTime <= 0) {
        for (const auto& member : members) member->SetHighlight(false);
      }
    }
  }

  // Tells RunSpill that this call was already spent on a drink, disturbance or request. Smiles and
  // lean-ins leave it false, so the spill timer runs on during them.
  bool handled = false;
  const auto any = [this](bool (TCustomer::*flag)() const) {
    return std::any_of(members.begin(), members.end(),
                       [flag](const auto& member) { return ((*member).*flag)(); });
  };
  // This chain is a priority order. While an earlier branch applies, the state clocks in the last
  // one stand still, so patience does not run down during a smile, a drink or an open request.
  if (any(&TCustomer::IsSmiling)) {
    for (const auto& member : members) {
      if (!member->IsAnimating()) member->EndCameraSmile();
    }
  } else if (any(&TCustomer::IsLeaning)) {
    for (const auto& member : members) {
      if (!member->IsAnimating()) member->EndLeanIn();
    }
  } else if (drinking) {
    drinking = any(&TCustomer::IsDrinking);
    if (!drinking) {
      AddMood(pendingDrinkHearts, true);
      pendingDrinkHearts = 0;
    }
    handled = true;
  } else if (disturbed) {
    disturbed = false;
    const int dx = disturbanceSource.x - position.x;
    const int dy = disturbanceSource.y - position.y;
    // The longer axis gives the direction: 0 for smaller x, 1 for larger x, 2 for smaller y, 3 for
    // larger y. A source 100 to the right and 20 down gives 1; equal distances count as vertical.
    const int direction = std::abs(dx) > std::abs(dy) ? (dx > 0 ? 1 : 0) : (dy > 0 ? 3 : 2);
    if (!LoseMood(heartsToLose, direction, rings)) return false;
    handled = true;
  } else if (snackShown || photoShown) {
    requestTimeLeft -= dt;
    if (requestTimeLeft < 0) {
      // The members go back to the state's animation before any heart is taken, so that a mad
      // reaction is not overwritten by it.
      for (const auto& member : members) member->PlayStateAnimation(state);
      if (snackShown) {
        snackShown = false;
        // An ignored snack costs a heart, while an ignored photo simply ends. The -1 stands for no
        // direction.
        if (!LoseMood(1, -1, rings)) return false;
      } else {
        photoShown = false;
      }
    }
    // An open spill stops the state clocks, so a party is not charged for its patience and the
    // spill at once.
    handled = true;
  } else if (!spillActive) {
    if (!RunStateTimers(dt, scoreManager, tutorial, rings, dessertAllowed, snackKinds))
      return false;
  }

  RunSpill(dt, rings, spillRunning, handled);

  bool moved = false;
  for (const auto& member : members) moved = member->Step(dt) || moved;
  // Sorting waits until all members have stepped, so the order reflects one consistent set of
  // positions.
  if (moved) SortMembers();

  return MakeNoise(dt, rings);
}

// Runs both clocks and acts on what falls due, at most one thing per call. Returns false when the
// party is over.
bool TParty::RunStateTimers(float dt, TScoreManager* scoreManager, ITutorial* tutorial,
                            TNoiseRingList* rings, bool dessertAllowed, int snackKinds) {
  stateClock += dt;
  stateTime += dt;
  // Requests are measured on stateTime, which a lost heart does not reset, so the appear time
  // counts from the start of the state.
  if (snackPending && stateTime > requestAppearTime) {
    snackPending = false;
    snackShown = true;
    // With no snack kinds on offer the kind is 0, which also avoids a remainder by zero.
    snackKind =
        snackKinds > 0 ? static_cast<int>(GameRoll() % static_cast<std::uint32_t>(snackKinds)) : 0;
    for (const auto& member : members) member->PlayStateAnimation(kCallPoseState);
    return true;
  }
  if (lovePending && stateClock > loveTime) {
    lovePending = false;
    StartRing(rings, true);
    for (const auto& member : members) member->PlayLeanIn();
    return true;
  }
  if (photoPending && stateTime > requestAppearTime) {
    photoPending = false;
    photoShown = true;
    for (const auto& member : members) member->PlayStateAnimation(kCallPoseState);
    return true;
  }
  if (state == eLeaving || state == eDitching) {
    const bool animating = !drawOrder.empty() && drawOrder.front()->IsAnimating();
    // Leaving lasts as long as the animation of the first member in draw order: the clock is held
    // at 0 while it plays and jumps to the limit when it ends.
    stateClock = animating ? 0 : limit;
  }
  if (IsTimed(state)) {
    // Timed states never move on by themselves; each path in this block returns, and another call
    // has to change the state. With the tutorial on, running over the limit has no effect.
    if (TutorialOn(tutorial) || stateClock <= limit) return true;
    // The limit is worked out afresh for the next round, so multipliers changed meanwhile take
    // hold here.
    limit = GetStateLimit(state, false);
    stateClock = 0;
    if (type.timing[static_cast<size_t>(state)].mad < 0) {
      AddMood(1, true);
      return true;
    }
    return LoseMood(1, -1, rings);
  }
  if (!HasReached(stateClock, limit)) return true;
  switch (state) {
    case eDeciding:
      SetState(eReady);
      PlaySound(readySound);
      if (tutorial) tutorial->OnEvent(eTutorialReadyToOrder, tableId);
      break;
    case eEating:
      // Dessert needs more hearts than dessertMood, not just as many: with a mood figure of 5 the
      // party must have 6.
      if (!TutorialOn(tutorial) && dessertAllowed && hearts > type.dessertMood) {
        SetState(eOrderDessert);
      } else {
        SetState(eCheck);
        if (tutorial) tutorial->OnEvent(eTutorialCheckWanted, tableId);
      }
      break;
    case eEatingDessert:
      SetState(eCheck);
      break;
    case ePaying:
      SetState(eLeaving);
      // Hearts are frozen once paying begins, so the tip is the same here as it was when the party
      // started to pay.
      if (scoreManager)
        scoreManager->AddTip(payingPlayer, GetTip(), static_cast<float>(position.x),
                             static_cast<float>(position.y));
      break;
    case eLeaving:
      if (tutorial) tutorial->OnEvent(eTutorialPartyLeft, tableId);
      return false;
    case eDitching:
      return false;
    default:
      break;
  }
  return true;
}

// Handles the complaint about a spill. Once the spill is gone, a party that was complaining gets a
// heart; one that had not yet started gets nothing.
void TParty::RunSpill(float dt, TNoiseRingList* rings, bool spillRunning, bool handled) {
  if (!spillRunning) {
    if (!spillActive) return;
    spillActive = false;
    spillTimer = 0;
    for (const auto& member : members) member->SetCallPose(false);
    AddMood(1, true);
    return;
  }
  if (state >= ePaying || handled) return;
  spillTimer += dt;
  // The patience for a spill borrows the snack request's mad time, without the multipliers of
  // GetStateLimit.
  const float madTime = type.timing[TCustomerType::kSnackRequestEntry].mad / 1000.0f;
  if (spillActive && spillTimer > madTime) {
    spillActive = false;
    // With the timer back at 0 the party can complain again after another full spillTimer, for as
    // long as the spill lasts.
    spillTimer = 0;
    for (const auto& member : members) member->SetCallPose(false);
    LoseMood(1, -1, rings);
  } else if (!spillActive && spillTimer > type.spillTimer) {
    spillActive = true;
    if (!members.empty())
      chosenMember =
          static_cast<int>(TCosmeticRandom::Next() % static_cast<std::uint32_t>(members.size()));
    spillTimer = 0;
    for (const auto& member : members) member->SetCallPose(true);
  }
}

bool TParty::HasMemberWithBaby() const {
  return std::any_of(members.begin(), members.end(),
                     [](const auto& member) { return member->IsHoldingBaby(); });
}

bool TParty::MakeNoise(float dt, TNoiseRingList* rings) {
  const bool baby = HasMemberWithBaby();
  // A party with a mom graphic is noisy only while a member holds the baby.
  if (type.AnyGraphicIs(kMom) && !baby) return true;
  if (state == eWaiting || state >= ePaying) return true;
  noiseTimer += dt;
  if (!HasReached(noiseTimer, type.noiseRate)) return true;
  // The timer restarts even when the party turns out too happy to be noisy, so noise is not saved
  // up for the moment its mood drops.
  noiseTimer = 0;
  if (!baby && hearts > type.noiseMood) return true;
  StartRing(rings, false);
  return true;
}

void TParty::StartRing(TNoiseRingList* rings, bool love) {
  if (!rings) return;
  rings->push_back(std::make_unique<TNoiseRing>(
      FW51::TVec2(static_cast<float>(centre.x), static_cast<float>(centre.y)), type.noiseRangeX,
      type.noiseRangeY, noiseScale, love));
}

void TParty::Tick(bool foodOnTheWay) {
  for (TCustomer* member : drawOrder) member->Tick(state, foodOnTheWay);
}

// Takes hearts and plays the reactions; direction is where the cause lies, or -1 for none. Returns
// false only when a waiting party runs out of hearts. Elsewhere that sends the party into
// eDitching and the result stays true, so it can walk out first.
bool TParty::LoseMood(int amount, int direction, TNoiseRingList* rings) {
  if (IsFinished()) return true;
  hearts -= amount;
  for (const auto& member : members) member->SetMood(hearts);
  if (hearts < 1) {
    if (state == eWaiting) return false;
    SetState(eDitching);
    RollLoveEffect();
    return true;
  }
  for (const auto& member : members) {
    // Members standing in line skip the mad reaction and get their standing pose again below; on
    // the bench they do react.
    if (state != eWaiting || onBench)
      member->PlayMadReaction(hearts == 1 && direction == -1, direction);
    if (onBench) member->PlayBabyMood(hearts >= 4);
    if (state == eWaiting && !atTable) member->PlayStand(false);
  }
  if (state != eWaiting && type.AnyGraphicIs(kMom) && !HasMemberWithBaby()) StartRing(rings, false);
  RollLoveEffect();
  return true;
}

// Adds hearts up to kMaxHearts. Does nothing with moods off, from paying onwards, or for an amount
// of 0 or less.
void TParty::AddMood(int amount, bool playSound) {
  if (!moodsOn || state >= ePaying || amount <= 0) return;
  const int before = hearts;
  hearts = std::min(hearts + amount, kMaxHearts);
  if (playSound) PlaySound(heartSound);
  for (const auto& member : members) {
    member->SetMood(hearts);
    // At full hearts the sound still plays, but no heart grows because the count did not change.
    if (hearts == before) continue;
    member->PlayHeartGrow();
    if (state == eWaiting && !atTable) member->PlayStand(false);
    if (onBench) member->PlayBabyMood(hearts > 3);
  }
}

float TParty::RequestHappyLimit(int entry) const {
  const TCustomerTiming& timing = type.timing[static_cast<size_t>(entry)];
  const float v = timing.timedPatience ? std::fabs(timing.happy) : timing.duration;
  return std::max(timeMultiplier * v / 1000.0f * patienceMultiplier,
                  type.minimumStateTime / 1000.0f);
}

// Settles a request that was answered. The time taken is the limit less what is left: 10 seconds
// with 7 left is 3, which earns the time bonus if the happy limit is longer. One more heart comes
// in any case.
void TParty::EndRequest(bool photo) {
  const int entry = photo ? TCustomerType::kSpecialRequestEntry : TCustomerType::kSnackRequestEntry;
  // Silent, because the heart added next plays the sound for both.
  if (RequestHappyLimit(entry) > requestLimit - requestTimeLeft)
    AddMood(static_cast<int>(type.timeMood), false);
  AddMood(1, true);
  if (photo) {
    photoPending = photoShown = false;
  } else {
    snackPending = snackShown = false;
  }
  for (const auto& member : members) {
    member->PlayStateAnimation(state);
    // The smile must follow the state animation, which replaces the call pose.
    if (photo) member->PlayCameraSmile();
  }
}

void TParty::ServeSnack() { EndRequest(false); }

void TParty::TakePhoto() { EndRequest(true); }

void TParty::GiveDrinks(int drinkHearts) {
  if (IsFinished()) return;
  drinking = true;
  ++drinksGiven;
  // The hearts are held back until the members finish drinking or the state changes, and further
  // drinks add to them.
  pendingDrinkHearts += drinkHearts;
  for (const auto& member : members) member->Drink();
}

int TParty::GetTip() const {
  // Three members at a base tip of 2 and four hearts at 1.5 each give 6 + 6 = 12; fractions are
  // cut off.
  return static_cast<int>(static_cast<float>(members.size()) * type.baseTip +
                          static_cast<float>(hearts) * type.moodTip);
}

// A hand that took the order took the dish out of the slot; one still here goes with it.
void TParty::ClearOrder() { order.reset(); }

int TParty::CountBabies() const {
  return static_cast<int>(std::count_if(
      members.begin(), members.end(), [](const auto& member) { return member->IsHoldingBaby(); }));
}

// Only the first baby found moves, so each call fills one high chair.
void TParty::MoveBabyToHighChair() {
  for (const auto& member : members) {
    if (!member->IsHoldingBaby()) continue;
    member->GiveUpBaby();
    return;
  }
}

int TParty::GetBabyColor() const {
  for (const auto& member : members) {
    if (member->IsHoldingBaby()) return member->GetColor();
  }
  return eColorGrey;
}

// Scores each member against the seat it was given, so the party has to be seated first. Three
// matches with a colorMood of 1 bring three hearts in a single AddMood.
void TParty::ApplyColorMatchMood(int player, TEatingStation* station, TScoreManager* scoreManager) {
  int matches = 0;
  int offColour = 0;
  for (TCustomer* member : drawOrder) {
    const int colour = member->GetColor();
    // Read before the chair takes the guest's colour; a grey chair suits every colour.
    const int chair = station ? station->GetSeatColor(member->GetSeat()) : eColorGrey;
    if (station && station->ScoreSeatColor(player, member->GetSeat(), colour, scoreManager)) {
      // A mismatch is counted only when both guest and chair have a colour up to eColorPurple.
      ++matches;
    } else if (station && colour <= eColorPurple && chair <= eColorPurple) {
      ++offColour;
    }
    member->SetSeatedMark(true);
  }
  if (scoreManager) {
    scoreManager->GetDay().colourMatches += matches;
    scoreManager->GetDay().seatedOffColour += offColour;
  }
  if (matches > 0) AddMood(matches * static_cast<int>(type.colorMood), true);
}

bool TParty::AllSeatsMatchColor(const TEatingStation* station) const {
  for (const auto& member : members) {
    // Without a station the chair is -1, which matches no member's colour, so a party with members
    // fails the test. An empty party passes.
    const int chair = station ? station->GetSeatColor(member->GetSeat()) : -1;
    if (chair <= eColorPurple && chair != member->GetColor()) return false;
  }
  return true;
}

bool TParty::RollSpill() {
  return GameRoll() % 100 <
         static_cast<std::uint32_t>(std::max(0, static_cast<int>(type.spillChance * 100)));
}

bool TParty::IsAnyMemberUpset() const {
  return std::any_of(members.begin(), members.end(),
                     [](const auto& member) { return member->IsReacting(); });
}

bool TParty::IsDoneReadingMenu() const {
  if (state == eReady) return true;
  if (state != eDeciding) return false;
  // While deciding, the party is done only when no member still plays either menu animation.
  return std::none_of(members.begin(), members.end(), [](const auto& member) {
    return member->GetAnimationName() == str("ReadMenu") ||
           member->GetAnimationName() == str("ReadMenu_Baby");
  });
}

bool TParty::HitTest(const TPoint& point) const {
  if (state == eLeaving || state == eDitching) return false;
  return std::any_of(members.begin(), members.end(),
                     [&point](const auto& member) { return member->HitTest(point, false); });
}

// Only notes the disturbance; Update takes the hearts when its turn comes. A second call before
// then replaces the first, so the two do not add up.
void TParty::Disturb(int x, int y, bool love) {
  disturbanceSource = TPoint(x, y);
  disturbed = true;
  heartsToLose = love ? type.loveEffect : type.noiseEffect;
}

void TParty::CollectObstacles(std::vector<FW51::TRect>& out) const {
  for (const auto& member : members) {
    FW51::TRect rect;
    if (member->GetObstacleRect(rect)) out.push_back(rect);
  }
}

int TParty::GetRequestKind() const {
  if (spillActive) return eSpillRequest;
  if (state == eOrderDessert) return eDessertRequest;
  // Snack kinds follow on from eSnackRequest, so kind 2 gives eSnackRequest + 2.
  if (snackShown) return eSnackRequest + snackKind;
  if (photoShown) return ePhotoRequest;
  return eNoRequest;
}

// Puts the party at its place in line. A party on the bench is left alone, so LeaveBench has to
// come first.
void TParty::PlaceInLine(const TPoint& p, bool stopFlash) {
  if (onBench) return;
  if (stopFlash) StopBoostFlash();
  // Set directly rather than through SetState, so moving up in line neither resets the clocks nor
  // rolls anything.
  state = eWaiting;
  if (atTable) {
    for (const auto& member : members) member->PlayStateAnimation(eWaiting);
    atTable = false;
  }
  position = centre = p;
  const bool lovebirds = std::any_of(members.begin(), members.end(), [](const auto& member) {
    return member->GetPreviousPartner() != nullptr;
  });
  int x = p.x;
  for (size_t k = 0; k < members.size(); ++k) {
    // Members step down one pixel per pair: 0 and 1 stand at p.y, 2 and 3 one lower.
    members[k]->PlaceAt(TPoint(x, p.y + static_cast<int>(k) / 2));
    x += lovebirds ? kLovebirdLineSpacing : kLineSpacing;
  }
  SortMembers();
  // Across the group at its middle height, ending at its right: the groups before and after it
  // in line stand higher and lower by the same step, so their figures reach least far into
  // that row, and the row stays over the group's own place in line.
  const FW51::TRect body = GetBounds();
  const int w = heartArt ? static_cast<int>(heartArt->GetWidth()) : 0;
  heartsPoint = members.empty()
                    ? TPoint(p.x + kLineHeartsX, p.y + kLineHeartsY)
                    : TPoint(body.right - (w - w / 2), (body.top + body.bottom) / 2);
  heartsVertical = false;
}

bool TParty::TakesGrabAt(const TPoint& point) const {
  return GetBounds().Contains(point) || (!atTable && GetHeartsBounds().Contains(point));
}

bool TParty::PickUp(const TPoint& point) {
  if (!TakesGrabAt(point)) return false;
  // The flash is stopped first, because ClearPick keeps the highlight while a flash has time left.
  StopBoostFlash();
  ClearPick();
  // The last member is the one held, whichever figure was under the point; PlaceAtTable lines that
  // member up with the nearest seat.
  grabbed = members.empty() ? nullptr : members.back().get();
  return true;
}

void TParty::ClearPick() {
  grabbed = nullptr;
  if (boostFlashTime > 0) return;
  for (const auto& member : members) member->SetHighlight(false);
}

FW51::TRect TParty::GetBounds() const {
  if (members.empty()) return FW51::TRect();
  FW51::TRect bounds = members.front()->GetBounds();
  for (const auto& member : members) bounds = FW51::TRect::Union(bounds, member->GetBounds());
  return bounds;
}

void TParty::PlaceAtTable(const TPoint& point, TEatingStation* station) {
  if (!station) return;
  StopBoostFlash();
  const bool wasAtTable = atTable;
  if (!atTable) {
    for (const auto& member : members) member->PlayStateAnimation(eOrdered);
  }
  atTable = true;
  int g = static_cast<int>(members.size());
  for (size_t k = 0; k < members.size(); ++k) {
    if (members[k].get() == grabbed) g = static_cast<int>(k);
  }
  // Counts back from the seat nearest the point so that the held member lands on it. At a table
  // with seats 0 to 3, holding member 1 over seat 0 gives -1, which wraps to 3: member 0 takes
  // seat 3 and member 1 seat 0. A bar has no way round, so there the first stool is used.
  int first = station->FindNearestSeat(point) - g;
  if (first < station->GetFirstSeat()) {
    if (station->IsTable()) {
      first += station->GetEndSeat() - station->GetFirstSeat();
    } else {
      first = station->GetFirstSeat();
    }
  }
  SeatAtTable(first, station, wasAtTable);
}

void TParty::SeatAtTable(int first, TEatingStation* station, bool walk) {
  if (!station) return;
  // Keeps the seat as asked for, before it is clamped below.
  requestedSeat = first;
  first = std::max(first, 0);
  const int firstSeat = station->GetFirstSeat();
  const int endSeat = station->GetEndSeat();
  // All seats of the station are freed before the party's own are marked, so seats it held here
  // before do not stay taken.
  for (int seat = firstSeat; seat < endSeat; ++seat) station->SetSeatOccupied(seat, false);
  const int n = static_cast<int>(members.size());
  int start = first;
  int wrapBound = endSeat;
  int wrapTarget = firstSeat;
  // On a bar the party needs an unbroken run of stools. Three members asked to start at stool 5 of
  // 0 to 5 are moved back to start at 3.
  if (!station->IsTable()) {
    start = std::max(first, firstSeat);
    if (endSeat - start < n) start = endSeat - n;
    wrapBound = std::min(endSeat, start + n);
    wrapTarget = start;
  }
  int h = start;
  for (int k = 0; k < n; ++k) {
    // At a table the seats go round: after the last one comes the first.
    if (k > 0) h = h + 1 < wrapBound ? h + 1 : wrapTarget;
    TCustomer& member = *members[static_cast<size_t>(k)];
    bool left = false;
    const TPoint target = SeatTarget(member, *station, h, &left);
    member.MoveTo(target, left, walk);
    member.SetSeat(h);
    station->SetSeatOccupied(h, true);
  }
  SortMembers();
  // Seated by a command without a drag first, the party is at the table all the same.
  atTable = true;
  // On the bar, by the stools the party takes rather than by the whole group's.
  const TEatingStation::TSignPoints signs = station->GetSignsFor(start, h + 1);
  heartsPoint = signs.hearts;
  heartsVertical = false;
  orderBubblePoint = signs.orderBubble;
  position = station->GetPosition();
  centre = station->GetCenter();
  tableId = station->GetTableId();
  noiseScale = station->GetSeatCount() == 6 && station->IsTable() ? kSixSeatNoiseScale : 1.0f;
}

// The sitting offset is mirrored for a seat that faces left: a seat at x 100 with an offset of 8
// gives 92 instead of 108.
TPoint TParty::SeatTarget(const TCustomer& member, const TEatingStation& station, int seat,
                          bool* outLeft) {
  bool left = false;
  const TPoint seatPoint = station.GetSeatPoint(seat, &left);
  const TPoint offset = member.GetSitOffset();
  if (outLeft) *outLeft = left;
  return TPoint(left ? seatPoint.x - offset.x : seatPoint.x + offset.x, seatPoint.y + offset.y);
}

// Moves whoever sits on one seat to another. The station is const here, so its marks of taken
// seats are left to the caller.
void TParty::MoveMemberToSeat(int from, int to, const TEatingStation& station) {
  for (const auto& member : members) {
    if (member->GetSeat() != from) continue;
    bool left = false;
    const TPoint target = SeatTarget(*member, station, to, &left);
    member->MoveTo(target, left, true, TCustomer::kMoveOverSpeed);
    member->SetSeat(to);
  }
  SortMembers();
}

bool TParty::SitOnBench(TWaitingBench* bench, int heartBoost, float patienceFactor) {
  if (!bench) return false;
  // A bench that is taken refuses the party unless this party is already on it.
  if (!onBench && bench->IsOccupied()) return false;
  StopBoostFlash();
  onBench = true;
  bench->SetOccupied(true);
  const int n = static_cast<int>(members.size());
  // Smaller groups start further in: one or two members from seat 2, three to five from seat 1,
  // larger ones from seat 0.
  const int first = n <= 2 ? 2 : n <= 5 ? 1 : 0;
  for (int k = 0; k < n; ++k) {
    TCustomer& member = *members[static_cast<size_t>(k)];
    member.PlayStateAnimation(eOrdered);
    const TPoint seat = bench->GetSeatPoint(first + k);
    member.MoveTo(TPoint(seat.x - member.GetSitOffset().x, seat.y), true, false);
    member.SetSeat(first + k);
    member.PlayBabyMood(hearts >= 4);
  }
  SortMembers();
  // The state stays eWaiting on the bench. Marking the party as at a table keeps the mood changes
  // from putting its members back into the standing pose.
  atTable = true;
  const FW51::TRect area = bench->GetBounds();
  heartsPoint = TPoint(area.left + (area.right - area.left) / 2, area.bottom + 10);
  heartsVertical = true;
  if (heartBoost >= 1) AddMood(heartBoost, true);
  // Repeated calls compound. The running limit is not worked out again here, so the factor counts
  // from the next RefreshStateLimit or once the present limit runs out.
  if (patienceFactor != 1.0f) type.timing[eWaiting].mad *= patienceFactor;
  return true;
}

// Leaves atTable set, as the members are still in their sitting pose; PlaceInLine clears it if
// they go back to the line.
void TParty::LeaveBench(TWaitingBench* bench) {
  if (!onBench) return;
  onBench = false;
  if (bench) bench->SetOccupied(false);
  for (const auto& member : members) member->PlayBabyMood(false);
}

void TParty::SetHeartsPosition(int x, int y, bool vertical) {
  heartsPoint = TPoint(x, y);
  heartsVertical = vertical;
}

void TParty::DrawLegs() {
  for (const auto& member : members) member->DrawLegs();
}

bool TParty::AreLegsDrawnAt(const FW51::TVec2& point) const {
  return std::any_of(members.begin(), members.end(),
                     [&point](const auto& member) { return member->AreLegsDrawnAt(point); });
}

void TParty::Draw(TFloorDrawList*, bool foodOnTheWay) {
  const int request = GetRequestKind();
  for (size_t i = 0; i < drawOrder.size(); ++i) {
    // chosenMember is an index into drawOrder, not into members.
    drawOrder[i]->Draw(state, foodOnTheWay,
                       static_cast<int>(i) == chosenMember ? request : eNoRequest);
  }
}

void TParty::DrawSeat(int seat, bool foodOnTheWay) {
  const int request = GetRequestKind();
  for (size_t i = 0; i < drawOrder.size(); ++i) {
    if (drawOrder[i]->GetSeat() != seat) continue;
    drawOrder[i]->Draw(state, foodOnTheWay,
                       static_cast<int>(i) == chosenMember ? request : eNoRequest);
  }
}

bool TParty::IsSeatDrawnAt(int seat, const FW51::TVec2& point) const {
  const int request = GetRequestKind();
  for (size_t i = 0; i < drawOrder.size(); ++i) {
    if (drawOrder[i]->GetSeat() == seat &&
        drawOrder[i]->IsDrawnAt(point, state,
                                static_cast<int>(i) == chosenMember ? request : eNoRequest))
      return true;
  }
  return false;
}

// Walks through the heart icons and stops at the first one for which visit returns true. Drawing
// and hit testing both use it, so they agree on the places.
bool TParty::VisitHearts(
    const std::function<bool(const std::shared_ptr<FW51::TTexture>&, const TPoint&)>& visit) const {
  if (!heartArt) return false;
  const int step = static_cast<int>(heartsVertical ? heartArt->GetHeight() : heartArt->GetWidth());
  // Five icons whatever the count: a party out of hearts (walking out) shows them all empty.
  const int filled = hearts >= 1 ? (std::min(hearts, kMaxHearts) + 1) / 2 : 0;
  const int empty = kMaxHearts / 2 - filled;
  for (int i = 0; i < filled; ++i) {
    // The last filled icon sits on heartsPoint itself. In a row with four filled and a step of 20,
    // they stand 60, 40, 20 and 0 to its left.
    const int back = (filled - 1 - i) * step;
    const TPoint at = heartsVertical ? TPoint(heartsPoint.x, heartsPoint.y + back)
                                     : TPoint(heartsPoint.x - back, heartsPoint.y);
    if (visit(heartArt, at)) return true;
  }
  for (int j = 0; j < empty; ++j) {
    if (visit(emptyHeartArt, TPoint(heartsPoint.x - (filled + j) * step, heartsPoint.y)))
      return true;
  }
  return false;
}

void TParty::DrawHearts() {
  if (!heartArt) return;
  TFloorPass pass;
  VisitHearts([](const std::shared_ptr<FW51::TTexture>& art, const TPoint& at) {
    if (art) art->DrawAt(static_cast<float>(at.x), static_cast<float>(at.y), 1.0f, 1.0f, 0.0f, 0);
    return false;
  });
}

FW51::TRect TParty::GetHeartsBounds(const TPoint& point, bool vertical) {
  const std::shared_ptr<FW51::TTexture> art = FW51::TTexture::Get(kHeartArt);
  if (!art) return FW51::TRect();
  // With five places, a width of 20 and a point at x 100, the row runs from 10 to 110.
  const int w = static_cast<int>(art->GetWidth());
  const int h = static_cast<int>(art->GetHeight());
  const int places = kMaxHearts / 2;
  // Drawn centred on their points: the row runs left of the point, a column below it.
  FW51::TRect bounds(point.x - (places - 1) * w - w / 2, point.y - h / 2, point.x + w - w / 2,
                     point.y + h - h / 2);
  if (vertical) bounds.bottom += (places - 1) * h;
  return bounds;
}

bool TParty::AreSignsDrawnAt(const FW51::TVec2& point, bool withOrderBubble) const {
  if (VisitHearts([&point](const std::shared_ptr<FW51::TTexture>& art, const TPoint& at) {
        const FW51::TVec2 where(static_cast<float>(at.x), static_cast<float>(at.y));
        return art && art->IsDrawnAt(FW51::TDrawParams(where, 1.0f, 1.0f, 0), point);
      }))
    return true;
  if (!withOrderBubble || state != eReady || !order) return false;
  const auto x = static_cast<float>(orderBubblePoint.x);
  const auto y = static_cast<float>(orderBubblePoint.y);
  // Bubble and icon are tested at the same points DrawOrderBubble uses, including the lift, so a
  // change to one has to be made in both.
  return (orderBubbleArt &&
          orderBubbleArt->IsDrawnAt(FW51::TDrawParams(FW51::TVec2(x, y), 1.0f, 1.0f, 0), point)) ||
         order->IsIconDrawnAt(x, y - kOrderIconLift, 1.0f, point);
}

FW51::TRect TParty::GetOrderBubbleBounds() const {
  if (state != eReady || !order) return FW51::TRect();
  return CentredBounds(orderBubbleArt, orderBubblePoint);
}

void TParty::DrawOrderBubble() {
  if (state != eReady || !order) return;
  TFloorPass pass;
  const auto x = static_cast<float>(orderBubblePoint.x);
  const auto y = static_cast<float>(orderBubblePoint.y);
  if (orderBubbleArt) orderBubbleArt->DrawAt(x, y, 1.0f, 1.0f, 0.0f, 0);
  order->DrawIcon(x, y - kOrderIconLift, 1.0f);
}
