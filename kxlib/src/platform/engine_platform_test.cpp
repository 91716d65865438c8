/*
 * Drives the platform object over real folders, while settings, file map, folder roots and game
 * state are statics that outlive a single test. The fixture therefore resets them before and after
 * each test. A typical test writes its files and settings first, builds a platform over fresh
 * services, because construction is what reads them, and then checks settings, file lookups or
 * trace lines. StartUp and the setting reactions are static and are tested without an instance.
 */
#include "platform/engine_platform.h"
#include "core/platform.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_manager.h"
#include "core/encrypt.h"
#include "core/file.h"
#include "core/string_table.h"
#include "core/system.h"
#include "core/wall_clock.h"
#include "platform/iphone_display.h"
#include "platform/platform_data.h"
#include "render/test_texture.h"
#include "render/texture.h"
#include "script/task.h"
#include "sound/sound_data_source.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"
#include "windows/game_state.h"

namespace FW51 {
namespace {

std::string ComputerId() {
  FW51::str id;
  FW51::BuildComputerId(id);
  return id.c_str();
}

// Serves both sides: Enciphered makes codes with it by default, and the tests store it in the
// encryptionkey setting so that those codes can be deciphered.
constexpr const char kKey[] = "TmVsbyB0YWJsZSBzdG9yZWQtZGF0YSBrZXkgZm9yIHRlc3RzIG9ubHkh";

// Collects the trace lines written while it lives. The hook captures this, so the object has to
// stay where it was built.
class TraceLog {
 public:
  bool Contains(std::string_view part) const {
    for (const std::string& line : lines) {
      if (line.find(part) != std::string::npos) return true;
    }
    return false;
  }
  std::vector<std::string> lines;

 private:
  // Must stay declared after lines: members are built in order and destroyed in reverse, so the
  // vector exists for as long as the hook can append to it. The line is copied into a string
  // because a string_view owns no text.
  TSystem::TDebugOutHook mHook{[this](std::string_view line) { lines.emplace_back(line); }};
};

// The fallback tells a setting that was never written from one written as empty, a difference
// several tests depend on.
std::string Setting(const char* name) { return TPlatform::GetSetting(name, "<absent>").c_str(); }

// The cheat code for a text: enciphered with the key, as base64.
std::string Enciphered(const std::string& text, const char* key = kKey) {
  TEncrypt cipher(key);
  // Called twice: without a buffer the cipher only returns the size it needs, then it fills a
  // buffer of that size.
  const int size = cipher.Encrypt(text.data(), static_cast<int>(text.size()), nullptr, 0, 1);
  std::string code(static_cast<size_t>(size), '\0');
  cipher.Encrypt(text.data(), static_cast<int>(text.size()), code.data(), size, 1);
  // The size has to cover a closing zero, and cutting at the first zero leaves the bare text. With
  // no zero in the buffer, find would return npos and resize would throw.
  code.resize(code.find('\0'));
  return code;
}

// Counts its runs and its deletion.
class CountingTask : public TTask {
 public:
  // The counters belong to the test, so they can still be read after the task is deleted; they
  // have to outlive it.
  CountingTask(int& runs, int& deletions) : mRuns(runs), mDeletions(deletions) {}
  ~CountingTask() override { ++mDeletions; }
  bool IsDue(int) override { return true; }
  bool DoTask() override {
    ++mRuns;
    // True keeps the task in its list after the run, which the listener test checks with Contains.
    return true;
  }

 private:
  int& mRuns;
  int& mDeletions;
};

class PlatformTest : public ::testing::Test {
 protected:
  // Resetting on both sides gives a clean start after whatever ran earlier in the process and
  // leaves nothing behind for the next test.
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  // The game state and its handlers (a first-peek platform adds one) outlive a platform.
  static void Reset() {
    TGameState::DestroyInstance();
    TPlatform::ClearSettings();
    ClearFileMap();
    ParseExclusionList("-*", 1);
    SetFirstPeek(false);
    const TFolderRoots roots = GetDefaultFolderRoots();
    // Empties the roots that an earlier platform has set; just the asset root gets its default
    // back, so the user, common and cache roots appear only once a test makes a platform.
    SetFolderRoots(str(), str(), str(), str());
    SetAssetRoot(roots.assets);
  }

