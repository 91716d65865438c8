#include "game/sim/coin_jar.h"

FW51::TWindow* TCoinJar::Create() { return new TCoinJar(); }

const void* TCoinJar::ClassId() { return reinterpret_cast<const void*>(&TCoinJar::Create); }

const char* TCoinJar::ClassName() const { return "TCoinJar"; }

bool TCoinJar::IsKindOf(const void* classId) const {
  return classId == ClassId() || TWindow::IsKindOf(classId);
}

bool TCoinJar::IsA(const void* classId) const { return IsKindOf(classId); }
