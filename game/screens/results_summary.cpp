/*
 * Copies the saved results of the session's current level into the page's named texts.
 * PostChildrenInit schedules the animation without delay, and each run of Animate reads the
 * session afresh and writes all ten texts, so nothing is cached and a change of level shows at the
 * next run.
 */
#include "game/screens/results_summary.h"

#include "game/session/game_session.h"
#include "game/session/lua_helpers.h"
#include "game/sim/level_manager.h"

namespace {

// The outline of the page's texts; the best score's is thinner.
constexpr int kOutline = 3;
constexpr int kBestScoreOutline = 2;

void Number(const char* name, int value, int outline = kOutline) {
  SetOutlinedNumber(name, value, 0, 0, 0, outline);
}

}  // namespace

void TResultsSummary::PostChildrenInit(const FW51::TWindowStyle& style) {
  FW51::TWindow::PostChildrenInit(style);
  ScheduleAnimation(0, FW51::TAnimTask::kAfterRun);
}

bool TResultsSummary::Animate() {
  const TGameSession* session = TGameSession::GetInstance();
  // True keeps the animation going, so the page fills once a session exists; until then the texts
  // stay untouched.
  if (!session) return true;
  int goal = 0;
  int expert = 0;
  {
    // Made anew at each run and needed only for the two goals.
    const TLevelManager levels(session->GetCurrentGameMode());
    goal = levels.GetGoal();
    expert = levels.GetExpertGoal();
  }
  const FW51::str restaurant = session->GetCurrentRestaurant();
  const int level = session->GetCurrentLevel();
  // Levels count from 0 in the session and from 1 on the page: index 1 shows as 2.
  Number("level", level + 1);
  Number("goal", goal);
  Number("expert", expert);
  SetOutlinedText("restaurant_name", session->GetCurrentRestaurantDisplayName(), 0, 0, 0, kOutline);
  Number("best_score_val", session->GetLevelScore(restaurant, level), kBestScoreOutline);
  Number("customers_served_val", session->GetLevelCustomersServed(restaurant, level));
  Number("customers_lost_val", session->GetLevelCustomersLost(restaurant, level));
  Number("results_max_chain_val", session->GetLevelMaxChain(restaurant, level));
  Number("results_color_matches_val", session->GetLevelColorMatches(restaurant, level));
  Number("results_orders_val", session->GetLevelOrders(restaurant, level));
  return true;
}
