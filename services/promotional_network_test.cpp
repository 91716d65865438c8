/*
 * Drives the controller through its public calls, with a local HTTP server as the content host and
 * files written under the fixture's asset, cache and user folders. Tests that download put the
 * settings in place before Create, because the manifest URL is fixed there, then pump transfers
 * and compare the updater's state with the requests the server saw. The button test registers a
 * counting fake over the real types, and the date test sets the wall clock by hand. The others
 * check the URL rules, the more-games text and its validation, and that the bundled settings start
 * no transfer.
 */
#include "services/promotional_network.h"
#include "platform/engine_platform.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "core/wall_clock.h"
#include "platform/url_connection.h"
#include "services/json_reader.h"
#include "services/promo_content_updater.h"
#include "services/services_test_support.h"
#include "testing/http_server.h"
#include "windows/event.h"
#include "windows/modal_window.h"

namespace {

namespace fs = std::filesystem;
using FW51::str;
using services_testing::ServicesTest;

// The code tells the two directions apart: 1 for becoming active, 0 for the opposite.
FW51::TEvent Activation(int active) {
  FW51::TEvent event;
  event.type = FW51::TEvent::kActivation;
  event.code = active;
  return event;
}

// Stands in for a more-games button type.
class TFakeWidget : public FW51::TWindow {
 public:
  // Counts its calls, so a test can tell that nothing was built as well as that something was. The
  // name lets the widget be recognised among the dialog's children.
  static FW51::TWindow* Create() {
    ++made;
    auto* widget = new TFakeWidget();
    widget->SetName("rebuilt");
    return widget;
  }
  // Remembers the call, as a widget that was only created and added would otherwise look the same.
  void PostChildrenInit(const FW51::TWindowStyle& style) override {
    FW51::TWindow::PostChildrenInit(style);
    initialised = true;
  }
  bool initialised = false;
  // Static and therefore shared by all tests; SetUp puts it back to 0.
  static inline int made = 0;
};

// Adds a server with two routes to the services fixture: a manifest that answers at once and one
// that is held open.
class PromotionalNetworkTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The path is what the manifest format gives for a server ending in "/content", handle "nelo"
    // and version "1.2".
    server.Get("/content/nelo/mobile/1.2/promo/manifest.json",
               [](const httplib::Request&, httplib::Response& response) {
                 // With no files listed there is nothing more to fetch, so the updater can go from
                 // the manifest straight on to staged.
                 response.set_content("{ \"files\": [] }", "application/json");
               });
    // The answer waits until the test calls Release, which keeps a transfer running for as long as
    // the test needs.
    server.Get("/held", [this](const httplib::Request&, httplib::Response& response) {
      server.Hold();
      response.set_content("{}", "application/json");
    });
    server.Start();
    FW51::TPlatform::SetSetting("promo_game_handle", "nelo");
    FW51::TPlatform::SetSetting("promo_game_version", "1.2");
    TFakeWidget::made = 0;
  }

  kxtest::THttpServer server;
};

TEST_F(PromotionalNetworkTest, ManifestUrlFromTheSettingsOrThePpnServer) {
  // Handle and version alone name no server, so there is no URL.
  EXPECT_EQ(TPromotionalNetwork::BuildManifestUrl(), str());
  // The two places are filled in order, handle first and version second.
  FW51::TPlatform::SetSetting("promo_manifest_url", "http://setting.example/%s/v%s/m.json");
  EXPECT_STREQ(TPromotionalNetwork::BuildManifestUrl().c_str(),
               "http://setting.example/nelo/v1.2/m.json");
  // Set to empty, not removed: the empty text counts, so "kx" is not used and two slashes meet in
  // the result. The version is still "1.2" for the same reason.
  FW51::TPlatform::SetSetting("promo_game_handle", "");
  FW51::TPlatform::SetSetting("kxgamehandle", "kx");
  FW51::TPlatform::SetSetting("version", "2.0");
  EXPECT_STREQ(TPromotionalNetwork::BuildManifestUrl().c_str(),
               "http://setting.example//v1.2/m.json");

  // Registry without a content server: still the setting.
  CreateCoreServices("");
  EXPECT_STREQ(TPromotionalNetwork::BuildManifestUrl().c_str(),
               "http://setting.example//v1.2/m.json");
  // The registry is made anew so that it starts with the content URL already set.
  TCoreServices::Destroy();
  FW51::TPlatform::SetSetting("promo_game_handle", "nelo");
  FW51::TPlatform::SetSetting("coreservices.content.prod.url", "http://ppn.example");
  CreateCoreServices("");
  // The manifest setting is still there, which shows that the server of the core services wins
  // over it.
  EXPECT_STREQ(TPromotionalNetwork::BuildManifestUrl().c_str(),
               "http://ppn.example/nelo/mobile/1.2/promo/manifest.json");
}

