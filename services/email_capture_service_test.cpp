/*
 * Runs the e-mail service against a local HTTP server. The Lua call ServerSubscribeEmail stores an
 * address in the preferences and asks for a pass; the next tick posts what waits, and later ticks
 * collect the replies and end in done, a retry delay or giving up. The fixture owns the server,
 * whose answers are set with Answer and Fail, and CreateService has to come before the Lua calls.
 * The service clock is moved by hand, so waiting times are checked to the second. Some tests use
 * the resource alone.
 */
#include "services/email_capture_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/url_connection.h"
#include "services/email_capture_resource.h"
#include "services/services_test_support.h"
#include "testing/http_server.h"

namespace {

using FW51::str;
using services_testing::ServicesTest;

constexpr const char kSubscription[] = "/v1/email/subscription";

// httplib calls the handler on a thread of its own, so status, reply and failing are read and
// written under the mutex. Preferences, traced lines and the clock come from the base fixture.
class EmailCaptureTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The body takes its gameId from here, and the demographics key is the same text with
    // underscores for the dots.
    FW51::TPlatform::SetSetting("application.identifier", "org.example.testgame");
    server.Post(kSubscription,
                [this](const httplib::Request& request, httplib::Response& response) {
                  std::lock_guard<std::mutex> lock(mutex);
                  // A campaign listed in failing is refused with a server error.
                  for (const std::string& campaign : failing) {
                    // The quotes make it a whole-name match: "c1" with its quotes is not found in
                    // a body that carries "c10".
                    if (request.body.find("\"" + campaign + "\"") != std::string::npos) {
                      response.status = 500;
                      return;
                    }
                  }
                  response.status = status;
                  response.set_content(reply, "application/json");
                });
    server.Start();
  }

  void Answer(int code, const std::string& body = "") {
    std::lock_guard<std::mutex> lock(mutex);
    status = code;
    reply = body;
  }
  void Fail(const std::string& campaign) {
    std::lock_guard<std::mutex> lock(mutex);
    failing.push_back(campaign);
  }

  // The registry with the test server as REST server, and the service over it.
  TEmailCaptureService& CreateService(const std::string& restUrl = "") {
    // An empty argument stands for the test server, so a test without any server has to build its
    // services itself.
    CreateCoreServices(restUrl.empty() ? server.Url("") : restUrl);
    TEmailCaptureService::Create(5);
    return *TEmailCaptureService::GetInstance();
  }

  // Ticks (and pumps the transfers) until the service reaches the state; false after 40 ticks.
  bool TickUntil(int wanted) {
    // The service must exist by now. Its state is looked at before the first tick, so a state
    // already reached answers true with no tick at all; a test that waits for the same state twice
    // has to leave it in between.
    TEmailCaptureService* service = TEmailCaptureService::GetInstance();
    for (int i = 0; i < 40 && service->GetState() != wanted; ++i) {
      for (int j = 0; j < 3; ++j) FW51::TUrlConnection::Pump(5);
      Tick();
    }
    return service->GetState() == wanted;
  }

  std::string Shared(const char* key) const {
    // The default tells a key never written from one holding an empty text: a list emptied after
    // sending reads "", an untouched one "<absent>". -1 is the shared section.
    return prefs->GetString(key, "<absent>", -1).c_str();
  }
  std::vector<std::string> Bodies() const {
    std::vector<std::string> bodies;
    for (const auto& request : server.Requests()) bodies.push_back(request.body);
    return bodies;
  }
  // Looks for the full address only; the masked form a***@b.com does not contain it and may be
  // traced.
  bool AddressTraced() const {
    for (const std::string& line : lines) {
      if (line.find("a@b.com") != std::string::npos) return true;
    }
    return false;
  }

  kxtest::THttpServer server;
  std::mutex mutex;
  int status = 200;
  std::string reply;
  std::vector<std::string> failing;
};

