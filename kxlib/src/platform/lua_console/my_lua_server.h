#pragma once
// The remote Lua console's TCP server, a developer tool the game never starts: it listens on
// 127.0.0.1 only, takes a client once its first line is the per-run token traced when the
// server starts, reads one command per line (at most kMaxCommandBytes; the end of what has
// arrived counts as a line end, so a command sent alone needs none) and hands it to the
// command server; replies go back to the client that sent the command. The socket work moves
// only in Poll, which a task of the platform's main task list calls every frame while the
// server runs. Main thread only.
#include <cstdint>
#include <memory>
#include <string>

namespace FW51 {

class TCommandServer;

class MyLuaServer {
 public:
  static constexpr unsigned kDefaultPort = 9990;
  static constexpr size_t kMaxCommandBytes = 4096;

  // A stopped server without a command server (commands are then read and dropped).
  MyLuaServer();
  // The command server is not owned.
  explicit MyLuaServer(TCommandServer* commandServer);
  // Stops.
  ~MyLuaServer();
  MyLuaServer(const MyLuaServer&) = delete;
  MyLuaServer& operator=(const MyLuaServer&) = delete;

  // The server replies are written through: the one made last and still alive, or null.
  static MyLuaServer* GetInstance();

  // startOnPort with kDefaultPort.
  void start();
  // Nothing while running. Listens on the port of 127.0.0.1 (65536 and above: any free port)
  // with a new token; traces the start line with the port and token, or the error.
  void startOnPort(unsigned long port);
  // Closes the listener and every client; nothing unless running.
  void stop();
  bool isRunning() const;

  // Replies to the client whose command is being answered (else the last sender, while it is
  // connected); nothing without one. sendMessage and sendCommand do nothing for an empty text.
  // "text#EOM#".
  void sendMessage(const char* text);
  // "text#COMMAND#".
  void sendCommand(const char* text);
  // "#EOF#": the reply is complete; that client's next command may run.
  void finishSending();
  // "#NOOP#".
  void keepAlive();

  // Accepts, reads, writes and runs the commands that arrived; nothing while stopped.
  void Poll();
  // The port listened on; 0 while stopped.
  unsigned short GetPort() const;
  size_t GetClientCount() const;

 private:
  struct TImpl;
  struct TPollTask;
  std::unique_ptr<TImpl> impl;
};

}  // namespace FW51
