/*
 * Checks the options window, its two mute toggles and the options module against a preferences
 * store, a sound manager and the recorded game-state values. The fixture makes the sound manager
 * and both modules, and tests open the window by running a window file as a script. A toggle is
 * judged by the stored option, by the volume of its sound type and by the "Volume" status block it
 * reports. Prefs() reads the live store, while Saved() reads the file through a second store, so
 * comparing them shows whether a change was saved.
 */
#include "game/session/options.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/prefs.h"
#include "game/session/lua_helpers.h"
#include "game/session/options_module.h"
#include "game/session/profiles_module.h"
#include "game/testing/session_test_support.h"
#include "sound/sound_manager.h"
#include "windows/button.h"
#include "windows/event.h"

namespace {

using FW51::str;
using session_test::SessionTest;

// The effects button sits one window deeper than the music button, so finding it from the options
// window also needs a lookup that goes below direct children.
constexpr const char kOptionsFile[] = R"(
MakeDialog{
  Options{ name = 'options', w = 300, h = 200,
    Button{ name = 'musicmute', type = kToggle, w = 10, h = 10 },
    Window{ name = 'row',
      Button{ name = 'effectsmute', type = kToggle, w = 10, h = 10 },
    },
  },
})";

class OptionsTest : public SessionTest {
 protected:
  // The base set-up comes first because both modules register themselves while being constructed:
  // the window type with the window manager, the Lua globals with its script.
  void SetUp() override {
    SessionTest::SetUp();
    sound = std::make_unique<FW51::TSoundManager>();
    TOptionsModule::Create();
    TProfilesModule::Create();
    Write("windows/options.lua", kOptionsFile);
  }
  // Undoes the set-up backwards, so the modules go while the sound manager and the windows still
  // exist.
  void TearDown() override {
    TProfilesModule::Destroy();
    TOptionsModule::Destroy();
    sound.reset();
    SessionTest::TearDown();
  }

  static FW51::TPrefsBase& Prefs() { return *TProfilesModule::GetInstance()->GetPrefs(); }
  // The value as the saved file holds it.
  static std::string Saved(const char* key, int user) {
    return FW51::TPrefs(false).GetString(key, "<none>", user).c_str();
  }
  float Volume(int type) { return sound->GetTypeVolume(type); }
  // The "Volume" block one toggle reports.
  static std::vector<std::string> Block(const char* label, const char* value) {
    // The stamp is taken when the block is built, so expected and reported blocks match only under
    // the same clock.
    return {"begin-status=Volume", std::string("add-value=") + GetCurrentTimeStamp().c_str(),
            std::string("add-value=") + label, std::string("add-value=") + value,
            "end-status=Volume"};
  }
  // Opens the options window from the window file, as the game's scripts do.
  TOptions* Open() {
    Eval("ReadFile('windows/options.lua')");
    return FW51::window_cast<TOptions>(dialog->FindChild("options", -1));
  }

  std::unique_ptr<FW51::TSoundManager> sound;
};

TEST_F(OptionsTest, ToggleMusicMuteTwiceRestoresTheOptionAndReportsOffThenOn) {
  // Holds the clock still; otherwise the expected blocks, built after the toggles, could carry a
  // later second.
  TCurrentTimeHook now(ParseLocalTime("2013-12-31 23:59").value());
  TProfilesModule::GetInstance()->CreateNewUser("Ann");
  states->clear();
  ASSERT_NE(Open(), nullptr);
  // Drops whatever opening the window reported, so the comparison below starts with the first
  // toggle.
  states->clear();

  Call("ToggleMusicMute");
  // The fallback -9 is no option value, so getting 1 shows that the key is present.
  EXPECT_EQ(Prefs().GetInt("musicmute", -9, 0), 1);
  EXPECT_EQ(Volume(TOptionsModule::kMusicType), 0.0f);
  EXPECT_EQ(Volume(TOptionsModule::kEffectsType), 1.0f);
  EXPECT_EQ(Saved("musicmute", 0), "1");
  Call("ToggleMusicMute");
  EXPECT_EQ(Prefs().GetInt("musicmute", -9, 0), 0);
  EXPECT_EQ(Volume(TOptionsModule::kMusicType), 1.0f);

  // The text names the state of the sound, not of the option: going from 0 to 1 reports "Off",
  // going back reports "On".
  std::vector<std::string> expected = Block("Music", "Off");
  for (const std::string& line : Block("Music", "On")) expected.push_back(line);
  EXPECT_EQ(*states, expected);
  // Entry 0 is the begin-status line. The stamp's closing newline is part of the recorded value.
  EXPECT_EQ((*states)[1], "add-value=Tue Dec 31 23:59:00 2013\n");

  states->clear();
  Call("ToggleEffectsMute");
  EXPECT_EQ(Prefs().GetInt("effectsmute", -9, 0), 1);
  EXPECT_EQ(Volume(TOptionsModule::kEffectsType), 0.0f);
  EXPECT_EQ(*states, Block("Effect", "Off"));
}

