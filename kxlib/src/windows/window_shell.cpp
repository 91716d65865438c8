/*
 * Keeps one process-wide shell pointer, swapped atomically and not owned: replacing it deletes
 * nothing.
 */
#include "windows/window_shell.h"

#include <atomic>

namespace FW51 {
namespace {

std::atomic<TWindowShell*> gShell{nullptr};

}  // namespace

TWindowShell* TWindowShell::Get() { return gShell.load(); }

TWindowShell* TWindowShell::Set(TWindowShell* shell) { return gShell.exchange(shell); }

}  // namespace FW51
