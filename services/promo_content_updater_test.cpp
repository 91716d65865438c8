/*
 * Drives the promotional content updater end to end against a local HTTP server and real files in
 * the test folders. Each test builds zip archives, serves them with a manifest, and steps the
 * updater until it rests staged or idle. It then checks the requests made, the folders below
 * "cache:promo/" and what the file map returns for a key. Applying is a separate call after
 * staging, and one more Update brings the updater back to idle. The server's handlers and the test
 * share the manifest and the archive table under one mutex.
 */
#include "services/promo_content_updater.h"

#include <gtest/gtest.h>
#include <minizip/zip.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "core/file.h"
#include "core/file_test_fixture.h"
#include "core/system.h"
#include "platform/url_connection.h"
#include "services/md5_context.h"
#include "testing/http_server.h"
#include "testing/test_support.h"

namespace {

namespace fs = std::filesystem;
using FW51::str;
using FW51::testing::FileSystemTest;

// The name is the path inside the archive, with forward slashes. Empty bytes give an entry without
// content.
struct TZipEntry {
  std::string name;
  std::string bytes;
};

// The bytes of a zip archive of the entries.
std::string MakeZip(const std::vector<TZipEntry>& entries) {
  // The path is the same for each call, so a leftover is removed before creating and the file is
  // removed again once its bytes are read back.
  const std::string path = kxtest::TempRoot() + "/make.zip";
  fs::remove(path);
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  EXPECT_NE(zip, nullptr);
  for (const TZipEntry& entry : entries) {
    EXPECT_EQ(zipOpenNewFileInZip(zip, entry.name.c_str(), nullptr, nullptr, 0, nullptr, 0, nullptr,
                                  Z_DEFLATED, Z_DEFAULT_COMPRESSION),
              ZIP_OK);
    // An empty entry skips the write but is still opened and closed, so the archive lists it with
    // size 0.
    if (!entry.bytes.empty()) {
      zipWriteInFileInZip(zip, entry.bytes.data(), static_cast<unsigned>(entry.bytes.size()));
    }
    zipCloseFileInZip(zip);
  }
  zipClose(zip, nullptr);
  std::string bytes;
  EXPECT_TRUE(kxtest::ReadFile(path, bytes));
  fs::remove(path);
  return bytes;
}

// Final must run before GetHex, since it completes the digest. The text contains lower-case
// letters, which ChecksumsCompareWhateverTheirCase relies on.
std::string Md5(const std::string& bytes) {
  TMD5Context context;
  context.Update(bytes.data(), bytes.size());
  context.Final();
  return context.GetHex();
}

// Relative paths of the regular files below the folder, sorted; empty when it is missing.
std::vector<std::string> FilesBelow(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  // The error_code overloads keep a missing folder from throwing: the error ends the loop before
  // its first step and the list stays empty. Tests use this to say that nothing was written.
  for (auto it = fs::recursive_directory_iterator(folder, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).generic_string());
  }
  // Directory iteration has no fixed order, so the sort makes lists comparable. It compares bytes,
  // which puts upper case first: "promo/ads/IMAGE.PNG" comes before "promo/ads/ads.json".
  std::sort(files.begin(), files.end());
  return files;
}

