/*
 * Checks the shell's system services and the platform data object against the real file system,
 * environment, clock and threads. Log output is caught by a hook or by pointing the standard error
 * stream at a file, and is then compared with the expected lines. Environment variables and
 * settings belong to the whole process, so the tests that change a variable put it back, and those
 * that write settings clear them. The object tests pass null for the three services, which is
 * enough because the constructor just stores the pointers and the destructor does not use them.
 */
#include "platform/platform_data.h"
#include "core/system.h"

#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/file.h"
#include "core/format.h"
#include "core/platform.h"
#include "core/wall_clock.h"
#include "platform/app_delegate.h"
#include "platform/gl_view.h"
#include "platform/iphone_display.h"
#include "platform/metrics_manager.h"
#include "testing/gl_context.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

// Turns the out-parameter into a return value for the checks below.
std::string ComputerId() {
  FW51::str id;
  FW51::BuildComputerId(id);
  return id.c_str();
}

// Points the standard error stream at a file while it lives.
class StderrToFile {
 public:
  // Works on descriptor 2 itself, so output that bypasses the stdio stream is caught as well.
  // O_TRUNC drops what an earlier capture may have left in the file.
  StderrToFile() : mPath(kxtest::TempRoot() + "/stderr.txt") {
    // Sends text buffered before the capture to the old target; otherwise it would turn up in the
    // file.
    std::fflush(stderr);
    mSaved = dup(2);
    const int fd = open(mPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(fd, 2);
    // Descriptor 2 now refers to the file by itself, so the extra descriptor can go.
    close(fd);
  }
  ~StderrToFile() { Restore(); }
  // Puts the stream back and answers what was written.
  std::string Restore() {
    // mSaved also marks a capture still running. It is -1 after the first call, so the destructor
    // that follows an explicit Restore leaves the descriptors alone and just reads the file again.
    if (mSaved >= 0) {
      // Buffered output must reach the file before descriptor 2 goes back to its old target.
      std::fflush(stderr);
      dup2(mSaved, 2);
      close(mSaved);
      mSaved = -1;
    }
    std::string text;
    kxtest::ReadFile(mPath, text);
    return text;
  }

 private:
  std::string mPath;
  int mSaved = -1;
};

TEST(PlatformDataTest, DebugOutWritesWholeFlushedLines) {
  StderrToFile capture;
  TSystem::DebugOut("first line");
  // An empty text still makes a line: it is the second newline in the expected output.
  TSystem::DebugOut(str());
  // The bytes c3 a9 are one UTF-8 letter and must come out unchanged; the lone percent sign shows
  // that the text is not taken as a format.
  TSystem::DebugOut("caf\xc3\xa9 100%");
  EXPECT_EQ(capture.Restore(), "first line\n\ncaf\xc3\xa9 100%\n");
}

TEST(PlatformDataTest, TwoThreadsLoggingNeverInterleaveWithinALine) {
  constexpr int kLines = 2000;
  // A line is one letter 300 times and then its number, such as a...a17, so the first character
  // and the writer's count predict the whole text.
  auto lineOf = [](char c, int i) { return std::string(300, c) + std::to_string(i); };
  StderrToFile capture;
  auto writer = [&](char c) {
    for (int i = 0; i < kLines; ++i) TSystem::DebugOut(lineOf(c, i).c_str());
  };
  std::thread a(writer, 'a'), b(writer, 'b');
  a.join();
  b.join();
  std::istringstream in(capture.Restore());
  // The number expected next from writer a and from writer b. Their lines may alternate in any
  // way, but each writer's own numbers must run on without a gap.
  int next[2] = {0, 0};
  std::string line;
  int count = 0;
  while (std::getline(in, line)) {
    ++count;
    ASSERT_FALSE(line.empty());
    const int who = line[0] == 'a' ? 0 : 1;
    // Whole and in each writer's order: a torn line could not equal this.
    ASSERT_EQ(line, lineOf(line[0], next[who])) << "line " << count;
    ++next[who];
  }
  EXPECT_EQ(next[0], kLines);
  EXPECT_EQ(next[1], kLines);
}

// The newest hook takes a line alone: "two" and the empty text reach just the inner list, "three"
// goes to the outer one again once b is gone, and "four" reaches the stream because no hook is
// left.
TEST(PlatformDataTest, HookTakesTheLinesAndNests) {
  std::vector<std::string> outer, inner;
  StderrToFile capture;
  {
    TSystem::TDebugOutHook a([&](std::string_view line) { outer.emplace_back(line); });
    TSystem::DebugOut("one");
    {
      TSystem::TDebugOutHook b([&](std::string_view line) { inner.emplace_back(line); });
      TSystem::DebugOut("two");
      TSystem::DebugOut(str());
    }
    TSystem::DebugOut("three");
  }
  TSystem::DebugOut("four");
  EXPECT_EQ(outer, (std::vector<std::string>{"one", "three"}));
  EXPECT_EQ(inner, (std::vector<std::string>{"two", ""}));
  EXPECT_EQ(capture.Restore(), "four\n");
}

// FormatNoArgs turns the doubled percent sign into one and leaves %1% as it stands.
TEST(PlatformDataTest, FixedMessageComesOutWithSinglePercent) {
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
  TSystem::DebugOut(FormatNoArgs("loaded 100%% of %1%"));
  EXPECT_EQ(lines, (std::vector<std::string>{"loaded 100% of %1%"}));
}

TEST(PlatformDataTest, HookSeesWholeLinesFromManyThreads) {
  std::vector<std::string> lines;  // guarded by the sink's lock
  {
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    std::vector<std::thread> threads;
    for (char c : {'x', 'y', 'z'}) {
      threads.emplace_back([c] {
        for (int i = 0; i < 500; ++i) TSystem::DebugOut(std::string(50, c).c_str());
      });
    }
    // Joining inside the hook's scope makes sure that no writer is still logging when the hook
    // goes and the list is read.
    for (auto& t : threads) t.join();
  }
  // Three writers with 500 lines each make 1500. A line that mixed two letters would differ from
  // 50 copies of its first one.
  ASSERT_EQ(lines.size(), 1500u);
  for (const auto& line : lines) EXPECT_EQ(line, std::string(50, line[0]));
}

TEST(PlatformDataTest, ClockStartsAtZero) {
  // In a fresh process, so that this is the first reading.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The test sees nothing of the child but its exit code, so the comparison is made there and
  // turned into 0 or 1.
  EXPECT_EXIT(std::exit(TSystem::GetMilliseconds() == 0 ? 0 : 1), ::testing::ExitedWithCode(0), "");
}

TEST(PlatformDataTest, ClockFollowsSleepAndNeverGoesBack) {
  const uint32_t before = TSystem::GetMilliseconds();
  TSystem::Sleep(20);
  const uint32_t after = TSystem::GetMilliseconds();
  // The difference is unsigned, so it stays right even if the counter wraps between the readings.
  // The upper bound is wide to allow for a busy machine.
  EXPECT_GE(after - before, 20u);
  EXPECT_LT(after - before, 5000u);

  // Two threads read at the same time, and each compares with its own last reading. The flag is
  // atomic because both may set it.
  std::atomic<bool> backwards{false};
  auto reader = [&] {
    uint32_t last = TSystem::GetMilliseconds();
    for (int i = 0; i < 200000; ++i) {
      const uint32_t now = TSystem::GetMilliseconds();
      if (now < last) backwards = true;
      last = now;
    }
  };
  std::thread a(reader), b(reader);
  a.join();
  b.join();
  EXPECT_FALSE(backwards);
}

TEST(PlatformDataTest, SleepOfNothingReturnsAtOnce) {
  const auto start = std::chrono::steady_clock::now();
  TSystem::Sleep(0);
  // A negative time must count as no wait; converted to an unsigned number it would be a very long
  // one.
  TSystem::Sleep(-5);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(50));
}

