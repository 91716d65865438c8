#include "platform/platform_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/platform_data.h"
#include "windows/event.h"

namespace FW51 {
namespace {

TEST(PlatformServicesTest, LanguageIsThePlatformDataAnswer) {
  const char* saved = std::getenv("LC_ALL");
  const std::string keep = saved ? saved : "";
  setenv("LC_ALL", "it_IT.UTF-8", 1);
  EXPECT_EQ(std::string(TPlatformServices::GetLanguage().c_str()), "it");
  EXPECT_EQ(std::string(TPlatformServices::GetLanguage().c_str()),
            std::string(TPlatformData::GetLanguage().c_str()));
  if (saved) {
    setenv("LC_ALL", keep.c_str(), 1);
  } else {
    unsetenv("LC_ALL");
  }
}

std::vector<int>* gRaised = nullptr;

TEST(PlatformServicesTest, OpenUrlRefusesEverySchemeButTheWebs) {
  std::vector<int> raised;
  gRaised = &raised;
  const TPlatformServices::TEventHandler previous = TPlatformServices::SetEventHandler(
      [](const TEvent& event) { gRaised->push_back(event.type); });
  // Opening a web URL would start the desktop's browser; only refusals are tried.
  for (const char* url : {"", "javascript:alert(1)", "file:///etc/passwd", "ftp://example.org/",
                          "mailto:a@b.c", "http://", "HTTPS:", " http://example.org/"}) {
    EXPECT_FALSE(TPlatformServices::OpenURL(url)) << url;
  }
  EXPECT_EQ(raised, std::vector<int>(8, TEvent::kUrlFailed));
  TPlatformServices::SetEventHandler(previous);
}

}  // namespace
}  // namespace FW51
