/*
 * Tests how the asset manager turns a name into a file, picks a loader by extension, caches the
 * result under its aliases and runs the hooks on live assets. The fixture registers its own
 * manager, maps small files from the asset folder and collects the debug output, so a test can
 * also check that nothing was traced. Loaders are process-wide, so tests swap in recording ones
 * and put the earlier rows back. Since the cache holds assets weakly, a test that expects an asset
 * to stay cached must keep a shared pointer to it.
 */
#include "core/asset_manager.h"

#include <gtest/gtest.h>

#include <atomic>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/file.h"
#include "core/system.h"
#include "testing/test_support.h"

namespace FW51 {
namespace {

// Compared as a whole line, so it has to match the manager's message exactly, with the requested
// name filled in.
constexpr const char* kFailedToFindNothing =
    "TAssetManager::LoadAsset: Failed to find assetName nothing with any standard extension "
    "(jpg/jp2/png/wbp/anm/ani/xml/ogg/mod/f3d/dae)";

// An asset that logs its hooks into a shared list.
class TLogAsset : public TAsset {
 public:
  TLogAsset(std::string name, std::vector<std::string>* log, bool loads = true)
      : name(std::move(name)), log(log), loads(loads) {}
  void Unload() override { Note("unload"); }
  void Release() override { Note("release"); }
  void Restore() override { Note("restore"); }
  // The returned flag decides the state that LoadHook stores: kLoaded for true, kLoadFailed for
  // false.
  bool DoLoad() override {
    Note("load");
    return loads;
  }
  void Note(const char* hook) {
    // The log is null for assets made by RecordingLoader, and those may still be loaded and
    // released.
    if (log) log->push_back(std::string(hook) + " " + name);
  }
  std::string name;
  std::vector<std::string>* log;
  bool loads;
};

// What the test loaders were handed, and whether they make an asset.
std::vector<std::string> gLoaderCalls;
// Global because a TLoader is a plain function pointer and cannot carry state of its own.
// TLoaderOverride sets it back to true, so a test may leave it false.
bool gLoaderMakesAssets = true;

std::shared_ptr<TAsset> RecordingLoader(const str& fileName) {
  // The call is noted before the flag is looked at, so a loader that makes nothing still counts as
  // called.
  gLoaderCalls.emplace_back(fileName.c_str());
  if (!gLoaderMakesAssets) return nullptr;
  return std::make_shared<TLogAsset>(fileName.c_str(), nullptr);
}

// Installs the recording loader for some extensions and puts the earlier rows back after.
class TLoaderOverride {
 public:
  TLoaderOverride(std::initializer_list<const char*> extensions) {
    for (const char* extension : extensions) {
      // The earlier row has to be read before it is replaced. List an extension once only: a
      // repeat would save RecordingLoader as the earlier row and leave it installed.
      saved.push_back({extension, TAssetManager::FindLoader(extension)});
      TAssetManager::RegisterLoader(extension, RecordingLoader);
    }
    gLoaderCalls.clear();
    gLoaderMakesAssets = true;
  }
  ~TLoaderOverride() {
    // An extension that had no loader was saved as null, and registering null removes the row, so
    // it ends up unregistered again.
    for (const auto& [extension, loader] : saved) TAssetManager::RegisterLoader(extension, loader);
  }

 private:
  std::vector<std::pair<str, TAssetManager::TLoader>> saved;
};

class AssetManagerTest : public testing::Test {
 protected:
  // With an instance set, TAsset::Load goes through the manager's LoadHook instead of the asset's
  // own fallback. The manager's destructor clears the instance, so TearDown need not.
  void SetUp() override { TAssetManager::SetInstance(&manager); }
  void TearDown() override { ClearFileMap(); }

  // Makes the files in the asset folder and maps them by their relative names.
  static void MakeFiles(std::initializer_list<const char*> names) {
    for (const char* name : names) {
      // A failed ASSERT returns from MakeFiles only; the calling test goes on.
      ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/" + name, "x")) << name;
    }
    // The map is emptied and scanned again so that it shows the folder as it is after the new
    // files are written.
    ClearFileMap();
    ScanAssetFolder(kxtest::AssetDir().c_str(), ".");
  }