TEST_F(PromotionalNetworkTest, HandleAndVersionFallBackToTheEngineSettings) {
  // Removes the handle and version that SetUp gave; only settings that are not set fall back to
  // the engine's.
  FW51::TPlatform::ClearSettings();
  FW51::TPlatform::SetSetting("kxgamehandle", "kx");
  FW51::TPlatform::SetSetting("version", "2.0");
  // Ends in a slash on purpose: the expected URL has a single one between server and handle.
  FW51::TPlatform::SetSetting("coreservices.content.prod.url", "http://ppn.example/");
  CreateCoreServices("");
  EXPECT_STREQ(TPromotionalNetwork::BuildManifestUrl().c_str(),
               "http://ppn.example/kx/mobile/2.0/promo/manifest.json");
}

TEST_F(PromotionalNetworkTest, CreationStartsTheUpdateAndRegistersTheScreens) {
  // A leftover in the old user folder, which creation has to remove.
  ASSERT_TRUE(kxtest::WriteFile(User("promo/old.json"), "{}"));
  // The server and the core services come before Create, as the constructor reads the URL from
  // them.
  FW51::TPlatform::SetSetting("coreservices.content.prod.url", server.Url("/content").c_str());
  CreateCoreServices("");
  TPromotionalNetwork::Create(prefs.get(), true);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  ASSERT_NE(network, nullptr);
  // A second creation with other arguments must change nothing: the same instance and the first
  // prefs are expected below.
  TPromotionalNetwork::Create(nullptr, false);
  EXPECT_EQ(TPromotionalNetwork::GetInstance(), network);
  EXPECT_EQ(network->GetPrefs(), prefs.get());
  EXPECT_EQ(network->GetHeaderHeight(), 0);
  EXPECT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kNoPendingWidget);
  EXPECT_TRUE(network->GetWidgetsRebuildable());
  EXPECT_EQ(network->GetAdTimeDelta(), 300);
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
  EXPECT_FALSE(fs::exists(User("promo")));
  for (const char* type :
       {"ScrollingWindow", "Advertisement", "MoreGames", "MoreGamesList", "MoreGamesWidget",
        "MoreGamesWidgetFreemium", "EnterEmail", "MoreGamesWidgetIGA"}) {
    EXPECT_NE(windows->FindWindowClass(type), nullptr) << type;
  }
  for (const char* function :
       {"GetAdvertisement", "GetAdvertisementString", "GetAdvertisementOKString", "GetEnterEmail",
        "GetEnterEmailString", "GetEnterEmailOKString", "RGACloseKeyboard"}) {
    // Lua's type gives "nil" for a global that was never set, so this also catches a missing
    // registration.
    EXPECT_EQ(Lua(std::string("return type(") + function + ")"), "function") << function;
  }

  TPromoContentUpdater* updater = network->GetUpdater();
  EXPECT_STREQ(updater->GetManifestUrl().c_str(),
               server.Url("/content/nelo/mobile/1.2/promo/manifest.json").c_str());
  // The constructor itself sent the request; no Update has run yet.
  EXPECT_EQ(updater->GetState(), TPromoContentUpdater::kManifestRequested);
  // The updater's step runs inside the wait, as the frame loop would run it.
  ASSERT_TRUE(kxtest::PumpUntil([&] {
    network->Update();
    return updater->GetState() == TPromoContentUpdater::kStaged;
  }));
  // Activation with staged content does not restart; the apply makes it live.
  network->OnAppEvent(Activation(1));
  EXPECT_EQ(updater->GetState(), TPromoContentUpdater::kStaged);
  network->ApplyStagedContent();
  EXPECT_EQ(updater->GetState(), TPromoContentUpdater::kApplied);
  network->Update();
  // One more step after the apply brings the updater back to idle, the only state from which an
  // activation starts it.
  EXPECT_EQ(updater->GetState(), TPromoContentUpdater::kIdle);
  // Only an activation restarts it.
  network->OnAppEvent(Activation(0));
  EXPECT_EQ(updater->GetState(), TPromoContentUpdater::kIdle);
  network->OnAppEvent(Activation(1));
  EXPECT_EQ(updater->GetState(), TPromoContentUpdater::kManifestRequested);
}