class PromoContentUpdaterTest : public FileSystemTest {
 protected:
  void SetUp() override {
    FileSystemTest::SetUp();
    server.Get("/promo/manifest.json",
               [this](const httplib::Request&, httplib::Response& response) {
                 // The handler runs on a server thread while the test may be replacing the
                 // manifest, hence the lock here and in SetManifest.
                 std::lock_guard<std::mutex> lock(mutex);
                 response.set_content(manifest, "application/json");
               });
    server.Get("/files/(.+)", [this](const httplib::Request& request, httplib::Response& response) {
      std::lock_guard<std::mutex> lock(mutex);
      // The first capture of the route is the name given to Serve: a request for "/files/a.zip"
      // looks up "a.zip". A name that was not served is answered with 404.
      const auto it = files.find(request.matches[1]);
      if (it == files.end()) {
        response.status = 404;
        return;
      }
      // An archive served with empty bytes stands for a server failure, so a test can choose
      // between 404 (not served) and 500 (served empty).
      if (it->second.empty()) {
        response.status = 500;
        return;
      }
      response.set_content(it->second, "application/zip");
    });
    server.Get("/big", [](const httplib::Request&, httplib::Response& response) {
      // One byte over the limit is the smallest reply that must be refused. The body is produced
      // in chunks of 4096 bytes, so the test never holds the whole archive in memory.
      const size_t length = TPromoContentUpdater::kMaxArchiveBytes + 1;
      response.set_content_provider(length, "application/zip",
                                    [](size_t, size_t, httplib::DataSink& sink) {
                                      const std::string chunk(4096, 'z');
                                      return sink.write(chunk.data(), chunk.size());
                                    });
    });
    // The routes are registered before the server starts, so no request can meet a missing
    // handler.
    server.Start();
    // The packaged promotional content.
    ASSERT_TRUE(kxtest::WriteFile(Asset("promo/ads/ads.json"), "packaged ads"));
    ASSERT_TRUE(kxtest::WriteFile(Asset("promo/moregames/moregames.json"), "packaged list"));
    // The map is built after the packaged files are written, so that their keys resolve to them.
    // The tests compare downloaded content against this starting state.
    FW51::BuildFileMap();
  }

  // Serving a name again replaces its bytes, and the next request gets the new ones.
  void Serve(const std::string& name, const std::string& bytes) {
    std::lock_guard<std::mutex> lock(mutex);
    files[name] = bytes;
  }
  void SetManifest(const std::string& text) {
    std::lock_guard<std::mutex> lock(mutex);
    manifest = text;
  }
  // A manifest of (file, checksum, url path) entries.
  static std::string Manifest(const std::vector<std::vector<std::string>>& entries) {
    // Each entry needs three strings, and they go into the text without JSON escaping. A caller
    // that wants a backslash must therefore pass two: "promo\\b.zip" in the manifest text is read
    // as promo\b.zip.
    std::string text = "{ \"version\": 3, \"files\": [";
    for (size_t i = 0; i < entries.size(); ++i) {
      if (i) text += ",";
      text += "{\"file\":\"" + entries[i][0] + "\",\"checksum\":\"" + entries[i][1] +
              "\",\"url\":\"" + entries[i][2] + "\"}";
    }
    return text + "] }";
  }
  std::string FileUrl(const std::string& name) const { return server.Url("/files/" + name); }

  // Starts an update and steps it until it rests (staged or idle).
  int Run(TPromoContentUpdater& updater) {
    // When Start refuses, nothing is pumped and the current state is returned, so the caller's
    // check on the state still means something.
    if (!updater.Start()) return updater.GetState();
    // An EXPECT rather than an ASSERT, because the function returns a value: a wait that fails is
    // reported and the state reached is still handed back.
    EXPECT_TRUE(kxtest::PumpUntil([&] {
      updater.Update();
      const int state = updater.GetState();
      return state == TPromoContentUpdater::kIdle || state == TPromoContentUpdater::kStaged;
    }));
    return updater.GetState();
  }

  // The paths requested, from the request of that number on.
  std::vector<std::string> Paths(size_t from = 0) const {
    std::vector<std::string> paths;
    for (const auto& request : server.Requests()) paths.push_back(request.path);
    // The start is clamped to the number of requests, so a value past the end gives an empty list
    // instead of an invalid range. With 5 requests and from = 3, the last 2 remain.
    paths.erase(paths.begin(), paths.begin() + static_cast<long>(std::min(from, paths.size())));
    return paths;
  }
  // A missing file yields "<missing>", which keeps it apart from a file that exists but is empty.
  std::string Read(const std::string& native) const {
    std::string bytes;
    return kxtest::ReadFile(native, bytes) ? bytes : "<missing>";
  }

