/*
 * Drives TSimpleHttp over real connections to a test server on the local host, and checks
 * UrlEncode and THttpData directly. A typical test calls Request, adds fields, calls Send and then
 * Finish, which pumps until the status leaves 0; 1 means done and 2 means failed. Transfers move
 * only while the test pumps, so a test can stop between steps and look at a half-finished state.
 * The server's handlers can hold a reply back until the test releases it, and the time-out tests
 * replace the platform clock, so no test has to sit through a real fifteen-second wait.
 */
#include "platform/simple_http.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>

#include "core/file_test_fixture.h"
#include "script/clock.h"
#include "testing/http_server.h"

namespace FW51 {
namespace {

// Builds the string from the reported length, so zero bytes in a reply survive. The "<null>" text
// keeps a missing reply apart from an empty one when a comparison fails.
std::string Reply(TSimpleHttp& client) {
  const auto* data = reinterpret_cast<const char*>(client.GetReplyData());
  return data ? std::string(data, static_cast<size_t>(client.GetReplyLength())) : "<null>";
}

// Pumps until the client is done or failed; answers the status.
int Finish(TSimpleHttp& client) {
  // If PumpUntil gives up, status is still 0 and is returned as such, so the caller's own check on
  // 1 or 2 fails too.
  int status = 0;
  EXPECT_TRUE(kxtest::PumpUntil([&] { return (status = client.GetStatus()) != 0; }));
  return status;
}

// Registers its handlers before starting the server. The base SetUp runs first, because the tests
// also rely on the file system it prepares.
class SimpleHttpTest : public testing::FileSystemTest {
 protected:
  void SetUp() override {
    testing::FileSystemTest::SetUp();
    // Sends the request target back undecoded, so a test can compare the exact escaping the client
    // put on the wire.
    server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("target=" + request.target, "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("body=" + request.body, "text/plain");
    });
    server.Get("/fail", [](const httplib::Request&, httplib::Response& response) {
      response.status = 500;
      response.set_content("server error", "text/plain");
    });
    // The redirect carries a body of its own so that a test can tell whether any of it leaks into
    // the final reply.
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/final");
      response.set_content("redirect body", "text/plain");
    });
    server.Get("/final", [](const httplib::Request&, httplib::Response& response) {
      response.set_content("final", "text/plain");
    });
    // Counts before it blocks, so a test that sees heldCount rise knows the request has arrived
    // and is still unanswered. The local copy n ties a reply to its own request even when a later
    // one raises the counter meanwhile.
    server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      const int n = ++heldCount;
      server.Hold();
      response.set_content("held " + std::to_string(n), "text/plain");
    });
    server.Get("/trickle", [this](const httplib::Request&, httplib::Response& response) {
      // The provider is called again with the number of bytes already written. At offset 0 it
      // sends "abc" at once; at offset 3 it waits in Hold, then sends three more bytes and ends
      // the reply. Until the release the client therefore sees exactly three bytes.
      response.set_chunked_content_provider("text/plain",
                                            [this](size_t offset, httplib::DataSink& sink) {
                                              if (offset > 0) server.Hold();
                                              sink.write("abc", 3);
                                              if (offset > 0) sink.done();
                                              return true;
                                            });
    });
    server.Start();
  }

  kxtest::THttpServer server;
  // Atomic because the handlers run on the server's threads while the test reads the count from
  // its own.
  std::atomic<int> heldCount{0};
};

TEST_F(SimpleHttpTest, GetSendsEscapedFieldsAsItsQuery) {
  // The three shapes of URL need different joints: a plain path gains "?", an existing query gains
  // "&", and a bare trailing "?" gains nothing before the first field.
  const struct {
    std::string path;
    std::string expected;
  } cases[] = {
      {"/echo", "/echo?a=x%20y%26z%2F&b=2"},
      {"/echo?k=1", "/echo?k=1&a=x%20y%26z%2F&b=2"},
      {"/echo?", "/echo?a=x%20y%26z%2F&b=2"},
  };
  for (const auto& c : cases) {
    TSimpleHttp client;
    client.Request(server.Url(c.path).c_str(), false, "");
    client.AddField("a", "x y&z/");
    client.AddField("b", "2");
    client.Send();
    ASSERT_EQ(Finish(client), 1) << c.path;
    EXPECT_EQ(Reply(client), "target=" + c.expected);
    EXPECT_EQ(server.Requests().back().target, c.expected);
    EXPECT_EQ(server.Requests().back().method, "GET");
  }
}

