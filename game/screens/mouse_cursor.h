#pragma once
// The pointer cursor picture the platform shows: an arrow, an open hand, a grabbing hand and
// two click pictures, chosen by index. One process-wide instance, made on first use; it hands
// its current picture to the platform again whenever the platform runs its listener tasks.
#include <array>
#include <memory>

#include "script/task.h"

namespace FW51 {
class TTexture;
}

class TMouseCursor;

// The cursor's listener task: due whenever the listener list runs; hands the current picture
// over again. The platform's listener list owns it.
class MouseTextureListener : public FW51::TTask {
 public:
  // Tells the cursor that its listener is gone.
  ~MouseTextureListener() override;
  bool IsDue(int pass) override;
  bool DoTask() override;
};

class TMouseCursor {
 public:
  static constexpr int kArrow = 0;
  static constexpr int kOpen = 1;
  static constexpr int kGrab = 2;
  static constexpr int kClick = 3;
  static constexpr int kClick2 = 4;
  static constexpr int kPictureCount = 5;
  // The picture names, by index.
  static constexpr std::array<const char*, kPictureCount> kPictureNames = {
      "cursor/arrow", "cursor/open", "cursor/grab", "cursor/click", "cursor/click2"};
  // Where the picture's pointing pixel lies.
  static constexpr int kHotSpotX = 1;
  static constexpr int kHotSpotY = 1;

  // The instance, made on the first call (its pictures loaded, the arrow shown, its listener
  // added to the platform).
  static TMouseCursor* GetInstance();
  // Forgets the instance and takes its listener back from the platform (tests, and a shutdown
  // that ends the platform's services first).
  static void DestroyInstance();

  // Shows picture [index] unless it is the current one; an index outside 0 to 4 is traced and
  // ignored.
  void SetCursor(int index);
  // From the first click picture to the second; nothing for any other current picture.
  void AdvanceClick();
  // Hands the current picture to the platform again.
  void Apply();

  int GetCurrent() const { return current; }
  // How many times a picture was chosen (SetCursor with a valid index, the current one too):
  // tells whether anything chose one while an event was handled.
  unsigned GetChoices() const { return choices; }
  const std::shared_ptr<FW51::TTexture>& GetPicture(int index) const { return pictures[index]; }

  TMouseCursor(const TMouseCursor&) = delete;
  TMouseCursor& operator=(const TMouseCursor&) = delete;

 private:
  friend class MouseTextureListener;

  TMouseCursor();
  ~TMouseCursor();
  void HandOver(int index);

  // A picture that failed to load stays null and is handed over all the same.
  std::array<std::shared_ptr<FW51::TTexture>, kPictureCount> pictures;
  int current = kArrow;
  unsigned choices = 0;
  // Owned by the platform's listener list once added; cleared when the list deletes it.
  MouseTextureListener* listener = nullptr;
};
