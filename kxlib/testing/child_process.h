#pragma once
// A program started by a test: its own environment on top of the test's, a bounded wait for
// its end, and a kill that always reaps it.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kxtest {

class TChildProcess {
 public:
  TChildProcess() = default;
  // Kills and reaps a child that is still running.
  ~TChildProcess();
  TChildProcess(const TChildProcess&) = delete;
  TChildProcess& operator=(const TChildProcess&) = delete;

  // Starts the program with the arguments (the program's path first) and the test's
  // environment with these variables set; its standard output and error go to errorFile when
  // one is given. False when it cannot be started.
  bool Start(const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& environment,
             const std::string& errorFile = "");
  // Starts as Start does, the child holding the write end of a new pipe as its descriptor
  // childFd (above 2); answers the read end, which the caller closes, or -1 when it cannot be
  // started. The read end sees the pipe's end once the child has closed it or ended.
  int StartWithPipe(const std::vector<std::string>& arguments,
                    const std::map<std::string, std::string>& environment,
                    const std::string& errorFile, int childFd);
  // The exit status once the program ended within the time (128 + the signal when a signal
  // ended it); none when it still runs.
  std::optional<int> Wait(int timeoutMs);
  // Sends the signal and reaps the child.
  void Kill(int signal);
  bool IsRunning() const { return mPid > 0; }

 private:
  bool Spawn(const std::vector<std::string>& arguments,
             const std::map<std::string, std::string>& environment, const std::string& errorFile,
             int pipeWriteFd, int childFd);

  pid_t mPid = -1;
};

}  // namespace kxtest
