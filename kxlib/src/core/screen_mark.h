#pragma once
// The process's mark that something shown changed since the last drawn frame. What lies below
// the windows (sprites, figures drawn at a place of their own) sets it when what it shows
// changes; the window manager reads it beside its own mark and clears it when it draws a frame.
// Setting it costs one store, so a change marks it every time. Main thread only.
namespace FW51 {

class TScreenMark {
 public:
  static void Set() { marked = true; }
  static bool IsSet() { return marked; }
  static void Clear() { marked = false; }

 private:
  static inline bool marked = false;
};

}  // namespace FW51
