// Runs the engine's bench program (peer_bench) and the peer engine (LÖVE) on the same content,
// case by case and alternating, and prints each figure for both with their ratio:
//   - milliseconds from fork to the child's report after its first presented frame;
//   - CPU milliseconds per frame over the measured frames (the child's own process clock);
//   - peak resident memory (the child's ru_maxrss, from wait4).
// Each figure is the median over the runs. Children run on SDL's offscreen driver (Mesa's
// llvmpipe through EGL) with llvmpipe's own thread count (LP_NUM_THREADS unset).
//
//   peer_compare --engine <peer_bench> --love-game <folder> --work <folder> [--runs N]
//                [--love <love program>]
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/peer_scene.h"

namespace {

namespace fs = std::filesystem;
using namespace kxbench;

// One budget for a child's whole life, counted from just before the fork and not restarted by each
// read: 300,000 ms is five minutes, after which RunChild kills the child.
constexpr int kChildTimeoutMs = 300000;

// The engine, the game folder and the work folder have no default, and main refuses to run while
// one is empty. The default "love" has no slash, so execvp looks it up on PATH.
struct TOptions {
  std::string engine;
  std::string love = "love";
  std::string loveGame;
  fs::path work;
  int runs = 3;
};

// A figure the child did not report stays empty, so it is left out of the medians instead of
// counting as 0.
struct TResult {
  bool ok = false;
  std::optional<double> firstFrameMs;
  std::optional<double> cpuMsPerFrame;
  double maxRssMiB = 0;
};

double MonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) * 1e-6;
}

// Called in the child between fork and exec, so the parent's own environment stays as it was. The
// work folder must already be absolute, as main makes it, since the paths set here are read by
// another program.
void SetChildEnvironment(const fs::path& work, int reportFd) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  unsetenv("LP_NUM_THREADS");
  // Both open a sound device; the null one is the same for both on a machine without sound.
  setenv("ALSOFT_DRIVERS", "null", 1);
  setenv(kReportFdVariable, std::to_string(reportFd).c_str(), 1);
  const fs::path content = work / "content";
  setenv("KX_ASSET_DIR", content.c_str(), 1);
  // Folders under the work folder stand in for the user's own, so neither program's saves and
  // settings mix with those of the person running this. Nothing here empties them between runs.
  for (const char* name : {"KX_USER_DIR", "KX_COMMON_DIR", "KX_CACHE_DIR", "XDG_DATA_HOME",
                           "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
    const fs::path folder = work / "home" / name;
    fs::create_directories(folder);
    setenv(name, folder.c_str(), 1);
  }
}

