#pragma once
// The play-test log of a metrics game-state handler: the last value of every plain game-state
// name, a stopwatch per name, the play time over all runs, and the comma-separated log file
// with one line per event. Its two files ("metrics.txt" by default, and "time.dat") live in an
// output folder that must lie inside the user's data folder.
#include <cstdint>
#include <map>
#include <vector>

#include "core/str.h"

namespace FW51 {

class TGameStateLog {
 public:
  static constexpr const char kDefaultFileName[] = "metrics.txt";
  static constexpr const char kTimeFileName[] = "time.dat";
  static constexpr const char kElapsedPrefix[] = "elapsed-time";

  // Empty maps, the play time of this run counted from now, no output place.
  TGameStateLog();
  // Writes the computer-spec lines.
  ~TGameStateLog();
  TGameStateLog(const TGameStateLog&) = delete;
  TGameStateLog& operator=(const TGameStateLog&) = delete;

  // Moves the stopwatch of a plain game-state value: "0" stops it, "restart..." runs it from 0,
  // anything else starts or resumes it; "elapsed-time?<name>" sets stopwatch <name> to the
  // value's milliseconds.
  void OnValue(const str& name, const str& value);
  // For "elapsed-time?<name>": that stopwatch's milliseconds, right-aligned in 12 characters;
  // any other name: the value unchanged.
  str QueryElapsed(const str& name, const str& value);
  // Milliseconds of a stopwatch as now; 0 when there is none.
  int GetStopwatchMs(const str& name) const;

  // Play time in milliseconds: earlier runs plus this one.
  uint32_t GetPlayTimeMs() const;
  // Play time of the earlier runs, from "time.dat".
  uint32_t GetBasePlayTimeMs() const { return baseMs; }
  // Reads the earlier runs' play time from "time.dat"; unchanged when it cannot be read.
  void LoadPlayTime();
  // Stores the play time in "time.dat" (4 bytes, replaced whole); nothing without a folder.
  void SavePlayTime();

  // Sets the output folder, a native path inside the user's data folder (the folder itself or
  // below it). False, with a trace line, for any other folder, which is then not used.
  bool SetFolder(const str& folder);
  // Sets the log file's name: a plain file name, one leading "/" allowed. False, with a trace
  // line, for a name holding a "/", a "\" or "..", which is then not used.
  bool SetOutputFile(const str& name);

  // "DD.MM.YYYY,HH:MM:SS,<play seconds>" from the local time now.
  str GetDateStamp() const;
  // Appends "<name>,<date stamp>,<value>,...\r\n" to the log file; nothing without an output
  // folder. Values are quoted unless they start with a digit and hold no comma.
  void WriteLine(const str& name, const std::vector<str>& values);
  // The spec lines from the "specs" setting, written when the log ends.
  void WriteSpecs();

  // The last value of every plain name.
  std::map<str, str> values;

  // Virtual paths of the two files; empty until the folder is set.
  const str& GetOutputPath() const { return outputPath; }
  const str& GetTimeDatPath() const { return timeDatPath; }

 private:
  void UpdatePaths();

  // A stopwatch: the milliseconds it holds, and while it runs the time it last started.
  struct TStopwatch {
    int accumulatedMs = 0;
    bool running = false;
    uint32_t sinceMs = 0;

    int Read(uint32_t now) const;
  };

  std::map<str, TStopwatch> timers;
  uint32_t startMs;
  uint32_t baseMs = 0;
  str folder;         // native, as given
  str virtualFolder;  // "user:" and the folder's place below the user's data folder
  bool hasFolder = false;
  str fileName{kDefaultFileName};
  str outputPath;
  str timeDatPath;
};

}  // namespace FW51
