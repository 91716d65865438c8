/*
 * Checks the virtual file layer against real folders on disk. Most tests write files under the
 * asset, user, common or cache folder, let BuildFileMap or ScanAssetFolder turn them into
 * lower-case keys, and then ask for those keys through ReadAll, FileExists, GetNativePath or List.
 * The file map, the exclusion list and the folder roots are shared by the whole process, so the
 * fixture resets them before each of its tests. Order matters inside a test: settings, exclusion
 * lists and alias maps must be in place before the scan that is to see them.
 */
#include "core/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/file_test_fixture.h"
#include "core/platform.h"
#include "core/system.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

namespace fs = std::filesystem;
using testing::FileSystemTest;

// Hands the same string to FindNextFile again and again, which fills in the next key; the first
// false ends the walk, so a folder without matches gives an empty vector.
std::vector<std::string> List(const char* folder, int recursive) {
  std::vector<std::string> names;
  str name;
  while (FindNextFile(folder, name, recursive)) names.emplace_back(name.c_str());
  return names;
}

// Keeps the permission bits and drops the file type, so a regular file with st_mode 0100600 gives
// 0600. A path that cannot be examined gives 0, which matches none of the expected modes.
mode_t ModeOf(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? info.st_mode & 0777 : 0;
}

// Runs the test body inside another current folder and comes back.
class ScopedCurrentFolder {
 public:
  // The old folder is stored by the initializer, before the body changes it.
  explicit ScopedCurrentFolder(const std::string& folder) : mOld(fs::current_path()) {
    fs::current_path(folder);
  }
  // Runs also when an ASSERT leaves the test early, so later tests start in the usual folder.
  ~ScopedCurrentFolder() { fs::current_path(mOld); }

 private:
  fs::path mOld;
};

// A key is found with or without "assets" in front, and a backslash after it counts as a slash.
// The requested path itself is not folded, so asking with capitals finds nothing.
TEST_F(FileSystemTest, AssetFilesResolveByLowerCaseKeyAndUnderAssets) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/main.lua"), "print(1)"));
  BuildFileMap();
  EXPECT_EQ(ReadAll("scripts/main.lua"), "print(1)");
  EXPECT_EQ(ReadAll("assets/scripts/main.lua"), "print(1)");
  EXPECT_EQ(ReadAll("assets\\scripts/main.lua"), "print(1)");
  EXPECT_FALSE(FileExists("Scripts/Main.lua"));
  EXPECT_EQ(GetNativePath("scripts/main.lua", 1), str(Asset("scripts/main.lua").c_str()));
}

// The key is folded but the map remembers the spelling on disk, which a case-sensitive file system
// needs to open the file.
TEST_F(FileSystemTest, FileNamedWithCapitalsOpensThroughItsLowerCaseKey) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("Textures/Logo.PNG"), "png"));
  BuildFileMap();
  EXPECT_EQ(ReadAll("textures/logo.png"), "png");
  EXPECT_EQ(GetNativePath("textures/logo.png", 1), str(Asset("Textures/Logo.PNG").c_str()));
}

TEST_F(FileSystemTest, ExclusionListHidesKeysUntilMinusStar) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/hidden.lua"), "h"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("scripts/shown.lua"), "s"));
  // The list sits beside the asset folder, not in it. Its entry is folded like a key, and the
  // carriage return must not become part of the name.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/final.txt", "Scripts/Hidden.lua\r\n"));
  BuildFileMap();
  EXPECT_TRUE(IsExcluded("scripts/hidden.lua"));
  EXPECT_FALSE(FileExists("scripts/hidden.lua"));
  EXPECT_FALSE(FileExists("assets/scripts/hidden.lua"));
  EXPECT_EQ(ReadAll("scripts/shown.lua"), "s");

  ClearFileMap();
  // The "-*" at the end clears the words before it, so neither the hidden file nor "other" stays
  // excluded. A tab separates words as a space does.
  ASSERT_TRUE(
      kxtest::WriteFile(kxtest::TempRoot() + "/final.txt", "scripts/hidden.lua\tother -*\n"));
  BuildFileMap();
  EXPECT_FALSE(IsExcluded("scripts/hidden.lua"));
  EXPECT_FALSE(IsExcluded("other"));
  EXPECT_EQ(ReadAll("scripts/hidden.lua"), "h");
}

// With the first-peek switch on, firstpeek.txt replaces final.txt: a.txt stays visible although
// final.txt names it, and b.txt counts as excluded although no such file exists.
TEST_F(FileSystemTest, FirstPeekReadsItsOwnExclusionList) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("a.txt"), "a"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/final.txt", "a.txt"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/firstpeek.txt", "b.txt"));
  SetFirstPeek(true);
  BuildFileMap();
  EXPECT_TRUE(FileExists("a.txt"));
  EXPECT_TRUE(IsExcluded("b.txt"));
}