// Runs the command with its output in the log; the report lines are read from the pipe.
TResult RunChild(const std::vector<std::string>& command, const TOptions& options,
                 const fs::path& log) {
  TResult result;
  int fds[2];
  // Both ends close at exec, so the program started holds only the duplicate made below, whose
  // number it gets through the environment.
  if (pipe2(fds, O_CLOEXEC) != 0) return result;
  // Taken before the fork, so process creation, exec and library loading all count towards the
  // first frame.
  const double start = MonotonicMs();
  const pid_t pid = fork();
  if (pid < 0) return result;
  if (pid == 0) {
    const int reportFd = dup(fds[1]);  // without close-on-exec
    SetChildEnvironment(options.work, reportFd);
    const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (out >= 0) {
      dup2(out, 1);
      dup2(out, 2);
    }
    std::vector<char*> argv;
    for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit skips the exit handlers and stdio buffers copied from
    // the parent, which would otherwise run or be printed twice.
    _exit(127);
  }
  // The parent must drop its write end: while it held one, read would never see the end of the
  // pipe and each run would last until the timeout.
  close(fds[1]);
  std::string text;
  const double deadline = start + kChildTimeoutMs;
  for (;;) {
    pollfd wait{fds[0], POLLIN, 0};
    // Worked out again on each pass, so reports and signals do not extend the deadline: 299,000 ms
    // after the start, 1,000 are left. The floor of 0 matters because poll takes a negative
    // timeout as "wait without end".
    const int left = static_cast<int>(std::max(0.0, deadline - MonotonicMs()));
    const int ready = poll(&wait, 1, left);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) {
      std::fprintf(stderr, "peer_compare: %s timed out\n", command[0].c_str());
      kill(pid, SIGKILL);
      break;
    }
    char buffer[512];
    const ssize_t got = read(fds[0], buffer, sizeof buffer);
    // 0 means that no process holds the write end any more, which is how a child that exits ends
    // the loop.
    if (got <= 0) break;
    const double now = MonotonicMs();
    text.append(buffer, static_cast<size_t>(got));
    // Searches all the text so far, not just this read, since a marker can arrive split over two
    // reads. Only the first sighting sets the time.
    if (!result.firstFrameMs && text.find(kFirstFrameMarker) != std::string::npos) {
      result.firstFrameMs = now - start;
    }
  }
  close(fds[0]);
  int status = 0;
  rusage usage{};
  // Also reaps a child killed above. A signal can interrupt the wait, and without the retry the
  // usage would stay zero and the child a zombie.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.maxRssMiB = static_cast<double>(usage.ru_maxrss) / 1024.0;  // KiB on Linux
  std::istringstream lines(text);
  std::string word;
  // Scans word by word and passes over other reports. "cpu_seconds 1.5 frames 600" gives 1.5 x
  // 1000 / 600 = 2.5 ms a frame; the check on frames keeps out a division by zero.
  while (lines >> word) {
    if (word != "cpu_seconds") continue;
    double seconds = 0;
    std::string framesWord;
    int frames = 0;
    if (lines >> seconds >> framesWord >> frames && frames > 0) {
      result.cpuMsPerFrame = seconds * 1e3 / frames;
    }
  }
  // Judged by what was reported, not by the exit status, which only goes into the message.
  result.ok = (result.firstFrameMs || result.cpuMsPerFrame);
  if (!result.ok) {
    std::fprintf(stderr, "peer_compare: %s reported nothing (status %d), see %s\n",
                 command[0].c_str(), status, log.c_str());
  }
  return result;
}

// Sorts its own copy, so the caller's order stays. 4, 1, 3 gives 3; 4, 1, 3, 2 gives (2 + 3) / 2 =
// 2.5.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const size_t mid = values.size() / 2;
  return values.size() % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
}

struct TCase {
  std::string name;
  std::vector<std::string> args;  // after the program and, for the peer, its game folders
};

// The lists can differ in length, since each takes only what was reported; a failed run adds to
// the failures and to no list.
struct TFigures {
  std::vector<double> firstFrameMs, cpuMsPerFrame, maxRssMiB;
  int failures = 0;
};

// A ratio needs figures from both sides; a side without them shows "-". Engine 2 ms against peer 4
// ms prints 0.50.
void PrintRow(const std::string& figure, const std::vector<double>& engine,
              const std::vector<double>& peer, const char* unit) {
  if (engine.empty() || peer.empty()) {
    std::printf("%-34s %12s %12s %8s\n", figure.c_str(), engine.empty() ? "-" : "",
                peer.empty() ? "-" : "", "-");
    return;
  }
  const double e = Median(engine);
  const double p = Median(peer);
  std::printf("%-34s %9.2f %-3s %8.2f %-3s %7.2f\n", figure.c_str(), e, unit, p, unit,
              p > 0 ? e / p : 0);
}