TEST(EmailCaptureResourceTest, BodyKeepsItsFormAndEscapesItsValues) {
  EXPECT_EQ(TEmailCaptureResource::BuildBody("a@b.com", "org.example.testgame", "c1"),
            "{ \"demographics\":{\"org_example_testgame\": \"1\",\"iga_email_campaign\": \"c1\"}, "
            "\"email\":\"a@b.com\", \"emailList\":\"3658194794\", "
            "\"gameId\":\"org.example.testgame\" }");
  // An empty campaign drops the iga_email_campaign member instead of sending it empty.
  EXPECT_EQ(TEmailCaptureResource::BuildBody("x", "game", ""),
            "{ \"demographics\":{\"game\": \"1\"}, \"email\":\"x\", \"emailList\":\"3658194794\", "
            "\"gameId\":\"game\" }");
  EXPECT_EQ(TEmailCaptureResource::BuildBody("q\"b\\s\n\x01@\xC3\xA9.fr", "g", "c\"1"),
            "{ \"demographics\":{\"g\": \"1\",\"iga_email_campaign\": \"c\\\"1\"}, "
            "\"email\":\"q\\\"b\\\\s\\n\\u0001@\xC3\xA9.fr\", \"emailList\":\"3658194794\", "
            "\"gameId\":\"g\" }");
}

TEST(EmailCaptureResourceTest, MaskedAddresses) {
  // The first character stays, both bytes of it in the accented case, and three stars replace the
  // rest up to the @, whatever its length. Without an @ nothing of the text is shown.
  const struct {
    const char* address;
    const char* masked;
  } cases[] = {{"a@b.com", "a***@b.com"}, {"alice.smith@example.org", "a***@example.org"},
               {"@b.com", "***@b.com"},   {"\xC3\xA9lise@b.fr", "\xC3\xA9***@b.fr"},
               {"no address", "***"},     {"", "***"}};
  for (const auto& c : cases) {
    EXPECT_STREQ(TEmailCaptureResource::MaskAddress(c.address).c_str(), c.masked) << c.address;
  }
}

TEST_F(EmailCaptureTest, DemographicsIdentifierFromTheConfiguredTable) {
  // The part after the last dot is looked up in the table: org.example.known gives dm_known. Case
  // counts, so org.example.Known falls back to its own text with underscores, as does ends.with.,
  // whose last part is empty.
  const struct {
    const char* gameId;
    const char* id;
  } cases[] = {{"org.example.testgame", "org_example_testgame"},
               {"org.example.known", "dm_known"},
               {"org.example.other", "dm_other"},
               {"org.example.Known", "org_example_Known"},
               {"nodots", "nodots"},
               {"ends.with.", "ends_with_"}};
  FW51::TPlatform::SetSetting(TEmailCaptureResource::kDemographicsSetting,
                              "known=dm_known;other=dm_other");
  for (const auto& c : cases) {
    EXPECT_STREQ(TEmailCaptureResource::GetDemographicsId(c.gameId).c_str(), c.id) << c.gameId;
  }
}

TEST_F(EmailCaptureTest, CampaignAddressIsPostedOnceAndAccepted) {
  // The service reports the time as text, so both the zone and the wall clock are fixed.
  services_testing::TUtcZone utc;
  FW51::TWallClock::THook wallClock(1388534340);  // 2013-12-31 23:59 UTC
  TEmailCaptureService& service = CreateService();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kIdle);
  Lua("ServerSubscribeEmail{email='a@b.com', campaign='c1'}");
  // The campaign goes into a list and its address under "email_" plus the campaign name; nothing
  // is sent yet.
  EXPECT_EQ(Shared("kx_email_campaign"), "c1");
  EXPECT_EQ(Shared("email_c1"), "a@b.com");
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kPassRequested);

  // One tick sends the request.
  Tick();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kWaitingForReplies);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !server.Requests().empty(); }));
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kDone));
  ASSERT_EQ(server.Requests().size(), 1u);
  const kxtest::TRecordedRequest request = server.Requests().front();
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.path, kSubscription);
  EXPECT_EQ(request.Header("Content-Type"), "application/json");
  EXPECT_EQ(request.body,
            "{ \"demographics\":{\"org_example_testgame\": \"1\",\"iga_email_campaign\": \"c1\"}, "
            "\"email\":\"a@b.com\", \"emailList\":\"3658194794\", "
            "\"gameId\":\"org.example.testgame\" }");

  // Acceptance takes the campaign off the list, so a later pass does not send it again, while the
  // address stays readable.
  EXPECT_EQ(Shared("kx_email_campaign"), "");
  EXPECT_EQ(Shared("email_c1"), "a@b.com");
  EXPECT_TRUE(Traced("Core Services: Email Sent Successfully"));
  EXPECT_TRUE(Traced("Core Services: Email submitted successfully for campaign c1"));
  EXPECT_TRUE(Traced("Core Services: I'm going to send email a***@b.com for campaign c1."));
  EXPECT_FALSE(AddressTraced());
  // An ASSERT, because the indexes and iterators below would run past the end of a shorter list.
  ASSERT_GE(states.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(states.begin(), states.begin() + 3),
            (std::vector<std::string>{"begin-status=Email Send Ok", "add-value=0",
                                      "end-status=Email Send Ok"}));
  EXPECT_EQ(states[3], "begin-status=Collect_Email");
  EXPECT_EQ(states[4], "add-value=Tue Dec 31 23:59:00 2013\n");
  // The range runs to the end, so it fixes the total as well: 3 + 2 + 3 entries.
  EXPECT_EQ(std::vector<std::string>(states.begin() + 5, states.end()),
            (std::vector<std::string>{"add-value=", "add-value=c1", "end-status=Collect_Email"}));

  // Done: later ticks send nothing.
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(server.Requests().size(), 1u);
}

