/*
 * Runs the resource against a test HTTP server and checks its states, its callbacks and the stored
 * back-off time. A recording subclass turns each callback into a line of text, which the tests
 * compare whole. Finish drives a request to its end by polling, and Expiry reads back from the
 * preferences what a failure wrote there.
 */
#include "services/rest_resource.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "platform/url_connection.h"
#include "services/services_test_support.h"
#include "testing/http_server.h"

namespace {

using FW51::str;
using services_testing::ServicesTest;

// Keeps what the resource hands over.
class TRecordingResource : public TRESTResource {
 public:
  std::vector<std::string> calls;
  // -1 is none of the resource's states, so it shows that no callback has run.
  int stateDuringCall = -1;

 protected:
  void OnResponse(const str& body, int status) override {
    stateDuringCall = GetState();
    // The brackets make an empty body visible, as in "response 204 []".
    calls.push_back("response " + std::to_string(status) + " [" +
                    std::string(body.c_str(), static_cast<size_t>(body.ByteLength())) + "]");
  }
  void OnFailure(int status) override {
    stateDuringCall = GetState();
    calls.push_back("failure " + std::to_string(status));
  }
};

class RESTResourceTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    server.Get("/status/(\\d+)", [](const httplib::Request& request, httplib::Response& response) {
      response.status = std::stoi(request.matches[1]);
      // A 204 reply carries no body, so none is set for it.
      if (response.status != 204)
        response.set_content("doc " + std::string(request.matches[1]), "text/plain");
    });
    server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
      response.set_content(request.body, "text/plain");
    });
    // The reply is held back until Release, which lets a test replace the request while its
    // transfer is still open.
    server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      server.Hold();
      response.set_content("late", "text/plain");
    });
    server.Start();
    // The instance has to exist, since a failure stores its expiry only when there are settings to
    // store it in.
    TCoreServices::Create(prefs.get());
  }

  // Polls until the resource leaves state 1.
  void Finish(TRecordingResource& resource) {
    // The resource changes its state only inside Update, so each check has to poll it first.
    EXPECT_TRUE(kxtest::PumpUntil([&] {
      resource.Update();
      return resource.GetState() != TRESTResource::kOutstanding;
    }));
  }

  std::string Expiry() const {
    // The default text tells a key that was never written from any stored number.
    return prefs->GetString(TCoreServicesSettings::kGlobalExpiryKey, "<absent>", -1).c_str();
  }

  kxtest::THttpServer server;
};

TEST_F(RESTResourceTest, EveryFinishedReplyReachesTheSubclass) {
  TRESTResource::SetRetryDelay(3600);
  const struct {
    int status;
    int state;
    std::string call;
  } cases[] = {
      {200, TRESTResource::kOk, "response 200 [doc 200]"},
      {204, TRESTResource::kNoContent, "response 204 []"},
      {201, TRESTResource::kFailed, "response 201 [doc 201]"},
      {400, TRESTResource::kFailed, "response 400 [doc 400]"},
      {500, TRESTResource::kFailed, "response 500 [doc 500]"},
  };
  for (const auto& c : cases) {
    TRecordingResource resource;
    EXPECT_EQ(resource.GetState(), TRESTResource::kIdle);
    resource.Request(TRESTResource::kGet, server.Url("/status/" + std::to_string(c.status)).c_str(),
                     "", "");
    EXPECT_EQ(resource.GetState(), TRESTResource::kOutstanding);
    Finish(resource);
    EXPECT_EQ(resource.GetState(), c.state) << c.status;
    EXPECT_EQ(resource.calls, std::vector<std::string>{c.call});
    // Inside the callback 201, 400 and 500 still read as kOk; their kFailed is set after it
    // returns.
    EXPECT_EQ(resource.stateDuringCall, c.status == 204 ? 3 : 2) << c.status;
    // An answer, whatever its status, is no reason to back off.
    EXPECT_EQ(Expiry(), "<absent>") << c.status;
  }
}

