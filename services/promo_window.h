#pragma once
// The identity every cross-promotion window class shares: class C derives from
// TPromoWindow<C, Base> and declares `static constexpr const char kClassName[]`. Its factory
// C::Create (registered under its window type) is its class id; IsKindOf accepts that id and
// whatever the engine base accepts.
#include "windows/window.h"

template <class C, class Base = FW51::TWindow>
class TPromoWindow : public Base {
 public:
  static FW51::TWindow* Create() { return new C(); }
  static const void* ClassId() { return reinterpret_cast<const void*>(&TPromoWindow::Create); }

  const char* ClassName() const override { return C::kClassName; }
  bool IsKindOf(const void* classId) const override {
    return classId == ClassId() || Base::IsKindOf(classId);
  }
  bool IsA(const void* classId) const override { return classId == ClassId(); }

 protected:
  TPromoWindow() = default;
  // For the windows that lie on the whole render surface.
  void SetDeviceRelative() {
    this->SetFlags(this->GetFlags() | FW51::TWindow::kFlagDeviceRelative);
  }
};
