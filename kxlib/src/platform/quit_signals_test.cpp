#include "platform/quit_signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "core/quit_request.h"

namespace FW51 {
namespace {

bool HandlerIs(int signal, void (*handler)(int)) {
  struct sigaction current = {};
  sigaction(signal, nullptr, &current);
  return current.sa_handler == handler;
}

// The first SIGINT or SIGTERM asks for a quit and the process goes on; the handlers go with the
// object, and the ones before it (not necessarily the default) are back.
TEST(QuitSignalsTest, TheFirstSignalAsksTheLoopToQuit) {
  for (const int signal : TQuitSignals::kSignals) {
    SCOPED_TRACE(signal);
    TQuitRequest::Reset();
    struct sigaction before = {};
    sigaction(signal, nullptr, &before);
    {
      TQuitSignals signals;
      EXPECT_FALSE(HandlerIs(signal, before.sa_handler));
      EXPECT_FALSE(TQuitRequest::IsPending());
      raise(signal);
      EXPECT_TRUE(TQuitRequest::IsPending());
      EXPECT_TRUE(TQuitRequest::TakeSignal());
      EXPECT_FALSE(TQuitRequest::TakeSignal());
      EXPECT_TRUE(TQuitRequest::IsPending());
    }
    EXPECT_TRUE(HandlerIs(signal, before.sa_handler));
  }
  TQuitRequest::Reset();
}

// A signal while a quit is pending, signalled or begun in order, ends the process at once, by
// that signal.
TEST(QuitSignalsTest, ASignalWhileAQuitIsPendingEndsTheProcess) {
  const struct {
    const char* name;
    int first;  // 0: the quit begins in order
    int second;
  } cases[] = {{"two SIGINT", SIGINT, SIGINT},
               {"SIGINT then SIGTERM", SIGINT, SIGTERM},
               {"an orderly quit, then SIGINT", 0, SIGINT}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      TQuitRequest::Reset();
      TQuitSignals signals;
      if (c.first != 0) {
        raise(c.first);
      } else {
        TQuitRequest::SetPending();
      }
      if (!TQuitRequest::IsPending()) _exit(2);
      raise(c.second);
      _exit(3);  // not reached
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    if (WIFSIGNALED(status)) EXPECT_EQ(WTERMSIG(status), c.second);
  }
}

}  // namespace
}  // namespace FW51
