#include "platform/platform_services.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "platform/platform_data.h"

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

}  // namespace
}  // namespace FW51
