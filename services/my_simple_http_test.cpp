/*
 * Drives the polled client against a local HTTP server and checks what arrives on both sides. The
 * fixture registers one route per behavior (echo, chosen status, redirect, held reply, stalled
 * body, oversized body) and hooks the platform time, so the two time limits are reached by
 * advancing a clock instead of waiting. Most tests start a request, pump transfers until the
 * status leaves 0, then read the code and body from the client. Tests that need a transfer caught
 * midway first wait for proof that it got that far, such as a recorded request or a first byte.
 */
#include "services/my_simple_http.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "testing/http_server.h"
#include "script/clock.h"

namespace FW51 {
namespace {

// Tells a missing body from an empty one: null gives "<null>", a finished empty reply gives "".
// The length is passed because the bytes are not terminated.
std::string Reply(const TMySimpleHttp& client) {
  const auto* data = reinterpret_cast<const char*>(client.GetReplyData());
  return data ? std::string(data, static_cast<size_t>(client.GetReplyLength())) : "<null>";
}

// EXPECT and not ASSERT, which needs a void function. When pumping gives up, 0 is returned, so the
// caller's own comparison with 1 or 2 stops the test.
int Finish(TMySimpleHttp& client) {
  int status = 0;
  EXPECT_TRUE(kxtest::PumpUntil([&] { return (status = client.GetStatus()) != 0; }));
  return status;
}

class MySimpleHttpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.Get("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("got " + request.method, "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content("body=" + request.body, "text/plain");
    });
    // PUT and DELETE are not recorded by the server; these handlers keep what arrived.
    auto keep = [this](const httplib::Request& request, httplib::Response& response) {
      // Server handlers run on the server's threads while the test reads the list on its own, so
      // both sides take the lock.
      std::lock_guard<std::mutex> lock(mutex);
      others.push_back(request.method + " " + request.path + " [" + request.body + "]");
      response.set_content("kept " + request.method, "text/plain");
    };
    server.Raw().Put("/echo", keep);
    server.Raw().Delete("/echo", keep);
    server.Get("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.matches[1]);
      // A 204 reply carries no body, so none is set for it.
      if (response.status != 204)
        response.set_content("{\"code\":" + std::string(request.matches[1]) + "}",
                             "application/json");
    });
    server.Get("/moved", [](const httplib::Request&, httplib::Response& response) {
      response.set_redirect("/echo");
    });
    server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      // Keeps the response back until the test calls Release, so the client has sent its request
      // but seen no header.
      server.Hold();
      response.set_content("late", "text/plain");
    });
    server.Get("/stalled", [this](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain",
                                            [this](size_t offset, httplib::DataSink& sink) {
                                              // The first call, at offset 0, sends "part" at once;
                                              // the second, at offset 4, waits for Release. The
                                              // client thus holds a header and 4 bytes of a body
                                              // that does not end.
                                              if (offset > 0) server.Hold();
                                              sink.write("part", 4);
                                              if (offset > 0) sink.done();
                                              return true;
                                            });
    });
    server.Get("/huge", [](const httplib::Request&, httplib::Response& response) {
      // One byte over the cap: 1048577 bytes, with the length announced in the header.
      response.set_content(std::string(TMyHttpData::kMaxReplyBytes + 1, 'h'), "text/plain");
    });
    server.Get("/endless", [](const httplib::Request&, httplib::Response& response) {
      response.set_chunked_content_provider("text/plain", [](size_t, httplib::DataSink& sink) {
        const std::string chunk(64 * 1024, 'e');
        // Chunked, so no length is announced and only counting the received bytes can stop it: 16
        // chunks of 65536 reach the cap exactly, the next one passes it. A failed write, once the
        // client has gone, ends the provider.
        return sink.write(chunk.data(), chunk.size());
      });
    });
    server.Start();
  }

  std::vector<std::string> Others() {
    std::lock_guard<std::mutex> lock(mutex);
    return others;
  }

  TClock::TPlatformTimeHook clock{5000};
  kxtest::THttpServer server;
  std::mutex mutex;
  std::vector<std::string> others;
};

// One client makes all five calls, so each also shows that a finished request can be replaced by
// the next.
TEST_F(MySimpleHttpTest, EveryMethodArrivesAsItself) {
  // The accented letter is two bytes in UTF-8, so the text is 10 bytes but 9 characters; a length
  // counted in characters would cut off the closing brace.
  const std::string body = "{\"a\":\"\xC3\xA9\"}";
  const auto* bytes = reinterpret_cast<const uint8_t*>(body.data());
  const int length = static_cast<int>(body.size());
  TMySimpleHttp client;

  client.Get(server.Url("/echo").c_str(), "");
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "got GET");

  client.Head(server.Url("/echo").c_str(), "");
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(client.GetResponseCode(), 200);
  // The empty string, not "<null>": a finished transfer without a body still hands out a non-null
  // pointer.
  EXPECT_EQ(Reply(client), "");
  EXPECT_EQ(server.Requests().back().method, "HEAD");

  client.Post(server.Url("/echo").c_str(), "", bytes, length);
  ASSERT_EQ(Finish(client), 1);
  // The whole UTF-8 text: its bytes, not its characters.
  EXPECT_EQ(Reply(client), "body=" + body);
  EXPECT_EQ(server.Requests().back().method, "POST");

  client.Put(server.Url("/echo").c_str(), "", bytes, length);
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "kept PUT");

  client.Delete(server.Url("/echo").c_str(), "");
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "kept DELETE");
  EXPECT_EQ(Others(), (std::vector<std::string>{"PUT /echo [" + body + "]", "DELETE /echo []"}));
}