  // An applied first update: "promo/ads/ads.json" and "promo/common/logo.png" from a.zip.
  void ApplyFirstContent(TPromoContentUpdater& updater) {
    // The entries have no "promo/" of their own: the archive is named "promo/a.zip" in the
    // manifest, and its content unpacks into the folder of that name. So "ads/ads.json" becomes
    // "promo/ads/ads.json".
    const std::string zip = MakeZip({{"ads/ads.json", "ads v1"}, {"common/logo.png", "png v1"}});
    Serve("a.zip", zip);
    SetManifest(Manifest({{"promo/a.zip", Md5(zip), FileUrl("a.zip")}}));
    ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
    ASSERT_TRUE(updater.ApplyStagedContent());
    // Applying leaves the state at kApplied. This step returns it to kIdle, from where the test
    // can run its next update.
    updater.Update();
    ASSERT_EQ(updater.GetState(), TPromoContentUpdater::kIdle);
  }

  // The whole line must match, not a part of it.
  bool Traced(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  std::vector<std::string> lines;
  // Declared after the list its callback appends to, so it is destroyed first and cannot write
  // into a dead vector.
  FW51::TSystem::TDebugOutHook hook{
      [this](std::string_view line) { lines.emplace_back(line); }};
  kxtest::THttpServer server;
  std::mutex mutex;
  std::string manifest = "{}";
  std::map<std::string, std::string> files;
};

TEST_F(PromoContentUpdaterTest, TwoArchivesAreFetchedStagedAndApplied) {
  // Two ways to reach the same tree: this archive is named "promo/ads/ads.zip" and unpacks into
  // promo/ads, while root.zip has no folder and carries full paths in its entries.
  const std::string adsZip = MakeZip({{"ads.json", "downloaded ads"}, {"banner.png", "png"}});
  const std::string rootZip =
      MakeZip({{"promo/common/font.mvec", "mvec"}, {"enteremail/enteremail.json", "form"}});
  Serve("b.zip", adsZip);
  Serve("a.zip", rootZip);
  // The manifest lists b.zip before a.zip, so the request order checked below cannot be mistaken
  // for the manifest's order.
  const std::string text = Manifest({{"promo/ads/ads.zip", Md5(adsZip), FileUrl("b.zip")},
                                     {"root.zip", Md5(rootZip), FileUrl("a.zip")}});
  SetManifest(text);
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  EXPECT_EQ(updater.GetState(), TPromoContentUpdater::kIdle);
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  // The manifest, then the archives in URL order.
  EXPECT_EQ(Paths(),
            (std::vector<std::string>{"/promo/manifest.json", "/files/a.zip", "/files/b.zip"}));
  EXPECT_EQ(Read(Cache("promo/download/promo/ads/ads.zip")), adsZip);
  EXPECT_EQ(Read(Cache("promo/download/root.zip")), rootZip);
  EXPECT_EQ(FilesBelow(Cache("promo/staging")),
            (std::vector<std::string>{"enteremail/enteremail.json", "promo/ads/ads.json",
                                      "promo/ads/banner.png", "promo/common/font.mvec"}));
  // Nothing is live before the apply.
  EXPECT_FALSE(fs::exists(Cache("promo/assets")));
  EXPECT_FALSE(fs::exists(Cache("promo/manifest.json")));
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "packaged ads");
  // Staged content waits: Update returns true and changes nothing until ApplyStagedContent is
  // called.
  EXPECT_TRUE(updater.Update());
  EXPECT_EQ(updater.GetState(), TPromoContentUpdater::kStaged);

