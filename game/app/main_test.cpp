// The program itself, started as a child process on an asset folder of the test's own (its own
// settings and main loop script), headless: how Ctrl+C ends it, whatever keeps it busy.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "game/app/game_init.h"
#include "testing/hostile_http_server.h"
#include "testing/test_support.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// What the test's first screens trace once they run ("_ALERT" writes a trace line).
constexpr const char kReadyLine[] = "firstscreen: up";
constexpr const char kReadyScript[] = "_ALERT('firstscreen: up')\n";
// A first screen that never gives the main thread back; the loop is its line 2.
constexpr const char kStuckScript[] = "_ALERT('firstscreen: up')\nwhile true do end\n";
// The program's start, slow under the sanitizers on a loaded machine.
constexpr int kStartMs = 30000;

int64_t MsSince(Clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The program as a child process, its trace lines read through a pipe.
class TProgram {
 public:
  TProgram() {
    const fs::path program = fs::path(kxtest::ArtifactDir()).parent_path() / "bin" / KX_GAME_NAME;
    int pipeFds[2];
    if (!fs::exists(program) || pipe(pipeFds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<std::string> variables = {"SDL_VIDEODRIVER=offscreen", "ALSOFT_DRIVERS=null",
                                          // Leak checks at its end are not what these runs look at.
                                          "ASAN_OPTIONS=detect_leaks=0:intercept_tls_get_addr=0"};
    for (char** variable = environ; *variable; ++variable) {
      const std::string text = *variable;
      if (text.rfind("SDL_VIDEODRIVER=", 0) != 0 && text.rfind("ALSOFT_DRIVERS=", 0) != 0 &&
          text.rfind("ASAN_OPTIONS=", 0) != 0) {
        variables.push_back(text);
      }
    }
    std::vector<char*> env;
    for (std::string& text : variables) env.push_back(text.data());
    env.push_back(nullptr);
    std::string name = program.string();
    char* argv[] = {name.data(), nullptr};
    if (posix_spawn(&mPid, name.c_str(), &actions, nullptr, argv, env.data()) != 0) mPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipeFds[1]);
    mFd = pipeFds[0];
  }
  ~TProgram() {
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
    }
    if (mFd >= 0) close(mFd);
  }
  TProgram(const TProgram&) = delete;
  TProgram& operator=(const TProgram&) = delete;

  // Waits until its first screen runs; false when it did not start or end up there.
  bool Ready() { return mPid > 0 && WaitForLine(kReadyLine, kStartMs); }
  void Signal(int signal) const { kill(mPid, signal); }
  // Ctrl+C; when it was sent.
  Clock::time_point Interrupt() const {
    Signal(SIGINT);
    return Clock::now();
  }
  const std::string& Output() const { return mOutput; }

  // Reads its trace lines until one holds the text; false when timeoutMs pass or it ends first.
  bool WaitForLine(const std::string& text, int timeoutMs) {
    const Clock::time_point start = Clock::now();
    while (mOutput.find(text) == std::string::npos) {
      if (MsSince(start) > timeoutMs || !Read(50)) return false;
    }
    return true;
  }
  // Waits up to timeoutMs for its end, reading its trace lines; its wait status, -1 when it still
  // runs.
  int WaitForEnd(int timeoutMs) {
    const Clock::time_point start = Clock::now();
    while (MsSince(start) <= timeoutMs) {
      int status = 0;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {
        mPid = -1;
        while (Read(0)) {
        }
        return status;
      }
      Read(20);
    }
    return -1;
  }

 private:
  // One read of what is waiting, after up to waitMs; false at the pipe's end.
  bool Read(int waitMs) {
    pollfd entry{mFd, POLLIN, 0};
    if (poll(&entry, 1, waitMs) <= 0) return true;
    char buffer[4096];
    const ssize_t got = read(mFd, buffer, sizeof buffer);
    if (got <= 0) return false;
    mOutput.append(buffer, static_cast<size_t>(got));
    return true;
  }

  pid_t mPid = -1;
  int mFd = -1;
  std::string mOutput;
};

// The test's own assets: the settings given and a first screen.
void WriteAssets(const std::string& settings, const std::string& firstScreen) {
  ASSERT_TRUE(kxtest::WriteFile(kxtest::AssetDir() + "/settings.xml",
                                "<?xml version=\"1.0\"?>\n<settings>\n"
                                "  <windowtitle>quit test</windowtitle>\n" +
                                    settings + "</settings>\n"));
  ASSERT_TRUE(
      kxtest::WriteFile(kxtest::AssetDir() + "/" + kMainLoopScript, firstScreen));
}

std::string Describe(int status) {
  if (status == -1) return "still running";
  if (WIFSIGNALED(status)) return "ended by signal " + std::to_string(WTERMSIG(status));
  return "exit status " + std::to_string(WEXITSTATUS(status));
}

// With "site" at a server whose replies never end, the waits at quit (post settings, exit
// statistics) still end: the program is gone well within 20 s of Ctrl+C, in order.
TEST(Program, CtrlCEndsItWhileTheSiteSendsWithoutEnd) {
  kxtest::THostileHttpServer endless(kxtest::THostileHttpServer::kEndlessChunk, 0);
  WriteAssets("  <postmetrics>1</postmetrics>\n  <site>" + endless.Host() + "</site>\n",
              kReadyScript);
  ASSERT_TRUE(kxtest::WriteFile(kxtest::UserDir() + "/metrics.txt", "Games Played,x\r\n"));
  TProgram program;
  ASSERT_TRUE(program.Ready()) << program.Output();
  const Clock::time_point interrupted = program.Interrupt();
  const int status = program.WaitForEnd(20000);
  const int64_t seconds = MsSince(interrupted);
  RecordProperty("seconds_to_quit", std::to_string(seconds / 1000.0));
  std::printf("[ figures  ] ended %.1f s after Ctrl+C\n", seconds / 1000.0);
  ASSERT_NE(status, -1) << "still running 20 s after Ctrl+C\n" << program.Output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  EXPECT_EQ(endless.RequestLines().size(), 2u) << program.Output();
  EXPECT_NE(program.Output().find("stopped: the reply is larger than 65536 bytes"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(kxtest::UserDir() + "/postsettings.xml"));
  EXPECT_FALSE(fs::exists(kxtest::UserDir() + "/postsettings.xml.part"));
}

// A first screen stuck in a loop: two Ctrl+C a second apart end the program within 5 s.
TEST(Program, TwoCtrlCEndAStuckScript) {
  WriteAssets("", kStuckScript);
  TProgram program;
  ASSERT_TRUE(program.Ready()) << program.Output();
  const Clock::time_point interrupted = program.Interrupt();
  int status = program.WaitForEnd(1000);
  if (status == -1) {
    program.Signal(SIGINT);
    status = program.WaitForEnd(4000);
  }
  const int64_t seconds = MsSince(interrupted);
  std::printf("[ figures  ] ended %.1f s after the first Ctrl+C (%s)\n", seconds / 1000.0,
              Describe(status).c_str());
  ASSERT_NE(status, -1) << "still running 5 s after the first Ctrl+C\n" << program.Output();
  EXPECT_LE(seconds, 5000);
}

// A single Ctrl+C stops the stuck script (a trace line names it) and the program quits in
// order.
TEST(Program, OneCtrlCStopsAStuckScriptAndQuits) {
  WriteAssets("", kStuckScript);
  TProgram program;
  ASSERT_TRUE(program.Ready()) << program.Output();
  const Clock::time_point interrupted = program.Interrupt();
  const int status = program.WaitForEnd(5000);
  std::printf("[ figures  ] ended %.1f s after Ctrl+C\n", MsSince(interrupted) / 1000.0);
  ASSERT_NE(status, -1) << program.Output();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Describe(status);
  EXPECT_NE(program.Output().find("Lua: a quit is waiting; stopped " +
                                  std::string(kMainLoopScript) + " at line 2"),
            std::string::npos)
      << program.Output();
}

}  // namespace