TEST(UrlEncodeTest, EscapesReservedAndUnsafeCharacters) {
  // A space becomes %20 and not "+". Escaping works byte by byte, so the two-byte UTF-8 sequence
  // C3 A9 turns into %C3%A9, and control characters such as CR, LF and 7F are escaped as well.
  const struct {
    const char* text;
    const char* expected;
  } cases[] = {
      {" \"#$%&+,/:;<=>?@", "%20%22%23%24%25%26%2B%2C%2F%3A%3B%3C%3D%3E%3F%40"},
      {"[\\]^`{|}", "%5B%5C%5D%5E%60%7B%7C%7D"},
      {"azAZ09!'()*-._~", "azAZ09!'()*-._~"},
      {"a\r\nb\x7F", "a%0D%0Ab%7F"},
      {"\xC3\xA9", "%C3%A9"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_STREQ(UrlEncode(c.text).c_str(), c.expected) << c.text;
}

TEST_F(SimpleHttpTest, GetWithoutFieldsKeepsItsUrl) {
  TSimpleHttp client;
  client.Request(server.Url("/echo").c_str(), false, "");
  client.Send();
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "target=/echo");
}

TEST_F(SimpleHttpTest, PostSendsTheFormWithItsContentType) {
  TSimpleHttp client;
  client.Request(server.Url("/echo").c_str(), true, "");
  client.AddField("a", "x y&z/");
  // "~" and "*" stay as they are in a form value, while the two bytes after them are escaped one
  // at a time.
  client.AddField("b", "~*\xC3\xA9");
  client.Send();
  ASSERT_EQ(Finish(client), 1);
  const kxtest::TRecordedRequest request = server.Requests().back();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.Header("Content-Type"), "application/x-www-form-urlencoded");
  EXPECT_EQ(request.body, "a=x%20y%26z%2F&b=~*%C3%A9");
  EXPECT_EQ(Reply(client), "body=" + request.body);
}

TEST_F(SimpleHttpTest, FieldNamesGoUnescapedAndValuesEscaped) {
  TSimpleHttp client;
  client.Request(server.Url("/echo").c_str(), true, "");
  // The brackets in the name reach the body untouched, but the slash in the value becomes %2F. A
  // name holding "&" or "=" would thus upset the form, so callers must choose names that need no
  // escaping.
  client.AddField("items[]", "a/b");
  client.AddField("x:y", "[1]");
  client.Send();
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(server.Requests().back().body, "items[]=a%2Fb&x:y=%5B1%5D");
}

TEST_F(SimpleHttpTest, PostDataSendsItsBytesWithOnlyItsOwnHeaderFields) {
  // The zero and 0xFF bytes show that the given length decides how much is sent, not a terminator
  // or a text encoding.
  const uint8_t bytes[] = {'{', 0, 0xFF, '}'};
  TSimpleHttp client;
  client.PostData(server.Url("/echo").c_str(), nullptr, bytes, sizeof bytes);
  ASSERT_EQ(Finish(client), 1);
  kxtest::TRecordedRequest request = server.Requests().back();
  EXPECT_EQ(request.body, std::string(reinterpret_cast<const char*>(bytes), sizeof bytes));
  // libcurl adds a form content type to a POST by default, so its absence here proves that the
  // connection suppresses it.
  EXPECT_FALSE(request.HasHeader("Content-Type"));
  EXPECT_FALSE(request.HasHeader("Expect"));

  // Reuses the client, so the second post must replace the first one's headers and body. The blank
  // line and the line without a colon are dropped without harming their neighbours, and the length
  // 2 sends "{" and the zero byte.
  client.PostData(server.Url("/echo").c_str(), "X-One:1\r\n\r\nX-Two: two\nno colon here", bytes,
                  2);
  ASSERT_EQ(Finish(client), 1);
  request = server.Requests().back();
  EXPECT_EQ(request.Header("X-One"), "1");
  EXPECT_EQ(request.Header("X-Two"), "two");
  EXPECT_FALSE(request.HasHeader("Content-Type"));
  EXPECT_EQ(request.body, std::string("{\0", 2));
}