TEST_F(FileSystemTest, OversizedExclusionListIsIgnored) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("a.txt"), "a"));
  std::string list = "a.txt ";
  // Padding with spaces keeps a.txt as a valid first word, so the file can stay visible only if
  // the whole list is dropped, not if merely its tail is cut.
  list.resize(100000, ' ');
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/final.txt", list));
  BuildFileMap();
  EXPECT_TRUE(FileExists("a.txt"));
}

// The second argument picks adding (1) or removing (0), and words are folded in both cases.
TEST_F(FileSystemTest, ParseExclusionListAddsRemovesAndClears) {
  EXPECT_FALSE(ParseExclusionList("One two", 1));
  EXPECT_TRUE(IsExcluded("one"));
  EXPECT_TRUE(IsExcluded("two"));
  EXPECT_FALSE(ParseExclusionList("ONE", 0));
  EXPECT_FALSE(IsExcluded("one"));
  // "-*" wipes "two" from the first call and "three" just before it, while "four" comes after it
  // and stays. This is the call that returns true.
  EXPECT_TRUE(ParseExclusionList("three -* four", 1));
  EXPECT_FALSE(IsExcluded("two"));
  EXPECT_FALSE(IsExcluded("three"));
  EXPECT_TRUE(IsExcluded("four"));
  EXPECT_FALSE(ParseExclusionList(nullptr, 1));
}

// Keys of the three roots carry the root's prefix while asset keys have none. The folded names
// prove that the scan found the files, since the disk holds "Saves/Slot1.dat".
TEST_F(FileSystemTest, UserCommonAndCacheRootsAreScannedWithTheirPrefixes) {
  ASSERT_TRUE(kxtest::WriteFile(User("Saves/Slot1.dat"), "u"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::CommonDir() + "/strings_extra.xml", "c"));
  ASSERT_TRUE(kxtest::WriteFile(Cache("promo/x.png"), "k"));
  // Version control folders are left out of the scan.
  ASSERT_TRUE(kxtest::WriteFile(Asset(".svn/entries"), "svn"));
  BuildFileMap();
  EXPECT_EQ(ReadAll("user:saves/slot1.dat"), "u");
  EXPECT_EQ(ReadAll("common:strings_extra.xml"), "c");
  EXPECT_EQ(ReadAll("cache:promo/x.png"), "k");
  EXPECT_FALSE(FileExists(".svn/entries"));
}

TEST_F(FileSystemTest, ActiveXSettingLimitsTheScanToTheAssets) {
  ASSERT_TRUE(kxtest::WriteFile(User("a.dat"), "u"));
  // Must be set before the map is built, because the scan is what it limits; it is cleared right
  // after so that it does not reach other tests.
  TPlatform::SetSetting("activex", "1");
  BuildFileMap();
  TPlatform::ClearSettings();
  // The listing shows what the scan put in the map. A path under user: can resolve without a map
  // entry, so a path query would prove less.
  EXPECT_EQ(List("user:", 0), std::vector<std::string>{});
}

TEST_F(FileSystemTest, ScanPrefixes) {
  const std::string overlay = kxtest::TempRoot() + "/overlay";
  ASSERT_TRUE(kxtest::WriteFile(overlay + "/Fonts/Big.mvec", "f"));
  // The prefix "." stands for no prefix: keys begin below the scanned folder.
  ScanAssetFolder(overlay.c_str(), ".");
  EXPECT_EQ(ReadAll("fonts/big.mvec"), "f");
  // Scanning the same folder again under a prefix adds a second set of keys; the prefix is folded
  // too.
  ScanAssetFolder(overlay.c_str(), "Promo:");
  EXPECT_EQ(ReadAll("promo:fonts/big.mvec"), "f");
  // Below the asset root an empty prefix derives the keys from the folder's place.
  ASSERT_TRUE(kxtest::WriteFile(Asset("Sub/Deep/x.txt"), "x"));
  // The key is "sub/deep/x.txt" and not "deep/x.txt", although the scan starts in Sub.
  ScanAssetFolder((kxtest::AssetDir() + "/Sub").c_str(), "");
  EXPECT_EQ(ReadAll("sub/deep/x.txt"), "x");
}

TEST_F(FileSystemTest, FolderLinkLoopDoesNotRecurseForEver) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("loop/x.txt"), "x"));
  // A relative link target counts from the link's own folder, so "back" leads from loop to the
  // asset root, which holds loop again. The test passes only if the scan comes to an end.
  fs::create_directory_symlink("..", Asset("loop/back"));
  BuildFileMap();
  EXPECT_EQ(ReadAll("loop/x.txt"), "x");
}

TEST_F(FileSystemTest, LaterScansOverrideEarlierOnes) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("text/hello.txt"), "base"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/fr/text/hello.txt", "bonjour"));
  BuildFileMap();
  // Both files have the key "text/hello.txt"; the scan made last decides which one it opens.
  ScanAssetFolder((kxtest::TempRoot() + "/fr").c_str(), ".");
  EXPECT_EQ(ReadAll("text/hello.txt"), "bonjour");
}