// An activation in the middle of a transfer must leave that transfer alone and send no second
// request.
TEST_F(PromotionalNetworkTest, ActivationWhileDownloadingDoesNotRestart) {
  FW51::TPlatform::SetSetting("promo_manifest_url", server.Url("/held").c_str());
  TPromotionalNetwork::Create(prefs.get(), true);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  // Waits until the request has reached the server, so that the activation surely falls into a
  // running transfer.
  ASSERT_TRUE(kxtest::PumpUntil([&] { return server.Requests().size() == 1; }));
  network->OnAppEvent(Activation(1));
  // Gives a wrongly sent second request time to arrive before the count is taken.
  for (int i = 0; i < 5; ++i) FW51::TUrlConnection::Pump(5);
  EXPECT_EQ(server.Requests().size(), 1u);
  EXPECT_EQ(network->GetUpdater()->GetState(), TPromoContentUpdater::kManifestRequested);
  // Lets the held handler finish, so that it is not still waiting when the fixture is taken down.
  server.Release();
}

TEST_F(PromotionalNetworkTest, WithoutAutoUpdateNothingStarts) {
  // The server is valid and would answer, so only the missing auto-update can keep the updater
  // idle.
  FW51::TPlatform::SetSetting("coreservices.content.prod.url", server.Url("/content").c_str());
  CreateCoreServices("");
  TPromotionalNetwork::Create(prefs.get(), false);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  EXPECT_EQ(network->GetUpdater()->GetState(), TPromoContentUpdater::kIdle);
  // Each outside call that could move the updater is made once: activation, frame step and apply.
  network->OnAppEvent(Activation(1));
  network->Update();
  network->ApplyStagedContent();
  for (int i = 0; i < 5; ++i) FW51::TUrlConnection::Pump(5);
  EXPECT_EQ(network->GetUpdater()->GetState(), TPromoContentUpdater::kIdle);
  EXPECT_TRUE(server.Requests().empty());
}

TEST_F(PromotionalNetworkTest, MoreGamesTextDownloadedFirst) {
  TPromotionalNetwork::Create(prefs.get(), false);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  // With no file yet the load fails and the text stays null.
  EXPECT_FALSE(network->LoadMoreGamesText());
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
  ASSERT_TRUE(kxtest::WriteFile(Asset("promo/moregames/moregames.json"), "packaged"));
  // Files are found through the file map, so one written after the map was built has to be
  // registered first.
  FW51::BuildFileMap();
  ASSERT_TRUE(network->LoadMoreGamesText());
  EXPECT_STREQ(network->GetMoreGamesText(), "packaged");
  ASSERT_TRUE(kxtest::WriteFile(Cache("promo/assets/promo/moregames/moregames.json"), "fresh"));
  // Registers the downloaded copy under the same relative name; from here on it is found in place
  // of the packaged one.
  FW51::ScanAssetFolder(Cache("promo/assets").c_str(), ".");
  // Loads again without freeing: a successful load replaces the text held before.
  ASSERT_TRUE(network->LoadMoreGamesText());
  EXPECT_STREQ(network->GetMoreGamesText(), "fresh");
  network->FreeMoreGamesText();
  EXPECT_EQ(network->GetMoreGamesText(), nullptr);
}

TEST_F(PromotionalNetworkTest, PromoContentExistsHereOrInTheCache) {
  EXPECT_FALSE(TPromotionalNetwork::PromoContentExists("assets/promo/common/"));
  // Only the cache has the folder now, so the name is found below "cache:promo/".
  fs::create_directories(Cache("promo/assets/promo/common"));
  EXPECT_TRUE(TPromotionalNetwork::PromoContentExists("assets/promo/common/"));
  // The opposite case: the folder is in the assets and not in the cache.
  fs::create_directories(Asset("promo/other"));
  EXPECT_TRUE(TPromotionalNetwork::PromoContentExists("assets/promo/other/"));
  EXPECT_FALSE(TPromotionalNetwork::PromoContentExists("assets/promo/none/"));
}