TEST_F(EmailCaptureTest, ProfileAndOldProfileAddresses) {
  TEmailCaptureService& service = CreateService();
  Lua("ServerSubscribeEmail{email='p0@b.com', profileid=0}");
  Lua("ServerSubscribeEmail{email='shared@b.com'}");
  Lua("ServerSubscribeEmail{email='old@b.com', profile='old7', profileid=0}");
  EXPECT_EQ(std::string(prefs->GetString("kx_email_address", "", 0).c_str()), "p0@b.com");
  EXPECT_EQ(Shared("kx_email_address"), "shared@b.com");
  EXPECT_EQ(Shared("kx_backward_email"), "old7");
  EXPECT_EQ(Shared("email_old7"), "old@b.com");
  EXPECT_EQ(Lua("return NewServerGetPlayerEmail(0)"), "p0@b.com");
  // The fraction is cut off, so 0.9 asks for player 0.
  EXPECT_EQ(Lua("return NewServerHasPlayerEmail(0.9)"), "true");
  EXPECT_EQ(Lua("return NewServerHasPlayerEmail(3)"), "false");
  EXPECT_EQ(Lua("return ServerGetPlayerEmail('old7')"), "old@b.com");
  EXPECT_EQ(Lua("return ServerHasPlayerEmail('c9')"), "false");
  EXPECT_EQ(Lua("return ServerGetPlayerEmail('c9')"), "");

  ASSERT_TRUE(TickUntil(TEmailCaptureService::kDone));
  // Made in this order: the shared section, player 0, the old profile. They run side by side,
  // so the server may see them in any order.
  std::vector<std::string> made;
  for (const std::string& line : lines) {
    if (line.find("Sending email for profile") != std::string::npos ||
        line.find("for old profile id") != std::string::npos) {
      made.push_back(line);
    }
  }
  EXPECT_EQ(made,
            (std::vector<std::string>{
                "Core Services: Sending email for profile -1 to server",
                "Core Services: Sending email for profile 0 to server",
                "Core Services: I'm going to send email o***@b.com for old profile id old7."}));
  std::vector<std::string> emails;
  for (const std::string& body : Bodies()) {
    // Cuts out the address member alone; the closing quote and colon in the search text keep it
    // from stopping at "emailList".
    const size_t from = body.find("\"email\":");
    emails.push_back(body.substr(from, body.find(", \"emailList\"") - from));
  }
  std::sort(emails.begin(), emails.end());
  EXPECT_EQ(emails, (std::vector<std::string>{"\"email\":\"old@b.com\"", "\"email\":\"p0@b.com\"",
                                              "\"email\":\"shared@b.com\""}));
  // The sent mark is kept per section, here for the shared one and for player 0, whereas the old
  // profile is struck off its list.
  EXPECT_EQ(prefs->GetInt("kx_email_address_sent", 0, -1), 1);
  EXPECT_EQ(prefs->GetInt("kx_email_address_sent", 0, 0), 1);
  EXPECT_EQ(Shared("kx_backward_email"), "");
  EXPECT_TRUE(Traced("Core Services: Email submitted successfully for profile 0"));
  EXPECT_TRUE(Traced("Core Services: Email submitted successfully for old profile old7"));

  // A profile already sent is not sent again, even with a new address.
  Lua("ServerSubscribeEmail{email='new@b.com', profileid=0}");
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kDone));
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_TRUE(Traced(
      "Core Services: We already send email for profile 0, aborting submission for profile 0"));
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kDone);
}