  // The order of these members matters: the hook writes into lines, so lines is built before it
  // and destroyed after it. The manager goes first, while its output can still be collected.
  std::vector<std::string> lines;
  TSystem::TDebugOutHook hook{[this](std::string_view line) { lines.emplace_back(line); }};
  TAssetManager manager;
};

TEST_F(AssetManagerTest, NameWithoutExtensionPrefersXml) {
  TLoaderOverride loaders{"xml", "png"};
  MakeFiles({"hero.png", "hero.xml"});
  std::shared_ptr<TAsset> asset = manager.LoadAsset("hero", false, false);
  ASSERT_NE(asset, nullptr);
  // The request names no file of its own, so the extensions are tried and ".xml" is the first of
  // them, ahead of ".png".
  EXPECT_EQ(gLoaderCalls, std::vector<std::string>{"hero.xml"});
  EXPECT_EQ(manager.GetAsset("hero"), asset);
  EXPECT_EQ(TAssetManager::ResolveAssetFile("hero"), str("hero.xml"));
}

TEST_F(AssetManagerTest, UnknownNameIsTracedUnlessQuiet) {
  MakeFiles({"hero.png"});
  EXPECT_EQ(manager.LoadAsset("nothing", false, false), nullptr);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], kFailedToFindNothing);
  lines.clear();
  EXPECT_EQ(manager.LoadAsset("nothing", true, true), nullptr);
  // An empty name resolves to no file at once, without trying the bare extensions.
  EXPECT_EQ(manager.LoadAsset("", false, true), nullptr);
  EXPECT_TRUE(lines.empty());
}

TEST_F(AssetManagerTest, ExtensionsAreTriedInTheirOrder) {
  TLoaderOverride loaders{"xml", "ani", "anm", "wbp", "jpg", "jp2", "png", "spx", "ogg",
                          "lua", "f3d", "dae", "pvr", "pv7", "pvz", "caf", "tal"};
  const struct {
    std::initializer_list<const char*> files;
    const char* request;
    const char* loaded;  // what the loader is handed; "" when no loader runs
  } cases[] = {
      {{"a.png", "a.ogg", "a.caf"}, "a", "a.png"},
      {{"b.ani", "b.anm", "b.jpg"}, "b", "b.ani"},
      {{"c.wbp", "c.jpg"}, "c", "c.wbp"},
      {{"d.ogg", "d.lua", "d.tal"}, "d", "d.ogg"},
      {{"e.pvz", "e.pv7", "e.pvr"}, "e", "e.pvr"},
      {{"f.caf", "f.tal"}, "f", "f.caf"},
      {{"g.png", "g.xml"}, "g.png", "g.png"},  // a file of exactly that name comes first
      {{"h", "h.xml"}, "h", ""},               // ... even without an extension
  };
  // Files of earlier cases are not deleted here, so each case uses a letter of its own and cannot
  // match another's files.
  for (const auto& c : cases) {
    MakeFiles(c.files);
    gLoaderCalls.clear();
    manager.LoadAsset(c.request, false, false);
    const std::vector<std::string> expected =
        *c.loaded ? std::vector<std::string>{c.loaded} : std::vector<std::string>{};
    // For "h" the bare file wins over "h.xml", but its extension is empty and has no loader, so no
    // call is recorded.
    EXPECT_EQ(gLoaderCalls, expected) << c.request;
  }
  // A file without a loader gives null without a trace; only a name that resolves to no file is
  // reported as not found.
  EXPECT_TRUE(lines.empty());
}

TEST_F(AssetManagerTest, OptionsGoToTheLoaderAndTheAliasesToTheCache) {
  TLoaderOverride loaders{"png"};
  MakeFiles({"hero.png"});
  std::shared_ptr<TAsset> asset = manager.LoadAsset("hero.png?mipmap", false, false);
  ASSERT_NE(asset, nullptr);
  EXPECT_EQ(gLoaderCalls, std::vector<std::string>{"hero.png?mipmap"});
  // One request fills three entries: the full name, the name before "?", and that name cut before
  // its last dot.
  for (const char* name : {"hero.png?mipmap", "hero.png", "hero"}) {
    EXPECT_EQ(manager.GetAsset(name), asset) << name;
  }
  // Options given to a name without extension follow the resolved file name.
  gLoaderCalls.clear();
  manager.RemoveAsset("hero");
  // The cache is searched for the whole request, so "hero?slow" misses although "hero.png" is
  // still cached and alive, and the loader runs again.
  manager.LoadAsset("hero?slow", false, false);
  EXPECT_EQ(gLoaderCalls, std::vector<std::string>{"hero.png?slow"});
}