// Follows a waiting button through its cases: content missing, content there, no holder for its
// kind, and rebuilding switched off.
TEST_F(PromotionalNetworkTest, WaitingButtonIsRebuiltOnceItsContentArrived) {
  auto* dialog = new FW51::TModalWindow();
  dialog->SetName("menu");
  windows->PushModal(dialog);
  // The holder carries the name the controller searches for below the top modal window.
  auto* holder = new FW51::TWindow();
  holder->SetName("MoreGamesWidgetFreemiumHolder");
  dialog->AddChild(holder, false);
  // A child that the rebuilt button has to replace.
  auto* old = new FW51::TWindow();
  old->SetName("old");
  holder->AddChild(old, false);

  // Must come before the fakes are registered: creation registers the real types under the same
  // names.
  TPromotionalNetwork::Create(prefs.get(), false);
  // Stand-ins for the button types the network registered.
  windows->RegisterWindowClass("MoreGamesWidgetFreemium", &TFakeWidget::Create);
  windows->RegisterWindowClass("MoreGamesWidgetIGA", &TFakeWidget::Create);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  network->SetPendingWidgetKind(TPromotionalNetwork::kFreemiumWidget);
  network->OnAppEvent(Activation(1));
  // The content is not there yet: it waits.
  EXPECT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kFreemiumWidget);
  // The factory was not even called, as the check for the content comes before it.
  EXPECT_EQ(TFakeWidget::made, 0);

  // An empty folder is enough; the controller checks only that it exists.
  fs::create_directories(Cache("promo/assets/promo/common"));
  // The content is there now, but losing the active state must not trigger the rebuild.
  network->OnAppEvent(Activation(0));
  EXPECT_EQ(TFakeWidget::made, 0);
  network->OnAppEvent(Activation(1));
  EXPECT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kNoPendingWidget);
  ASSERT_EQ(TFakeWidget::made, 1);
  // One child means that the old one was deleted and not merely covered.
  ASSERT_EQ(holder->GetChildren().size(), 1u);
  auto* rebuilt = dynamic_cast<TFakeWidget*>(holder->GetChildren().front());
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_TRUE(rebuilt->initialised);

  // The in-game-ad button goes on top of the modal window.
  network->SetPendingWidgetKind(TPromotionalNetwork::kInGameAdWidget);
  // The holder is still in the dialog, but this kind does not look for it and is added to the
  // dialog itself.
  network->OnAppEvent(Activation(1));
  EXPECT_EQ(TFakeWidget::made, 2);
  // The widget was moved to the front, so it comes before the holder in the list of children.
  EXPECT_STREQ(dialog->GetChildren().front()->GetName().c_str(), "rebuilt");

  // Once a plain button was built, nothing is rebuilt.
  network->SetWidgetsRebuildable(false);
  network->SetPendingWidgetKind(TPromotionalNetwork::kFreemiumWidget);
  network->OnAppEvent(Activation(1));
  // The request is used up even though nothing was built, so switching rebuilding on later would
  // not bring it back.
  EXPECT_EQ(network->GetPendingWidgetKind(), TPromotionalNetwork::kNoPendingWidget);
  EXPECT_EQ(TFakeWidget::made, 2);
  windows->Update();
}