TEST_F(EmailCaptureTest, ListsCompareWholeEntries) {
  CreateService();
  // c10 contains the text c1 and is listed first, so a plain substring search would take c1 for
  // already listed, or damage c10 when removing c1.
  Fail("c10");
  Lua("ServerSubscribeEmail{email='ten@b.com', campaign='c10'}");
  Lua("ServerSubscribeEmail{email='one@b.com', campaign='c1'}");
  Lua("ServerSubscribeEmail{email='one2@b.com', campaign='c1'}");
  EXPECT_EQ(Shared("kx_email_campaign"), "c10;c1");
  EXPECT_EQ(Shared("email_c1"), "one2@b.com");
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kRetryDelay));
  // A reply still outstanding when the pass failed is collected by the retry pass.
  now.Advance(3601);
  // Leaves the retry delay; without this tick the TickUntil below would find its state already
  // reached and return at once.
  Tick();
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kRetryDelay));
  // c1 was accepted and c10 waits.
  EXPECT_EQ(Shared("kx_email_campaign"), "c10");
  EXPECT_GE(server.Requests().size(), 3u);

  // A name holding the separator is refused.
  Lua("ServerSubscribeEmail{email='x@b.com', campaign='a;b'}");
  Lua("ServerSubscribeEmail{email='x@b.com', profile='p;q'}");
  // The refusal comes before anything is stored: the list is unchanged, and neither the
  // old-profile list nor an address key appears.
  EXPECT_EQ(Shared("kx_email_campaign"), "c10");
  EXPECT_EQ(Shared("kx_backward_email"), "<absent>");
  EXPECT_EQ(Shared("email_a;b"), "<absent>");
  EXPECT_TRUE(TracedPart("\"a;b\" holds the list separator"));
}

TEST_F(EmailCaptureTest, RepliesAndTheirStates) {
  // 204 is a success, while 201 fails although it is a 2xx code. In the JSON bodies a comment is
  // tolerated, a newline in the message turns into "?", and members of the wrong type read as an
  // empty text and 0, which leaves two spaces before "(Error 0)".
  const struct {
    int status;
    std::string body;
    int resourceState;
    const char* line;
  } cases[] = {
      {204, "", TRESTResource::kNoContent, "Core Services: Email Sent Successfully"},
      {201, "", TRESTResource::kFailed,
       "Core Services: Send Email request failed. Unknown status code 201"},
      {404, "", TRESTResource::kFailed,
       "Core Services: Send Email request failed. Unknown status code 404"},
      {400, "{\"message\":\"bad\",\"errorCode\":12}", TRESTResource::kFailed,
       "Core Services: Email submission request failed: bad (Error 12)"},
      {403, "/* why */ {\"message\":\"no\\nway\",\"errorCode\":3}", TRESTResource::kFailed,
       "Core Services: Email submission request failed: no?way (Error 3)"},
      {401, "{\"message\":7,\"errorCode\":\"x\"}", TRESTResource::kFailed,
       "Core Services: Email submission request failed:  (Error 0)"},
  };
  CreateService();
  for (const auto& c : cases) {
    // Otherwise a line traced by an earlier case could satisfy this one.
    lines.clear();
    Answer(c.status, c.body);
    TEmailCaptureResource resource;
    // Goes around the service, so no list, pass or retry plays a part.
    resource.Submit("a@b.com", -1, "c1", "");
    ASSERT_TRUE(kxtest::PumpUntil([&] {
      resource.Update();
      return resource.GetState() != TRESTResource::kOutstanding;
    }));
    EXPECT_EQ(resource.GetState(), c.resourceState) << c.status;
    EXPECT_TRUE(Traced(c.line)) << c.status;
    // An answer sets no back-off.
    EXPECT_EQ(Shared("core_services.global_expiry_timestamp"), "<absent>") << c.status;
  }
  // A server error whose body is not JSON writes nothing of its own.
  lines.clear();
  Answer(500, "<html>oops</html>");
  TEmailCaptureResource resource;
  resource.Submit("a@b.com", -1, "c1", "");
  ASSERT_TRUE(kxtest::PumpUntil([&] {
    resource.Update();
    return resource.GetState() != TRESTResource::kOutstanding;
  }));
  EXPECT_EQ(resource.GetState(), TRESTResource::kFailed);
  EXPECT_FALSE(TracedPart("Email submission request failed"));
  EXPECT_FALSE(TracedPart("Unknown status"));
}

