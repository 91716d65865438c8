/*
 * Runs the console's sockets as asynchronous operations whose handlers run when the io_context is
 * polled. Reads append to a client's input, Pump takes one complete line at a time, and Process
 * checks the token or passes the command on. While replyClient is set no further line is taken
 * from any client; finishSending clears it and pumps again, so a reply may come long after its
 * command. Writes queue up per client, and a client marked closing is closed when its queue has
 * drained. Each start needs a fresh token, acceptor and poll task, which stop takes down again.
 */
#include "platform/lua_console/my_lua_server.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <deque>
#include <optional>
#include <utility>
#include <vector>

// After <utility>: Boost 1.74's coroutine header uses std::exchange without including it.
#include <boost/asio.hpp>

#include "core/format.h"
#include "core/platform.h"
#include "platform/lua_console/command_server.h"
#include "core/system.h"
#include "script/task.h"

namespace FW51 {
namespace {

using boost::asio::ip::tcp;
using TErrorCode = boost::system::error_code;

constexpr const char kStarted[] = "%s Debug Server started on port %hu, token %s";
constexpr const char kStartFailed[] = "Error starting Debug Server: %s";
constexpr const char kStopped[] = "Debug Server stopped";
constexpr const char kConnected[] = "Connected";
constexpr const char kAccepted[] = "Accepted client %s:%hu";
constexpr const char kDisconnected[] = "Disconnected";
constexpr const char kWrongToken[] = "Debug Server: a client without the token was closed";
constexpr const char kNoToken[] = "no random token could be made";

constexpr const char kExitCommand[] = "exit";
constexpr const char kBye[] = "Bye!\r\n";
constexpr const char kMessageEnd[] = "#EOM#";
constexpr const char kCommandEnd[] = "#COMMAND#";
constexpr const char kReplyEnd[] = "#EOF#";
constexpr const char kKeepAlive[] = "#NOOP#";
constexpr const char kTooLong[] = "Command too long";

// The first value past the 16-bit port range; startOnPort turns it and anything above into port 0,
// for which the system picks a free port.
constexpr unsigned long kAnyPort = 65536;
constexpr size_t kTokenBytes = 16;
constexpr const char kSpace[] = " \t\r\n\v\f";

MyLuaServer* gInstance = nullptr;

// 128 random bits as 32 lower-case hexadecimal digits; none when the system gives no bits.
std::optional<std::string> MakeToken() {
  std::array<unsigned char, kTokenBytes> bytes{};
  size_t filled = 0;
  // getrandom may deliver fewer bytes than asked for or be interrupted by a signal, so the loop
  // goes on until the array is full.
  while (filled < bytes.size()) {
    const ssize_t n = getrandom(bytes.data() + filled, bytes.size() - filled, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return std::nullopt;
    filled += static_cast<size_t>(n);
  }
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string token;
  for (unsigned char b : bytes) {
    token.push_back(kDigits[b >> 4]);
    token.push_back(kDigits[b & 15]);
  }
  return token;
}

// Compares every byte whatever the first difference, so the time taken tells nothing.
bool SameToken(std::string_view given, std::string_view token) {
  // The lengths must agree first, because the loop indexes both texts by the token's size.
  if (given.size() != token.size()) return false;
  unsigned char difference = 0;
  for (size_t i = 0; i < token.size(); ++i) difference |= given[i] ^ token[i];
  return difference == 0;
}

std::string_view Trim(std::string_view text) {
  // The result is a view into the caller's text. For "  #noop \r" the first kept character is at 2
  // and the last at 6, so 6 - 2 + 1 = 5 characters remain.
  const size_t first = text.find_first_not_of(kSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

}  // namespace

struct MyLuaServer::TImpl {
  // Shared between the client list and the handlers of its pending reads and writes, so it
  // outlives its removal from the list until the last of those has run.
  struct TClient {
    explicit TClient(tcp::socket s) : socket(std::move(s)) {}
    tcp::socket socket;
    std::array<char, 1024> buffer{};
    std::string input;
    // The front entry is the one being sent. Adding at the back of a deque leaves the other
    // strings where they are, which the running write relies on.
    std::deque<std::string> output;
    // One read at a time, since reads share the buffer above.
    bool reading = false;
    bool writing = false;
    bool open = true;
    // Closed once the pending writes are out.
    bool closing = false;
    bool authenticated = false;
  };
  using TClientPtr = std::shared_ptr<TClient>;

  explicit TImpl(TCommandServer* commands) : commandServer(commands) {}

  void StartAccept();
  void StartRead(const TClientPtr& client);
  // Runs the complete lines that arrived, one command at a time.
  void Pump();
  void Process(const TClientPtr& client, std::string_view line);
  void Write(const TClientPtr& client, std::string bytes);
  void DoWrite(const TClientPtr& client);
  void Close(const TClientPtr& client, bool log);
  // Where replies go: the sender of the command being answered, else the last sender.
  TClientPtr Target() const;

  // First, so that it goes last: the sockets and pending handlers go before it.
  boost::asio::io_context io;
  std::optional<tcp::acceptor> acceptor;
  std::vector<TClientPtr> connectedClients;
  // Set from the moment a command is handed over until its reply is finished; Pump stops while it
  // is set.
  TClientPtr replyClient;
  // Stays after the reply is finished, so that keep-alives and commands sent in between still have
  // a receiver.
  TClientPtr lastSender;
  TCommandServer* commandServer = nullptr;
  std::string token;
  TPollTask* task = nullptr;
  bool running = false;
  bool pumping = false;
};

// Polls the server from the platform's main task list while it runs.
struct MyLuaServer::TPollTask : public TTask {
  explicit TPollTask(MyLuaServer* server) : server(server) {}
  // Should the list delete the task while the server runs, the server must not keep a pointer to
  // it.
  ~TPollTask() override {
    if (server) server->impl->task = nullptr;
  }
  bool IsDue(int pass) override { return pass == TTask::kUpdatePass; }
  // Ends (and the list deletes it) once the server stopped.
  bool DoTask() override {
    if (!server) return false;
    server->Poll();
    return true;
  }
  // Null once stop has let go of the task, which then ends at its next turn.
  MyLuaServer* server;
};

void MyLuaServer::TImpl::StartAccept() {
  acceptor->async_accept(io, [this](const TErrorCode& error, tcp::socket socket) {
    if (!running) return;
    if (!error) {
      TSystem::DebugOut(kConnected);
      auto client = std::make_shared<TClient>(std::move(socket));
      connectedClients.push_back(client);
      // The peer may already be gone; with an error code the lookup gives an empty endpoint to
      // trace instead of throwing.
      TErrorCode ignored;
      const tcp::endpoint peer = client->socket.remote_endpoint(ignored);
      TSystem::DebugOut(Format(kAccepted, peer.address().to_string(ignored).c_str(),
                                     static_cast<unsigned>(peer.port())));
      StartRead(client);
    }
    // A single failed accept does not end the listening; an aborted one means the acceptor was
    // closed.
    if (error != boost::asio::error::operation_aborted) StartAccept();
  });
}

// Pausing here holds a fast sender back: input grows past kMaxCommandBytes by at most one
// 1024-byte read and the added line end.
void MyLuaServer::TImpl::StartRead(const TClientPtr& client) {
  if (client->reading || !client->open || client->closing) return;
  // Complete or over-long lines wait for Pump; reading goes on once they are taken.
  if (client->input.find('\n') != std::string::npos || client->input.size() > kMaxCommandBytes) {
    return;
  }
  client->reading = true;
  client->socket.async_read_some(
      boost::asio::buffer(client->buffer), [this, client](const TErrorCode& error, size_t n) {
        client->reading = false;
        if (error == boost::asio::error::operation_aborted || !client->open) return;
        if (error) return Close(client, true);
        // A successful read into a non-empty buffer brings at least one byte, so back() below has
        // a character to look at.
        client->input.append(client->buffer.data(), n);
        // What arrived once the socket runs dry is one chunk: its last line is a command even
        // without a line end.
        TErrorCode ignored;
        if (client->input.back() != '\n' && client->socket.available(ignored) == 0) {
          client->input.push_back('\n');
        }
        Pump();
        StartRead(client);
      });
}

void MyLuaServer::TImpl::Pump() {
  // A command answered at once calls finishSending from inside Process, which pumps again. That
  // inner call returns here and the outer loop takes the next line, so commands follow one another
  // instead of nesting.
  if (pumping) return;
  pumping = true;
  while (running && !replyClient) {
    TClientPtr next;
    std::string line;
    for (const TClientPtr& client : connectedClients) {
      if (!client->open || client->closing) continue;
      const size_t end = client->input.find('\n');
      // A line without its end waits for more bytes unless it is already over the cap. With the
      // line end at index 4096 the line is 4096 bytes long and still accepted; at 4097 it is
      // refused.
      if (end == std::string::npos && client->input.size() <= kMaxCommandBytes) continue;
      next = client;
      if (end == std::string::npos || end > kMaxCommandBytes) {
        // Too long to be a command: the client is told and let go.
        client->input.clear();
        // The write is needed for the close as well: closing is acted on by the write handler,
        // once the queue is empty.
        Write(client, std::string(kTooLong) + kMessageEnd + kReplyEnd);
        client->closing = true;
        break;
      }
      line = client->input.substr(0, end);
      // The line was copied out first, so the view given to Process does not depend on input any
      // more; the line end goes with it.
      client->input.erase(0, end + 1);
      Process(client, Trim(line));
      break;
    }
    if (!next) break;
  }
  pumping = false;
  // Taking lines may have freed clients to read again, whichever client's handler led here.
  for (const TClientPtr& client : std::vector<TClientPtr>(connectedClients)) StartRead(client);
}

void MyLuaServer::TImpl::Process(const TClientPtr& client, std::string_view line) {
  if (!client->authenticated) {
    // The token line gets no answer and is not run as a command; commands start with the line
    // after it.
    if (SameToken(line, token)) {
      client->authenticated = true;
    } else {
      TSystem::DebugOut(kWrongToken);
      Close(client, false);
    }
    return;
  }
  if (line == kExitCommand) {
    // Lines that arrived behind the exit are dropped, not run.
    client->input.clear();
    Write(client, kBye);
    client->closing = true;
    return;
  }
  if (!commandServer) return;
  // Set before the call, because replies sent from within it look up their receiver through
  // Target.
  replyClient = client;
  lastSender = client;
  commandServer->ProcessCommand(str(line.data(), static_cast<int>(line.size())));
}

void MyLuaServer::TImpl::Write(const TClientPtr& client, std::string bytes) {
  // A null client is accepted, so callers can pass Target() on unchecked.
  if (!client || !client->open || bytes.empty()) return;
  client->output.push_back(std::move(bytes));
  // One async_write at a time: two running on the same socket could mix their bytes.
  if (!client->writing) DoWrite(client);
}

void MyLuaServer::TImpl::DoWrite(const TClientPtr& client) {
  client->writing = true;
  // The buffer only refers to the front string, which is why it is popped in the handler and not
  // here.
  boost::asio::async_write(client->socket, boost::asio::buffer(client->output.front()),
                           [this, client](const TErrorCode& error, size_t) {
                             client->writing = false;
                             if (error == boost::asio::error::operation_aborted || !client->open)
                               return;
                             if (error) return Close(client, true);
                             client->output.pop_front();
                             if (!client->output.empty()) return DoWrite(client);
                             if (client->closing) Close(client, true);
                           });
}

void MyLuaServer::TImpl::Close(const TClientPtr& client, bool log) {
  if (!client->open) return;
  client->open = false;
  TErrorCode ignored;
  client->socket.shutdown(tcp::socket::shutdown_both, ignored);
  client->socket.close(ignored);
  std::erase(connectedClients, client);
  if (replyClient == client) replyClient.reset();
  if (lastSender == client) lastSender.reset();
  if (log) TSystem::DebugOut(kDisconnected);
}

MyLuaServer::TImpl::TClientPtr MyLuaServer::TImpl::Target() const {
  if (replyClient) return replyClient;
  return lastSender && lastSender->open ? lastSender : nullptr;
}

MyLuaServer::MyLuaServer() : MyLuaServer(nullptr) {}

MyLuaServer::MyLuaServer(TCommandServer* commandServer)
    : impl(std::make_unique<TImpl>(commandServer)) {
  gInstance = this;
}

MyLuaServer::~MyLuaServer() {
  stop();
  // A server made later may have taken the place; its registration is left alone.
  if (gInstance == this) gInstance = nullptr;
}

MyLuaServer* MyLuaServer::GetInstance() { return gInstance; }

void MyLuaServer::start() { startOnPort(kDefaultPort); }

void MyLuaServer::startOnPort(unsigned long port) {
  if (impl->running) return;
  // Port 0 asks the system for any free port.
  if (port >= kAnyPort) port = 0;
  const std::optional<std::string> token = MakeToken();
  if (!token) {
    TSystem::DebugOut(Format(kStartFailed, kNoToken));
    return;
  }
  TErrorCode error;
  tcp::acceptor& acceptor = impl->acceptor.emplace(impl->io);
  const tcp::endpoint endpoint(boost::asio::ip::address_v4::loopback(),
                               static_cast<unsigned short>(port));
  acceptor.open(endpoint.protocol(), error);
  // Has to come between open and bind to take effect. Each step runs only if the ones before it
  // succeeded, so error keeps the first failure.
  if (!error) acceptor.set_option(tcp::acceptor::reuse_address(true), error);
  if (!error) acceptor.bind(endpoint, error);
  if (!error) acceptor.listen(tcp::acceptor::max_listen_connections, error);
  if (error) {
    TSystem::DebugOut(Format(kStartFailed, error.message().c_str()));
    impl->acceptor.reset();
    return;
  }
  impl->token = *token;
  impl->running = true;
  // A context that ran out of work counts as stopped and would run no handlers until restarted.
  if (impl->io.stopped()) impl->io.restart();
  impl->StartAccept();
  // Without a platform no task is made, and the owner has to call Poll itself.
  if (TPlatform* platform = TPlatform::GetInstance()) {
    impl->task = new TPollTask(this);
    platform->AddTask(impl->task);
  }
  // GetPort asks the acceptor, so a port picked by the system is traced with its real number; it
  // needs running to be set already.
  TSystem::DebugOut(Format(kStarted, TSystem::GetGameName(),
                                 static_cast<unsigned>(GetPort()), impl->token.c_str()));
}

void MyLuaServer::stop() {
  if (!impl->running) return;
  // Cleared first, so the aborted accept handler does not listen again and Pump takes no more
  // lines.
  impl->running = false;
  TErrorCode ignored;
  impl->acceptor->close(ignored);
  // A copy, because Close removes the client from the list being walked.
  for (const auto& client : std::vector<TImpl::TClientPtr>(impl->connectedClients)) {
    impl->Close(client, false);
  }
  // The aborted handlers run now, while everything they touch is still here.
  impl->io.poll();
  impl->io.restart();
  impl->acceptor.reset();
  impl->token.clear();
  // The task is not deleted here, only cut loose; it sees the null pointer and ends itself.
  if (TPollTask* task = std::exchange(impl->task, nullptr)) task->server = nullptr;
  TSystem::DebugOut(kStopped);
}

bool MyLuaServer::isRunning() const { return impl->running; }

void MyLuaServer::sendMessage(const char* text) {
  // Empty text is stopped before the marker is added, or the client would get a bare #EOM#.
  if (text && *text) impl->Write(impl->Target(), std::string(text) + kMessageEnd);
}

void MyLuaServer::sendCommand(const char* text) {
  if (text && *text) impl->Write(impl->Target(), std::string(text) + kCommandEnd);
}

void MyLuaServer::finishSending() {
  // The marker goes out before replyClient is cleared, while Target still names the client being
  // answered.
  impl->Write(impl->Target(), kReplyEnd);
  const bool wasPending = impl->replyClient != nullptr;
  impl->replyClient.reset();
  // A reply a command set finished later lets the waiting commands run.
  if (wasPending && impl->running) impl->Pump();
}

void MyLuaServer::keepAlive() { impl->Write(impl->Target(), kKeepAlive); }

void MyLuaServer::Poll() {
  if (!impl->running) return;
  if (impl->io.stopped()) impl->io.restart();
  impl->io.poll();
}

unsigned short MyLuaServer::GetPort() const {
  if (!impl->running || !impl->acceptor) return 0;
  TErrorCode ignored;
  return impl->acceptor->local_endpoint(ignored).port();
}

// Clients that have not yet given the token count too.
size_t MyLuaServer::GetClientCount() const { return impl->connectedClients.size(); }

}  // namespace FW51