// Reads the more-games file as the buttons do: the first failed rule is recorded with its reason.
TEST_F(PromotionalNetworkTest, TheMoreGamesFileIsCheckedRuleByRule) {
  // "buttons" is kept as the last member, because one case below cuts the text there and writes
  // its own list.
  const std::string row =
      R"({"headline": "h", "subline": "s", "gamename": "g",
          "icon": {"up": "u", "down": "d", "link": "l", "type": "t"}, "buttons": []})";
  // Some cases drop the closing brace of this text with substr and add "conditions" before closing
  // it again.
  const std::string announcement =
      R"({"headline": "h", "subline": "s", "campaign": "c", "gamename": "g", "image": "i",
          "link": "l", "type": "t"})";
  // A whole array; one case strips its brackets to put a second, malformed condition after the
  // valid one.
  const std::string date = R"([{"date": {"startdate": "2024", "enddate": "2025"}}])";
  const struct {
    std::string text;    // "" for no file
    const char* reason;  // null: valid
  } cases[] = {
      {"", "Missing moregames.json"},
      {"{ not json", "Error moregames json formatting error"},
      {R"({"moregames": []})", "Missing annoucement array"},
      {R"({"annoucement": {}, "moregames": []})", "Missing annoucement array"},
      {R"([1, 2])", "Missing annoucement array"},
      {R"({"annoucement": [], "moregames": []})", nullptr},
      {R"({"annoucement": [)" + announcement + R"(], "moregames": []})", nullptr},
      {R"({"annoucement": [{"headline": "h"}], "moregames": []})",
       "Error moregames.json wrong announcement data"},
      {R"({"annoucement": [3], "moregames": []})", "Error moregames.json wrong announcement data"},
      {R"({"annoucement": [)" + announcement.substr(0, announcement.size() - 1) +
           R"(, "conditions": []}], "moregames": []})",
       "Error moregames.json wrong announcement data"},
      {R"({"annoucement": [)" + announcement.substr(0, announcement.size() - 1) +
           R"(, "conditions": )" + date + R"(}], "moregames": []})",
       nullptr},
      {R"({"annoucement": []})", "Missing moregames array"},
      {R"({"annoucement": [], "moregames": [{"campaign": "c"}]})", nullptr},
      {R"({"annoucement": [], "moregames": [{"campaign": 3}]})",
       "Error moregames.json wrong moregames data"},
      {R"({"annoucement": [], "moregames": [{"campaign": "c", "row": [)" + row + "]}]}", nullptr},
      {R"({"annoucement": [], "moregames": [{"campaign": "c", "row": {}}]})",
       "Error moregames.json wrong moregames data"},
      {R"({"annoucement": [], "moregames": [{"campaign": "c", "row": [{"headline": "h"}]}]})",
       "Error moregames.json wrong moregames data"},
      {R"({"annoucement": [], "moregames": [{"campaign": "c", "conditions": [{"date": 1}]}]})",
       "Error moregames.json wrong moregames data"},
      {R"({"annoucement": [], "moregames": [{"campaign": "c", "conditions": )" + date + "}]}",
       nullptr},
      // Only the first condition is checked.
      {R"({"annoucement": [], "moregames": [{"campaign": "c", "conditions": [)" +
           date.substr(1, date.size() - 2) + R"(, 5]}]})",
       nullptr},
      // A row's buttons must be there and each a button.
      {R"({"annoucement": [], "moregames": [{"campaign": "c", "row": [)" +
           row.substr(0, row.find(R"("buttons")")) + R"("buttons": [{"up": "u"}]}]}]})",
       "Error moregames.json wrong moregames data"},
  };
  TPromotionalNetwork::Create(prefs.get(), false);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Each case starts without the file; removing one that does not exist is no error.
    std::filesystem::remove(Asset("promo/moregames/moregames.json"));
    if (!c.text.empty()) {
      ASSERT_TRUE(kxtest::WriteFile(Asset("promo/moregames/moregames.json"), c.text));
    }
    // The map is cleared before it is built again, so a file removed for the case with no text is
    // not still known from the case before.
    FW51::ClearFileMap();
    FW51::BuildFileMap();
    // Validation checks text that is already loaded, so without this each case would judge the
    // text of the one before.
    network->FreeMoreGamesText();
    // Drops the states of earlier cases, since the comparison below is on the whole list.
    states.clear();
    EXPECT_EQ(network->ValidateMoreGames(), c.reason == nullptr);
    if (c.reason) {
      // Comparing the whole list also proves that one reason is recorded and that checking stops
      // there.
      EXPECT_EQ(states, (std::vector<std::string>{"begin-status=More_Games_Validation_Error",
                                                  std::string("add-value=") + c.reason,
                                                  "end-status=More_Games_Validation_Error"}));
    } else {
      EXPECT_TRUE(states.empty());
    }
    // The text stays loaded once read.
    EXPECT_EQ(network->GetMoreGamesText() != nullptr, !c.text.empty());
  }
}