TEST_F(RESTResourceTest, PostSendsItsBodyWhole) {
  TRecordingResource resource;
  // The last letter of the name takes two bytes in UTF-8, so the body has 14 characters but 15
  // bytes. A length counted in characters would lose the closing brace.
  const std::string body = "{\"name\":\"Zo\xC3\xAB\"}";
  resource.Request(TRESTResource::kPost, server.Url("/echo").c_str(),
                   "Content-Type: application/json", str(body.c_str()));
  Finish(resource);
  EXPECT_EQ(resource.calls, std::vector<std::string>{"response 200 [" + body + "]"});
  EXPECT_EQ(server.Requests().back().body, body);
  EXPECT_EQ(server.Requests().back().Header("Content-Type"), "application/json");
}

TEST_F(RESTResourceTest, TransportFailureBacksEveryServiceOff) {
  // The first round expects 1700003600 and the second 1700000000, so the second failure also has
  // to overwrite the value stored by the first.
  for (int delay : {3600, 0}) {
    TRESTResource::SetRetryDelay(delay);
    TRecordingResource resource;
    // Nothing is expected to listen on port 1, so the connection fails without a response code and
    // the callback gets 0.
    resource.Request(TRESTResource::kPost, "http://127.0.0.1:1/v1", "", "{}");
    Finish(resource);
    EXPECT_EQ(resource.GetState(), TRESTResource::kFailed);
    EXPECT_EQ(resource.calls, std::vector<std::string>{"failure 0"});
    EXPECT_EQ(resource.stateDuringCall, TRESTResource::kFailed);
    EXPECT_EQ(Expiry(), std::to_string(kStartSeconds + delay)) << delay;
    // Nothing more happens on later polls.
    resource.Update();
    EXPECT_EQ(resource.calls.size(), 1u);
  }
}

TEST_F(RESTResourceTest, InvalidTypeFailsAtTheNextPoll) {
  TRESTResource::SetRetryDelay(60);
  TRecordingResource resource;
  resource.Request(5, server.Url("/status/200").c_str(), "", "");
  EXPECT_TRUE(Traced("Core Services: Invalid HTTP request type 5"));
  // The request counts as outstanding although nothing was sent; the failure shows only when the
  // next poll asks the idle client for its status.
  EXPECT_EQ(resource.GetState(), TRESTResource::kOutstanding);
  resource.Update();
  EXPECT_EQ(resource.GetState(), TRESTResource::kFailed);
  EXPECT_EQ(resource.calls, std::vector<std::string>{"failure 0"});
  // An unsent request takes the same path as a broken connection, so it backs the services off as
  // well.
  EXPECT_EQ(Expiry(), std::to_string(kStartSeconds + 60));
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(RESTResourceTest, ANewRequestDropsTheOutstandingOne) {
  TRecordingResource resource;
  resource.Request(TRESTResource::kGet, server.Url("/held").c_str(), "", "");
  // Waits until the server has seen the first request, so that the second one replaces a transfer
  // that is really under way.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !server.Requests().empty(); }));
  resource.Request(TRESTResource::kGet, server.Url("/status/204").c_str(), "", "");
  Finish(resource);
  server.Release();
  // With the held reply released, these rounds give it time to arrive; a second recorded call
  // would mean that the dropped request still reached the subclass.
  for (int i = 0; i < 5; ++i) {
    FW51::TUrlConnection::Pump(5);
    resource.Update();
  }
  EXPECT_EQ(resource.calls, std::vector<std::string>{"response 204 []"});

  resource.Request(TRESTResource::kGet, server.Url("/status/200").c_str(), "", "");
  resource.Cancel();
  EXPECT_EQ(resource.GetState(), TRESTResource::kIdle);
  for (int i = 0; i < 5; ++i) {
    FW51::TUrlConnection::Pump(5);
    resource.Update();
  }
  // The one call is the 204 from before; the cancelled request added none.
  EXPECT_EQ(resource.calls.size(), 1u);
}

}  // namespace