  // A platform over fresh services, as the shell makes it.
  static std::unique_ptr<TEnginePlatform> MakePlatform(const char* commandLine = "") {
    auto* data = new TPlatformData(nullptr, new TAssetManager, new TStringTable);
    // Has to be set before the platform is built, since the options become settings during
    // construction. The platform owns the data from then on, so nothing is deleted here.
    data->commandLine = commandLine;
    return std::make_unique<TEnginePlatform>(data);
  }

  // Returns void because ASSERT_TRUE needs it. A failed write ends this helper but not the test
  // that called it.
  static void WriteAsset(const std::string& name, const std::string& text) {
    ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, text));
  }
};

TEST_F(PlatformTest, StartUpTracesTheBannerAndLoadsTheSettingsFile) {
  WriteAsset("settings.xml",
             "<?xml version=\"1.0\"?>\n<settings>\n  <a>1</a>\n  <empty/>\n  <a>2</a>\n"
             "  <windowtitle>Nelo</windowtitle>\n</settings>\n");
  TraceLog log;
  TEnginePlatform::StartUp();
  ASSERT_FALSE(log.lines.empty());
  EXPECT_EQ(log.lines.front(), "Fernwick build version 5.1.45.0");
  // The file holds a twice and its children are applied in order, so 2 replaces 1. The empty
  // element makes a setting with empty text, not a missing one.
  EXPECT_EQ(Setting("a"), "2");
  EXPECT_EQ(Setting("empty"), "");
  EXPECT_EQ(Setting("windowtitle"), "Nelo");
  // The file does not mention cheat mode, so this value comes from a step after the load. The next
  // test uses its absence to show that a failed load stops there.
  EXPECT_EQ(Setting("cheatmode"), "0");
  EXPECT_EQ(Setting("device.systemName"), "Linux");
  EXPECT_EQ(Setting("device.uniqueIdentifier"), std::string(TSystem::GetDeviceId().c_str()));
}

TEST_F(PlatformTest, MissingOrMalformedSettingsFileIsOneTraceLine) {
  // The empty optional means no file at all; the other text breaks off inside its closing tag. The
  // missing case has to come first, since the loop does not remove the file that the second one
  // writes.
  for (const std::optional<std::string>& file :
       {std::optional<std::string>(), std::optional<std::string>("<settings><a>1</settings")}) {
    TPlatform::ClearSettings();
    if (file) WriteAsset("settings.xml", *file);
    TraceLog log;
    TEnginePlatform::StartUp();
    // The banner comes first and the failure second. The failure is compared as a prefix, so any
    // detail after "not loaded" may vary.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_EQ(log.lines[1].find("StartUp: settings file ::" + kxtest::AssetDir() +
                                "/settings.xml not loaded"),
              0u)
        << log.lines[1];
    // Nothing after the file is done: no cheat mode, no settings.
    EXPECT_EQ(Setting("cheatmode"), "<absent>");
    EXPECT_EQ(Setting("a"), "<absent>");
  }
}

TEST_F(PlatformTest, ConstructorTracesNameAndVersionAndFixesTheMemorySettings) {
  TPlatform::SetSetting("memorymax", "5");
  TPlatform::SetSetting("virtualvram", "7");
  TraceLog log;
  auto platform = MakePlatform();
  // The 5 and 7 written beforehand do not survive construction. The fixed values are 512 times
  // 1048576 and 52 times 1048576.
  EXPECT_EQ(Setting("memorymax"), "536870912");
  EXPECT_EQ(Setting("virtualvram"), "54525952");
  const std::string name = TSystem::GetGameName().c_str();
  EXPECT_EQ(name, std::string(KX_GAME_NAME));
  EXPECT_TRUE(log.Contains(name + ", version " + KX_GAME_VERSION + "."));
  EXPECT_EQ(Setting("gamename"), name);
  EXPECT_EQ(Setting("version"), KX_GAME_VERSION);
}