TEST_F(PromotionalNetworkTest, EntriesAreChosenByTheirDateConditions) {
  // Local time is UTC here, so the times given to the clock are those the conditions are compared
  // with.
  services_testing::TUtcZone utc;
  FW51::TWallClock::THook wallClock(0);
  Json::Value entries;
  // The first entry can never be chosen, since neither "date" is an object. The second has two
  // conditions, of which one is enough. The third has none and takes every other date.
  ParseJsonText(R"([
      {"name": "never", "conditions": [{"date": 5}, {"date": "20240501"}]},
      {"name": "may", "conditions": [{"date": {"startdate": "202412", "enddate": "202412"}},
                                     {"date": {"startdate": "202405", "enddate": "20240531"}}]},
      {"name": "always"}
    ])",
                entries);
  // Sets the clock to the given moment and gives the name of the entry chosen then.
  const auto chosen = [&](int year, int month, int day, int hour, int minute) {
    std::tm utcTime{};
    // The tm structure counts years from 1900 and months from 0, so May 2024 is 124 and 4.
    utcTime.tm_year = year - 1900;
    utcTime.tm_mon = month - 1;
    utcTime.tm_mday = day;
    utcTime.tm_hour = hour;
    utcTime.tm_min = minute;
    // timegm reads the fields as UTC, whatever the zone of the machine.
    wallClock.Set(timegm(&utcTime));
    const Json::Value* entry = TPromotionalNetwork::SelectByConditions(entries);
    return entry ? (*entry)["name"].asString() : std::string("none");
  };
  // Every day of May 2024, not 30 April nor 1 June.
  for (int day = 1; day <= 31; ++day) EXPECT_EQ(chosen(2024, 5, day, 12, 0), "may") << day;
  // The start "202405" has no day, so it already holds in the first minute of the month.
  EXPECT_EQ(chosen(2024, 5, 1, 0, 0), "may");
  // The end "20240531" is compared over its eight digits only, so the last day counts up to its
  // last minute.
  EXPECT_EQ(chosen(2024, 5, 31, 23, 59), "may");
  EXPECT_EQ(chosen(2024, 6, 1, 0, 0), "always");
  EXPECT_EQ(chosen(2024, 4, 30, 23, 59), "always");
  // The second condition's month also holds.
  EXPECT_EQ(chosen(2024, 12, 24, 8, 0), "may");

  // An entry without conditions is chosen when it comes first; none at all gives null.
  Json::Value first(Json::arrayValue);
  // The same entries in the opposite order, the unconditional one in front.
  first.append(entries[2]);
  first.append(entries[1]);
  // Also leaves the clock on 3 May, when the entry "may" holds too, so that only the order decides
  // the next check.
  EXPECT_EQ(chosen(2024, 5, 3, 0, 0), "may");
  // Compares addresses: the result is the element of the array itself, not a copy.
  EXPECT_EQ(TPromotionalNetwork::SelectByConditions(first), &first[0]);
  Json::Value never(Json::arrayValue);
  never.append(entries[0]);
  EXPECT_EQ(TPromotionalNetwork::SelectByConditions(never), nullptr);
  // An object and a null value are no arrays and give null without a look at their content.
  EXPECT_EQ(TPromotionalNetwork::SelectByConditions(Json::Value(Json::objectValue)), nullptr);
  EXPECT_EQ(TPromotionalNetwork::SelectByConditions(Json::Value()), nullptr);
}

// The bundle names no server: neither the promotional network nor the e-mail sign-up makes a
// transfer.
TEST_F(PromotionalNetworkTest, TheBundleSettingsStartNoTransfer) {
  // Takes away what SetUp put in, so that the bundle's own file is the only source of settings.
  FW51::TPlatform::ClearSettings();
  std::string settings;
  ASSERT_TRUE(kxtest::ReadFile(kxtest::SourcePath("bundle/settings.xml"), settings));
  ASSERT_TRUE(kxtest::WriteFile(Asset("settings.xml"), settings));
  FW51::TEnginePlatform::StartUp();
  // These two checks prove that the file was really read; with no settings at all the test would
  // pass without showing anything.
  ASSERT_EQ(FW51::TPlatform::GetSetting("windowtitle", ""), str("Nelo's Table"));
  ASSERT_NE(TCoreServicesSettings::GetApplicationIdentifier(), str());

  TCoreServices::Create(prefs.get());
  TCoreServices::GetInstance()->GetSettings()->ApplyGameConfiguration();
  TEmailCaptureService::Create(5);
  // Auto-update is on, so only the missing manifest URL can keep the updater idle.
  TPromotionalNetwork::Create(prefs.get(), true);
  TPromotionalNetwork* network = TPromotionalNetwork::GetInstance();
  Lua("ServerSubscribeEmail{email='a@b.com', campaign='c1'}");
  // Each round pumps the transfers, runs a frame and sends an activation, which would start an
  // idle updater that has a server.
  for (int i = 0; i < 8; ++i) {
    FW51::TUrlConnection::Pump(1);
    Tick();
    network->Update();
    network->OnAppEvent(Activation(1));
  }
  EXPECT_EQ(FW51::TUrlConnection::GetRunningCount(), 0);
  EXPECT_EQ(network->GetUpdater()->GetState(), TPromoContentUpdater::kIdle);
  // The sign-up still comes to its end without a server, and the address is kept in the
  // preferences under the campaign's name.
  EXPECT_EQ(TEmailCaptureService::GetInstance()->GetState(), TEmailCaptureService::kDone);
  EXPECT_STREQ(prefs->GetString("email_c1", "", -1).c_str(), "a@b.com");
  EXPECT_TRUE(server.Requests().empty());
}

}  // namespace