TEST(PlatformDataTest, FormatTimeGivesLocalTimeUpTo63Bytes) {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // tm_year counts from 1900, so 100 stands for the year 2000.
  const std::string year = std::to_string(local.tm_year + 1900);
  const std::string got = TSystem::FormatLocalTime("%Y").c_str();
  // Around New Year the year may have moved on between the two readings.
  EXPECT_TRUE(got == year || got == std::to_string(local.tm_year + 1901)) << got;
  EXPECT_EQ(std::string(TSystem::FormatLocalTime("at %%").c_str()), "at %");
  // 63 bytes are the longest result; with 64 the answer is empty instead of cut short.
  EXPECT_EQ(TSystem::FormatLocalTime(std::string(63, 'x').c_str()).ByteLength(), 63);
  EXPECT_TRUE(TSystem::FormatLocalTime(std::string(64, 'x').c_str()).IsEmpty());
  EXPECT_TRUE(TSystem::FormatLocalTime(str()).IsEmpty());
}

// Sets LC_ALL and LANG for one test and puts them back.
class LanguageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // nullopt marks a variable that was not set, which TearDown must unset again; an empty value
      // is a different state.
      mSaved.emplace_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    // mSaved[i] belongs to kNames[i], because SetUp fills it in that order.
    for (size_t i = 0; i < mSaved.size(); ++i)
      Set(kNames[i], mSaved[i] ? mSaved[i]->c_str() : nullptr);
  }
  static void Set(const char* name, const char* value) {
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  static constexpr const char* kNames[] = {"LC_ALL", "LANG"};
  std::vector<std::optional<std::string>> mSaved;
};