  ASSERT_TRUE(updater.ApplyStagedContent());
  EXPECT_EQ(updater.GetState(), TPromoContentUpdater::kApplied);
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "downloaded ads");
  // The enteremail file is reached here with "assets/" before its key, the ads file above without
  // it. The next line shows that a key the archives lack keeps its packaged file.
  EXPECT_EQ(ReadAll("assets/enteremail/enteremail.json"), "form");
  EXPECT_EQ(ReadAll("promo/moregames/moregames.json"), "packaged list");
  // The manifest is stored by the apply, byte for byte as it was served. It is the record of what
  // is live, so it must not appear while content is only staged.
  EXPECT_EQ(Read(Cache("promo/manifest.json")), text);
  EXPECT_FALSE(fs::exists(Cache("promo/staging")));
  // The first Update after an apply returns false and goes to idle. By then the obsolete folder
  // must be gone.
  EXPECT_FALSE(updater.Update());
  EXPECT_EQ(updater.GetState(), TPromoContentUpdater::kIdle);
  EXPECT_FALSE(fs::exists(Cache("promo/obsolete")));

  // The same manifest again: one request, nothing downloaded.
  const size_t before = server.Requests().size();
  EXPECT_EQ(Run(updater), TPromoContentUpdater::kIdle);
  EXPECT_EQ(server.Requests().size(), before + 1);

  // A new run finds the applied content at once.
  FW51::ClearFileMap();
  FW51::BuildFileMap();
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "packaged ads");
  TPromoContentUpdater restarted(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "downloaded ads");
}

// The second manifest keeps the first archive's checksum and adds another archive. Only the new
// one is requested, yet staging holds the files of both, because the staged folder replaces the
// live one as a whole.
TEST_F(PromoContentUpdaterTest, OneChangedChecksumDownloadsOneArchiveAndStagesBoth) {
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  ApplyFirstContent(updater);
  const std::string second = MakeZip({{"promo/moregames/moregames.json", "list v2"}});
  Serve("c.zip", second);
  // The checksum is taken from the archive kept in the download folder, so it matches and the
  // archive is reused.
  const std::string firstZip = Read(Cache("promo/download/promo/a.zip"));
  SetManifest(Manifest({{"promo/a.zip", Md5(firstZip), FileUrl("a.zip")},
                        {"list.zip", Md5(second), FileUrl("c.zip")}}));
  const size_t before = server.Requests().size();
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  EXPECT_EQ(Paths(before), (std::vector<std::string>{"/promo/manifest.json", "/files/c.zip"}));
  EXPECT_EQ(FilesBelow(Cache("promo/staging")),
            (std::vector<std::string>{"promo/ads/ads.json", "promo/common/logo.png",
                                      "promo/moregames/moregames.json"}));
  ASSERT_TRUE(updater.ApplyStagedContent());
  EXPECT_EQ(ReadAll("promo/moregames/moregames.json"), "list v2");
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "ads v1");
}