TEST_F(AssetManagerTest, AngleAfterTheOptionsBelongsToThem) {
  TLoaderOverride loaders{"png"};
  MakeFiles({"hero.png"});
  // The name is cut at "?" first, which leaves "hero" without a "<", so no sub-object is asked
  // for.
  ASSERT_NE(manager.LoadAsset("hero?a<b>", false, false), nullptr);
  EXPECT_EQ(gLoaderCalls, std::vector<std::string>{"hero.png?a<b>"});
}

TEST_F(AssetManagerTest, NoLoaderOrNoAssetGivesNullSilently) {
  TLoaderOverride loaders{"png"};
  MakeFiles({"body.mesh", "hero.png", "plain"});
  // Resolves to "body.mesh", so this relies on no loader being registered for "mesh".
  EXPECT_EQ(manager.LoadAsset("body", false, false), nullptr);
  EXPECT_EQ(manager.LoadAsset("plain", false, false), nullptr);
  gLoaderMakesAssets = false;
  EXPECT_EQ(manager.LoadAsset("hero", false, false), nullptr);
  // Only "hero" got as far as a loader; the other two requests stopped at the lookup of one.
  EXPECT_EQ(gLoaderCalls.size(), 1u);
  EXPECT_TRUE(lines.empty());
  // An asset enters the cache only after a loader has made it, so failed requests leave no entries
  // behind.
  EXPECT_EQ(manager.GetCacheEntryCount(), 0u);
}

TEST_F(AssetManagerTest, DoLoadLoadsNewAndCachedAssetsOnce) {
  std::vector<std::string> log;
  auto asset = std::make_shared<TLogAsset>("a", &log);
  manager.AddAsset("a", asset, false);
  EXPECT_EQ(manager.LoadAsset("a", false, false), asset);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(manager.LoadAsset("a", true, false), asset);
  EXPECT_EQ(manager.LoadAsset("a", true, false), asset);
  // The first request with doLoad moves the state to kLoaded, and only kNotLoaded triggers a load,
  // so the second request logs nothing.
  EXPECT_EQ(log, std::vector<std::string>{"load a"});
  EXPECT_TRUE(asset->IsLoaded());

  // A failed load is remembered, not retried, and the asset is still answered.
  auto broken = std::make_shared<TLogAsset>("b", &log, false);
  manager.AddAsset("b", broken, false);
  EXPECT_EQ(manager.LoadAsset("b", true, false), broken);
  EXPECT_EQ(manager.LoadAsset("b", true, false), broken);
  EXPECT_EQ(broken->GetState(), TAsset::kLoadFailed);
  EXPECT_EQ(log, (std::vector<std::string>{"load a", "load b"}));
}

TEST_F(AssetManagerTest, FreshAssetIsLoadedWhenAsked) {
  TLoaderOverride loaders{"ogg"};
  MakeFiles({"boom.ogg", "bang.ogg"});
  std::shared_ptr<TAsset> fresh = manager.LoadAsset("boom", true, false);
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->GetState(), TAsset::kLoaded);
  // Without doLoad the asset stays as the loader made it.
  std::shared_ptr<TAsset> lazy = manager.LoadAsset("bang", false, false);
  ASSERT_NE(lazy, nullptr);
  EXPECT_EQ(lazy->GetState(), TAsset::kNotLoaded);
}

TEST_F(AssetManagerTest, AliasRules) {
  auto asset = std::make_shared<TAsset>();
  const struct {
    const char* name;
    bool withAliases;
    std::initializer_list<const char*> cached;
  } cases[] = {
      {"a.png", false, {"a.png"}},
      {"b.png", true, {"b.png", "b"}},
      {"c.png?x", true, {"c.png?x", "c.png", "c"}},
      {"d.xml?proxyload,slow[3]", true, {"d.xml?proxyload,slow[3]", "d.xml", "d"}},
      {"e.xml[0]", true, {"e.xml[0]"}},  // ends in "]": no name without extension
      {"f.v2/g", true, {"f.v2/g"}},      // a folder's dot is no extension
      {"h.tar.gz", true, {"h.tar.gz", "h.tar"}},
  };
  for (const auto& c : cases) {
    // A manager of its own for each case keeps the entry count to that case. Its destructor leaves
    // the fixture's instance registered, because it clears only itself.
    TAssetManager fresh;
    fresh.AddAsset(c.name, asset, c.withAliases);
    // The count catches aliases that should not be there, which the lookups below would miss.
    // "c.png?x" gives 3; "b.png" gives 2, since the name before "?" is the name itself.
    EXPECT_EQ(fresh.GetCacheEntryCount(), c.cached.size()) << c.name;
    for (const char* name : c.cached) EXPECT_EQ(fresh.GetAsset(name), asset) << name;
  }
}