TEST_F(LanguageTest, ComesFromTheLocaleVariables) {
  // LC_ALL wins over LANG unless it is empty. The language is the part before the territory and
  // character set, in lower case: DE_at gives de. C and POSIX give en, and so does a part that is
  // missing, too long (33 letters in the last case) or holds other characters than letters. This
  // matters because MountLocalization uses the language as a folder name.
  const struct {
    const char* lcAll;
    const char* lang;
    const char* expected;
  } cases[] = {
      {nullptr, nullptr, "en"},
      {nullptr, "fr_FR.UTF-8", "fr"},
      {nullptr, "de", "de"},
      {"es_ES.UTF-8", "fr_FR.UTF-8", "es"},
      {"", "pt_BR", "pt"},
      {nullptr, "zh_CN.GB18030@stroke", "zh"},
      {nullptr, "DE_at", "de"},
      {nullptr, "C.UTF-8", "en"},
      {nullptr, "POSIX", "en"},
      {"C", "fr_FR.UTF-8", "en"},
      {nullptr, "", "en"},
      {nullptr, "../../etc_x", "en"},
      {nullptr, "e n_US", "en"},
      {nullptr, "_US.UTF-8", "en"},
      {nullptr, "abcdefghijklmnopqrstuvwxyzabcdefg_X", "en"},
  };
  for (const auto& c : cases) {
    Set("LC_ALL", c.lcAll);
    Set("LANG", c.lang);
    EXPECT_EQ(std::string(TSystem::GetLanguage().c_str()), c.expected)
        << (c.lcAll ? c.lcAll : "(unset)") << " / " << (c.lang ? c.lang : "(unset)");
  }
}

// The device identifier and the facts derived from it.

std::string DeviceIdFile() { return kxtest::UserDir() + "/device_id"; }

// Takes the form 8-4-4-4-12: 32 hexadecimal digits and four dashes make 36 characters, with the
// dashes at 8, 13, 18 and 23. The version and variant digits are not looked at.
bool IsUuid(const std::string& id) {
  if (id.size() != 36) return false;
  for (size_t i = 0; i < id.size(); ++i) {
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Fails both ways, for a dash missing from its place and for one standing elsewhere.
    if (dash != (id[i] == '-')) return false;
    // isxdigit is defined for unsigned char values and EOF, so a char that may be negative is
    // converted first.
    if (!dash && !std::isxdigit(static_cast<unsigned char>(id[i]))) return false;
  }
  return true;
}