TEST_F(PromoContentUpdaterTest, HostileManifestsAndArchivesLeaveTheLiveContent) {
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  ApplyFirstContent(updater);
  // The live state is recorded once, after a good update. Each case below must leave the manifest,
  // the live files and the user folder exactly like this.
  const std::string liveManifest = Read(Cache("promo/manifest.json"));
  const std::vector<std::string> liveFiles = FilesBelow(Cache("promo/assets"));
  const std::vector<std::string> userFiles = FilesBelow(kxtest::UserDir());

  const std::string good = MakeZip({{"ads/ads.json", "ads v2"}});
  // A zip keeps its directory at the end, so the first half cannot be opened. Its own checksum is
  // put into the manifest, so it passes that check and fails in unpacking.
  const std::string cut = good.substr(0, good.size() / 2);
  Serve("good.zip", good);
  Serve("cut.zip", cut);
  Serve("broken.zip", "");  // answered with 500
  const std::string goodEntry = "{\"file\":\"promo/good.zip\",\"checksum\":\"" + Md5(good) +
                                "\",\"url\":\"" + FileUrl("good.zip") + "\"}";
  // The expected trace for a manifest over the limit. It comes from the HTTP transfer, which stops
  // the reply before the updater has a manifest to judge.
  const std::string tooLarge = "HTTP transfer from " + server.Url("/promo/manifest.json") +
                               " stopped: the reply is larger than " +
                               std::to_string(TPromoContentUpdater::kMaxManifestBytes) + " bytes";
  // Each case fails at a different stage: checksum, download, unpacking, then the shape of the
  // manifest. The padded manifest holds a valid entry, but its pad alone has kMaxManifestBytes
  // spaces, so the rest of the text takes it over the limit. The last text is no JSON and must
  // leave no trace line at all.
  const struct {
    std::string text;
    std::string reason;  // the trace line's end, "" for a manifest that never arrives whole
    std::vector<std::string> traced = {};  // the lines of such a manifest
  } cases[] = {
      {Manifest({{"promo/good.zip", "0123456789abcdef0123456789abcdef", FileUrl("good.zip")}}),
       "an archive does not match its checksum"},
      // Upper-case hexadecimal is not the digest's text.
      {Manifest({{"promo/good.zip", "X" + Md5(good).substr(1), FileUrl("good.zip")}}),
       "an archive does not match its checksum"},
      {Manifest({{"promo/good.zip", Md5(good), FileUrl("good.zip")},
                 {"promo/zz.zip", Md5(good), FileUrl("broken.zip")}}),
       "an archive could not be downloaded"},
      {Manifest({{"promo/cut.zip", Md5(cut), FileUrl("cut.zip")}}),
       "an archive could not be unpacked"},
      {"[1, 2]", "the manifest is not a JSON object"},
      {"{\"files\": {\"file\": \"a.zip\"}}", "the manifest's \"files\" is not an array"},
      {"{\"files\": [" + goodEntry + "], \"pad\": \"" +
           std::string(TPromoContentUpdater::kMaxManifestBytes, ' ') + "\"}",
       "",
       {tooLarge}},
      {"not json {", ""},
  };
  for (const auto& c : cases) {
    // Cleared for each case, because cases without a reason compare the complete list of lines.
    lines.clear();
    SetManifest(c.text);
    EXPECT_EQ(Run(updater), TPromoContentUpdater::kIdle) << c.reason;
    if (c.reason.empty()) {
      EXPECT_EQ(lines, c.traced);
    } else {
      EXPECT_TRUE(Traced("Promo content: update abandoned: " + c.reason)) << c.reason;
    }
    // A failed run leaves nothing staged, so there is nothing to apply and the call returns false.
    EXPECT_FALSE(updater.ApplyStagedContent());
    EXPECT_EQ(Read(Cache("promo/manifest.json")), liveManifest);
    EXPECT_EQ(FilesBelow(Cache("promo/assets")), liveFiles);
    EXPECT_FALSE(fs::exists(Cache("promo/staging"))) << c.reason;
    EXPECT_EQ(ReadAll("promo/ads/ads.json"), "ads v1");
  }
  // Nothing was written outside the promotional cache.
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), userFiles);
  for (const std::string& file : FilesBelow(kxtest::CacheDir())) {
    // With position 0, rfind can match only at the start, so 0 means the path begins with "promo/"
    // and any other place gives npos.
    EXPECT_EQ(file.rfind("promo/", 0), 0u) << file;
  }
  EXPECT_FALSE(fs::exists(kxtest::CacheDir() + "/prefs.dat"));
  EXPECT_FALSE(fs::exists(kxtest::TempRoot() + "/prefs.dat"));
}