TEST_F(FileSystemTest, AssetMapAliasesOverrideScannedFiles) {
  const std::string elsewhere = kxtest::TempRoot() + "/Elsewhere/Real.TXT";
  ASSERT_TRUE(kxtest::WriteFile(elsewhere, "aliased"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("Alias.txt"), "loose"));
  // One good alias stands among entries that must be skipped without losing it: an empty dest, a
  // number as dest, an item that is no object, and "assets/", which is empty once its prefix is
  // gone. The comment line above the JSON must be accepted.
  ASSERT_TRUE(kxtest::WriteFile(
      Asset("asset_map.json"),
      "// aliases\n{\"asset\": [{\"dest\": \"assets/Alias.txt\", \"src\": \"" + elsewhere +
          "\"}, {\"dest\": \"\", \"src\": \"x\"}, {\"dest\": 3, \"src\": \"y\"}, 7,"
          " {\"dest\": \"assets/\", \"src\": \"z\"}]}"));
  BuildFileMap();
  // The alias wins over the loose Alias.txt that was scanned under the same key.
  EXPECT_EQ(ReadAll("alias.txt"), "aliased");
  EXPECT_FALSE(FileExists(""));
}

TEST_F(FileSystemTest, BrokenAssetMapsAreIgnored) {
  // In turn: text that does not parse, a root that is no object, an "asset" that is no array, an
  // entry that is no object, and an empty file.
  for (const char* text : {"{not json", "[1, 2]", "{\"asset\": {}}", "{\"asset\": [[]]}", ""}) {
    // Without this, a.txt from the round before could satisfy the check.
    ClearFileMap();
    ASSERT_TRUE(kxtest::WriteFile(Asset("asset_map.json"), text));
    ASSERT_TRUE(kxtest::WriteFile(Asset("a.txt"), "a"));
    BuildFileMap();
    EXPECT_EQ(ReadAll("a.txt"), "a") << text;
  }
}

TEST_F(FileSystemTest, UserFileTwoFoldersDeepIsCreatedOnWrite) {
  EXPECT_FALSE(FileExists("user:a/b/c.dat"));
  TFile reader;
  // Opening for reading fails and must not create anything on the way.
  EXPECT_FALSE(reader.Open("user:a/b/c.dat", kFileModeRead));
  TFile writer;
  // Opening for writing creates both missing folders and the file.
  ASSERT_TRUE(writer.Open("user:a/b/c.dat", kFileModeWrite));
  EXPECT_EQ(writer.Write("data", 4), 4);
  writer.Close();
  // Folders and files are made for their owner alone, with no rights for group or others.
  EXPECT_EQ(ModeOf(User("a")), 0700u);
  EXPECT_EQ(ModeOf(User("a/b")), 0700u);
  EXPECT_EQ(ModeOf(User("a/b/c.dat")), 0600u);
  EXPECT_EQ(ReadAll("user:a/b/c.dat"), "data");
  EXPECT_TRUE(FileExists("user:a/b/c.dat"));
}

TEST_F(FileSystemTest, MissingRootFolderIsCreatedPrivately) {
  // Two levels are missing here, "fresh" and "user"; opening a file has to create the root itself
  // as well.
  const std::string root = kxtest::TempRoot() + "/fresh/user";
  SetFolderRoots(root.c_str(), "", "", "");
  TFile file;
  ASSERT_TRUE(file.Open("user:x.dat", kFileModeWrite));
  EXPECT_EQ(ModeOf(root), 0700u);
}

TEST_F(FileSystemTest, NativePaths) {
  const std::string native = kxtest::TempRoot() + "/native.txt";
  ASSERT_TRUE(kxtest::WriteFile(native, "n"));
  // What follows "::" is taken as a native path, unchanged.
  EXPECT_EQ(GetNativePath(("::" + native).c_str(), 1), str(native.c_str()));
  EXPECT_EQ(ReadAll(("::" + native).c_str()), "n");
  // Unlike a path under user:, a missing native file gives an empty path even when the second
  // argument is 0.
  EXPECT_TRUE(GetNativePath(("::" + native + ".missing").c_str(), 0).IsEmpty());
  EXPECT_TRUE(GetNativePath("::", 0).IsEmpty());
}

TEST_F(FileSystemTest, RootPathsResolveAlsoWhenMissingWithoutExclusions) {
  // With 0 the path is formed although the file is missing, which is what creating a file needs;
  // with 1 the missing file gives an empty path.
  EXPECT_EQ(GetNativePath("user:prefs.dat", 0), str(User("prefs.dat").c_str()));
  EXPECT_TRUE(GetNativePath("user:prefs.dat", 1).IsEmpty());
  // A slash at the end survives.
  EXPECT_EQ(GetNativePath("cache:x/", 0), str(Cache("x/").c_str()));
  // An empty root switches its prefix off: there is no folder to put in front.
  SetFolderRoots("", "", "", "");
  EXPECT_TRUE(GetNativePath("user:prefs.dat", 0).IsEmpty());
  EXPECT_TRUE(GetNativePath("desktop:x", 0).IsEmpty());
}

