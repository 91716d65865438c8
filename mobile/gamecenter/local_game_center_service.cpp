/*
 * Answers requests on the spot: the completion runs on the caller's thread, before the request
 * returns, with empty results and one shared error. A caller must have its own state ready before
 * it asks, since its completion may run inside that very call. An empty completion is skipped,
 * because calling an empty std::function throws.
 */
#include "mobile/gamecenter/local_game_center_service.h"

namespace {

constexpr const char* kNotAvailableText = "No game centre on this system";

}  // namespace

// Code 3 in kDomain, so IsCancelled(), which wants code 2 there, answers false.
TGameCenterError TLocalGameCenterService::NotAvailable() {
  return {TGameCenterError::kDomain, TGameCenterError::kNotAvailable, kNotAvailableText};
}

void TLocalGameCenterService::Authenticate(TDone done) {
  if (done) done(NotAvailable());
}

void TLocalGameCenterService::LoadCategories(TCategoriesDone done) {
  if (done) done({}, NotAvailable());
}

// No local score is also the answer for a player without one; only the error tells the two apart.
void TLocalGameCenterService::LoadScores(const FW51::str&, int, int, TScoresDone done) {
  if (done) done({}, std::nullopt, NotAvailable());
}

void TLocalGameCenterService::ReportScore(const TGameCenterScore&, TDone done) {
  if (done) done(NotAvailable());
}

void TLocalGameCenterService::LoadPlayers(const std::vector<FW51::str>&, TPlayersDone done) {
  if (done) done({}, NotAvailable());
}

void TLocalGameCenterService::LoadFriends(TPlayersDone done) {
  if (done) done({}, NotAvailable());
}

void TLocalGameCenterService::ReportAchievement(const TGameCenterAchievement&, TDone done) {
  if (done) done(NotAvailable());
}

void TLocalGameCenterService::ResetAchievements(TDone done) {
  if (done) done(NotAvailable());
}

void TLocalGameCenterService::LoadAchievements(TAchievementsDone done) {
  if (done) done({}, NotAvailable());
}

void TLocalGameCenterService::LoadAchievementDescriptions(TDescriptionsDone done) {
  if (done) done({}, NotAvailable());
}

// didFinish is dropped without being run, so after false the caller must not wait for it.
bool TLocalGameCenterService::PresentScreen(const std::shared_ptr<TGameCenterScreen>&,
                                            std::function<void()>) {
  return false;
}
