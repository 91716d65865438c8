/*
 * Talks to an X server over a connection of its own and returns plain values to the tests. Windows
 * are found by walking the server's tree, and captures are converted from the server's pixel
 * layout to RGBA. Calls that change a window end with a sync, so the server has handled them when
 * they return. Failed requests are swallowed by an error handler set for the whole process.
 */
#include "testing/x_client.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace kxtest {
namespace {

// Where the channel's bits of a TrueColor pixel start, and their count.
void MaskShift(unsigned long mask, int& shift, int& bits) {
  // A mask of 0xFF00 gives shift 8 and 8 bits.
  shift = 0;
  bits = 0;
  // Without a set bit the first loop below would never end.
  if (mask == 0) return;
  while (!(mask & 1)) {
    mask >>= 1;
    ++shift;
  }
  while (mask & 1) {
    mask >>= 1;
    ++bits;
  }
}

uint8_t Channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  int bits = 0;
  MaskShift(mask, shift, bits);
  if (bits == 0) return 0;
  const unsigned long value = (pixel & mask) >> shift;
  const unsigned long top = (1ul << bits) - 1;
  // Stretches the channel to 0..255 whatever its width: with 5 bits, 31 becomes 255 and 16 becomes
  // 131.
  return static_cast<uint8_t>(value * 255 / top);
}

// Tests the window itself before its children, and the title must match the whole name. The name
// and the child list are allocated by Xlib and freed here on each level.
Window Find(Display* display, Window window, const std::string& title) {
  char* name = nullptr;
  if (XFetchName(display, window, &name) && name) {
    const bool match = title == name;
    XFree(name);
    if (match) return window;
  }
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (!XQueryTree(display, window, &root, &parent, &children, &count)) return 0;
  Window found = 0;
  for (unsigned int i = 0; i < count && !found; ++i) found = Find(display, children[i], title);
  if (children) XFree(children);
  return found;
}

// A failed request (a window gone, a picture past the screen's edge) answers nothing; Xlib's own
// handler would end the process.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

}  // namespace

TXClient::TXClient(const std::string& display) : mDisplay(XOpenDisplay(display.c_str())) {
  // Xlib keeps one handler per process, so this one serves every connection and stays in place
  // after the client is gone.
  XSetErrorHandler(&IgnoreError);
}

TXClient::~TXClient() {
  if (mDisplay) XCloseDisplay(mDisplay);
}

unsigned long TXClient::FindWindow(const std::string& title) const {
  if (!mDisplay) return 0;
  return Find(mDisplay, DefaultRootWindow(mDisplay), title);
}

void TXClient::GetSize(unsigned long window, int& width, int& height) const {
  width = 0;
  height = 0;
  XWindowAttributes attributes;
  if (!mDisplay || !XGetWindowAttributes(mDisplay, window, &attributes)) return;
  width = attributes.width;
  height = attributes.height;
}

TImage TXClient::Capture(unsigned long window) const {
  int width = 0;
  int height = 0;
  // Leaves the size at 0 when there is no connection or no such window, so the check below also
  // keeps a null display away from XGetImage.
  GetSize(window, width, height);
  if (width <= 0 || height <= 0) return TImage();
  XImage* image = XGetImage(mDisplay, window, 0, 0, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return TImage();
  TImage picture(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      picture.Set(x, y,
                  {Channel(pixel, image->red_mask), Channel(pixel, image->green_mask),
                   Channel(pixel, image->blue_mask), 255});
    }
  }
  // Frees the pixel data together with the image.
  XDestroyImage(image);
  return picture;
}

void TXClient::Place(unsigned long window, int x, int y, int width, int height) const {
  if (!mDisplay) return;
  XMoveResizeWindow(mDisplay, window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  // Xlib buffers requests; the sync sends them and waits until the server has processed them, so a
  // capture made next is not ahead of the move.
  XSync(mDisplay, False);
}

void TXClient::Focus(unsigned long window) const {
  if (!mDisplay) return;
  XSetInputFocus(mDisplay, window, RevertToPointerRoot, CurrentTime);
  XSync(mDisplay, False);
}

unsigned long TXClient::Cover(int x, int y, int width, int height, uint32_t rgb) const {
  if (!mDisplay) return 0;
  const int screen = DefaultScreen(mDisplay);
  XSetWindowAttributes attributes;
  // The colour is used as the pixel value as it stands, which fits a TrueColor screen with red in
  // the high byte.
  attributes.background_pixel = rgb;
  // Placed where asked, whatever a window manager would do.
  attributes.override_redirect = True;
  const Window window =
      XCreateWindow(mDisplay, RootWindow(mDisplay, screen), x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height), 0, CopyFromParent, InputOutput, CopyFromParent,
                    CWBackPixel | CWOverrideRedirect, &attributes);
  XMapRaised(mDisplay, window);
  XSync(mDisplay, False);
  return window;
}

void TXClient::Remove(unsigned long window) const {
  // Accepts the 0 that Cover returns without a connection.
  if (!mDisplay || !window) return;
  XUnmapWindow(mDisplay, window);
  XDestroyWindow(mDisplay, window);
  XSync(mDisplay, False);
}

}  // namespace kxtest
