/*
 * Lets a test run screen windows from small files it writes itself, on a clock it moves by hand.
 * SetUp makes the window types known, then Open writes a window file and has the script read it.
 * Step moves the time and updates the windows, while Touch and Tap send input through the shared
 * dispatcher. Strings and WritePng supply texts and pictures, which have to be in place before a
 * window looks for them.
 */
#include "game/testing/screens_test_support.h"

namespace screens_test {

template <class Base>
void ScreensTestOn<Base>::SetUp() {
  Base::SetUp();
  const struct {
    const char* typeName;
    FW51::TWindow::TCreateFunction create;
  } types[] = {
      {TPreLoader::kTypeName, &TPreLoader::Create},
      {TScreenFade::kTypeName, &TScreenFade::Create},
      {TSpriteWindow::kTypeName, &TSpriteWindow::Create},
      {TCrossSell::kTypeName, &TCrossSell::Create},
      {TActivityIndicator::kTypeName, &TActivityIndicator::Create},
      {TTwoPlayerWelcome::kTypeName, &TTwoPlayerWelcome::Create},
      {TGameLoader::kTypeName, &TGameLoader::Create},
      {TLockedLevels::kTypeName, &TLockedLevels::Create},
      {TComic::kTypeName, &TComic::Create},
      {TLevelIntroDoodle::kTypeName, &TLevelIntroDoodle::Create},
      {TAnimWindow::kTypeName, &TAnimWindow::Create},
      {THiscore::kTypeName, &THiscore::Create},
      {TChoosePlayer::kTypeName, &TChoosePlayer::Create},
      {TEnterName::kTypeName, &TEnterName::Create},
      {TLevelIntro::kTypeName, &TLevelIntro::Create},
      {TLevelOver::kTypeName, &TLevelOver::Create},
      {TLevelOverExpert::kTypeName, &TLevelOverExpert::Create},
      {TLevelOverDoodle::kTypeName, &TLevelOverDoodle::Create},
      {TChooseRestaurant::kTypeName, &TChooseRestaurant::Create},
      {TChooseRestaurantGoddess::kTypeName, &TChooseRestaurantGoddess::Create},
      {TMainMenu::kTypeName, &TMainMenu::Create},
      {TConnecting::kTypeName, &TConnecting::Create},
      {TConnectionFailed::kTypeName, &TConnectionFailed::Create},
      {TButtonsSlide::kTypeName, &TButtonsSlide::Create},
      {TResultsSummary::kTypeName, &TResultsSummary::Create},
      {TMapNelo::kTypeName, &TMapNelo::Create},
      {TMainMenuForegroundAnimations::kTypeName, &TMainMenuForegroundAnimations::Create},
      {TMainMenuMiddlegroundAnimations::kTypeName, &TMainMenuMiddlegroundAnimations::Create},
      {TMainMenuBackgroundAnimations::kTypeName, &TMainMenuBackgroundAnimations::Create},
      {TMainMenuTitleAnimations::kTypeName, &TMainMenuTitleAnimations::Create},
      {TMainMenuVidadUzivezAnimations::kTypeName, &TMainMenuVidadUzivezAnimations::Create},
      {TTextEditExtra::kTypeName, &TTextEditExtra::Create},
  };
  // The base depends on the template parameter, so its members are found only through this. A
  // screen type absent from the table is not registered here, and a window file that uses it needs
  // a row added.
  for (const auto& type : types) this->windows->RegisterWindowClass(type.typeName, type.create);
}

template <class Base>
void ScreensTestOn<Base>::Open(const std::string& file, const std::string& text) {
  this->Write(file, text);
  // The name sits between single quotes in the Lua text, so it must hold no quote or backslash of
  // its own.
  this->Eval("ReadFile('" + file + "')");
}

template <class Base>
void ScreensTestOn<Base>::Strings(const std::vector<std::pair<std::string, std::string>>& rows) {
  std::string file = "<?xml version=\"1.0\"?>\n<Workbook><Table>";
  for (const auto& [label, text] : rows) {
    // Labels and texts go in unescaped: a caller has to write an ampersand or a less-than sign as
    // its XML entity. Each call writes the same file name, so one call should carry all the rows a
    // test needs.
    file +=
        "<Row><Cell><Data>" + label + "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row>";
  }
  this->Write("screenstrings.xml", file + "</Table></Workbook>\n");
  ASSERT_TRUE(this->platform->GetStringTable()->Load("screenstrings.xml"));
}

template <class Base>
FW51::TRenderer* ScreensTestOn<Base>::StartRenderer(int width, int height) {
  FW51::TRenderer* renderer = FW51::TRenderer::GetInstance();
  renderer->OnSetting("initcache", "1");
  renderer->SetViewport(FW51::TRect(0, 0, width, height));
  renderer->PushClipRect(FW51::TRect(0, 0, width, height));
  this->root->SetSize(width, height);
  this->dialog->SetSize(width, height);
  return renderer;
}

template <class Base>
void ScreensTestOn<Base>::Step(uint32_t milliseconds) {
  // The clock moves first, so the update already sees the new time. The hook must still be held: a
  // test that has dropped now cannot call this.
  now->Advance(milliseconds);
  this->windows->Update();
}

template <class Base>
void ScreensTestOn<Base>::WritePng(const std::string& name, int width, int height,
                                   std::array<uint8_t, 4> colour) {
  kxtest::TImage image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) image.Set(x, y, colour);
  }
  const std::filesystem::path path = kxtest::AssetDir() + "/" + name + ".png";
  std::filesystem::create_directories(path.parent_path());
  ASSERT_TRUE(kxtest::SavePng(path.string(), image)) << name;
  // The file map is rebuilt after the file is saved, so that the new picture is in it. A failed
  // save returns before this, but ends only this method, not the calling test.
  FW51::ClearFileMap();
  FW51::BuildFileMap();
}

template <class Base>
bool ScreensTestOn<Base>::Touch(int phase, int x, int y, int id) {
  FW51::TEvent::TTouchInfo info;
  info.id = id;
  info.phase = phase;
  info.x = x;
  info.y = y;
  // With the clock held, touches without a Step between them carry the same time; both halves of a
  // Tap do.
  info.time = FW51::TClock::GetPlatformTime();
  FW51::TKxVectorList<FW51::TEvent::TTouchInfo> list;
  list.Add(info);
  return FW51::TTouchDispatcher::GetInstance()->Dispatch(list);
}

template <class Base>
void ScreensTestOn<Base>::Tap(int x, int y) {
  Touch(FW51::TEvent::TTouchInfo::kBegan, x, y);
  Touch(FW51::TEvent::TTouchInfo::kEnded, x, y);
}

template <class Base>
void ScreensTestOn<Base>::ResetTouches() {
  FW51::TTouchDispatcher* dispatcher = FW51::TTouchDispatcher::GetInstance();
  dispatcher->CancelAllTouches();
  FW51::TKxVectorList<FW51::TEvent::TTouchInfo> none;
  dispatcher->Dispatch(none);
  // Comes last, so that changes left pending by the cancellation and the empty dispatch are
  // applied before the next test.
  dispatcher->ApplyPendingChanges();
}

template <class Base>
bool ScreensTestOn<Base>::Traced(const std::string& text) const {
  return std::any_of(this->lines.begin(), this->lines.end(),
                     [&](const std::string& line) { return line.find(text) != std::string::npos; });
}

// The method bodies are in this source file, so a fixture on another base needs its own line here,
// or its tests will not link.
template class ScreensTestOn<session_test::SessionTest>;
template class ScreensTestOn<session_test::ProgressTest>;

}  // namespace screens_test
