#pragma once
// What every game screen class shares: its identity (class name, class id, kind tests and the
// factory that creates it by window type name), the design rectangle some screens state, and
// the display orientation screens lay themselves out for.
//
// A screen class C derives from TScreenIdentity<C> (or TScreenIdentity<C, Base> for an engine
// base other than FW51::TWindow) and declares `static constexpr const char* kClassName`. Its
// class id is the address of its factory C::Create; IsKindOf accepts that id and
// FW51::TWindow's only, also for a screen derived from another screen class, so kind tests
// never match an intermediate game class.
#include <lua.hpp>

#include "core/rect.h"
#include "windows/window.h"

template <class C, class Base = FW51::TWindow>
class TScreenIdentity : public Base {
 public:
  // The factory registered for the window type; its address is the class id.
  static FW51::TWindow* Create() { return new C(); }
  static const void* ClassId() { return reinterpret_cast<const void*>(&TScreenIdentity::Create); }

  const char* ClassName() const override { return C::kClassName; }
  bool IsKindOf(const void* classId) const override {
    return classId == ClassId() || classId == FW51::TWindow::ClassId();
  }
  bool IsA(const void* classId) const override { return IsKindOf(classId); }

 protected:
  using Base::Base;
};

// Writes the rectangle to a non-null pointer and answers true; false for a null one.
bool WriteDesignRect(FW51::TRect* out, const FW51::TRect& rect);

// The design space of the full-screen screens.
inline constexpr FW51::TRect kScreenDesignRect{0, 0, 1024, 768};

// The display orientation flag, the last word of the display mode: 0 portrait, 1 landscape (2,
// any orientation, is laid out as landscape by the screens, which test for 0 only).
int GetDisplayOrientation();

// The Lua state of the window manager's script, where screens bind their globals; null without
// a window manager or script.
lua_State* GetWindowScriptState();

// Marks the window manager's screen for redrawing; nothing without a window manager.
void InvalidateScreens();
