#pragma once
// Test support of the text window, text edit and cross-sell tests: the text tests' fonts and
// files, a platform whose string table holds "strings.xml", a window manager with a root
// screen, the window script, and a dialog on top in which the tests build their windows.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/platform.h"
#include "core/string_table.h"
#include "script/lua_table.h"
#include "script/window_style.h"
#include "sprites/text_test_support.h"
#include "testing/engine_platform.h"
#include "windows/modal_window.h"
#include "windows/screen.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51::testing {

inline std::string StringFile(const char* label, const char* text) {
  return std::string("<?xml version=\"1.0\"?>\n<Workbook><Table><Row><Cell><Data>") + label +
         "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row></Table></Workbook>\n";
}

class TextWindowTest : public TextTest {
 protected:
  void SetUp() override {
    TextTest::SetUp();
    Write("strings.xml", StringFile("HELLO", "Hello"));
    platform = kxtest::MakePlatform(nullptr, nullptr, new TStringTable);
    platform->GetStringTable()->Load("strings.xml");
    windows = std::make_unique<TWindowManager>();
    root = new TScreen();
    windows->SetRootWindow(root);
    root->SetSize(1024, 768);
    script = new TWindowScript();
    windows->SetScript(script);
    dialog = new TModalWindow();
    dialog->SetName("dialog");
    windows->PushModal(dialog);
    dialog->SetSize(1024, 768);
    lines.clear();
  }
  void TearDown() override {
    windows.reset();
    platform.reset();
    TextTest::TearDown();
  }

  // A new window of the class under the parent (the dialog by default), initialised from a
  // Lua table constructor.
  template <class T>
  T* Make(const std::string& spec, TWindow* parent = nullptr) {
    auto* window = new T();
    (parent ? parent : dialog)->AddChild(window, true);
    script->DoLuaString(("return " + spec).c_str(), -1, 1);
    TLuaTable table(script->GetLuaState());
    TWindowStyle style(&table);
    window->Init(style);
    return window;
  }

  std::unique_ptr<TPlatform> platform;
  std::unique_ptr<TWindowManager> windows;
  TScreen* root = nullptr;
  TWindowScript* script = nullptr;
  TModalWindow* dialog = nullptr;
};

}  // namespace FW51::testing