TEST_F(SimpleHttpTest, HeaderLinesAreSplitAndKeptAsWritten) {
  THttpData data("http://127.0.0.1/x", true, "");
  // CR and LF each end a line in whatever mix, and empty lines vanish. The space after "two" is
  // kept, "no colon" is dropped, and "C:" stays although its value is empty.
  data.SetHeaderText("A:1\r\n\n\rB: two \rno colon\nC:");
  const TUrlRequest request = data.BuildRequest();
  EXPECT_EQ(request.headers, (std::vector<std::string>{"A:1", "B: two ", "C:"}));
  EXPECT_FALSE(request.hasBody);
}

TEST_F(SimpleHttpTest, StatusWithoutRequestAndBeforeSending) {
  TSimpleHttp client;
  // With no request made, the client reads as failed rather than as busy, and AddField and Send
  // leave it that way.
  EXPECT_EQ(client.GetStatus(), 2);
  EXPECT_EQ(client.GetReplyLength(), 0);
  EXPECT_EQ(client.GetReplyData(), nullptr);
  client.AddField("a", "b");
  client.Send();
  EXPECT_EQ(client.GetStatus(), 2);

  client.Request(server.Url("/echo").c_str(), false, "");
  // A prepared but unsent request reads 0, the same as one in progress, so a caller that forgets
  // Send would wait without end.
  EXPECT_EQ(client.GetStatus(), 0);
  // Gives a transfer started by mistake the chance to reach the server before the request list is
  // checked.
  for (int i = 0; i < 5; ++i) TUrlConnection::Pump(5);
  EXPECT_EQ(client.GetStatus(), 0);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(SimpleHttpTest, ReplyAppearsOnlyOnceDone) {
  TSimpleHttp client;
  client.Request(server.Url("/echo").c_str(), false, "");
  client.Send();
  EXPECT_EQ(client.GetStatus(), 0);
  EXPECT_EQ(client.GetReplyData(), nullptr);
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "target=/echo");
}

TEST_F(SimpleHttpTest, FailuresReadTwoWithoutReply) {
  // Starting a server and letting it go out of scope yields a URL whose port no longer has a
  // listener.
  std::string refused;
  {
    kxtest::THttpServer closed;
    closed.Start();
    refused = closed.Url("/echo");
  }
  // One URL for each way to fail: an error status, an unknown path, a refused connection, a
  // protocol outside http and https, and text that is no address.
  const std::string urls[] = {server.Url("/fail"), server.Url("/missing"), refused,
                              "ftp://127.0.0.1/x", "not a url"};
  for (const std::string& url : urls) {
    TSimpleHttp client;
    client.Request(url.c_str(), false, "");
    client.Send();
    EXPECT_EQ(Finish(client), 2) << url;
    EXPECT_EQ(client.GetReplyData(), nullptr);
    EXPECT_EQ(client.GetReplyLength(), 0);
  }
}

TEST_F(SimpleHttpTest, SilenceBeforeTheResponseFailsAfterFifteenSeconds) {
  TClock::TPlatformTimeHook time(1000);
  TSimpleHttp client;
  client.Request(server.Url("/held").c_str(), false, "");
  client.Send();
  // Waits until the server holds the request, so the silence is measured from a transfer that is
  // truly under way.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return heldCount == 1; }));
  // The limit is exact: 14999 ms still reads 0 and one more millisecond makes 2. Nothing is pumped
  // in between, so GetStatus itself must notice the elapsed time.
  time.Advance(14999);
  EXPECT_EQ(client.GetStatus(), 0);
  time.Advance(1);
  EXPECT_EQ(client.GetStatus(), 2);
  // Lets the late answer through and pumps, to show that a transfer once timed out does not come
  // back to life.
  server.Release();
  for (int i = 0; i < 5; ++i) TUrlConnection::Pump(5);
  EXPECT_EQ(client.GetStatus(), 2);
  EXPECT_EQ(client.GetReplyData(), nullptr);
}

TEST_F(SimpleHttpTest, SilenceBetweenChunksFailsAndDropsTheReply) {
  TClock::TPlatformTimeHook time(1000);
  TSimpleHttp client;
  client.Request(server.Url("/trickle").c_str(), false, "");
  client.Send();
  // The length already counts the first chunk while the transfer is running.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return client.GetReplyLength() == 3; }));
  // The clock has not moved since the chunk came, so 10000 ms of silence is within the limit and a
  // further 5000 ms reaches it. The three bytes received are then discarded.
  time.Advance(10000);
  EXPECT_EQ(client.GetStatus(), 0);
  time.Advance(5000);
  EXPECT_EQ(client.GetStatus(), 2);
  EXPECT_EQ(client.GetReplyLength(), 0);
  EXPECT_EQ(client.GetReplyData(), nullptr);
}