TEST_F(EmailCaptureTest, RefusedConnectionBacksOffAndThreeFailedPassesGiveUp) {
  // The URL points at a port where no listener is expected, so the connection fails before there
  // is any HTTP status and the line says Error 0.
  TEmailCaptureService& service = CreateService("http://127.0.0.1:1");
  Lua("ServerSubscribeEmail{email='a@b.com', campaign='c1'}");
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kRetryDelay));
  EXPECT_TRUE(Traced("Core Services: Email submission request failed: Error 0"));
  EXPECT_TRUE(Traced("Core Services: Failed to submit email to server."));
  const unsigned firstFailure = TCoreServicesSettings::Now();
  // A failed connection sets the shared back-off one hour ahead; the HTTP answers in
  // RepliesAndTheirStates leave it alone.
  EXPECT_EQ(Shared("core_services.global_expiry_timestamp"), std::to_string(firstFailure + 3600));
  EXPECT_EQ(service.GetRetries(), 1);
  EXPECT_EQ(service.GetInterval(), 3600u);
  EXPECT_EQ(service.GetNextTime(), firstFailure + 3600);

  // Not before the hour is over.
  now.Set(firstFailure + 3600);
  Tick();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kRetryDelay);
  now.Advance(1);
  Tick();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kPassRequested);
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kRetryDelay));
  EXPECT_EQ(service.GetRetries(), 2);
  EXPECT_EQ(server.Requests().size(), 0u);
  now.Advance(3601);
  // The third failed pass ends the retries; the count has run 1, 2, 3.
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kGivenUp));
  EXPECT_EQ(service.GetRetries(), 3);
  // Given up for the run; the address stays recorded.
  now.Advance(100000);
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kGivenUp);
  EXPECT_EQ(Shared("kx_email_campaign"), "c1");
  EXPECT_EQ(Shared("email_c1"), "a@b.com");
  EXPECT_FALSE(AddressTraced());
}

TEST_F(EmailCaptureTest, SubscribingDuringAPassWaitsForTheNextCall) {
  TEmailCaptureService& service = CreateService();
  Lua("ServerSubscribeEmail{email='a@b.com', campaign='c1'}");
  Tick();
  ASSERT_EQ(service.GetState(), TEmailCaptureService::kWaitingForReplies);
  // Stored in the list at once, but the running pass neither grows nor restarts.
  Lua("ServerSubscribeEmail{email='late@b.com', campaign='c2'}");
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kWaitingForReplies);
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kDone));
  EXPECT_EQ(server.Requests().size(), 1u);
  // Only the accepted entry is taken off, so c2 survives the end of a pass it had no part in.
  EXPECT_EQ(Shared("kx_email_campaign"), "c2");
  for (int i = 0; i < 4; ++i) Tick();
  EXPECT_EQ(server.Requests().size(), 1u);
  // The next call sends everything that waits.
  Lua("ServerSubscribeEmail{email='third@b.com', campaign='c3'}");
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kDone));
  EXPECT_EQ(server.Requests().size(), 3u);
  EXPECT_EQ(Shared("kx_email_campaign"), "");
}

TEST_F(EmailCaptureTest, SubscribingStartsAPassEvenInsideTheBackOff) {
  TEmailCaptureService& service = CreateService();
  // A back-off with 3000 seconds left: Start would wait for it, as StartAndStop shows, but a
  // subscription does not.
  prefs->SetString("core_services.global_expiry_timestamp",
                   std::to_string(kStartSeconds + 3000).c_str(), -1, false);
  Lua("ServerSubscribeEmail{email='a@b.com', campaign='c1'}");
  Tick();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kWaitingForReplies);
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !server.Requests().empty(); }));
}

