// The game's program entry. Until the platform shell exists it runs the engine's start-up step
// (build banner, device settings, settings file) and leaves cleanly.
#include "core/platform.h"

int main() {
  FW51::TPlatform::StartUp();
  return 0;
}