TEST_F(SimpleHttpTest, AFinishedTransferStaysFinished) {
  TClock::TPlatformTimeHook time(1000);
  TSimpleHttp client;
  client.Request(server.Url("/echo").c_str(), false, "");
  client.Send();
  ASSERT_EQ(Finish(client), 1);
  // Four times the silence limit, which must no longer apply once the reply is complete.
  time.Advance(60000);
  EXPECT_EQ(client.GetStatus(), 1);
  EXPECT_EQ(Reply(client), "target=/echo");
}

TEST_F(SimpleHttpTest, SendingAgainRestartsTheTransfer) {
  TSimpleHttp client;
  client.Request(server.Url("/held").c_str(), false, "");
  client.Send();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return heldCount == 1; }));
  // Sends while the first request is still held. The count reaching 2 proves that a new request
  // went out, and the reply "held 2" that the first one's answer was not taken for it.
  client.Send();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return heldCount == 2; }));
  server.Release();
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "held 2");
}

// A server whose certificate nobody vouches for is refused, though it answers.
TEST_F(SimpleHttpTest, CertificatesAreChecked) {
  kxtest::THttpServer secure(true);
  secure.Get("/echo", [](const httplib::Request&, httplib::Response& response) {
    response.set_content("secret", "text/plain");
  });
  secure.Start();
  // A control client with verification switched off gets the reply, so the failure below comes
  // from the certificate and not from a server that is down.
  httplib::SSLClient trusting("127.0.0.1", secure.Port());
  trusting.enable_server_certificate_verification(false);
  const httplib::Result answer = trusting.Get("/echo");
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "secret");

  TSimpleHttp client;
  client.Request(secure.Url("/echo").c_str(), false, "");
  client.Send();
  EXPECT_EQ(Finish(client), 2);
  EXPECT_EQ(client.GetReplyData(), nullptr);
}

TEST_F(SimpleHttpTest, RedirectsAreFollowed) {
  TSimpleHttp client;
  client.Request(server.Url("/moved").c_str(), false, "");
  client.Send();
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "final");
}

// A capped reply fails once it passes its cap, announced or not; nothing of it is kept.
TEST_F(SimpleHttpTest, RepliesPastTheirCapFail) {
  constexpr int64_t kCap = 1000;
  kxtest::THttpServer sized;
  sized.Get("/announced/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
    response.set_content(std::string(std::stoul(request.matches[1]), 'a'), "text/plain");
  });
  // Never ends its reply and announces no length, so only the count of received bytes can stop it.
  // The write fails once the client has gone, which ends the provider.
  sized.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
    response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
      const std::string chunk(300, 'e');
      return sink.write(chunk.data(), chunk.size());
    });
  });
  sized.Start();
  // Exactly 1000 bytes equals the cap and passes, while 1001 is one too many.
  const struct {
    std::string path;
    int status;
  } cases[] = {{"/announced/1000", 1}, {"/announced/1001", 2}, {"/endless", 2}};
  for (const auto& c : cases) {
    // An empty destination keeps the reply in memory and the other writes it to a file; the cap
    // must hold for both.
    for (const char* destination : {"", "cache:sized/reply.bin"}) {
      TSimpleHttp client;
      client.Request(sized.Url(c.path).c_str(), false, destination);
      client.SetMaxReplyLength(kCap);
      client.Send();
      EXPECT_EQ(Finish(client), c.status) << c.path << " " << destination;
      if (*destination == '\0') continue;
      // The file may appear under its final name only after success, and the ".part" file must be
      // gone whichever way the transfer ended.
      EXPECT_EQ(std::filesystem::exists(Cache("sized/reply.bin")), c.status == 1) << c.path;
      EXPECT_FALSE(std::filesystem::exists(Cache("sized/reply.bin.part"))) << c.path;
      // Clears the file for the next case; the one left by the 1000-byte reply would otherwise
      // make the 1001-byte case look as if it had stored something.
      std::filesystem::remove(Cache("sized/reply.bin"));
    }
  }
}

}  // namespace
}  // namespace FW51