TEST_F(PlatformTest, GameNameSettingIsKept) {
  // Unlike the memory settings, a name that is present before construction wins over the built-in
  // one, in the trace line as well as in the setting.
  TPlatform::SetSetting("gamename", "custom");
  TraceLog log;
  auto platform = MakePlatform();
  EXPECT_TRUE(log.Contains(std::string("custom, version ") + KX_GAME_VERSION + "."));
  EXPECT_EQ(Setting("gamename"), "custom");
}

TEST_F(PlatformTest, CommandLineOptionsBecomeSettings) {
  // The URL runs from behind "-url=" to the next space, so the first line gives abc. A later
  // equals sign does not end it, as a?b=c shows.
  const struct {
    const char* line;
    const char* url;
    const char* stringTest;
  } cases[] = {
      {"x -url=abc y", "abc", "<absent>"},
      {"x y", "<absent>", "<absent>"},
      {"game -url=http://host/a?b=c", "http://host/a?b=c", "<absent>"},
      {"--stringtest x", "<absent>", "1"},
      // With a URL only its text is searched for the other option.
      {"--stringtest -url=abc", "abc", "<absent>"},
      {"-url=abc--stringtest y", "abc--stringtest", "1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    // Each line gets its own platform, whose teardown empties the settings. Otherwise the URL of
    // one line would still be there for the next, which may expect none.
    auto platform = MakePlatform(c.line);
    EXPECT_EQ(Setting("downloadurl"), c.url);
    EXPECT_EQ(Setting("stringtest"), c.stringTest);
    platform.reset();
  }
}

TEST_F(PlatformTest, CheatModeFollowsTheCodeTheKeyAndTheComputerId) {
  // With neither StartUp nor a platform in this test, the reactions have to be installed by hand,
  // or the writes below would leave cheatmode unset.
  TEnginePlatform::InstallSettingReactions();
  // The whole id has to match: the code made for ABCDEFGHIJKLMNOQ differs from the id in its last
  // letter alone and still gives 0. A failed check writes 0 and does not leave the setting absent.
  const struct {
    const char* name;
    std::string code;
    std::string key;
    std::string computerId;
    const char* cheatMode;
  } cases[] = {
      {"code of the id", Enciphered("ABCDEFGHIJKLMNOP"), kKey, "ABCDEFGHIJKLMNOP", "1"},
      {"no key", Enciphered("ABCDEFGHIJKLMNOP"), "", "ABCDEFGHIJKLMNOP", "0"},
      {"no code", "", kKey, "ABCDEFGHIJKLMNOP", "0"},
      {"code of another id", Enciphered("ABCDEFGHIJKLMNOQ"), kKey, "ABCDEFGHIJKLMNOP", "0"},
      {"not a code", "!!!!", kKey, "ABCDEFGHIJKLMNOP", "0"},
      {"id missing", Enciphered("ABCDEFGHIJKLMNOP"), kKey, "", "0"},
      // A code that deciphers to nothing never matches a missing id.
      {"empty code, empty id", Enciphered(""), kKey, "", "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the values of the previous case but not the installed reactions, which the three
    // writes below rely on.
    TPlatform::ClearSettings();
    TPlatform::SetSetting("computerid", c.computerId.c_str());
    TPlatform::SetSetting("cheatcode", c.code.c_str());
    TPlatform::SetSetting("encryptionkey", c.key.c_str());
    EXPECT_EQ(Setting("cheatmode"), c.cheatMode);
    EXPECT_EQ(Setting("cheatcode"), c.code);
  }
}

TEST_F(PlatformTest, SettingTheKeyLaterTurnsCheatModeOn) {
  TEnginePlatform::InstallSettingReactions();
  TPlatform::SetSetting("computerid", "ABCDEFGHIJKLMNOP");
  TPlatform::SetSetting("cheatcode", Enciphered("ABCDEFGHIJKLMNOP").c_str());
  // Without a key the check already answers 0. Writing the key afterwards repeats it with the id
  // and code stored earlier, so the order of the writes does not matter.
  EXPECT_EQ(Setting("cheatmode"), "0");
  TPlatform::SetSetting("encryptionkey", kKey);
  EXPECT_EQ(Setting("cheatmode"), "1");
}

TEST_F(PlatformTest, CheatCodeOfThisComputerTurnsCheatModeOnWithThePlatform) {
  // Here the key and the code come first and the constructor supplies the id, so cheat mode can
  // turn on only once that id has been written.
  TPlatform::SetSetting("encryptionkey", kKey);
  TPlatform::SetSetting("cheatcode", Enciphered(ComputerId()).c_str());
  auto platform = MakePlatform();
  EXPECT_EQ(Setting("computerid"), ComputerId());
  EXPECT_EQ(Setting("cheatmode"), "1");
}

TEST_F(PlatformTest, InstanceLivesFromConstructionToDestruction) {
  EXPECT_EQ(TPlatform::GetInstance(), nullptr);
  auto platform = MakePlatform();
  EXPECT_EQ(TPlatform::GetInstance(), platform.get());
  EXPECT_NE(platform->GetStringTable(), nullptr);
  EXPECT_NE(platform->GetAssetManager(), nullptr);
  EXPECT_EQ(platform->GetWindowManager(), nullptr);
  EXPECT_EQ(platform->GetMetricsManager(), nullptr);
  // The platform brings this file itself, so it is found although the test writes none, and it
  // vanishes with the file map at teardown.
  EXPECT_TRUE(FileExists("__systemcursor__.png"));
  platform.reset();
  EXPECT_EQ(TPlatform::GetInstance(), nullptr);
  // Teardown empties the settings and the file map; later writes start anew.
  EXPECT_EQ(Setting("memorymax"), "<absent>");
  EXPECT_FALSE(FileExists("__systemcursor__.png"));
  TPlatform::SetSetting("a", "1");
  EXPECT_EQ(Setting("a"), "1");
}

TEST_F(PlatformTest, PlatformWithoutDataAnswersNothing) {
  // Null data is allowed: the getters answer null or 0, and the constructor still writes the fixed
  // memory settings.
  TEnginePlatform platform(nullptr);
  EXPECT_EQ(platform.GetTaskList(), nullptr);
  EXPECT_EQ(platform.GetStringTable(), nullptr);
  EXPECT_EQ(platform.GetPointerMode(), 0);
  EXPECT_EQ(Setting("memorymax"), "536870912");
}

TEST_F(PlatformTest, FoldersBecomeTheFileRoots) {
  auto platform = MakePlatform();
  const TFolderRoots roots = GetFolderRoots();
  EXPECT_EQ(std::string(roots.user.c_str()), kxtest::UserDir());
  EXPECT_EQ(std::string(roots.common.c_str()), kxtest::CommonDir());
  EXPECT_EQ(std::string(roots.cache.c_str()), kxtest::CacheDir());
  EXPECT_TRUE(roots.desktop.IsEmpty());
  TFile file;
  // The prefix resolves through the user root, so this shows that the root is usable and not
  // merely stored.
  EXPECT_TRUE(file.Open("user:saved.txt", kFileModeWrite));
}

// A one-row workbook: the first cell is the label, the second its text. Both are inserted as they
// are, so they must not contain markup characters.
std::string StringFile(const char* label, const char* text) {
  return std::string("<?xml version=\"1.0\"?>\n<Workbook><Table><Row><Cell><Data>") + label +
         "</Data></Cell><Cell><Data>" + text + "</Data></Cell></Row></Table></Workbook>\n";
}

TEST_F(PlatformTest, StringTablesComeFromTheAssetsAndTheUserFolders) {
  WriteAsset("strings.xml", StringFile("HELLO", "Hello"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/strings_more.xml", StringFile("BYE", "Bye")));
  // The end of the name is matched loosely: strings_more.xml and even stringsextra.xml.bak are
  // read, while other.xml is not. The file in the subfolder shows that the search does not
  // descend.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::CommonDir() + "/stringsextra.xml.bak",
                                StringFile("LATER", "Later")));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/other.xml", StringFile("NOPE", "No")));
  ASSERT_TRUE(
      kxtest::WriteFile(kxtest::UserDir() + "/sub/strings_deep.xml", StringFile("DEEP", "Deep")));
  auto platform = MakePlatform();
  const TStringTable& table = *platform->GetStringTable();
  EXPECT_TRUE(table.HasString("HELLO"));
  EXPECT_TRUE(table.HasString("BYE"));
  EXPECT_TRUE(table.HasString("LATER"));
  EXPECT_FALSE(table.HasString("NOPE"));
  EXPECT_FALSE(table.HasString("DEEP"));
}

// Sets an environment variable while it lives.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : mName(name) {
    // The old value is copied because setenv may invalidate the pointer that getenv returned. An
    // unset variable leaves mOld empty, so the destructor removes the variable instead of setting
    // it to empty text.
    if (const char* old = std::getenv(name)) mOld = old;
    setenv(name, value, 1);
  }
  ~ScopedEnv() {
    if (mOld) {
      setenv(mName, mOld->c_str(), 1);
    } else {
      unsetenv(mName);
    }
  }

 private:
  const char* mName;
  std::optional<std::string> mOld;
};

