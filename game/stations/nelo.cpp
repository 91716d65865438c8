#include "game/stations/nelo.h"

void TNelo::ResetForLevel() { speedMultiplier = 1.0f; }
