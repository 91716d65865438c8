#include "game/sim/game.h"

#include "game/stations/station.h"

// The stations of this window's floor are numbered from 0.
TGame::TGame() { IStation::ResetIdCounter(); }

FW51::TWindow* TGame::Create() { return new TGame(); }

const void* TGame::ClassId() { return reinterpret_cast<const void*>(&TGame::Create); }

const char* TGame::ClassName() const { return "TGame"; }

bool TGame::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TGame::IsA(const void* classId) const { return IsKindOf(classId); }

// here once: the level manager answers whether its endless level has a further table layout.
bool TGame::HasNextLayout() const { return false; }

// here once: each hook below hands its values on to the floor (the level manager's next
// layout, the parties' patience, the bench, drink station and podium) once the floor exists.

void TGame::AddNextLayoutTables() { ++tuning.layoutsAdded; }

void TGame::SetHeroineSpeedMultiplier(float multiplier) {
  if (TNelo* nelo = GetCurrentHeroine()) nelo->SetSpeedMultiplier(multiplier);
}

void TGame::SetPatienceMultiplier(float multiplier) { tuning.patienceMultiplier = multiplier; }

void TGame::SetLinePatienceMultiplier(float multiplier) {
  tuning.linePatienceMultiplier = multiplier;
  tuning.maitreD = true;
}

void TGame::EnableBench(float patienceMultiplier, bool luxury) {
  tuning.benchEnabled = true;
  tuning.benchMultiplier = patienceMultiplier;
  tuning.benchLuxury = luxury;
}

void TGame::SetFoodReadyTime(float) {}

void TGame::EnableDrinkStation(float refreshSeconds, int moodPoints) {
  tuning.drinkStationEnabled = true;
  tuning.drinkRefreshSeconds = refreshSeconds;
  tuning.drinkMoodPoints = moodPoints;
}

void TGame::EnablePodium(float chargeSeconds, float activeSeconds, float delaySeconds,
                         int moodPoints, int parties) {
  tuning.podiumEnabled = true;
  tuning.podiumChargeSeconds = chargeSeconds;
  tuning.podiumActiveSeconds = activeSeconds;
  tuning.podiumDelaySeconds = delaySeconds;
  tuning.podiumMoodPoints = moodPoints;
  tuning.podiumParties = parties;
}
