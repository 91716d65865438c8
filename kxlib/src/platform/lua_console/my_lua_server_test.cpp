/*
 * Drives the console through real loopback sockets on a single thread. The fixture builds a
 * platform, a window manager with a script of small Lua functions, and a server on a free port,
 * and takes the token from the traced start line. TClient sends bytes and reads without blocking,
 * and each of its waits polls the platform's task list, since the server's handlers run from
 * there. Most checks compare the exact bytes of a reply, markers included.
 */
#include "platform/lua_console/my_lua_server.h"
#include "platform/engine_platform.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <regex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/platform.h"
#include "platform/lua_console/command_server.h"
#include "core/system.h"
#include "platform/platform_data.h"
#include "script/lua_call_dispatcher.h"
#include "windows/screen.h"
#include "script/task.h"
#include "windows/window_manager.h"
#include "windows/window_script.h"

namespace FW51 {
namespace {

// A limit for waits that go wrong, not a delay: the loops end as soon as what they wait for is
// there.
constexpr auto kPatience = std::chrono::seconds(5);

// Bound to Lua as trace in SetUp; it goes through DebugOut, so the capture in RunCall picks it up.
void Trace(str text) { TSystem::DebugOut(text); }

// A console client over a plain socket. The server moves only when polled, so every wait
// polls it through the platform's task list.
class TClient {
 public:
  // connect may block here without a poll, because the system completes it from the listen queue
  // before the server accepts.
  TClient(unsigned short port, std::function<void()> poll) : mPoll(std::move(poll)) {
    mFd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected = connect(mFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  }
  ~TClient() {
    if (mFd >= 0) close(mFd);
  }

  void Send(std::string_view bytes) {
    // MSG_NOSIGNAL turns a send to a closed connection into an error result; otherwise SIGPIPE
    // would end the test program.
    ASSERT_EQ(send(mFd, bytes.data(), bytes.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(bytes.size()));
  }
  // What arrives until the text ends with the marker or the server closes; "" and closed when
  // nothing does in time.
  std::string ReadUntil(std::string_view marker) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < deadline) {
      mPoll();
      if (!Receive(text)) return text;
      // The marker must be the last thing received. With an empty marker this test is skipped and
      // reading goes on until the server closes, which is how the tests check that nothing
      // follows.
      if (!marker.empty() && text.size() >= marker.size() &&
          text.compare(text.size() - marker.size(), marker.size(), marker) == 0) {
        return text;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return text;
  }
  std::string Ask(std::string_view command) {
    Send(std::string(command) + "\n");
    return ReadUntil("#EOF#");
  }
  // Polls a while and answers what arrived meanwhile.
  std::string Drain(int polls = 50) {
    // Used to show that nothing arrives: 50 rounds with a sleep of a millisecond give a wrong
    // reply time to turn up.
    std::string text;
    for (int i = 0; i < polls && Receive(text); ++i) {
      mPoll();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return text;
  }

  bool connected = false;
  bool closed = false;

 private:
  // False once the server closed the connection.
  bool Receive(std::string& text) {
    char buffer[512];
    const ssize_t n = recv(mFd, buffer, sizeof buffer, MSG_DONTWAIT);
    // Zero bytes mean the server closed the connection. EAGAIN and EWOULDBLOCK just mean that
    // nothing is there yet; other errors count as closed.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
      closed = true;
      return false;
    }
    if (n > 0) text.append(buffer, static_cast<size_t>(n));
    return true;
  }

  int mFd = -1;
  std::function<void()> mPoll;
};

// A platform, a window manager with its window script and a console on a free port.
class LuaConsoleTest : public ::testing::Test {
 protected:
  // The server comes last, since it needs the platform for its poll task and the script for its
  // commands. The traced lines are already being collected by then through the hook member.
  void SetUp() override {
    platform = std::make_unique<TEnginePlatform>(new TPlatformData(nullptr, nullptr, nullptr));
    manager = std::make_unique<TWindowManager>();
    auto* root = new TScreen();
    manager->SetRootWindow(root);
    script = new TWindowScript();
    manager->SetScript(script);
    LPCD::RegisterFunction(script->GetLuaState(), "trace", &Trace);
    // shout(n) traces n - 1 characters, so that with the line end the reply has n bytes. quiet
    // traces nothing and only counts, which lets the tests prove that a refused command ran
    // nothing.
    script->DoLuaString(R"(
      calls = 0
      function quiet() calls = calls + 1 end
      function say(text) DebugOut(text) end
      function shout(n) trace(string.rep("x", n - 1)) end
      function echo(...)
        local parts = {}
        for i = 1, select("#", ...) do
          local v = select(i, ...)
          parts[i] = type(v) .. ":" .. tostring(v)
        end
        trace(table.concat(parts, "|"))
      end
      function boom() error("bang") end
    )");
    server = std::make_unique<MyLuaServer>(&commands);
    // Any free port, so that tests running side by side do not collide.
    server->startOnPort(65536);
    ASSERT_TRUE(server->isRunning());
    // The start line is the last thing startOnPort traces.
    const std::string start = lines.back();
    std::smatch match;
    const std::regex form("nelotable Debug Server started on port (\\d+), token ([0-9a-f]{32})");
    ASSERT_TRUE(std::regex_match(start, match, form)) << start;
    token = match[2];
    EXPECT_EQ(std::stoi(match[1]), server->GetPort());
  }
  void TearDown() override {
    // The server goes while the platform is still there: stopping it cuts its poll task loose, and
    // the task itself stays in the platform's list.
    server.reset();
    manager.reset();
    platform.reset();
  }

  void Poll() { platform->GetTaskList()->Update(TTask::kUpdatePass); }
  // How often quiet ran.
  std::string Calls() {
    // Asks the script directly and not through the console, so reading the counter sends no
    // command.
    script->DoLuaString("return calls", -1, 1);
    return script->PopString().c_str();
  }

  // A connected client that has given the token.
  std::unique_ptr<TClient> Connect() {
    auto client = std::make_unique<TClient>(server->GetPort(), [this] { Poll(); });
    EXPECT_TRUE(client->connected);
    // No reply comes for the token, so there is nothing to wait for; the server reads it during
    // later polls. The carriage return is trimmed off there.
    client->Send(token + "\r\n");
    return client;
  }

  std::vector<std::string> lines;
  // Declared after lines, which it appends to, so it is destroyed before them.
  TSystem::TDebugOutHook hook{[this](std::string_view l) { lines.emplace_back(l); }};
  std::unique_ptr<TPlatform> platform;
  std::unique_ptr<TWindowManager> manager;
  TWindowScript* script = nullptr;
  TCommandServer commands;
  std::unique_ptr<MyLuaServer> server;
  std::string token;
};

TEST_F(LuaConsoleTest, CommandsGetTheirRepliesAndEndMarkers) {
  auto client = Connect();
  const std::string x255(255, 'x');
  // A refused command is echoed whole. quiet(); os.exit() fails at the o after the one semicolon
  // allowed, and calls() is not found because calls is a number. shout(300) traces 299 characters,
  // of which 255 come back without a line end. echo() traces an empty line, whose line end alone
  // makes a message.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"#noop", "#EOF#"},
      {"  #noop \r", "#EOF#"},
      {"foo", "Command foo is not a valid Lua function call#EOM##EOF#"},
      {"(foo)", "Command (foo) is not a valid Lua function call#EOM##EOF#"},
      {"#quiet()", "Command #quiet() is not a valid Lua function call#EOM##EOF#"},
      {"quiet() quiet()", "Command quiet() quiet() is not a valid Lua function call#EOM##EOF#"},
      {"quiet(); os.exit()",
       "Command quiet(); os.exit() is not a valid Lua function call#EOM##EOF#"},
      {"quiet(calls)", "Command quiet(calls) is not a valid Lua function call#EOM##EOF#"},
      {"os.exit()", "Command os.exit() is not a valid Lua function call#EOM##EOF#"},
      {"100%d(1)", "Command 100%d(1) is not a valid Lua function call#EOM##EOF#"},
      {"nosuch()", "Lua function not found#EOM##EOF#"},
      {"calls()", "Lua function not found#EOM##EOF#"},
      {"quiet()", "#EOF#"},
      {"quiet ( ) ;", "#EOF#"},
      {"shout(300)", x255 + "#EOM##EOF#"},
      {"shout(10)", "xxxxxxxxx\n#EOM##EOF#"},
      {"echo(1, -2.5, 0x10, 1e3, 'a\\'b', \"c\\\"d\\n\", '\\65\\066', true, false, nil)",
       "number:1|number:-2.5|number:16|number:1000|string:a'b|string:c\"d\n|string:AB|"
       "boolean:true|boolean:false|nil:nil\n#EOM##EOF#"},
      {"echo()", "\n#EOM##EOF#"},
      {"say('a script writes')", "a script writes\n#EOM##EOF#"},
  };
  for (const auto& [command, reply] : cases) {
    EXPECT_EQ(client->Ask(command), reply) << command;
  }
  // Two of the calls ran quiet; the rejected ones ran nothing.
  EXPECT_EQ(Calls(), "2");
}

TEST_F(LuaConsoleTest, ALuaErrorComesBackAsItsTraceText) {
  auto client = Connect();
  const std::string reply = client->Ask("boom()");
  EXPECT_NE(reply.find("bang"), std::string::npos) << reply;
  // The two markers are five characters each, so the last ten must be both of them.
  EXPECT_EQ(reply.substr(reply.size() - 10), "#EOM##EOF#");
  // The capture ended with the call: later lines reach the test's hook again.
  lines.clear();
  TSystem::DebugOut("after");
  EXPECT_EQ(lines, std::vector<std::string>{"after"});
}

TEST_F(LuaConsoleTest, ExitSaysByeAndCloses) {
  auto client = Connect();
  client->Send(" exit \r\n");
  // Reads until the connection closes: the farewell must get out before the close, and nothing may
  // follow it.
  EXPECT_EQ(client->ReadUntil(""), "Bye!\r\n");
  EXPECT_TRUE(client->closed);
  EXPECT_EQ(server->GetClientCount(), 0u);
}

TEST_F(LuaConsoleTest, AClientWithoutTheTokenIsClosedUnanswered) {
  // In turn a command in place of the token, the token without its first digit, the token with one
  // digit too many, and an empty line.
  for (const std::string& first :
       {std::string("#noop"), std::string(token.substr(1)), token + "0", std::string("")}) {
    TClient client(server->GetPort(), [this] { Poll(); });
    ASSERT_TRUE(client.connected);
    // The second line would be answered with #EOF# if the client were still let in after the wrong
    // first one.
    client.Send(first + "\n#noop\n");
    EXPECT_EQ(client.ReadUntil(""), "") << first;
    EXPECT_TRUE(client.closed) << first;
  }
  EXPECT_EQ(server->GetClientCount(), 0u);
}

TEST_F(LuaConsoleTest, RepliesGoOnlyToTheSender) {
  auto first = Connect();
  auto second = Connect();
  EXPECT_EQ(second->Ask("nosuch()"), "Lua function not found#EOM##EOF#");
  EXPECT_EQ(first->Drain(), "");
  // Keep-alives and commands for the client go to the last sender.
  server->keepAlive();
  server->sendCommand("reload");
  // The empty message must leave no trace between the two texts expected below.
  server->sendMessage("");
  EXPECT_EQ(second->ReadUntil("#COMMAND#"), "#NOOP#reload#COMMAND#");
  EXPECT_EQ(first->Drain(), "");
}

TEST_F(LuaConsoleTest, LinesArrivingTogetherRunInTurn) {
  auto client = Connect();
  client->Send("#noop\nquiet()\nnosuch()\n");
  // The longer marker matters: waiting for #EOF# alone could stop after the first of the three
  // replies.
  EXPECT_EQ(client->ReadUntil("found#EOM##EOF#"), "#EOF##EOF#Lua function not found#EOM##EOF#");
  // A chunk is a command even without a line end; so is the last line of one.
  client->Send("quiet()");
  EXPECT_EQ(client->ReadUntil("#EOF#"), "#EOF#");
  client->Send("quiet()\nsay('last')");
  EXPECT_EQ(client->ReadUntil("last\n#EOM##EOF#"), "#EOF#last\n#EOM##EOF#");
  // One quiet from each of the three sends.
  EXPECT_EQ(Calls(), "3");
}

TEST_F(LuaConsoleTest, ACommandLongerThanTheCapIsRefusedAndTheClientLetGo) {
  auto client = Connect();
  // The command is 6 + 4000 + 2 = 4008 bytes, under the cap of 4096. Its reply is cut at 255
  // bytes: 7 for "string:" and 248 of the letters.
  EXPECT_EQ(client->Ask("echo('" + std::string(4000, 'a') + "')"),
            "string:" + std::string(248, 'a') + "#EOM##EOF#");
  // 7 + 4096 = 4103 bytes and no line end, which is over the cap.
  client->Send("quiet('" + std::string(MyLuaServer::kMaxCommandBytes, 'a'));
  EXPECT_EQ(client->ReadUntil(""), "Command too long#EOM##EOF#");
  EXPECT_TRUE(client->closed);
  EXPECT_EQ(Calls(), "0");
}

// Takes "later" and answers it only when told; declines everything else.
class TLaterSet : public TCommandSet {
 public:
  bool HandleCommand(const str& command) override {
    // Recorded before the decision, so declined commands show up in seen as well.
    seen.emplace_back(command.c_str());
    // Saying true without having replied leaves the server waiting for finishSending.
    return command == str("later");
  }
  std::vector<std::string> seen;
};

TEST_F(LuaConsoleTest, ACommandSetGoesFirstAndHoldsLaterCommandsUntilItAnswers) {
  TLaterSet set;
  commands.AddCommandSet(&set);
  auto client = Connect();
  client->Send("later\n#noop\n");
  // The #noop has arrived but may not run while "later" is unanswered.
  EXPECT_EQ(client->Drain(), "");
  EXPECT_EQ(set.seen, std::vector<std::string>{"later"});
  server->sendMessage("done");
  // Ends the first reply and runs the waiting #noop at once, hence the two end markers in a row.
  server->finishSending();
  EXPECT_EQ(client->ReadUntil("#EOF##EOF#"), "done#EOM##EOF##EOF#");
  // "#noop" never reaches the sets.
  EXPECT_EQ(set.seen, std::vector<std::string>{"later"});
  EXPECT_EQ(client->Ask("nosuch()"), "Lua function not found#EOM##EOF#");
  EXPECT_EQ(set.seen, (std::vector<std::string>{"later", "nosuch()"}));
  // The set lives on this test's stack and the command server keeps only a pointer, so it has to
  // be taken out before it goes.
  commands.RemoveCommandSet(&set);
}

TEST_F(LuaConsoleTest, ConnectionsAreTracedAndStopClosesThemAll) {
  auto client = Connect();
  EXPECT_EQ(client->Ask("#noop"), "#EOF#");
  // The token being accepted is not traced, so the two connection lines are still the last ones.
  EXPECT_EQ(lines[lines.size() - 2], "Connected");
  EXPECT_EQ(lines.back().rfind("Accepted client 127.0.0.1:", 0), 0u) << lines.back();
  auto other = Connect();
  other.reset();
  // The server learns of the closed socket from a failed read in some later poll, so the loop
  // polls until the line appears.
  const auto deadline = std::chrono::steady_clock::now() + kPatience;
  while (lines.back() != "Disconnected" && std::chrono::steady_clock::now() < deadline) Poll();
  EXPECT_EQ(lines.back(), "Disconnected");
  EXPECT_EQ(server->GetClientCount(), 1u);

  // Kept for the late client below, because GetPort gives 0 after the stop.
  const unsigned short port = server->GetPort();
  server->stop();
  // Clients closed by stop are not traced one by one, so this line comes last.
  EXPECT_EQ(lines.back(), "Debug Server stopped");
  EXPECT_FALSE(server->isRunning());
  EXPECT_EQ(server->GetPort(), 0);
  EXPECT_EQ(client->ReadUntil(""), "");
  EXPECT_TRUE(client->closed);
  TClient late(port, [this] { Poll(); });
  EXPECT_FALSE(late.connected);
  // Stopping twice and polling a stopped server do nothing; the task left the list.
  lines.clear();
  server->stop();
  Poll();
  Poll();
  EXPECT_TRUE(lines.empty());
}

TEST_F(LuaConsoleTest, APortInUseIsAnErrorAndAStartedServerIgnoresAnotherStart) {
  const unsigned short port = server->GetPort();
  // Even another port is ignored while the server runs.
  server->startOnPort(port + 1);
  EXPECT_EQ(server->GetPort(), port);

  MyLuaServer second(&commands);
  // The newest server takes over as the instance when it is made, before it is started.
  EXPECT_EQ(MyLuaServer::GetInstance(), &second);
  // The first server still listens on this port, so binding fails and the second stays stopped.
  second.startOnPort(port);
  EXPECT_FALSE(second.isRunning());
  EXPECT_EQ(lines.back().rfind("Error starting Debug Server: ", 0), 0u) << lines.back();
  // Nothing is written without a client.
  second.sendMessage("x");
  second.finishSending();
  second.keepAlive();
}

}  // namespace
}  // namespace FW51