TEST_F(FileSystemTest, PathsLeavingTheirRootAreRefused) {
  // The target exists, so a refusal cannot be explained by a missing file.
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/secret.txt", "s"));
  for (const char* path :
       {"user:../secret.txt", "user:a/../../secret.txt", "user:..", "cache:/etc/passwd",
        "user:a\\..\\..\\secret.txt", "common:../x", "assets/user:../secret.txt"}) {
    // The argument 0 lets missing files resolve, so an empty result here means that the path
    // itself was refused. The list covers both separators, an absolute remainder and a root prefix
    // behind "assets/".
    EXPECT_TRUE(GetNativePath(path, 0).IsEmpty()) << path;
    TFile file;
    EXPECT_FALSE(file.Open(path, kFileModeWrite)) << path;
  }
  EXPECT_FALSE(fs::exists(kxtest::TempRoot() + "/x"));
}

TEST_F(FileSystemTest, WritesStayInUserAndCache) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("data.txt"), "asset"));
  BuildFileMap();
  const std::string native = kxtest::TempRoot() + "/outside.txt";
  ASSERT_TRUE(kxtest::WriteFile(native, "outside"));
  // One path for each place that is read-only to the game: a mapped asset, the same with its
  // folder in front, a native path, and the common folder.
  const std::vector<std::string> paths = {"data.txt", "assets/data.txt", "::" + native,
                                          "common:c.txt"};
  for (const std::string& path : paths) {
    for (int mode : {kFileModeWrite, kFileModeAppend, kFileModeReadUpdate}) {
      TFile file;
      EXPECT_FALSE(file.Open(path.c_str(), mode)) << path << " mode " << mode;
    }
  }
  // Reading the content back would reveal an open that truncated the file before it failed.
  EXPECT_EQ(ReadAll("data.txt"), "asset");
  EXPECT_EQ(ReadAll(("::" + native).c_str()), "outside");
  EXPECT_FALSE(fs::exists(kxtest::CommonDir() + "/c.txt"));
  TFile file;
  // The counterpart: in the cache folder an append open creates the missing file.
  EXPECT_TRUE(file.Open("cache:c.txt", kFileModeAppend));
}

TEST_F(FileSystemTest, PathsBeginningWithBackEndCharactersAreDiskFiles) {
  // The names must be relative for '&' or '@' to be the first character, hence the change of
  // folder.
  ScopedCurrentFolder here(kxtest::TempRoot());
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/&1,1", "amp"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::TempRoot() + "/@0:0,3", "at"));
  // These two names look like the native forms of a memory block and a pack entry, yet behind "::"
  // they have to reach the disk file.
  EXPECT_EQ(ReadAll("::&1,1"), "amp");
  EXPECT_EQ(ReadAll("::@0:0,3"), "at");
}

TEST_F(FileSystemTest, MemoryFiles) {
  static const char kData[] = "memory bytes";
  // The size limits the file to the first 6 of the 12 characters, "memory", and the name is folded
  // to form the key.
  AddMemoryFile("Built/In.txt", kData, 6);
  EXPECT_EQ(ReadAll("built/in.txt"), "memory");
  EXPECT_TRUE(FileExists("built/in.txt"));
  TFile writer;
  // A memory file cannot be opened for writing.
  EXPECT_FALSE(writer.Open("built/in.txt", kFileModeWrite));
  // A null pointer erases under the name as passed.
  AddMemoryFile("Built/In.txt", nullptr, 0);
  // Erasing did not fold "Built/In.txt", so the key "built/in.txt" is still there.
  EXPECT_TRUE(FileExists("built/in.txt"));
  AddMemoryFile("built/in.txt", nullptr, 0);
  EXPECT_FALSE(FileExists("built/in.txt"));
  // Deleting one unregisters it.
  AddMemoryFile("gone.txt", kData, 4);
  EXPECT_TRUE(DeleteFile("gone.txt"));
  EXPECT_FALSE(FileExists("gone.txt"));
}

TEST_F(FileSystemTest, ScannedFileReplacesAMemoryFileOfTheSameKey) {
  static const char kData[] = "builtin";
  // Registered before the scan, so the scan that follows takes over the key.
  AddMemoryFile("config.xml", kData, 7);
  ASSERT_TRUE(kxtest::WriteFile(Asset("config.xml"), "loose"));
  BuildFileMap();
  EXPECT_EQ(ReadAll("config.xml"), "loose");
}

