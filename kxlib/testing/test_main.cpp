// The gtest main of every test program: headless drivers first, then a fresh set of
// folders for each test.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/engine_platform.h"
#include "testing/test_support.h"

namespace fs = std::filesystem;

namespace kxtest {
namespace {

std::string gRoot;

std::string Sub(const char* name) { return gRoot + "/" + name; }

class FolderListener : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override {
    std::string tmpl = (fs::temp_directory_path() / "kxtest-XXXXXX").string();
    if (!mkdtemp(tmpl.data())) {
      perror("mkdtemp");
      std::abort();
    }
    gRoot = tmpl;
    const struct {
      const char* var;
      const char* folder;
    } roots[] = {{"KX_USER_DIR", "user"},
                 {"KX_COMMON_DIR", "common"},
                 {"KX_CACHE_DIR", "cache"},
                 {"KX_ASSET_DIR", "assets"},
                 {"HOME", "home"},
                 {"XDG_DATA_HOME", "home/.local/share"},
                 {"XDG_CONFIG_HOME", "home/.config"},
                 {"XDG_CACHE_HOME", "home/.cache"}};
    for (const auto& r : roots) {
      fs::create_directories(Sub(r.folder));
      setenv(r.var, Sub(r.folder).c_str(), 1);
    }
  }
  void OnTestEnd(const ::testing::TestInfo&) override {
    std::error_code ec;
    if (!gRoot.empty()) fs::remove_all(gRoot, ec);
    gRoot.clear();
  }
};

}  // namespace

const std::string& TempRoot() { return gRoot; }
std::string UserDir() { return Sub("user"); }
std::string CommonDir() { return Sub("common"); }
std::string CacheDir() { return Sub("cache"); }
std::string AssetDir() { return Sub("assets"); }

std::string SourcePath(const std::string& relative) {
  return std::string(KX_TEST_SOURCE_DIR) + "/" + relative;
}

std::string ArtifactDir() {
  std::string dir = std::string(KX_TEST_BINARY_DIR) + "/artifacts";
  std::error_code ec;
  fs::create_directories(dir, ec);
  return dir;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
  std::error_code ec;
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path(), ec);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

TFileSizeLimit::TFileSizeLimit(rlim_t bytes) {
  getrlimit(RLIMIT_FSIZE, &mSaved);
  mHandler = std::signal(SIGXFSZ, SIG_IGN);
  const rlimit limit{bytes, mSaved.rlim_max};
  setrlimit(RLIMIT_FSIZE, &limit);
}

TFileSizeLimit::~TFileSizeLimit() {
  setrlimit(RLIMIT_FSIZE, &mSaved);
  std::signal(SIGXFSZ, mHandler);
}

}  // namespace kxtest

// The sanitizer runtime of this clang guesses a dynamic TLS block's bounds from its offset in
// the page; a block of the GL driver's that lands on the wrong offset sends LeakSanitizer's
// tracer to a bad address at exit ("Tracer caught signal 11"), failing a test that passed.
extern "C" const char* __asan_default_options() { return "intercept_tls_get_addr=0"; }

int main(int argc, char** argv) {
  // Headless drivers before anything can initialise SDL or OpenAL.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("ALSOFT_DRIVERS", "null", 1);
  // llvmpipe draws on the calling thread and keeps no shader-cache thread: the small test
  // surfaces draw faster so, and no driver thread is left running while LeakSanitizer stops
  // the process at exit (its tracer has crashed on one under load).
  setenv("LP_NUM_THREADS", "0", 1);
  setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
  // What the engine's start-up registers: asset loaders, the image texture maker, sound sources.
  FW51::TEnginePlatform::RegisterSubsystems();
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new kxtest::FolderListener);
  return RUN_ALL_TESTS();
}
