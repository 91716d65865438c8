#include "testing/test_display.h"

#include <SDL.h>

#include "platform/gl_view.h"

namespace kxtest {
namespace {

// Replaces the single display by the one given (a plain one for none), with the mode of the one
// it replaces; the GL context guard, released as the old display goes, is taken again when the
// view's context was current.
void Replace(std::unique_ptr<TTestDisplay> next) {
  const auto make = [&next] {
    next ? TTestDisplay::Install(std::move(next)) : TIPhoneDisplay::Create();
  };
  TIPhoneDisplay* was = TIPhoneDisplay::GetInstance();
  if (!was) {
    make();
    return;
  }
  const TScaledDisplayMode mode = *was->GetScaledDisplayMode();
  const TGLView* view = TGLView::getInstance();
  const bool held = view && SDL_GL_GetCurrentContext() == view->GetContext();
  TIPhoneDisplay::Destroy();
  make();
  if (held) TIPhoneDisplay::AcquireGLContext();
  TIPhoneDisplay::GetInstance()->SetScaledDisplayMode(mode);
}

}  // namespace

void TTestDisplay::Install(std::unique_ptr<TTestDisplay> display) {
  if (!TDisplay::GetInstance()) SetInstance(display.release());
}

TTestDisplay* TTestDisplay::Current() {
  return dynamic_cast<TTestDisplay*>(TIPhoneDisplay::GetInstance());
}

TScopedTestDisplay::TScopedTestDisplay(bool shown) {
  auto made = std::make_unique<TTestDisplay>(shown);
  display = made.get();
  Replace(std::move(made));
}

TScopedTestDisplay::~TScopedTestDisplay() {
  if (TTestDisplay::Current() == display) Replace(nullptr);
}

}  // namespace kxtest