// A bad entry is never fetched nor unpacked, and it holds back no later update: the rest of
// the manifest installs.
TEST_F(PromoContentUpdaterTest, EntriesOutsideTheDownloadFolderArePassedOver) {
  // Both URLs serve the same archive with its right checksum, so the second entry can be turned
  // down for its name alone.
  const std::string zip = MakeZip({{"ads/ads.json", "ok"}});
  Serve("x.zip", zip);
  Serve("ok.zip", zip);
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  // The names cover parent folders, absolute paths, a drive letter, a backslash (escaped once for
  // C++ and once for JSON), empty and "." parts, and names that end without a file.
  for (const char* name :
       {"../x.zip", "/a.zip", "../../prefs.dat", "promo/../../x.zip", "promo\\\\b.zip", "c:/b.zip",
        "promo//b.zip", "promo/./b.zip", "promo/", ""}) {
    lines.clear();
    SetManifest(Manifest(
        {{"promo/ok.zip", Md5(zip), FileUrl("ok.zip")}, {name, Md5(zip), FileUrl("x.zip")}}));
    ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged) << name;
    // Without an argument this covers the requests of all rounds so far. A count of 1 for ok.zip
    // therefore also shows that later rounds reuse the archive from the first.
    const std::vector<std::string> paths = Paths();
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/files/x.zip"), 0) << name;
    EXPECT_EQ(std::count(paths.begin(), paths.end(), "/files/ok.zip"), 1) << name;
    EXPECT_TRUE(
        Traced("Promo content: a manifest entry names an archive outside the download folder; "
               "it is passed over"))
        << name;
    EXPECT_EQ(FilesBelow(Cache("promo/staging")), std::vector<std::string>{"promo/ads/ads.json"})
        << name;
  }
  // The content staged by the last round is still waiting here, and it installs although its
  // manifest had a bad entry.
  ASSERT_TRUE(updater.ApplyStagedContent());
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "ok");
  for (const std::string& file : FilesBelow(kxtest::CacheDir())) {
    EXPECT_EQ(file.rfind("promo/", 0), 0u) << file;
  }
  EXPECT_EQ(FilesBelow(Cache("promo/download")), std::vector<std::string>{"promo/ok.zip"});
  EXPECT_EQ(FilesBelow(kxtest::UserDir()), std::vector<std::string>{});
  EXPECT_FALSE(fs::exists(kxtest::TempRoot() + "/prefs.dat"));
}

// Checksums are hexadecimal numbers: their case does not matter, and an archive named with an
// upper-case one is not fetched again once it is there.
TEST_F(PromoContentUpdaterTest, ChecksumsCompareWhateverTheirCase) {
  const std::string zip = MakeZip({{"ads/ads.json", "upper"}});
  Serve("u.zip", zip);
  std::string upper = Md5(zip);
  // The cast to unsigned char is needed because toupper is undefined for negative values.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A digest made of digits only would be the same in both cases and the test would prove nothing.
  ASSERT_NE(upper, Md5(zip));
  SetManifest(Manifest({{"promo/u.zip", upper, FileUrl("u.zip")}}));
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  ASSERT_TRUE(updater.ApplyStagedContent());
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "upper");
  updater.Update();

  // The first 16 of the 32 digits are upper case and the rest lower, so the text equals neither
  // spelling seen before.
  const std::string mixed = upper.substr(0, 16) + Md5(zip).substr(16);
  SetManifest("{\"files\": [{\"file\": \"promo/u.zip\", \"checksum\": \"" + mixed +
              "\", \"url\": \"" + FileUrl("u.zip") + "\"}]}");
  const size_t before = server.Requests().size();
  // The manifest's text differs from the applied one, so the run stages again instead of ending
  // idle. The archive on disk still matches, so the manifest is the only request.
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  EXPECT_EQ(Paths(before), std::vector<std::string>{"/promo/manifest.json"});
}

// After a later apply every key of the promotional content reaches a file: one the new content
// lacks is the packaged file again, or no key at all.
TEST_F(PromoContentUpdaterTest, ALaterApplyLeavesNoKeyOnAMissingFile) {
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  ApplyFirstContent(updater);
  EXPECT_EQ(ReadAll("promo/common/logo.png"), "png v1");
  // The new content has neither the ads file nor the logo. The ads file has a packaged one to fall
  // back to; the logo has none, so its key must vanish and its native path must be empty.
  const std::string second = MakeZip({{"moregames/moregames.json", "list v2"}});
  Serve("b.zip", second);
  SetManifest(Manifest({{"promo/b.zip", Md5(second), FileUrl("b.zip")}}));
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  ASSERT_TRUE(updater.ApplyStagedContent());
  updater.Update();
  EXPECT_EQ(ReadAll("promo/moregames/moregames.json"), "list v2");
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "packaged ads");
  EXPECT_EQ(FW51::GetNativePath("promo/common/logo.png", 0), str());
  EXPECT_FALSE(FW51::FileExists("promo/common/logo.png"));
}

