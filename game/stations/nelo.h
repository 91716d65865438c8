#pragma once
// The heroine, the waitress the player steers. Her walking speed is her base speed times a
// multiplier that the shoes upgrade sets and each level reset puts back to 1.
class TNelo {
 public:
  void ResetForLevel();

  float GetSpeedMultiplier() const { return speedMultiplier; }
  void SetSpeedMultiplier(float multiplier) { speedMultiplier = multiplier; }

 private:
  float speedMultiplier = 1.0f;
};