TEST_F(AssetManagerTest, CacheHoldsAssetsWeakly) {
  auto asset = std::make_shared<TAsset>();
  manager.AddAsset("gone.png", asset, true);
  manager.AddAsset("null", nullptr, true);
  // The two entries are "gone.png" and "gone"; adding a null asset stores nothing.
  EXPECT_EQ(manager.GetCacheEntryCount(), 2u);
  asset.reset();
  EXPECT_EQ(manager.GetAsset("gone.png"), nullptr);
  EXPECT_EQ(manager.GetCacheEntryCount(), 2u);  // until the next ReleaseAll
  // RestoreAll walks a copy of the cache and skips dead entries without erasing them, unlike
  // ReleaseAll.
  manager.RestoreAll();
  EXPECT_EQ(manager.GetCacheEntryCount(), 2u);
  manager.ReleaseAll();
  EXPECT_EQ(manager.GetCacheEntryCount(), 0u);
}

TEST_F(AssetManagerTest, RemoveAndReplaceEntries) {
  auto first = std::make_shared<TAsset>();
  auto second = std::make_shared<TAsset>();
  manager.AddAsset("x.png", first, true);
  manager.AddAsset("x.png", second, false);
  EXPECT_EQ(manager.GetAsset("x.png"), second);
  // Replacing an entry without aliases leaves the older alias "x" on the first asset.
  EXPECT_EQ(manager.GetAsset("x"), first);
  manager.RemoveAsset("x");
  EXPECT_EQ(manager.GetAsset("x"), nullptr);
  EXPECT_EQ(manager.GetAsset("X.png"), nullptr);  // names are case-sensitive
}

TEST_F(AssetManagerTest, HooksOnEveryLiveAssetInNameOrder) {
  std::vector<std::string> log;
  auto b = std::make_shared<TLogAsset>("b", &log);
  auto a = std::make_shared<TLogAsset>("a", &log);
  // Added in reverse, so that the log shows the order of the names and not that of insertion.
  manager.AddAsset("b", b, false);
  manager.AddAsset("a", a, false);
  manager.AddAsset("a2", a, false);  // an asset under two names gets the hook twice
  manager.RestoreAll();
  manager.ReleaseAll();
  manager.UnloadAll();
  EXPECT_EQ(log, (std::vector<std::string>{"restore a", "restore a", "restore b", "release a",
                                           "release a", "release b", "unload a", "unload a",
                                           "unload b"}));
}

// Release that drops cache entries, as textures do with their anonymous names.
class TSelfRemovingAsset : public TAsset {
 public:
  // Runs while ReleaseAll holds the asset mutex, so RemoveAsset locks it a second time on the same
  // thread; this works only with a recursive mutex.
  void Release() override { TAssetManager::GetInstance()->RemoveAsset("a"); }
};

TEST_F(AssetManagerTest, HooksMayChangeTheCache) {
  auto asset = std::make_shared<TSelfRemovingAsset>();
  manager.AddAsset("a", asset, false);
  manager.AddAsset("b", asset, false);
  // The snapshot holds the asset twice, for "a" and "b". The first Release removes "a", the second
  // finds nothing to remove, and "b" is the one entry left.
  manager.ReleaseAll();
  EXPECT_EQ(manager.GetCacheEntryCount(), 1u);
}

TEST_F(AssetManagerTest, DestructorReleasesAndUnregisters) {
  std::vector<std::string> log;
  auto asset = std::make_shared<TLogAsset>("a", &log);
  {
    TAssetManager other;
    // Takes the place of the fixture's manager, which is not put back: the instance stays null
    // until the next SetUp.
    TAssetManager::SetInstance(&other);
    other.AddAsset("a", asset, false);
  }
  // The asset outlives the manager, so the destructor's ReleaseAll still finds it alive and calls
  // its hook.
  EXPECT_EQ(log, std::vector<std::string>{"release a"});
  EXPECT_EQ(TAssetManager::GetInstance(), nullptr);
}

