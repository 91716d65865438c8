#pragma once
// An X server of a test's own (Xvfb) on a display number the server picks and holds itself
// (`-displayfd`), so that tests started side by side never share a server.
#include <string>

#include "testing/child_process.h"

namespace kxtest {

class TXServer {
 public:
  // The server's program; a test that needs one skips when it is missing.
  static constexpr const char kProgram[] = "/usr/bin/Xvfb";

  TXServer() = default;
  // Ends the server.
  ~TXServer();
  TXServer(const TXServer&) = delete;
  TXServer& operator=(const TXServer&) = delete;

  // Starts a server with one screen ("1280x1024x24"), its messages going to logFile, and waits
  // until it accepts clients. False when it would not start or named no display within 10 s.
  bool Start(const std::string& screen, const std::string& logFile);
  // The display (":N") once started; empty before.
  const std::string& Display() const { return mDisplay; }

 private:
  TChildProcess mProcess;
  std::string mDisplay;
};

}  // namespace kxtest