TEST_F(PromoContentUpdaterTest, OnlyDataFilesReachTheFileMap) {
  // One archive mixes allowed files with scripts, XML, a shell script, a wrongly cased folder and
  // a foreign folder. The entries that are not allowed are dropped one by one; the archive itself
  // still installs.
  const std::string zip = MakeZip({{"scripts/mainloop.lua", "os.exit()"},
                                   {"settings.xml", "<settings/>"},
                                   {"promo/ads/ads.lua", "print(1)"},
                                   {"promo/ads/ads.json", "{}"},
                                   {"promo/ads/IMAGE.PNG", "png"},
                                   {"promo/config.xml", "<x/>"},
                                   {"promo/run.sh", "rm -rf"},
                                   {"enteremail/enteremail.json", "{}"},
                                   {"enteremail/sound.ogg", "ogg"},
                                   {"Promo/upper.json", "{}"},
                                   {"other/x.json", "{}"}});
  Serve("all.zip", zip);
  SetManifest(Manifest({{"all.zip", Md5(zip), FileUrl("all.zip")}}));
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  ASSERT_TRUE(updater.ApplyStagedContent());
  const std::vector<std::string> kept = {"enteremail/enteremail.json", "enteremail/sound.ogg",
                                         "promo/ads/IMAGE.PNG", "promo/ads/ads.json"};
  EXPECT_EQ(FilesBelow(Cache("promo/assets")), kept);
  // "promo/upper.json" is the lower-case key of the entry "Promo/upper.json", so a file map that
  // ignores case would reveal it here if it had been kept.
  for (const char* key : {"scripts/mainloop.lua", "settings.xml", "promo/ads/ads.lua",
                          "promo/config.xml", "promo/run.sh", "promo/upper.json", "other/x.json"}) {
    EXPECT_EQ(FW51::GetNativePath(key, 0), str()) << key;
    EXPECT_EQ(ReadAll(key), "<closed>") << key;
  }
  // The file was stored as IMAGE.PNG and is found under a lower-case key: the name keeps its case
  // on disk, but the lookup ignores it.
  EXPECT_EQ(ReadAll("promo/ads/image.png"), "png");
  EXPECT_EQ(ReadAll("enteremail/sound.ogg"), "ogg");
}

TEST_F(PromoContentUpdaterTest, DataFileRule) {
  // The extension is compared without case ("z.PNG" passes), the top folder with it ("Promo/"
  // fails). Only the last extension of the file name counts, so "promo/a.json.lua" and
  // "promo/a.json/b" fail. A "..", an empty part or a backslash fails even when the extension is
  // right.
  const struct {
    const char* path;
    bool data;
  } cases[] = {
      {"promo/a.json", true},    {"promo/x/y/z.PNG", true},  {"enteremail/e.jpg", true},
      {"promo/f.webp", true},    {"promo/f.mvec", true},     {"promo/s.ogg", true},
      {"promo/s.lua", false},    {"promo/s.xml", false},     {"promo/json", false},
      {"promo/a.json/b", false}, {"promo.json", false},      {"a.json", false},
      {"other/a.json", false},   {"Promo/a.json", false},    {"promo/../a.json", false},
      {"promo//a.json", false},  {"promo/a\\b.json", false}, {"promo/a.json.lua", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TPromoContentUpdater::IsPromoDataFile(c.path), c.data) << c.path;
  }
}