TEST_F(PlatformTest, LanguageFolderBesideTheAssetsIsScanned) {
  // Has to be in place before the platform is built. The locale fr_FR.UTF-8 selects the folder
  // localization/fr, and the German folder next to it stays out of the file map.
  ScopedEnv language("LC_ALL", "fr_FR.UTF-8");
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/localization/fr/menu.xml", "fr"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/localization/de/other.xml", "de"));
  auto platform = MakePlatform();
  EXPECT_TRUE(FileExists("menu.xml"));
  EXPECT_FALSE(FileExists("other.xml"));
}

TEST_F(PlatformTest, PlayTestSettingSwitchesTheExclusionList) {
  WriteAsset("hidden.txt", "x");
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/firstpeek.txt", "hidden.txt\n"));
  {
    auto platform = MakePlatform();
    EXPECT_TRUE(FileExists("hidden.txt"));
  }
  // Written after the inner block, because the teardown of the first platform empties the
  // settings. The list file was there for both platforms, so the setting alone makes the
  // difference.
  TPlatform::SetSetting("firstpeek", "1");
  auto platform = MakePlatform();
  EXPECT_FALSE(FileExists("hidden.txt"));
}

// A file that cannot be opened and an empty file both give an empty string. The text is cut to the
// count that Read returns, so a short read leaves no padding.
std::string ReadAll(const char* path) {
  TFile file;
  if (!file.Open(path)) return std::string();
  std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
  bytes.resize(static_cast<size_t>(file.Read(bytes.data(), static_cast<unsigned>(bytes.size()))));
  return bytes;
}

