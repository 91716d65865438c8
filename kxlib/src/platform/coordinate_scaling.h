#pragma once
// Script coordinates, written for a double-density screen, on this screen.

namespace FW51 {

// The value times the screen's content scale over 2 (over 1 with "kludgedoublescaling"),
// rounded half away from zero, and halved once more on a 2.0 screen without "dualresolution";
// unchanged with "scaling_disabled". The content scale and the double-scaling flag are read at
// the first call and kept.
int ScaleCoordinate(int value);
// Forgets the kept scale so that the next call reads it again (tests).
void ResetCoordinateScaling();

}  // namespace FW51
