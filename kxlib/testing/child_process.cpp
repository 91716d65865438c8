/*
 * Runs one child program at a time through posix_spawn, with mPid as the only state: above 0 while
 * a child is unreaped, -1 otherwise. Both ways of starting end in Spawn, which builds the
 * environment, arguments and descriptors. Wait and Kill reap the child and set mPid back to -1,
 * after which the same object can start another.
 */
#include "testing/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <thread>

extern char** environ;

namespace kxtest {

TChildProcess::~TChildProcess() {
  if (mPid > 0) Kill(SIGKILL);
}

bool TChildProcess::Start(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment,
                          const std::string& errorFile) {
  return Spawn(arguments, environment, errorFile, -1, -1);
}

int TChildProcess::StartWithPipe(const std::vector<std::string>& arguments,
                                 const std::map<std::string, std::string>& environment,
                                 const std::string& errorFile, int childFd) {
  // The standard descriptors are refused because Spawn may point standard output and error at
  // errorFile.
  if (childFd <= STDERR_FILENO) return -1;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return -1;
  // The write end above childFd, so that the child's dup2 makes a copy that stays open.
  const int writeFd = fcntl(ends[1], F_DUPFD_CLOEXEC, childFd + 1);
  close(ends[1]);
  const bool started = writeFd >= 0 && Spawn(arguments, environment, errorFile, writeFd, childFd);
  // The parent's write end must go, or the read end would not see the pipe's end when the child
  // ends.
  if (writeFd >= 0) close(writeFd);
  if (!started) {
    close(ends[0]);
    return -1;
  }
  return ends[0];
}

bool TChildProcess::Spawn(const std::vector<std::string>& arguments,
                          const std::map<std::string, std::string>& environment,
                          const std::string& errorFile, int pipeWriteFd, int childFd) {
  if (mPid > 0 || arguments.empty()) return false;
  std::map<std::string, std::string> variables;
  for (char** entry = environ; *entry; ++entry) {
    // Splits at the first '=', so "A=b=c" gives the name A and the value "b=c"; an entry without
    // '=' is dropped.
    const char* equals = std::strchr(*entry, '=');
    if (equals) variables[std::string(*entry, static_cast<size_t>(equals - *entry))] = equals + 1;
  }
  for (const auto& [name, value] : environment) variables[name] = value;
  std::vector<std::string> pairs;
  for (const auto& [name, value] : variables) pairs.push_back(name + "=" + value);
  std::vector<char*> envp;
  // Pointers are taken only once pairs is complete, since a growing vector would move its strings.
  for (std::string& pair : pairs) envp.push_back(pair.data());
  envp.push_back(nullptr);
  std::vector<std::string> args = arguments;
  std::vector<char*> argv;
  for (std::string& argument : args) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  if (!errorFile.empty()) {
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, errorFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  }
  // The copy made by dup2 stays open across the exec; the pipe's own ends close there.
  if (pipeWriteFd >= 0) posix_spawn_file_actions_adddup2(&actions, pipeWriteFd, childFd);
  pid_t pid = -1;
  const int result = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return false;
  mPid = pid;
  return true;
}

std::optional<int> TChildProcess::Wait(int timeoutMs) {
  if (mPid <= 0) return std::nullopt;
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    int status = 0;
    const pid_t done = waitpid(mPid, &status, WNOHANG);
    if (done == mPid) {
      mPid = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return std::nullopt;
    }
    // The deadline is checked after waitpid, so a timeout of 0 still asks once, and an end during
    // the last sleep is still reported.
    if (done < 0 || std::chrono::steady_clock::now() >= end) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

void TChildProcess::Kill(int signal) {
  if (mPid <= 0) return;
  kill(mPid, signal);
  int status = 0;
  // Blocks without a time limit, so the signal has to be one that ends the child.
  waitpid(mPid, &status, 0);
  mPid = -1;
}

}  // namespace kxtest
