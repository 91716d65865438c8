#pragma once
// A client of a real X server, for the tests that run the program under their own Xvfb: finds a
// window by its title, reads its picture, sizes it, and puts plain windows of its own over
// others, as another program on the desktop would.
#include <cstdint>
#include <string>

#include "testing/image_compare.h"

struct _XDisplay;

namespace kxtest {

class TXClient {
 public:
  // Connects to the display (":N"); IsOpen tells whether it could.
  explicit TXClient(const std::string& display);
  ~TXClient();
  TXClient(const TXClient&) = delete;
  TXClient& operator=(const TXClient&) = delete;

  bool IsOpen() const { return mDisplay != nullptr; }

  // The first window, depth first under the root, whose name is the title; 0 when none.
  unsigned long FindWindow(const std::string& title) const;
  // What the screen shows of the window, at its size: RGBA, alpha 255; empty when it cannot be
  // read (a window reaching past the screen's edge cannot).
  TImage Capture(unsigned long window) const;
  // The window's size, as the server has it.
  void GetSize(unsigned long window, int& width, int& height) const;
  // Asks the server to place and size the window (with no window manager it takes them at
  // once).
  void Place(unsigned long window, int x, int y, int width, int height) const;

  // Gives the window the keyboard focus, as a window manager does when a window is clicked;
  // when the window goes, the focus goes to the root.
  void Focus(unsigned long window) const;

  // A window of one colour (0xRRGGBB) at the rectangle of the screen, mapped above the others;
  // Remove unmaps and destroys it, which uncovers what lay beneath.
  unsigned long Cover(int x, int y, int width, int height, uint32_t rgb) const;
  void Remove(unsigned long window) const;

 private:
  _XDisplay* mDisplay = nullptr;
};

}  // namespace kxtest
