#include "game/sim/level_manager.h"

#include "core/str.h"
#include "game/session/game_session.h"
#include "game/session/xml_util.h"

namespace {

constexpr const char kCareerFile[] = "%slevels/level_%03d.xml";
constexpr const char kEndlessFile[] = "%slevels/endless.xml";
constexpr const char kDataRoot[] = "dataroot";
constexpr const char kCareer[] = "career";
constexpr const char kGoal[] = "goal";
constexpr const char kExpert[] = "expert";
constexpr const char kLevel[] = "level";
constexpr const char kFirstStageGoal[] = "goal1";
// The goal of a story level while the session plays endless.
constexpr int kEndlessCareerGoal = 100;

int ChildInt(const TiXmlElement* element, const char* name) {
  return element ? TXmlUtil::GetIntText(element->FirstChildElement(name)) : 0;
}

}  // namespace

TLevelManager::TLevelManager(int mode) : mode(mode) { LoadLevelData(); }

void TLevelManager::LoadLevelData() {
  levelElement = nullptr;
  if (mode == TGameSession::kEndlessMode) {
    LoadEndlessLevel();
  } else {
    LoadCareerLevel();
  }
}

void TLevelManager::LoadCareerLevel() {
  const TGameSession* session = TGameSession::GetInstance();
  if (session && session->GetLevelMode() == 0) {
    levelDocument.Clear();
    levelDocument.LoadFileByName(FW51::str::Format(kCareerFile,
                                                   session->GetCurrentRestaurantFolder().c_str(),
                                                   session->GetCurrentLevel() + 1));
  }
  const TiXmlElement* root = levelDocument.FirstChildElement(kDataRoot);
  levelElement = root ? root->FirstChildElement(kCareer) : nullptr;
  goal = ChildInt(levelElement, kGoal);
  expertGoal = ChildInt(levelElement, kExpert);
  if (expertGoal == 0) expertGoal = 2 * goal;
  if (session && session->GetCurrentGameMode() == TGameSession::kEndlessMode) {
    goal = kEndlessCareerGoal;
  }
}

void TLevelManager::LoadEndlessLevel() {
  const TGameSession* session = TGameSession::GetInstance();
  goal = 0;
  expertGoal = 0;
  if (!session || session->GetLevelMode() != 0) return;
  levelDocument.Clear();
  levelDocument.LoadFileByName(
      FW51::str::Format(kEndlessFile, session->GetCurrentRestaurantFolder().c_str()));
  const TiXmlElement* root = levelDocument.FirstChildElement(kDataRoot);
  for (const TiXmlElement* child = root ? root->FirstChildElement() : nullptr; child;
       child = child->NextSiblingElement()) {
    if (ChildInt(child, kLevel) == session->GetCurrentLevel() + 1) {
      levelElement = child;
      break;
    }
  }
  goal = ChildInt(levelElement, kFirstStageGoal);
}