// A null body with length 0 must still go out as a POST with an explicit zero Content-Length.
TEST_F(MySimpleHttpTest, EmptyPostBodyIsSentEmpty) {
  TMySimpleHttp client;
  client.Post(server.Url("/echo").c_str(), "Content-Type: application/json", nullptr, 0);
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "body=");
  const kxtest::TRecordedRequest request = server.Requests().back();
  EXPECT_EQ(request.Header("Content-Length"), "0");
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
}

TEST_F(MySimpleHttpTest, HeaderLinesBecomeFields) {
  // Both "\n" and "\r\n" end a line, repeated carriage returns are dropped and empty lines are
  // skipped. Names match without regard to case: "X-A:1" followed by "x-a:2" gives "X-A:2", with
  // the first spelling and place but the last value. Only the first colon splits, so "a:b:c" stays
  // whole.
  const struct {
    const char* text;
    std::vector<std::string> fields;
  } cases[] = {
      {"X-One: 1\r\nX-Two:two", {"X-One: 1", "X-Two:two"}},
      {"Content-Type: application/json", {"Content-Type: application/json"}},
      {"X-A:1\r\n", {"X-A:1"}},
      {"\n\nX-A:1\r\r\n\nX-B:2\n", {"X-A:1", "X-B:2"}},
      {"no colon here\nX-A:1", {"X-A:1"}},
      {":no name\nX-A:", {"X-A:"}},
      {"X-A:1\nx-a:2\nX-B:3", {"X-A:2", "X-B:3"}},
      {"X-A: a:b:c", {"X-A: a:b:c"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    // The data object is never started, so nothing is sent to this address; only the built request
    // is examined.
    TMyHttpData data("http://127.0.0.1/", TMyHttpData::kGet, c.text, nullptr, 0);
    EXPECT_EQ(data.BuildRequest().headers, c.fields) << c.text;
  }

  TMySimpleHttp client;
  client.Get(server.Url("/echo").c_str(), "X-One: 1\r\nX-Two:two\r\n");
  ASSERT_EQ(Finish(client), 1);
  const kxtest::TRecordedRequest request = server.Requests().back();
  EXPECT_EQ(request.Header("X-One"), "1");
  EXPECT_EQ(request.Header("X-Two"), "two");
}

TEST_F(MySimpleHttpTest, BuildRequestCarriesTheMethodAndBody) {
  // The zero byte in the middle shows that the body is carried by length: 3 bytes arrive, not 1.
  const uint8_t body[] = {'x', 0, 'y'};
  const struct {
    int method;
    TUrlRequest::TMethod urlMethod;
    bool isPost;
    std::string body;
  } cases[] = {
      {TMyHttpData::kGet, TUrlRequest::kGetOrPost, false, ""},
      {TMyHttpData::kHead, TUrlRequest::kHead, false, ""},
      {TMyHttpData::kPost, TUrlRequest::kGetOrPost, true, std::string("x\0y", 3)},
      {TMyHttpData::kPut, TUrlRequest::kPut, false, std::string("x\0y", 3)},
      {TMyHttpData::kDelete, TUrlRequest::kDelete, false, ""},
      {7, TUrlRequest::kGetOrPost, false, ""},
  };
  for (const auto& c : cases) {
    // Each method is given the same body, so the cases without one prove that it is left out.
    // Method 7, outside the enumeration, falls back to a plain GET.
    TMyHttpData data("http://127.0.0.1/x", c.method, "", body, sizeof body);
    const TUrlRequest request = data.BuildRequest();
    EXPECT_EQ(request.method, c.urlMethod) << c.method;
    EXPECT_EQ(request.isPost, c.isPost) << c.method;
    EXPECT_EQ(request.SendsBody() ? request.body : "", c.body) << c.method;
    // This flag is what lets a 404 finish the transfer instead of failing it.
    EXPECT_TRUE(request.anyStatus);
    EXPECT_EQ(request.maxReplyBytes, TMyHttpData::kMaxReplyBytes);
  }
}

TEST_F(MySimpleHttpTest, AnyStatusFinishesWithItsCode) {
  const struct {
    int code;
    std::string body;
  } cases[] = {
      {200, "{\"code\":200}"}, {204, ""}, {404, "{\"code\":404}"}, {500, "{\"code\":500}"}};
  for (const auto& c : cases) {
    TMySimpleHttp client;
    client.Get(server.Url("/status/" + std::to_string(c.code)).c_str(), "");
    ASSERT_EQ(Finish(client), 1) << c.code;
    EXPECT_EQ(client.GetResponseCode(), c.code);
    EXPECT_EQ(Reply(client), c.body);
  }
  // The engine's own client still fails such a reply.
  TSimpleHttp engine;
  engine.Request(server.Url("/status/404").c_str(), false, "");
  engine.Send();
  int status = 0;
  ASSERT_TRUE(kxtest::PumpUntil([&] { return (status = engine.GetStatus()) != 0; }));
  EXPECT_EQ(status, 2);
}

TEST_F(MySimpleHttpTest, RedirectsAreFollowed) {
  TMySimpleHttp client;
  client.Get(server.Url("/moved").c_str(), "");
  ASSERT_EQ(Finish(client), 1);
  // The code is that of the final reply, not of the redirect that led to it.
  EXPECT_EQ(client.GetResponseCode(), 200);
  EXPECT_EQ(Reply(client), "got GET");
}

TEST_F(MySimpleHttpTest, NoRequestOrRefusedConnectionFails) {
  TMySimpleHttp client;
  // Before any request the status is already 2, so an owner that polls for a nonzero status does
  // not wait forever.
  EXPECT_EQ(client.GetStatus(), 2);
  EXPECT_EQ(client.GetResponseCode(), 0);
  EXPECT_EQ(client.GetReplyLength(), 0);
  EXPECT_EQ(client.GetReplyData(), nullptr);

  client.Get("http://127.0.0.1:1/refused", "");
  EXPECT_EQ(Finish(client), 2);
  EXPECT_EQ(client.GetResponseCode(), 0);
  EXPECT_EQ(client.GetReplyData(), nullptr);

  client.Get("file:///etc/passwd", "");
  EXPECT_EQ(Finish(client), 2);
}

TEST_F(MySimpleHttpTest, ReplyOverItsCapFails) {
  for (const char* path : {"/huge", "/endless"}) {
    TMySimpleHttp client;
    client.Get(server.Url(path).c_str(), "");
    EXPECT_EQ(Finish(client), 2) << path;
    // Bytes received before the cap was passed are not kept after the failure.
    EXPECT_EQ(client.GetReplyLength(), 0) << path;
    EXPECT_EQ(client.GetReplyData(), nullptr) << path;
  }
}

TEST_F(MySimpleHttpTest, NoResponseWithinFifteenSecondsFails) {
  TMySimpleHttp client;
  client.Get(server.Url("/held").c_str(), "");
  // The request must have reached the server before the clock moves, so that the wait is for the
  // response and not for the connection.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !server.Requests().empty(); }));
  for (int i = 0; i < 5; ++i) TUrlConnection::Pump(2);
  // At 14999 ms the transfer still runs and at 15000 it fails: this limit includes its own value.
  // GetStatus applies it without a further pump and also ends the connection, hence the running
  // count of 0.
  clock.Advance(TMyConnectionDelegate::kRequestTimeoutMs - 1);
  EXPECT_EQ(client.GetStatus(), 0);
  clock.Advance(1);
  EXPECT_EQ(client.GetStatus(), 2);
  EXPECT_EQ(TUrlConnection::GetRunningCount(), 0);
  server.Release();
}

TEST_F(MySimpleHttpTest, BodyStalledPastTheLimitFails) {
  TMySimpleHttp client;
  client.Get(server.Url("/stalled").c_str(), "");
  // A first byte proves that the header has arrived, which is when the second limit starts
  // counting.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return client.GetReplyLength() > 0; }));
  EXPECT_EQ(client.GetResponseCode(), 200);
  // This limit excludes its own value: 14999 ms still runs, 15000 fails. The partial body is then
  // dropped, although 4 bytes had been readable as a length.
  clock.Advance(TMyConnectionDelegate::kTransferLimitMs);
  EXPECT_EQ(client.GetStatus(), 0);
  clock.Advance(1);
  EXPECT_EQ(client.GetStatus(), 2);
  EXPECT_EQ(client.GetReplyLength(), 0);
  EXPECT_EQ(client.GetReplyData(), nullptr);
  server.Release();
}

TEST_F(MySimpleHttpTest, FinishedTransferStaysFinished) {
  TMySimpleHttp client;
  client.Get(server.Url("/echo").c_str(), "");
  ASSERT_EQ(Finish(client), 1);
  // Far beyond both limits, which apply to running transfers only.
  clock.Advance(60000);
  EXPECT_EQ(client.GetStatus(), 1);
  EXPECT_EQ(Reply(client), "got GET");
}

TEST_F(MySimpleHttpTest, NewRequestReplacesTheRunningOne) {
  TMySimpleHttp client;
  client.Get(server.Url("/held").c_str(), "");
  // Without this wait the first request might be replaced before it was ever sent.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !server.Requests().empty(); }));
  client.Get(server.Url("/echo").c_str(), "");
  ASSERT_EQ(Finish(client), 1);
  EXPECT_EQ(Reply(client), "got GET");
  server.Release();
  // Gives the released "late" reply the chance to arrive; it must not touch the request that took
  // its place.
  for (int i = 0; i < 5; ++i) TUrlConnection::Pump(5);
  EXPECT_EQ(client.GetStatus(), 1);
  EXPECT_EQ(Reply(client), "got GET");
}

}  // namespace
}  // namespace FW51