TEST_F(FileSystemTest, BufferFilesLiveInTheirHandle) {
  TFile file;
  // The bytes belong to the handle that wrote them.
  ASSERT_TRUE(file.Open("buffer:", kFileModeWrite));
  EXPECT_EQ(file.Write("<xml/>", 6), 6);
  ASSERT_NE(file.GetBuffer(), nullptr);
  // The length is passed along, so the check does not depend on a terminating zero.
  EXPECT_EQ(std::string(file.GetBuffer(), file.GetLength()), "<xml/>");
  TFile other;
  // A second handle on the same name starts empty and sees nothing of the first.
  ASSERT_TRUE(other.Open("buffer:", kFileModeRead));
  EXPECT_EQ(other.GetLength(), 0);
  EXPECT_FALSE(FileExists("buffer:"));
}

TEST_F(FileSystemTest, DeleteFileOnlyInWritableAreas) {
  ASSERT_TRUE(kxtest::WriteFile(User("sub/a.dat"), "a"));
  ASSERT_TRUE(kxtest::WriteFile(kxtest::CommonDir() + "/c.dat", "c"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("asset.txt"), "x"));
  BuildFileMap();
  // Refused because of the "..", although the path would end at an existing file inside the user
  // folder.
  EXPECT_FALSE(DeleteFile("user:sub/../sub/a.dat"));
  EXPECT_FALSE(DeleteFile("common:c.dat"));
  EXPECT_FALSE(DeleteFile("asset.txt"));
  EXPECT_FALSE(DeleteFile("user:missing.dat"));
  // The refused calls must have left the files themselves alone.
  EXPECT_TRUE(fs::exists(User("sub/a.dat")));
  EXPECT_TRUE(fs::exists(kxtest::CommonDir() + "/c.dat"));
  EXPECT_TRUE(FileExists("asset.txt"));

  EXPECT_TRUE(DeleteFile("user:sub/a.dat"));
  // The file must be gone from the disk, from queries and from the listing, without a new scan.
  EXPECT_FALSE(fs::exists(User("sub/a.dat")));
  EXPECT_FALSE(FileExists("user:sub/a.dat"));
  EXPECT_EQ(List("user:", 1), std::vector<std::string>{});
}

TEST_F(FileSystemTest, AliasIntoAnotherPlaceCannotBeDeleted) {
  const std::string outside = kxtest::TempRoot() + "/keep.txt";
  ASSERT_TRUE(kxtest::WriteFile(outside, "keep"));
  // The alias gives a key under user: to a file that lies outside the user folder.
  ASSERT_TRUE(kxtest::WriteFile(
      Asset("asset_map.json"),
      "{\"asset\": [{\"dest\": \"user:keep.txt\", \"src\": \"" + outside + "\"}]}"));
  BuildFileMap();
  EXPECT_EQ(ReadAll("user:keep.txt"), "keep");
  // The place of the real file decides, not the prefix of its key.
  EXPECT_FALSE(DeleteFile("user:keep.txt"));
  EXPECT_TRUE(fs::exists(outside));
}

TEST_F(FileSystemTest, FileExistsForgetsFilesRemovedBehindItsBack) {
  ASSERT_TRUE(kxtest::WriteFile(User("save.dat"), "s"));
  BuildFileMap();
  EXPECT_TRUE(FileExists("user:save.dat"));
  // Removes the file without telling the file layer, so the map still holds its key. The next
  // query must notice that the disk has changed.
  fs::remove(User("save.dat"));
  EXPECT_FALSE(FileExists("user:save.dat"));
}

TEST_F(FileSystemTest, FailedWriteOpenLeavesNoKey) {
  SetFolderRoots(kxtest::UserDir().c_str(), "", "", "");
  // A regular file stands where the folder would have to be made, so the open fails after the path
  // has resolved.
  ASSERT_TRUE(kxtest::WriteFile(User("blocker"), "a file where a folder should be"));
  TFile file;
  EXPECT_FALSE(file.Open("user:blocker/x.dat", kFileModeWrite));
  EXPECT_FALSE(FileExists("user:blocker/x.dat"));
  // "blocker" itself is absent from the listing because it was written straight to disk and no
  // scan followed.
  EXPECT_EQ(List("user:", 1), std::vector<std::string>{});
}