TEST_F(PromoContentUpdaterTest, ADownloadFailureKeepsTheArchivesDone) {
  // Archives are fetched in URL order, so a.zip is complete before missing.zip is answered with
  // 404. The update is abandoned, but one.zip stays in the download folder.
  const std::string first = MakeZip({{"promo/ads/ads.json", "one"}});
  Serve("a.zip", first);
  const std::string manifestText = Manifest(
      {{"one.zip", Md5(first), FileUrl("a.zip")}, {"two.zip", Md5(first), FileUrl("missing.zip")}});
  SetManifest(manifestText);
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  EXPECT_EQ(Run(updater), TPromoContentUpdater::kIdle);
  EXPECT_EQ(Read(Cache("promo/download/one.zip")), first);
  EXPECT_FALSE(fs::exists(Cache("promo/download/two.zip")));
  EXPECT_FALSE(fs::exists(Cache("promo/staging")));

  Serve("missing.zip", first);
  const size_t before = server.Requests().size();
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  // Once the second archive is served, the retry asks for it alone: one.zip is recognised by its
  // checksum.
  EXPECT_EQ(Paths(before),
            (std::vector<std::string>{"/promo/manifest.json", "/files/missing.zip"}));
}

TEST_F(PromoContentUpdaterTest, OversizedArchiveFails) {
  SetManifest(Manifest({{"big.zip", "00", server.Url("/big")}}));
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  EXPECT_EQ(Run(updater), TPromoContentUpdater::kIdle);
  // No regular file is left, neither a partial archive nor a stored manifest.
  EXPECT_EQ(FilesBelow(Cache("promo")), std::vector<std::string>{});
}

TEST_F(PromoContentUpdaterTest, ManifestWithoutFilesBringsThePackagedFilesBack) {
  TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), "cache:promo/");
  ApplyFirstContent(updater);
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "ads v1");
  // An empty list is a valid update, unlike a manifest that fails: it stages an empty set with one
  // request, and applying it removes the earlier downloads so that the packaged files show again.
  SetManifest("{ \"files\": [] }");
  const size_t before = server.Requests().size();
  ASSERT_EQ(Run(updater), TPromoContentUpdater::kStaged);
  EXPECT_EQ(server.Requests().size(), before + 1);
  ASSERT_TRUE(updater.ApplyStagedContent());
  EXPECT_EQ(FilesBelow(Cache("promo/assets")), std::vector<std::string>{});
  EXPECT_EQ(ReadAll("promo/ads/ads.json"), "packaged ads");
  updater.Update();
  EXPECT_FALSE(fs::exists(Cache("promo/obsolete")));
}

TEST_F(PromoContentUpdaterTest, WithoutAUrlOrAWritableFolderNothingStarts) {
  TPromoContentUpdater noUrl("", "cache:promo/");
  EXPECT_FALSE(noUrl.Start());
  EXPECT_EQ(noUrl.GetState(), TPromoContentUpdater::kIdle);
  EXPECT_FALSE(noUrl.Update());
  EXPECT_FALSE(noUrl.ApplyStagedContent());
  // Two bases lie outside the cache, one lacks the closing slash, and one climbs out with "..".
  // Start must refuse each of them before any connection is opened, which the request log and the
  // running count confirm.
  for (const char* base : {"common:promo/", "assets/promo/", "cache:promo", "cache:../promo/"}) {
    TPromoContentUpdater updater(server.Url("/promo/manifest.json").c_str(), base);
    EXPECT_FALSE(updater.Start()) << base;
  }
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(FW51::TUrlConnection::GetRunningCount(), 0);
}

TEST_F(PromoContentUpdaterTest, ServerFailureForTheManifestIsIdle) {
  // The server has no route for this path, so the manifest request itself fails and nothing may be
  // written.
  TPromoContentUpdater updater(server.Url("/nothing-here").c_str(), "cache:promo/");
  EXPECT_EQ(Run(updater), TPromoContentUpdater::kIdle);
  EXPECT_EQ(FilesBelow(Cache("promo")), std::vector<std::string>{});
}

}  // namespace