TEST_F(PlatformTest, BuiltInCursorIsA32PixelIndexedPng) {
  {
    auto platform = MakePlatform();
    const std::string png = ReadAll("__systemcursor__.png");
    // The highest byte read below is number 25. Eight signature bytes, a four-byte length and the
    // type IHDR put the width at 16, the height at 20, the bit depth at 24 and the colour type at
    // 25.
    ASSERT_GE(png.size(), 26u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(png.substr(12, 4), "IHDR");
    // Width and height are big-endian, and 0x20 is 32. The explicit length 8 is needed because the
    // literal starts with zeros, where a plain conversion would stop.
    EXPECT_EQ(png.substr(16, 8), std::string("\0\0\0\x20\0\0\0\x20", 8));
    EXPECT_EQ(png[25], 3);  // indexed colour
  }
  // An asset of the same name takes precedence over the built-in cursor.
  WriteAsset("__systemcursor__.png", "own cursor");
  auto platform = MakePlatform();
  EXPECT_EQ(ReadAll("__systemcursor__.png"), "own cursor");
}

TEST_F(PlatformTest, ListenerTasksAreHeldNeverRunAndDeletedWithThePlatform) {
  int runs = 0;
  int deletions = 0;
  auto platform = MakePlatform();
  auto* listener = new CountingTask(runs, deletions);
  auto* removed = new CountingTask(runs, deletions);
  auto* main = new CountingTask(runs, deletions);
  platform->AddListenerTask(listener);
  platform->AddListenerTask(removed);
  EXPECT_TRUE(platform->RemoveListenerTask(removed));
  // Removal hands the task back without deleting it, so the test has to. This is the first of the
  // three deletions counted at the end.
  delete removed;
  platform->AddTask(main);
  platform->GetTaskList()->Update(TTask::kUpdatePass);
  // The listener is always due as well, so a count of 1 shows that the update ran the main task
  // alone.
  EXPECT_EQ(runs, 1);
  EXPECT_TRUE(platform->GetTaskList()->Contains(main));
  EXPECT_TRUE(platform->RemoveTask(main));
  // Added again so that the platform deletes it: with the removed task and the listener this makes
  // 3.
  platform->AddTask(main);
  platform.reset();
  EXPECT_EQ(deletions, 3);
}

TEST_F(PlatformTest, RandomNumbersStayInTheirRanges) {
  auto platform = MakePlatform();
  bool seen[3] = {};
  // Both ends of the range are included. With 300 draws, the chance that one of the three values
  // never turns up is negligible.
  for (int i = 0; i < 300; ++i) {
    const int value = platform->RandomRange(3, 5);
    ASSERT_GE(value, 3);
    ASSERT_LE(value, 5);
    seen[value - 3] = true;
    const float unit = platform->RandomFloat();
    ASSERT_GE(unit, 0.0f);
    ASSERT_LT(unit, 1.0f);
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  EXPECT_EQ(TPlatform::UnitFloat(0), 0.0f);
  // This is the largest float below 1. Dividing by 2 to the power 32 in float would round to 1.0
  // and break the half-open range.
  EXPECT_EQ(TPlatform::UnitFloat(0xFFFFFFFFu), 0.99999994f);
}

TEST_F(PlatformTest, TheGeneratorFollowsTheWallClockItStartsAt) {
  const auto draws = [](std::time_t now) {
    // The hook has to exist before the platform, because the generator takes its start from the
    // clock during construction.
    TWallClock::THook clock(now);
    auto platform = MakePlatform();
    std::vector<uint32_t> values;
    for (int i = 0; i < 4; ++i) values.push_back(platform->Random());
    return values;
  };
  const std::vector<uint32_t> first = draws(1700000000);
  EXPECT_EQ(draws(1700000000), first) << "the same time, the same numbers";
  EXPECT_NE(draws(1700000001), first) << "a second later, others";
}

TEST_F(PlatformTest, SmallServicesAnswerAsThisPlatformDoes) {
  auto platform = MakePlatform();
  EXPECT_EQ(platform->GetClipboardText(), str());
  EXPECT_EQ(platform->SetClipboardText("x"), 0);
  EXPECT_EQ(platform->GetPointerMode(), 0);
  EXPECT_EQ(TPlatform::GetDeviceKind(), 2);
  EXPECT_EQ(platform->GetData()->exitRequested, 0);
  platform->RequestExit();
  EXPECT_EQ(platform->GetData()->exitRequested, 1);
  const uint32_t before = platform->GetTime();
  TPlatform::Sleep(2);
  // A lower bound only, since a sleep may last longer than asked.
  EXPECT_GE(platform->GetTime(), before + 2);
  // A doubled percent sign stands for itself, so the result does not depend on the current time.
  EXPECT_EQ(platform->FormatTime("%%").c_str(), std::string("%"));
}

// Makes a folder the current one while it lives.
class ScopedCurrentFolder {
 public:
  // The current folder belongs to the whole process, so relative paths everywhere change with it.
  // The old one is saved first; if the change throws, nothing needs restoring.
  explicit ScopedCurrentFolder(const std::string& folder)
      : mSaved(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  ~ScopedCurrentFolder() { std::filesystem::current_path(mSaved); }

 private:
  std::filesystem::path mSaved;
};

TEST_F(PlatformTest, RegistrationGivesEveryFileKindItsLoaderAndEverySoundItsSource) {
  const char* kinds[] = {"lua", "png", "jpg", "jp2", "wbp", "pvr", "pvz", "pv7", "tal",
                         "xml", "anm", "ani", "ogg", "spx", "caf", "f3d", "dae"};
  // Registrations outlive a test and Reset does not touch them. Without clearing them here, the
  // checks below could pass on what an earlier test registered.
  for (const char* kind : kinds) TAssetManager::RegisterLoader(kind, nullptr);
  RegisterSoundSource("ogg", nullptr);
  RegisterSoundSource("caf", nullptr);
  TTexture::SetFileTextureMaker(nullptr);

  WriteAsset("a.ogg", "x");
  WriteAsset("b.caf", "x");
  ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  EXPECT_EQ(TSoundDataSourceBuilder::FindFile("a"), str());

  TEnginePlatform::RegisterSubsystems();
  for (const char* kind : kinds) EXPECT_NE(TAssetManager::FindLoader(kind), nullptr) << kind;
  EXPECT_EQ(TSoundDataSourceBuilder::FindFile("a"), str("a.ogg"));
  EXPECT_EQ(TSoundDataSourceBuilder::FindFile("b"), str("b.caf"));
  // The setter returns the previous maker, so this line checks it and clears it at once. The call
  // at the end registers it again for later tests.
  EXPECT_NE(TTexture::SetFileTextureMaker(nullptr), nullptr);
  ClearFileMap();
  TEnginePlatform::RegisterSubsystems();
}

TEST_F(PlatformTest, StartUpLoadsTheTextureFlags) {
  // The texture flags are read from the resource folder, the current one in the game.
  ScopedCurrentFolder resources(kxtest::TempRoot());
  // Needed even for this test, since StartUp stops before the texture flags when the settings file
  // does not load.
  WriteAsset("settings.xml", "<settings/>");
  WriteAsset("textureflags.xml", "<textures><t name=\"startup\" flags=\"565\"/></textures>");
  TEnginePlatform::StartUp();
  EXPECT_EQ(TTexture::GetTextureFlags("startup"), str("565"));
}

TEST_F(PlatformTest, NoFlipCenterSettingSwitchesTheTextures) {
  TPlatform::SetSetting("noflipcenter", "1");
  auto platform = MakePlatform();
  EXPECT_TRUE(TTexture::IsNoFlipCenter());
}

TEST_F(PlatformTest, TheCursorTextureIsLoadedAndKeptByThePlatformData) {
  auto platform = MakePlatform();
  auto texture = testing::TTestTexture::Make(4, 4, "cursor");
  // Marks the texture as not loaded, so that SetCursor has to load it and the count becomes 1.
  texture->SetState(TAsset::kNotLoaded);
  platform->SetCursor(texture, 1, 2);
  EXPECT_EQ(texture->loads, 1);
  EXPECT_EQ(platform->GetData()->cursor, texture);
  // A null texture leaves the display's cursor but releases the one kept.
  platform->SetCursor(nullptr, 0, 0);
  EXPECT_EQ(platform->GetData()->cursor, nullptr);
  // Only the test's own pointer is left, so neither the platform data nor the display still holds
  // the texture.
  EXPECT_EQ(texture.use_count(), 1);
}

TEST_F(PlatformTest, ScreenModeIsTheDisplays) {
  auto platform = MakePlatform();
  // Without a GL context the mode has just its default values; the 64 by 48 context below supplies
  // the real ones.
  EXPECT_EQ(platform->GetScreenMode(), TPlatform::TDisplayMode());
  kxtest::TScopedGLContext context(64, 48);
  ASSERT_TRUE(context.IsValid());
  const TPlatform::TDisplayMode mode = platform->GetScreenMode();
  EXPECT_EQ(mode, *TIPhoneDisplay::GetInstance()->GetScreenMode());
  EXPECT_EQ(mode.renderWidth, 64);
  EXPECT_EQ(mode.renderHeight, 48);
}

}  // namespace
}  // namespace FW51
