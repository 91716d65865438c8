/*
 * Keeps the chosen cursor picture and the platform's pointer in step. The constructor, SetCursor
 * and Apply all reach the platform through HandOver, which does nothing without a platform. The
 * cursor and its listener can end in either order: whichever goes first clears the link between
 * them, so the listener is not deleted twice.
 */
#include "game/screens/mouse_cursor.h"

#include "core/platform.h"
#include "core/str.h"
#include "core/system.h"
#include "render/texture.h"

namespace {

constexpr const char kBadIndex[] = "TMouseCursor::SetCursor: no cursor picture %d; ignored";

TMouseCursor* gInstance = nullptr;

}  // namespace

MouseTextureListener::~MouseTextureListener() {
  if (gInstance && gInstance->listener == this) gInstance->listener = nullptr;
}

bool MouseTextureListener::IsDue(int) { return true; }

bool MouseTextureListener::DoTask() {
  if (gInstance) gInstance->Apply();
  return true;
}

TMouseCursor* TMouseCursor::GetInstance() {
  if (!gInstance) {
    gInstance = new TMouseCursor();
    // Added once the instance is reachable, so a listener run at once finds it.
    gInstance->listener = new MouseTextureListener();
    if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance()) {
      platform->AddListenerTask(gInstance->listener);
    } else {
      // The listener's destructor finds gInstance and nulls its listener field, so no dangling
      // pointer stays behind.
      delete gInstance->listener;
    }
  }
  return gInstance;
}

void TMouseCursor::DestroyInstance() {
  delete gInstance;
  gInstance = nullptr;
}

TMouseCursor::TMouseCursor() {
  for (int i = 0; i < kPictureCount; ++i) pictures[i] = FW51::TTexture::Get(kPictureNames[i]);
  HandOver(kArrow);
}

TMouseCursor::~TMouseCursor() {
  if (!listener) return;
  FW51::TPlatform* platform = FW51::TPlatform::GetInstance();
  // Deleted here only if the platform gave the listener back; otherwise it is not this object's to
  // delete.
  if (platform && platform->RemoveListenerTask(listener)) delete listener;
  listener = nullptr;
}

void TMouseCursor::SetCursor(int index) {
  if (index < 0 || index >= kPictureCount) {
    FW51::TSystem::DebugOut(FW51::str::Format(kBadIndex, index));
    return;
  }
  // Counted before the comparison, so choosing the current picture again still counts.
  ++choices;
  if (index == current) return;
  HandOver(index);
  current = index;
}

void TMouseCursor::AdvanceClick() {
  if (current == kClick) SetCursor(kClick2);
}

void TMouseCursor::Apply() { HandOver(current); }

void TMouseCursor::HandOver(int index) {
  if (FW51::TPlatform* platform = FW51::TPlatform::GetInstance()) {
    platform->SetCursor(pictures[index], kHotSpotX, kHotSpotY);
  }
}
