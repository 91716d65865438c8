#pragma once
// What every game window class shares: its identity (class name, class id, kind tests and the
// factory that creates it by window type name).
//
// A window class C derives from TWindowIdentity<C> (or TWindowIdentity<C, Base> for an engine
// base other than FW51::TWindow) and declares `static constexpr const char* kClassName`. Its
// class id is the address of its factory C::Create; IsKindOf accepts that id and
// FW51::TWindow's only, also for a class derived from another game window class, so kind tests
// never match an intermediate game class.
#include "windows/window.h"

template <class C, class Base = FW51::TWindow>
class TWindowIdentity : public Base {
 public:
  // The factory registered for the window type; its address is the class id.
  static FW51::TWindow* Create() { return new C(); }
  static const void* ClassId() { return reinterpret_cast<const void*>(&TWindowIdentity::Create); }

  const char* ClassName() const override { return C::kClassName; }
  bool IsKindOf(const void* classId) const override {
    return classId == ClassId() || classId == FW51::TWindow::ClassId();
  }
  bool IsA(const void* classId) const override { return IsKindOf(classId); }

 protected:
  using Base::Base;
};