TEST_F(EmailCaptureTest, WithoutAServerNothingIsSent) {
  FW51::TPlatform::SetSetting("coreservices.rest.prod.url", "");
  // Built by hand, because CreateService would put the test server in place of an empty URL.
  TCoreServices::Create(prefs.get());
  TCoreServices::GetInstance()->GetSettings()->ApplyGameConfiguration();
  TEmailCaptureService::Create(5);
  TEmailCaptureService& service = *TEmailCaptureService::GetInstance();
  Lua("ServerSubscribeEmail{email='a@b.com', campaign='c1'}");
  Lua("ServerSubscribeEmail{email='p@b.com'}");
  // Having no server ends the pass as done and not as a failure: no retry, no back-off, and the
  // addresses stay recorded.
  ASSERT_TRUE(TickUntil(TEmailCaptureService::kDone));
  EXPECT_EQ(FW51::TUrlConnection::GetRunningCount(), 0);
  EXPECT_TRUE(server.Requests().empty());
  EXPECT_EQ(Shared("kx_email_campaign"), "c1");
  EXPECT_EQ(Shared("email_c1"), "a@b.com");
  EXPECT_EQ(Shared("kx_email_address"), "p@b.com");
  EXPECT_EQ(Shared("core_services.global_expiry_timestamp"), "<absent>");
  EXPECT_EQ(service.GetRetries(), 0);
}

TEST_F(EmailCaptureTest, StartAndStop) {
  TEmailCaptureService& service = CreateService();
  prefs->SetString("core_services.global_expiry_timestamp",
                   std::to_string(kStartSeconds + 100).c_str(), -1, false);
  EXPECT_TRUE(service.Start());
  // Start takes the recorded back-off as its next time, and the delay again ends one second after
  // it.
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kStartDelay);
  EXPECT_EQ(service.GetNextTime(), kStartSeconds + 100);
  now.Advance(100);
  Tick();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kStartDelay);
  now.Advance(1);
  Tick();
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kIdle);
  EXPECT_EQ(service.GetNextTime(), 0u);

  Lua("ServerSubscribeEmail{email='a@b.com', campaign='c1'}");
  Tick();
  EXPECT_EQ(service.GetSubmissionCount(), 1u);
  // Stop drops the open submission and returns to idle; its answer, with one still open, is false.
  EXPECT_FALSE(service.Stop());
  EXPECT_EQ(service.GetState(), TEmailCaptureService::kIdle);
  EXPECT_EQ(service.GetSubmissionCount(), 0u);
}

TEST_F(EmailCaptureTest, AddressFormCheck) {
  CreateService();
  // What the rows fix: exactly one @, a dot after it, and an ending of letters, where com passes
  // and info does not. An underscore may stand before the @ but not behind it; +, %, a single
  // quote and braces are refused; UTF-8 letters pass on both sides. One literal is split because
  // its hex escape would otherwise swallow the c of "cole".
  const struct {
    const char* text;
    bool valid;
  } cases[] = {
      {"a@b.com", true},
      {"@b.com", true},
      {"a@b.info", false},
      {"a+b@c.com", false},
      {"a@b@c.com", false},
      {"a@b.com.", true},
      {"a.b@com", false},
      {"nodot@com", false},
      {"no-at.com", false},
      {"x!#$&*-./=?^_|~@d-e.fr", true},
      {"a%b@c.com", false},
      {"a'b@c.com", false},
      {"a{b}@c.com", false},
      {"a@b_c.com", false},
      {"a@b.c0m", false},
      {"\xC3\xA9l\xC3\xA8ve@\xC3\xA9"
       "cole.fr",
       true},
      {"a@b.\xC3\xA9t", true},
      {"", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TEmailCaptureService::ServerIsValidEmail(c.text), c.valid) << c.text;
    EXPECT_EQ(Lua(std::string("return ServerIsValidEmail([[") + c.text + "]])"),
              c.valid ? "true" : "false")
        << c.text;
  }
}

TEST_F(EmailCaptureTest, OneServiceAndItsGlobalsGoWithIt) {
  CreateService();
  TEmailCaptureService* first = TEmailCaptureService::GetInstance();
  TEmailCaptureService::Create(9);
  EXPECT_EQ(TEmailCaptureService::GetInstance(), first);
  EXPECT_EQ(TCoreServices::GetInstance()->GetServices(), std::vector<TService*>{first});
  EXPECT_EQ(Lua("return type(ServerSubscribeEmail)"), "function");
  TEmailCaptureService::Destroy();
  EXPECT_EQ(TEmailCaptureService::GetInstance(), nullptr);
  EXPECT_TRUE(TCoreServices::GetInstance()->GetServices().empty());
  // The function goes with the service, while ServerIsValidEmail needs no service and stays.
  EXPECT_EQ(Lua("return type(ServerSubscribeEmail)"), "nil");
  EXPECT_EQ(Lua("return ServerIsValidEmail('a@b.com')"), "true");
  // Ticking after Destroy must not reach the destroyed service; the call only has to return.
  Tick();
}

}  // namespace
