#pragma once
// What every game screen class shares: its identity (TWindowIdentity, the game's window
// identity: class name, class id, kind tests and the factory that creates it by window type
// name), the design rectangle some screens state, and the display orientation screens lay
// themselves out for.
//
// A screen class C derives from TScreenIdentity<C> (or TScreenIdentity<C, Base> for an engine
// base other than FW51::TWindow) and declares `static constexpr const char* kClassName`.
#include <lua.hpp>

#include "core/rect.h"
#include "game/session/window_identity.h"

template <class C, class Base = FW51::TWindow>
using TScreenIdentity = TWindowIdentity<C, Base>;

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
