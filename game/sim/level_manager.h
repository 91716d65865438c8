#pragma once
// What the level being played asks for, read from the current restaurant's level file: in story
// mode "<folder>levels/level_<nnn>.xml" (root "dataroot", level element "career"), in endless
// mode the definition of "<folder>levels/endless.xml" whose "level" is the current level + 1.
// So far the goal and expert scores; the schedule, layout, texts and options come with the
// floor's own work.
#include "core/xml_document.h"

class TLevelManager {
 public:
  // Reads the current restaurant's current level of the mode (0 story, 1 endless).
  explicit TLevelManager(int mode);
  TLevelManager(const TLevelManager&) = delete;
  TLevelManager& operator=(const TLevelManager&) = delete;

  // Points; 0 for a level that is missing.
  int GetGoal() const { return goal; }
  int GetExpertGoal() const { return expertGoal; }
  int GetMode() const { return mode; }

 private:
  void LoadLevelData();
  // Story: goal and expert (0 or missing: twice the goal; 100 while the session plays endless).
  void LoadCareerLevel();
  // Endless: the goal of the first stage; no expert score.
  void LoadEndlessLevel();

  int goal = 0;
  int expertGoal = 0;
  int mode = 0;
  FW51::TXmlDocument levelDocument;
  const TiXmlElement* levelElement = nullptr;
};