TEST(DeviceIdTest, IsMadeOnceAndKeptPrivately) {
  const std::string id = TSystem::GetDeviceId().c_str();
  EXPECT_TRUE(IsUuid(id)) << id;
  struct stat info {};
  ASSERT_EQ(stat(DeviceIdFile().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::string(TSystem::GetDeviceId().c_str()), id);

  // With the file gone the next call must make another identifier, so a stored one is read from
  // the file and not from a copy in memory.
  std::remove(DeviceIdFile().c_str());
  const std::string fresh = TSystem::GetDeviceId().c_str();
  EXPECT_TRUE(IsUuid(fresh));
  EXPECT_NE(fresh, id);
}

TEST(DeviceIdTest, DamagedFileIsReplaced) {
  ASSERT_TRUE(kxtest::WriteFile(DeviceIdFile(), "not an identifier"));
  std::vector<std::string> lines;
  std::string id;
  {
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    id = TSystem::GetDeviceId().c_str();
  }
  EXPECT_TRUE(IsUuid(id));
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("is not one; a new one replaces it"), std::string::npos);
  std::string stored;
  kxtest::ReadFile(DeviceIdFile(), stored);
  // The identifier handed out and the one now in the file must agree, or the next run would get a
  // different one.
  EXPECT_EQ(stored, id);
}

TEST(DeviceIdTest, UnstorableIdLastsForTheProcess) {
  // The user folder would lie below a plain file, so it cannot be made.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/plain", "x"));
  setenv("KX_USER_DIR", (kxtest::TempRoot() + "/plain/user").c_str(), 1);
  std::vector<std::string> lines;
  std::string first;
  std::string second;
  {
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    first = TSystem::GetDeviceId().c_str();
    second = TSystem::GetDeviceId().c_str();
  }
  // Put back before the checks, so that a failing ASSERT cannot leave later tests with the
  // unusable folder.
  setenv("KX_USER_DIR", kxtest::UserDir().c_str(), 1);
  EXPECT_TRUE(IsUuid(first));
  // Nothing could be stored, so equal answers show that the identifier is kept in memory in this
  // case.
  EXPECT_EQ(first, second);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("it lasts for this run only"), std::string::npos);
}