int Usage() {
  std::fprintf(stderr,
               "usage: peer_compare --engine <peer_bench> --love-game <folder> --work <folder>"
               " [--runs N] [--love <program>]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  TOptions options;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string name = argv[i];
    const std::string value = argv[i + 1];
    if (name == "--engine") options.engine = value;
    else if (name == "--love") options.love = value;
    else if (name == "--love-game") options.loveGame = value;
    else if (name == "--work") options.work = value;
    else if (name == "--runs") options.runs = std::max(1, std::atoi(value.c_str()));
    else return Usage();
  }
  // Options come in pairs after the program's name, so a complete command line has an odd argc; an
  // even one means a name without its value.
  if (argc % 2 == 0 || options.engine.empty() || options.loveGame.empty() ||
      options.work.empty()) {
    return Usage();
  }
  options.work = fs::absolute(options.work);
  const fs::path content = options.work / "content";
  const fs::path logs = options.work / "logs";
  fs::create_directories(logs);
  // The engine's program writes the content once, before any timing, and both sides then read the
  // same folder. The quotes keep a path with spaces in one piece for the shell.
  if (std::system(("'" + options.engine + "' content '" + content.string() + "'").c_str()) != 0) {
    return 1;
  }

  std::vector<TCase> cases = {{"startup", {"startup"}}};
  for (int size : kSpriteSizes) {
    // The name is the key of the figures and part of the log's name; the table at the end builds
    // the same string to find them.
    cases.push_back({"sprites" + std::to_string(size), {"sprites", std::to_string(size)}});
  }
  // [case][program]: 0 the engine, 1 the peer.
  std::map<std::string, TFigures> figures[2];
  for (int run = 0; run < options.runs; ++run) {
    for (const TCase& c : cases) {
      // Alternate which goes first, so that neither always meets the machine's same moment.
      for (int k = 0; k < 2; ++k) {
        // Run 0 goes engine, peer; run 1 goes peer, engine.
        const int program = (run + k) % 2;
        std::vector<std::string> command;
        if (program == 0) {
          command = {options.engine};
        } else {
          command = {options.love, options.loveGame, content.string()};
        }
        command.insert(command.end(), c.args.begin(), c.args.end());
        const fs::path log = logs / ((program == 0 ? "engine_" : "love_") + c.name + "_" +
                                     std::to_string(run) + ".log");
        const TResult result = RunChild(command, options, log);
        TFigures& f = figures[program][c.name];
        if (!result.ok) {
          ++f.failures;
          continue;
        }
        if (result.firstFrameMs) f.firstFrameMs.push_back(*result.firstFrameMs);
        if (result.cpuMsPerFrame) f.cpuMsPerFrame.push_back(*result.cpuMsPerFrame);
        f.maxRssMiB.push_back(result.maxRssMiB);
        // The strings built in these arguments live until the call returns, so their c_str()
        // pointers hold while it prints.
        std::fprintf(stderr, "run %d %-9s %-6s%s%s peak %.1f MiB\n", run + 1, c.name.c_str(),
                     program == 0 ? "engine" : "love",
                     result.firstFrameMs
                         ? (" first frame " + std::to_string(*result.firstFrameMs) + " ms").c_str()
                         : "",
                     result.cpuMsPerFrame
                         ? (" cpu " + std::to_string(*result.cpuMsPerFrame) + " ms/frame").c_str()
                         : "",
                     result.maxRssMiB);
      }
    }
  }

  std::printf("\nMedians of %d runs; ratio = engine / LÖVE (below 1: the engine is ahead)\n",
              options.runs);
  std::printf("%-34s %12s %12s %8s\n", "figure", "engine", "LÖVE 11.4", "ratio");
  auto& e = figures[0];
  auto& p = figures[1];
  // Looking up a case that has no figures makes an empty entry, which PrintRow shows as "-".
  PrintRow("start to first frame", e["startup"].firstFrameMs, p["startup"].firstFrameMs, "ms");
  PrintRow("peak RSS, start screen", e["startup"].maxRssMiB, p["startup"].maxRssMiB, "MiB");
  for (int size : kSpriteSizes) {
    const std::string name = "sprites" + std::to_string(size);
    const std::string label = std::to_string(kSprites) + " sprites " + std::to_string(size) +
                              "x" + std::to_string(size);
    PrintRow(label + ", CPU per frame", e[name].cpuMsPerFrame, p[name].cpuMsPerFrame, "ms");
    PrintRow(label + ", peak RSS", e[name].maxRssMiB, p[name].maxRssMiB, "MiB");
  }
  int failures = 0;
  for (auto* side : {&e, &p}) {
    for (auto& [name, f] : *side) failures += f.failures;
  }
  if (failures) std::printf("%d runs failed; their logs are in %s\n", failures, logs.c_str());
  // The table is printed even when runs failed, from those that succeeded; the exit code tells a
  // script that it is incomplete.
  return failures ? 1 : 0;
}