// A container asset holding one object, "Body".
class TTestContainer : public TAsset {
 public:
  bool HasSubAssets() const override { return true; }
  std::shared_ptr<TAsset> GetSubAsset(const str& subObject) override {
    requests.emplace_back(subObject.c_str());
    // The sub-object part arrives with its angle brackets, so the comparison includes them.
    return subObject == str("<Body>") ? body : nullptr;
  }
  std::shared_ptr<TAsset> body = std::make_shared<TAsset>();
  std::vector<std::string> requests;
};

std::shared_ptr<TTestContainer> gContainer;

// Gives the same container at each call, so its list of requests grows across loads. It is a
// global because the loader cannot capture a local.
std::shared_ptr<TAsset> ContainerLoader(const str&) { return gContainer; }

TEST_F(AssetManagerTest, SubObjectOfAModelContainer) {
  // Saved by hand because TLoaderOverride would install RecordingLoader, whose assets hold no
  // sub-objects.
  const TAssetManager::TLoader saved = TAssetManager::FindLoader("dae");
  TAssetManager::RegisterLoader("dae", ContainerLoader);
  gContainer = std::make_shared<TTestContainer>();
  MakeFiles({"models/chef.dae"});
  EXPECT_EQ(manager.LoadAsset("models/chef<Body>", false, false), gContainer->body);
  EXPECT_EQ(manager.LoadAsset("models/chef<Arm>", false, false), nullptr);
  // The container goes under the name without the sub-object; a later request asks it again
  // rather than answering the container for the object.
  EXPECT_EQ(manager.GetAsset("models/chef"), gContainer);
  // This container does not register its objects in the cache, so the full request stays unknown.
  EXPECT_EQ(manager.GetAsset("models/chef<Body>"), nullptr);
  EXPECT_EQ(gContainer->requests, (std::vector<std::string>{"<Body>", "<Arm>"}));
  EXPECT_TRUE(lines.empty());
  TAssetManager::RegisterLoader("dae", saved);
  gContainer.reset();
}

TEST_F(AssetManagerTest, SubObjectOfAnotherAssetIsRefused) {
  TLoaderOverride loaders{"png"};
  MakeFiles({"hero.png"});
  // Splits into base "hero", sub-object "<Body>" and options "?slow". The file is loaded with its
  // options before the asset is found to hold no sub-objects.
  EXPECT_EQ(manager.LoadAsset("hero<Body>?slow", false, false), nullptr);
  EXPECT_EQ(gLoaderCalls, std::vector<std::string>{"hero.png?slow"});
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no model container"), std::string::npos);
  // The quiet flag silences this message too, so the count of lines stays at 1.
  EXPECT_EQ(manager.LoadAsset("hero<Body>", false, true), nullptr);
  EXPECT_EQ(lines.size(), 1u);
}

TEST_F(AssetManagerTest, LoaderRegistration) {
  const TAssetManager::TLoader before = TAssetManager::FindLoader("qqq");
  EXPECT_EQ(before, nullptr);
  TAssetManager::RegisterLoader("qqq", RecordingLoader);
  EXPECT_EQ(TAssetManager::FindLoader("qqq"), RecordingLoader);
  // Extensions are compared exactly, so upper case is another extension.
  EXPECT_EQ(TAssetManager::FindLoader("QQQ"), nullptr);
  TAssetManager::RegisterLoader("qqq", nullptr);
  EXPECT_EQ(TAssetManager::FindLoader("qqq"), nullptr);
}

TEST_F(AssetManagerTest, CacheIsSharedBetweenThreads) {
  auto asset = std::make_shared<TAsset>();
  std::atomic<int> hits{0};
  auto work = [&](int id) {
    for (int i = 0; i < 200; ++i) {
      // Each thread writes under its own prefix, "t1/" or "t2/", so neither can remove a name the
      // other is about to look up. With i % 20 the names repeat, so entries are also overwritten.
      const str name = str::Format("t%d/%d.png", id, i % 20);
      manager.AddAsset(name, asset, true);
      if (manager.GetAsset(name) == asset) ++hits;
      // Comes after the lookup, so a removal never costs a hit in the same round; the next use of
      // the name adds it again.
      if (i % 7 == 0) manager.RemoveAsset(name);
    }
  };
  std::thread first(work, 1);
  std::thread second(work, 2);
  // Runs while the threads may still be working. It erases only dead entries, and the test holds
  // the asset throughout, so no lookup fails.
  manager.ReleaseAll();
  first.join();
  second.join();
  // Two threads with 200 rounds each, and a hit in every round.
  EXPECT_EQ(hits.load(), 400);
}

}  // namespace
}  // namespace FW51