TEST_F(OptionsTest, AStoredTwoIsNotMutedAndTogglesToOne) {
  // Saving is not needed here, since ApplyMuteSettings reads the live store. Only a stored 1
  // mutes, so 2 gives volume 1.
  Prefs().SetInt("effectsmute", 2, -1, false);
  Prefs().SetInt("musicmute", 1, -1, false);
  TOptionsModule::ApplyMuteSettings();
  EXPECT_EQ(Volume(TOptionsModule::kEffectsType), 1.0f);
  EXPECT_EQ(Volume(TOptionsModule::kMusicType), 0.0f);

  // Without a user the shared section holds the options.
  TOptions* options = Open();
  ASSERT_NE(options, nullptr);
  auto* effects = FW51::window_cast<FW51::TButton>(options->FindChild("effectsmute", -1));
  auto* music = FW51::window_cast<FW51::TButton>(options->FindChild("musicmute", -1));
  ASSERT_NE(effects, nullptr);
  ASSERT_NE(music, nullptr);
  EXPECT_FALSE(effects->GetToggleState());
  EXPECT_TRUE(music->GetToggleState());

  // Since 2 counts as not muted, the toggle moves it to 1 and not to 0.
  TOptions::ToggleEffectsMute();
  EXPECT_EQ(Prefs().GetInt("effectsmute", -9, -1), 1);
  EXPECT_EQ(Volume(TOptionsModule::kEffectsType), 0.0f);
}

TEST_F(OptionsTest, OpeningTheOptionsRestoresTheMasterVolumeAndClearsSoundOff) {
  TProfilesModule::GetInstance()->CreateNewUser("Ann");
  TProfilesModule::GetInstance()->CreateNewUser("Bo");
  // Bo was created last and is the current user, index 1. The flag is set without a save, so the
  // saved "0" below has to come from opening the window.
  Prefs().SetInt("soundoff", 1, 1, false);
  Prefs().SetInt("effectsmute", 1, 1, false);
  sound->SetMasterVolume(0.25f);
  TOptions* options = Open();
  ASSERT_NE(options, nullptr);
  EXPECT_STREQ(options->ClassName(), "TOptions");
  EXPECT_TRUE(options->IsKindOf(FW51::TWindow::ClassId()));
  EXPECT_FALSE(options->IsKindOf(FW51::TButton::ClassId()));
  EXPECT_EQ(sound->GetVolume(-1), 1.0f);
  EXPECT_EQ(Saved("soundoff", 1), "0");
  // Ann's section, index 0, still lacks the key: only the current user's flag is written.
  EXPECT_EQ(Saved("soundoff", 0), "<none>");
  EXPECT_TRUE(
      FW51::window_cast<FW51::TButton>(options->FindChild("effectsmute", -1))->GetToggleState());
}

TEST_F(OptionsTest, NewUsersTakeTheCurrentUsersOptions) {
  // With no user selected the shared section is the source of the copy: its 1 reaches Ann, and the
  // absent effects option becomes 0.
  Prefs().SetInt("musicmute", 1, -1, false);
  TProfilesModule::GetInstance()->CreateNewUser("Ann");
  EXPECT_EQ(Saved("musicmute", 0), "1");
  EXPECT_EQ(Saved("effectsmute", 0), "0");
  // Selecting a user applies that user's options.
  TProfilesModule::GetInstance()->CreateNewUser("Bo");
  // Bo inherited 1 from Ann; setting 0 makes the two users differ, so each selection below has to
  // change the volume.
  Prefs().SetInt("musicmute", 0, 1, false);
  TProfilesModule::GetInstance()->SetCurrentUser(0, false);
  EXPECT_EQ(Volume(TOptionsModule::kMusicType), 0.0f);
  TProfilesModule::GetInstance()->SetCurrentUser(1, false);
  EXPECT_EQ(Volume(TOptionsModule::kMusicType), 1.0f);
}

TEST_F(OptionsTest, TheModuleRegistersTheWindowTypeAndIgnoresEvents) {
  // The creator function's address serves as the identity of the window type, both in the registry
  // and as its class id.
  EXPECT_EQ(windows->FindWindowClass("Options"), &TOptions::Create);
  EXPECT_EQ(TOptions::ClassId(), reinterpret_cast<const void*>(&TOptions::Create));
  TEventHandler* handler = TOptionsModule::GetInstance();
  FW51::TEvent event;
  event.type = FW51::TEvent::kActivation;
  handler->OnEvent(event);
  // The toggles exist from the first window made on, and stay after it is gone.
  EXPECT_EQ(Eval("return type(ToggleMusicMute)"), "nil");
  delete TOptions::Create();
  EXPECT_EQ(Eval("return type(ToggleMusicMute)"), "function");
  EXPECT_EQ(Eval("return type(ToggleEffectsMute)"), "function");
}

}  // namespace