TEST(DeviceIdTest, ComputerIdIsSixteenSymbolsOfTheDeviceId) {
  const std::string id = ComputerId();
  ASSERT_EQ(id.size(), 16u);
  // The alphabet has 32 symbols: 26 capital letters and six signs.
  EXPECT_EQ(id.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ@#$*-_"), std::string::npos) << id;
  EXPECT_EQ(ComputerId(), id);
  ASSERT_TRUE(kxtest::WriteFile(DeviceIdFile(), "00000000-0000-4000-8000-000000000000"));
  const std::string zero = ComputerId();
  // Differs from the identifier before it in the last digit alone, which must be enough to give
  // another computer id.
  ASSERT_TRUE(kxtest::WriteFile(DeviceIdFile(), "00000000-0000-4000-8000-000000000001"));
  const std::string one = ComputerId();
  EXPECT_NE(zero, one);
  EXPECT_NE(zero, id);
}

TEST(DeviceIdTest, DeviceSettingsAreWritten) {
  // Values from an earlier test would hide a setting that SetDeviceSettings does not write.
  TPlatform::ClearSettings();
  TSystem::SetDeviceSettings();
  const std::string id = TSystem::GetDeviceId().c_str();
  const auto setting = [](const char* name) {
    // The default "<absent>" tells a missing setting from an empty one.
    return std::string(TPlatform::GetSetting(name, "<absent>").c_str());
  };
  EXPECT_EQ(setting("device.uniqueIdentifier"), id);
  EXPECT_EQ(setting("device.secureUDID"), id);
  EXPECT_EQ(setting("device.systemName"), "Linux");
  EXPECT_EQ(setting("application.identifier"), std::string("com.kelvane.") + KX_GAME_NAME);
  for (const char* name : {"device.model", "device.systemVersion", "device.name"}) {
    EXPECT_NE(setting(name), "<absent>") << name;
    EXPECT_NE(setting(name), "") << name;
  }
  TPlatform::ClearSettings();
}

TEST(PlatformDataObjectTest, MakesTheFoldersAndKeepsTheServices) {
  // Lies two levels below the temporary root, so the constructor has to make the parent folder
  // too.
  const std::string user = kxtest::TempRoot() + "/new/user";
  setenv("KX_USER_DIR", user.c_str(), 1);
  {
    TPlatformData data(nullptr, nullptr, nullptr);
    EXPECT_EQ(std::string(data.userFolder.c_str()), user);
    EXPECT_EQ(std::string(data.commonFolder.c_str()), kxtest::CommonDir());
    EXPECT_EQ(std::string(data.cacheFolder.c_str()), kxtest::CacheDir());
    EXPECT_TRUE(data.desktopFolder.IsEmpty());
    EXPECT_EQ(std::string(data.GetVersion().c_str()), KX_GAME_VERSION);
    EXPECT_EQ(std::string(GetFolderRoots().assets.c_str()), kxtest::AssetDir());
    EXPECT_EQ(data.pointerMode, 0);
    EXPECT_EQ(data.exitRequested, 0);
    data.RequestExit();
    EXPECT_EQ(data.exitRequested, 1);
  }
  // The folder outlives the object, so its mode can still be checked once the variable is back.
  setenv("KX_USER_DIR", kxtest::UserDir().c_str(), 1);
  struct stat info {};
  ASSERT_EQ(stat(user.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

// A start removes what a killed run left: the temporary files of saves and the parts of
// downloads, in the user, common and cache folders and below.
TEST(PlatformDataObjectTest, AStartRemovesWhatAKilledRunLeft) {
  // Two lie in the user folder, one in the common folder and one in a subfolder of the cache, so
  // the sweep has to go below the roots.
  const std::vector<std::string> leftovers = {
      kxtest::UserDir() + "/.prefs.dat.tmp-a1B2c3", kxtest::CommonDir() + "/.x.tmp-Zz9Zz9",
      kxtest::CacheDir() + "/promo/archive.zip.part", kxtest::UserDir() + "/postsettings.xml.part"};
  // Finished files, named like two of the leftovers without their temporary endings; the sweep
  // must tell them apart.
  const std::vector<std::string> kept = {kxtest::UserDir() + "/prefs.dat",
                                         kxtest::CacheDir() + "/promo/archive.zip"};
  for (const std::string& path : leftovers) ASSERT_TRUE(kxtest::WriteFile(path, "half"));
  for (const std::string& path : kept) ASSERT_TRUE(kxtest::WriteFile(path, "whole"));
  std::vector<std::string> lines;
  {
    TSystem::TDebugOutHook hook([&](std::string_view line) { lines.emplace_back(line); });
    TPlatformData data(nullptr, nullptr, nullptr);
  }
  for (const std::string& path : leftovers) EXPECT_FALSE(std::filesystem::exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(std::filesystem::exists(path)) << path;
  // One line comes for each folder, in the order InitFolders takes them, and the counts 2, 1 and 1
  // add up to the four leftovers.
  EXPECT_EQ(
      lines,
      (std::vector<std::string>{
          "TPlatformData: removed 2 unfinished saves and downloads from " + kxtest::UserDir(),
          "TPlatformData: removed 1 unfinished saves and downloads from " + kxtest::CommonDir(),
          "TPlatformData: removed 1 unfinished saves and downloads from " + kxtest::CacheDir()}));
}

TEST(PlatformDataObjectTest, SeedRecordHoldsTheTimeAndNoMachineId) {
  // Filled with ones, so that the zeros checked below must have been written by the call.
  uint32_t record[4] = {1, 1, 1, 1};
  const uint32_t before = static_cast<uint32_t>(std::time(nullptr));
  ReadMachineIdRecord(record);
  EXPECT_EQ(record[0], 0u);
  EXPECT_EQ(record[1], 0u);
  EXPECT_GE(record[2], before);
  // Leaves two seconds for the clock to move on between the readings.
  EXPECT_LE(record[2], before + 2);
  // The engine's wall clock, which a test may set.
  TWallClock::THook clock(1234567890);
  ReadMachineIdRecord(record);
  EXPECT_EQ(record[2], 1234567890u);
}

TEST(PlatformDataObjectTest, GuidIsTheSeedRecordInHex) {
  str guid;
  MakeGuid(guid);
  const std::string text = guid.c_str();
  ASSERT_EQ(text.size(), 32u);
  // The first two words of the record are 0, and each makes eight of these sixteen digits.
  EXPECT_EQ(text.substr(0, 16), "0000000000000000");
  EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
  EXPECT_GT(GetPhysicalMemory(), 0u);
  EXPECT_EQ(TSystem::GetMemoryUsage(), 0);
  EXPECT_EQ(TSystem::GetPeakMemoryUsage(), 0);
}

TEST(PlatformDataObjectTest, TheMetricsManagerGoesWithThePlatformData) {
  auto* data = new TPlatformData(nullptr, nullptr, nullptr);
  // The object owns the manager from here; its destructor deletes it, so the test must not.
  data->metricsManager = new TMetricsManager(TMetricsManager::kDefaultMetricsFile);
  // The leak checker fails the test when the manager outlives its owner.
  delete data;
}

TEST(DeviceKindTest, ATabletModelMakesATablet) {
  struct Case {
    const char* model;
    int kind;
  };
  // Upper and lower case matter, while text after the name does not: "iPad Simulator" is kind 3
  // but "ipad" is kind 2, as are an empty and an unrelated model.
  const Case cases[] = {{"iPad", 3}, {"iPad Simulator", 3}, {"ipad", 2}, {"x86_64", 2}, {"", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    TPlatform::SetSetting("device.model", c.model);
    EXPECT_EQ(TSystem::GetDeviceClass(), c.kind);
  }
  TPlatform::ClearSettings();
  // Without the setting the answer falls back to the phone.
  EXPECT_EQ(TSystem::GetDeviceClass(), TSystem::kDeviceClassPhone);
}

TEST(IgnoreInteractionTest, TheApplicationDelegateIgnoresInputAtOnce) {
  TPlatformData::SetIgnoreInteraction(1);  // no delegate: nothing
  // From here SetIgnoreInteraction finds a delegate; the call before had to return without one.
  TAppDelegate delegate;
  ASSERT_FALSE(delegate.IsIgnoringInteractionEvents());
  TPlatformData::SetIgnoreInteraction(1);
  EXPECT_TRUE(delegate.IsIgnoringInteractionEvents());
  // The end comes 0.2 s later, from the delegate's loop.
  TPlatformData::SetIgnoreInteraction(0);
  // The test does not run the delegate's loop, so the end is still pending and input stays
  // ignored.
  EXPECT_TRUE(delegate.IsIgnoringInteractionEvents());
}

TEST(WindowTitleTest, TheSettingBecomesTheWindowTitle) {
  // Supplies the display that OnSettingChanged looks up and the window whose title is read at the
  // end.
  kxtest::TScopedGLContext context;
  ASSERT_TRUE(context.IsValid());
  TPlatformData data(nullptr, nullptr, nullptr);
  data.OnSettingChanged("windowtitle", "Nelo's Table");
  // Comes after the title on purpose: if other names were let through, this text would replace it.
  data.OnSettingChanged("other", "Not a title");
  EXPECT_STREQ(SDL_GetWindowTitle(TGLView::getInstance()->GetWindow()), "Nelo's Table");
}

}  // namespace
}  // namespace FW51