TEST_F(FileSystemTest, DeleteFolderRemovesTheTreeAndItsKeys) {
  ASSERT_TRUE(kxtest::WriteFile(Cache("promo/a.png"), "a"));
  ASSERT_TRUE(kxtest::WriteFile(Cache("promo/sub/b.png"), "b"));
  ASSERT_TRUE(kxtest::WriteFile(Cache("keep.txt"), "k"));
  BuildFileMap();
  EXPECT_EQ(List("cache:", 1).size(), 3u);
  // Refused for its "..", although it names the same folder as the call that succeeds below.
  EXPECT_FALSE(DeleteFolder("cache:promo/../promo/"));
  EXPECT_FALSE(DeleteFolder("common:"));
  EXPECT_FALSE(DeleteFolder("cache:missing/"));
  std::vector<std::string> trace;
  {
    // The hook collects debug lines while it is in scope; the block ends it before the lines are
    // checked.
    TSystem::TDebugOutHook hook([&trace](std::string_view line) { trace.emplace_back(line); });
    ::testing::internal::CaptureStdout();
    EXPECT_TRUE(DeleteFolder("cache:promo/"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "") << "it traces, never prints";
  }
  // Each removed path is a trace line, a folder after what it held.
  ASSERT_EQ(trace.size(), 4u);
  // The four lines are two files, the folder sub and, last of all, promo itself.
  EXPECT_EQ(trace.back(), Cache("promo"));
  // Gives the index of a line, or 4 when it is absent.
  const auto at = [&trace](const std::string& path) {
    return std::find(trace.begin(), trace.end(), path) - trace.begin();
  };
  EXPECT_LT(at(Cache("promo/sub/b.png")), at(Cache("promo/sub")));
  // Index 3 is promo, so this demands that a.png is present and comes before its folder.
  EXPECT_LT(at(Cache("promo/a.png")), 3);
  EXPECT_FALSE(fs::exists(Cache("promo")));
  EXPECT_EQ(List("cache:", 1), std::vector<std::string>{"cache:keep.txt"});
  EXPECT_FALSE(FileExists("cache:promo/a.png"));
  EXPECT_FALSE(FolderExists("cache:promo/"));
}

// A tree whose paths pass PATH_MAX: removing its deepest entries fails even for root.
void MakeTooDeepTree(const std::string& top) {
  fs::create_directories(top);
  int dir = open(top.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(dir, 0);
  // A name of 200 characters is still valid by itself; only the sum of the levels is too long.
  const std::string name(200, 'd');
  // 25 levels of 200 characters and a slash make 5025, more than the 4096 of PATH_MAX on Linux.
  for (int level = 0; level < 25; ++level) {
    // Each step works relative to the open parent folder, so no call ever has to pass the long
    // path.
    ASSERT_EQ(mkdirat(dir, name.c_str(), 0700), 0);
    const int next = openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY);
    // The parent may be closed once the child is open; this keeps one folder open from level to
    // level.
    close(dir);
    ASSERT_GE(next, 0);
    dir = next;
  }
  const int file = openat(dir, "leaf", O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(file, 0);
  close(file);
  close(dir);
}

// Removes what MakeTooDeepTree left, working relative to open folders.
void RemoveRelative(int parent, const char* name) {
  // Fails for plain files and also for links, which the else branch then removes without following
  // them.
  const int dir = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
  if (dir >= 0) {
    // closedir closes the descriptor it was given, so the listing gets a duplicate and dir stays
    // usable for the children.
    if (DIR* listing = fdopendir(dup(dir))) {
      // Names are collected first, so that nothing is removed while the listing is being read.
      std::vector<std::string> names;
      while (const dirent* entry = readdir(listing)) {
        const std::string child = entry->d_name;
        if (child != "." && child != "..") names.push_back(child);
      }
      closedir(listing);
      for (const std::string& child : names) RemoveRelative(dir, child.c_str());
    }
    close(dir);
    // Works only on an empty folder, hence after the children.
    unlinkat(parent, name, AT_REMOVEDIR);
  } else {
    unlinkat(parent, name, 0);
  }
}

TEST_F(FileSystemTest, DeleteFolderReportsAFailedRemoval) {
  const std::string top = Cache("deep");
  MakeTooDeepTree(top);
  // A file that can be removed, beside the part that cannot.
  ASSERT_TRUE(kxtest::WriteFile(top + "/shallow.txt", "s"));
  BuildFileMap();
  EXPECT_TRUE(FileExists("cache:deep/shallow.txt"));
  std::vector<std::string> trace;
  {
    TSystem::TDebugOutHook hook([&trace](std::string_view line) { trace.emplace_back(line); });
    EXPECT_FALSE(DeleteFolder("cache:deep/"));
  }
  // The trace must carry the system's text for the error, which tells why the removal failed.
  EXPECT_TRUE(std::any_of(trace.begin(), trace.end(), [](const std::string& line) {
    return line.find(strerror(ENAMETOOLONG)) != std::string::npos;
  }));
  // The keys below the folder go even when the removal as a whole fails.
  EXPECT_FALSE(FileExists("cache:deep/shallow.txt"));
  EXPECT_EQ(List("cache:deep/", 1), std::vector<std::string>{});
  // The file system cleanup has to go folder by folder as well, since the full paths are too long.
  RemoveRelative(AT_FDCWD, top.c_str());
  EXPECT_FALSE(fs::exists(top));
}

TEST_F(FileSystemTest, RenameFileMovesAndKeepsTheMapTrue) {
  ASSERT_TRUE(kxtest::WriteFile(Cache("stage/a.txt"), "a"));
  BuildFileMap();
  // Each of these must fail: a target outside the writable areas, a source with "..", and a source
  // that does not exist.
  EXPECT_FALSE(RenameFile("cache:stage/a.txt", "common:a.txt"));
  EXPECT_FALSE(RenameFile("cache:stage/../a.txt", "cache:b.txt"));
  EXPECT_FALSE(RenameFile("cache:missing.txt", "cache:b.txt"));
  EXPECT_TRUE(fs::exists(Cache("stage/a.txt")));
  EXPECT_FALSE(fs::exists(kxtest::CommonDir() + "/a.txt"));

  EXPECT_TRUE(RenameFile("cache:stage/a.txt", "cache:b.txt"));
  EXPECT_FALSE(FileExists("cache:stage/a.txt"));
  EXPECT_EQ(ReadAll("cache:b.txt"), "a");
  // The new key is listed without another scan.
  EXPECT_EQ(List("cache:", 1), std::vector<std::string>{"cache:b.txt"});

  // A folder: keys below the old name go.
  ASSERT_TRUE(kxtest::WriteFile(Cache("old/x.txt"), "x"));
  // The file was written straight to disk; the scan gives it a key, so that there is one below the
  // old name to remove.
  ScanAssetFolder(kxtest::CacheDir().c_str(), "cache:");
  EXPECT_TRUE(RenameFile("cache:old", "cache:new"));
  EXPECT_FALSE(FileExists("cache:old/x.txt"));
  EXPECT_EQ(ReadAll("cache:new/x.txt"), "x");
  EXPECT_EQ(List("cache:", 1), (std::vector<std::string>{"cache:b.txt", "cache:new/x.txt"}));
}

TEST_F(FileSystemTest, FindNextFileListsInByteOrder) {
  ASSERT_TRUE(kxtest::WriteFile(User("b.dat"), "b"));
  ASSERT_TRUE(kxtest::WriteFile(User("a.dat"), "a"));
  ASSERT_TRUE(kxtest::WriteFile(User("C.dat"), "c"));
  ASSERT_TRUE(kxtest::WriteFile(User("sub/d.dat"), "d"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("restaurants/r1.xml"), "r"));
  ASSERT_TRUE(kxtest::WriteFile(Asset("restaurants/r1/level.xml"), "l"));
  BuildFileMap();
  // Sorting uses the folded keys: C.dat comes last as "c.dat", while its capital would sort before
  // "a". Without recursion, sub/d.dat is left out.
  EXPECT_EQ(List("user:", 0), (std::vector<std::string>{"user:a.dat", "user:b.dat", "user:c.dat"}));
  EXPECT_EQ(List("user:", 1),
            (std::vector<std::string>{"user:a.dat", "user:b.dat", "user:c.dat", "user:sub/d.dat"}));
  // The folder may be named without its slash, and level.xml one folder deeper is not listed.
  EXPECT_EQ(List("restaurants", 0), std::vector<std::string>{"restaurants/r1.xml"});
  EXPECT_EQ(List("nothing/", 1), std::vector<std::string>{});
}

TEST_F(FileSystemTest, FolderExistsDropsTheLastCharacter) {
  // The folders are empty and no map is built, so the answers come from the disk.
  fs::create_directories(User("saves"));
  fs::create_directories(Cache("promo"));
  fs::create_directories(Asset("promo/common"));
  EXPECT_TRUE(FolderExists("user:saves/"));
  EXPECT_TRUE(FolderExists("user:"));
  EXPECT_TRUE(FolderExists("cache:promo/"));
  EXPECT_TRUE(FolderExists("assets/promo/common/"));
  EXPECT_TRUE(FolderExists((kxtest::TempRoot() + "/").c_str()));
  EXPECT_FALSE(FolderExists("user:saves"));  // tests "user:save"
  // The last character goes whatever it is, so this tests "user:saves".
  EXPECT_TRUE(FolderExists("user:savesX"));
  EXPECT_FALSE(FolderExists("user:../"));
  EXPECT_FALSE(FolderExists(""));
}

TEST_F(FileSystemTest, StdioFunctions) {
  ASSERT_TRUE(kxtest::WriteFile(Asset("ab.txt"), "ab"));
  BuildFileMap();
  EXPECT_EQ(FileOpen("missing.txt", kFileModeRead), nullptr);
  EXPECT_EQ(FileOpenCStr(nullptr, kFileModeRead), nullptr);
  TFile* file = FileOpenCStr("ab.txt", kFileModeRead);
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(FileError(file));
  EXPECT_FALSE(FileEof(file));
  EXPECT_EQ(FileGetc(file), 'a');
  // Steps back from 1 to 0, so the next read delivers 'a' again.
  FileUngetc(file);
  EXPECT_EQ(FileTell(file), 0);
  EXPECT_EQ(FileGetc(file), 'a');
  EXPECT_EQ(FileGetc(file), 'b');
  // The end shows as -1, and reading on keeps giving -1.
  EXPECT_EQ(FileGetc(file), -1);
  EXPECT_TRUE(FileEof(file));
  EXPECT_EQ(FileGetc(file), -1);
  FileSeek(file, 1, kSeekFromStart);
  EXPECT_EQ(FileTell(file), 1);
  char byte = 0;
  EXPECT_EQ(FileRead(file, &byte, 1), 1);
  EXPECT_EQ(byte, 'b');
  // A handle opened for reading stores nothing.
  EXPECT_EQ(FileWrite(file, "x", 1), 0);
  FileClose(file);
  FileClose(nullptr);

  // A null handle counts as failed and at its end, so a loop that reads to the end stops at once.
  EXPECT_TRUE(FileError(nullptr));
  EXPECT_TRUE(FileEof(nullptr));
  EXPECT_EQ(FileTell(nullptr), -1);
  EXPECT_EQ(FileGetc(nullptr), -1);

  TFile* out = FileOpen("user:out.txt", kFileModeWrite);
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(FileWrite(out, "hi", 2), 2);
  FileClose(out);
  EXPECT_EQ(ReadAll("user:out.txt"), "hi");
}

TEST_F(FileSystemTest, ClosedHandleAnswersNeutralValues) {
  TFile file;
  char byte = 0;
  EXPECT_FALSE(file.IsOpen());
  // Closed also means at the end, for the same reason as with a null handle.
  EXPECT_TRUE(file.IsEOF());
  EXPECT_EQ(file.GetLength(), 0);
  EXPECT_EQ(file.Tell(), -1);
  EXPECT_EQ(file.Read(&byte, 1), 0);
  EXPECT_EQ(file.Write(&byte, 1), 0);
  EXPECT_EQ(file.GetBuffer(), nullptr);
  // Neither call has a result to check; they only have to return on a closed handle.
  file.Seek(1, kSeekFromStart);
  file.Unget();
  EXPECT_FALSE(file.Open("", kFileModeRead));

  TFile moved(std::move(file));
  EXPECT_FALSE(moved.IsOpen());
  ASSERT_TRUE(moved.Open("buffer:", kFileModeWrite));
  TFile target;
  // Moving hands the open back end over and leaves the source closed.
  target = std::move(moved);
  EXPECT_TRUE(target.IsOpen());
  EXPECT_FALSE(moved.IsOpen());  // NOLINT: checking the moved-from state
}

struct RootCase {
  const char* name;
  std::vector<std::pair<const char*, const char*>> env;  // value null: unset
  TFolderRoots expected;
};

TEST(FolderRoots, LinuxDefaultsAndOverrides) {
  const std::string game = KX_GAME_NAME;
  // The second case shows that a relative or empty XDG value counts as unset and HOME is used. In
  // the third, the KX folders are taken as they are, without the game's name. The desktop root is
  // empty in each case.
  const std::vector<RootCase> cases = {
      {"xdg",
       {{"KX_USER_DIR", nullptr},
        {"KX_COMMON_DIR", nullptr},
        {"KX_CACHE_DIR", nullptr},
        {"KX_ASSET_DIR", nullptr},
        {"XDG_DATA_HOME", "/d"},
        {"XDG_CONFIG_HOME", "/c"},
        {"XDG_CACHE_HOME", "/k"},
        {"HOME", "/h"}},
       {str(("/d/" + game).c_str()), str(("/c/" + game).c_str()), str(),
        str(("/k/" + game).c_str()), "assets"}},
      {"home",
       {{"KX_USER_DIR", nullptr},
        {"KX_COMMON_DIR", nullptr},
        {"KX_CACHE_DIR", nullptr},
        {"KX_ASSET_DIR", nullptr},
        {"XDG_DATA_HOME", nullptr},
        {"XDG_CONFIG_HOME", "relative"},
        {"XDG_CACHE_HOME", ""},
        {"HOME", "/h"}},
       {str(("/h/.local/share/" + game).c_str()), str(("/h/.config/" + game).c_str()), str(),
        str(("/h/.cache/" + game).c_str()), "assets"}},
      {"overrides",
       {{"KX_USER_DIR", "/u"},
        {"KX_COMMON_DIR", "/o"},
        {"KX_CACHE_DIR", "/a"},
        {"KX_ASSET_DIR", "/res/assets"},
        {"XDG_DATA_HOME", "/d"}},
       {"/u", "/o", str(), "/a", "/res/assets"}},
  };
  for (const RootCase& c : cases) {
    // Variables that a case does not name keep their value from the case before, so a case has to
    // list those its result depends on.
    for (const auto& [variable, value] : c.env) {
      if (value) {
        setenv(variable, value, 1);
      } else {
        unsetenv(variable);
      }
    }
    const TFolderRoots roots = GetDefaultFolderRoots();
    EXPECT_EQ(roots.user, c.expected.user) << c.name;
    EXPECT_EQ(roots.common, c.expected.common) << c.name;
    EXPECT_EQ(roots.desktop, c.expected.desktop) << c.name;
    EXPECT_EQ(roots.cache, c.expected.cache) << c.name;
    EXPECT_EQ(roots.assets, c.expected.assets) << c.name;
  }
}

}  // namespace
}  // namespace FW51
