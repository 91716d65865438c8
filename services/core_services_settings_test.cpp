/*
 * Tests the settings object on its own, using the fixture's trace capture, preferences store,
 * recorded game states and clock. Most cases use a settings object without a store; the expiry
 * case adds a second one over the fixture's store. Platform settings are written before
 * ApplyGameConfiguration runs, because it reads them at that moment.
 */
#include "services/core_services_settings.h"

#include <gtest/gtest.h>

#include <string>

#include "services/services_test_support.h"

namespace {

using FW51::str;
using services_testing::ServicesTest;

// The marker keeps a missing environment distinct from one whose URL is empty.
std::string Url(const TCoreServicesEnvironment* environment) {
  return environment ? environment->url.c_str() : "<none>";
}

class CoreServicesSettingsTest : public ServicesTest {
 protected:
  // The null store also lets the tests reach the paths that have no preferences.
  TCoreServicesSettings settings{nullptr};
};

TEST_F(CoreServicesSettingsTest, EnvironmentsByName) {
  EXPECT_EQ(settings.GetActiveSapiEnvironment(), nullptr);
  EXPECT_EQ(settings.GetSapiUrl(), str());
  settings.CreateSapiEnvironment("prod", "http://one", "k", "s");
  settings.CreateSapiEnvironment("prod", "http://two", "", "");
  EXPECT_TRUE(Traced("Core Services: Failed to create environment. prod already exists."));
  settings.CreatePpnEnvironment("prod", "http://content", "", "");
  settings.CreatePpnEnvironment("prod", "http://other", "", "");
  EXPECT_TRUE(Traced("Core Services: Failed to create PPN environment. prod already exists."));

  // Differs from the existing name only in case, which must be enough to fail.
  EXPECT_FALSE(settings.SetActiveSapiEnvironment("Prod"));
  EXPECT_TRUE(Traced("Core Services: Failed to set active SAPI Environment. Prod does not exist"));
  EXPECT_EQ(settings.GetActiveSapiEnvironment(), nullptr);
  EXPECT_TRUE(settings.SetActiveSapiEnvironment("prod"));
  EXPECT_EQ(Url(settings.GetActiveSapiEnvironment()), "http://one");
  EXPECT_EQ(std::string(settings.GetActiveSapiEnvironment()->key.c_str()), "k");
  EXPECT_FALSE(settings.SetActivePpnEnvironment("stage"));
  EXPECT_TRUE(Traced("Core Services: Failed to set active PPN Environment. stage does not exist"));
  EXPECT_TRUE(settings.SetActivePpnEnvironment("prod"));
  EXPECT_EQ(Url(settings.GetActivePpnEnvironment()), "http://content");
  // A failed activation keeps the active one.
  EXPECT_FALSE(settings.SetActivePpnEnvironment("dev"));
  EXPECT_EQ(std::string(settings.GetPpnUrl().c_str()), "http://content");
}

TEST_F(CoreServicesSettingsTest, GameConfigurationFromTheSettings) {
  // The trailing slash must be gone in the result while the port stays. No URL is set for "stage",
  // which is checked at the end.
  FW51::TPlatform::SetSetting("coreservices.rest.prod.url", "http://rest.example:8080/");
  FW51::TPlatform::SetSetting("coreservices.rest.dev.url", "http://dev.example");
  FW51::TPlatform::SetSetting("coreservices.content.prod.url", "http://content.example");
  // Starts from another value, so the 3600 below can only come from ApplyGameConfiguration.
  TRESTResource::SetRetryDelay(0);
  settings.ApplyGameConfiguration();
  EXPECT_EQ(TRESTResource::GetRetryDelay(), 3600);
  EXPECT_EQ(std::string(settings.GetActiveSapiEnvironment()->name.c_str()), "prod");
  EXPECT_EQ(Url(settings.GetActiveSapiEnvironment()), "http://rest.example:8080");
  EXPECT_EQ(Url(settings.GetActivePpnEnvironment()), "http://content.example");
  for (const char* name : {"dev", "stage", "prod"}) {
    EXPECT_TRUE(settings.SetActiveSapiEnvironment(name)) << name;
    EXPECT_TRUE(settings.SetActivePpnEnvironment(name)) << name;
    EXPECT_EQ(std::string(settings.GetActiveSapiEnvironment()->key.c_str()), "");
    EXPECT_EQ(std::string(settings.GetActiveSapiEnvironment()->secret.c_str()), "");
  }
  // An environment without a URL setting can still be activated; only its URL is empty.
  settings.SetActiveSapiEnvironment("stage");
  EXPECT_EQ(Url(settings.GetActiveSapiEnvironment()), "");
  settings.SetActiveSapiEnvironment("dev");
  EXPECT_EQ(Url(settings.GetActiveSapiEnvironment()), "http://dev.example");
}

// Unset servers still give an active environment, so callers must test the URL for emptiness, not
// the pointer for null.
TEST_F(CoreServicesSettingsTest, UnsetServersAreEmpty) {
  settings.ApplyGameConfiguration();
  EXPECT_NE(settings.GetActiveSapiEnvironment(), nullptr);
  EXPECT_EQ(settings.GetSapiUrl(), str());
  EXPECT_EQ(settings.GetPpnUrl(), str());
}

TEST_F(CoreServicesSettingsTest, GlobalExpiryInTheSharedSection) {
  TCoreServicesSettings stored(prefs.get());
  EXPECT_EQ(stored.GetGlobalExpiry(), 0u);
  // The largest 32-bit unsigned value, which a signed conversion on the way in or out would spoil.
  stored.SetGlobalExpiry(4294967295u);
  EXPECT_EQ(std::string(prefs->GetString(TCoreServicesSettings::kGlobalExpiryKey, "", -1).c_str()),
            "4294967295");
  EXPECT_EQ(stored.GetGlobalExpiry(), 4294967295u);
  // Saved at once.
  FW51::TPrefs reloaded(false);
  // A separate store object reads the value back, so it must have been saved and not just held in
  // memory. The key is written out here to pin the stored name.
  EXPECT_EQ(
      std::string(reloaded.GetString("core_services.global_expiry_timestamp", "", -1).c_str()),
      "4294967295");
  // Text that doesn't start with a number, and empty text, must read as 0, meaning no back-off.
  for (const char* text : {"x12", "", "-"}) {
    prefs->SetString(TCoreServicesSettings::kGlobalExpiryKey, text, -1, false);
    EXPECT_EQ(stored.GetGlobalExpiry(), 0u) << text;
  }
  // The fixture's settings have no store: reading gives 0, and the write after it only has to
  // return normally.
  EXPECT_EQ(settings.GetGlobalExpiry(), 0u);
  settings.SetGlobalExpiry(5);
}

TEST_F(CoreServicesSettingsTest, HelpersReadTheEngineAndTheClock) {
  FW51::TPlatform::SetSetting("application.identifier", "org.example.testgame");
  EXPECT_EQ(std::string(TCoreServicesSettings::GetApplicationIdentifier().c_str()),
            "org.example.testgame");
  EXPECT_EQ(TCoreServicesSettings::Now(), kStartSeconds);
  {
    // The inner hook hides the fixture's clock until the block ends. The check after the block
    // expects 3 seconds past the start, not 13, so nothing of the inner time may remain.
    TCoreServicesSettings::TNowHook later(kStartSeconds + 10);
    EXPECT_EQ(TCoreServicesSettings::Now(), kStartSeconds + 10);
  }
  now.Advance(3);
  EXPECT_EQ(TCoreServicesSettings::Now(), kStartSeconds + 3);

  TCoreServicesSettings::SendMetricsEvent("Email Send Ok");
  // Compares the whole list, so a missing, extra or reordered state call fails the test.
  EXPECT_EQ(states, (std::vector<std::string>{"begin-status=Email Send Ok", "add-value=0",
                                              "end-status=Email Send Ok"}));
  EXPECT_TRUE(Traced("Core Services: Metrics event Email Send Ok"));
}

}  // namespace
