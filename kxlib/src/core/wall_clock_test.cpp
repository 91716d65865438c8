/*
 * Checks the calendar clock with the zone fixed and the time hooked. The fixture sets TZ to UTC
 * before each test and puts the old value back afterwards, so the expected texts do not depend on
 * the machine. One test reads through nested hooks and then, with them gone, from the system; the
 * other moves one hook through a table of times.
 */
#include "core/wall_clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "core/system.h"

namespace FW51 {
namespace {

constexpr std::time_t kNewYearsEve = 1388534340;  // 2013-12-31 23:59:00 UTC

// Local time is UTC in these tests.
class WallClockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* zone = std::getenv("TZ")) previous = zone;
    setenv("TZ", "UTC", 1);
    tzset();
  }
  void TearDown() override {
    // An unset TZ and an empty one mean different zones to the C library, so a variable that was
    // absent is removed.
    if (previous) {
      setenv("TZ", previous->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  std::optional<std::string> previous;
};

TEST_F(WallClockTest, TheHookSetsEveryReading) {
  {
    TWallClock::THook hook(kNewYearsEve);
    EXPECT_EQ(TWallClock::GetTime(), kNewYearsEve);
    EXPECT_EQ(TWallClock::GetEpochSeconds(), static_cast<double>(kNewYearsEve));
    EXPECT_EQ(TWallClock::GetTimeStamp(), str("Tue Dec 31 23:59:00 2013\n"));
    EXPECT_EQ(TWallClock::FormatLocalTime("%Y%m%d%H%M"), str("201312312359"));
    EXPECT_EQ(TSystem::FormatLocalTime("%Y-%m-%d"), str("2013-12-31"));
    {
      // 60 seconds after 23:59:00 is the first moment of 2014, so the year alone tells which hook
      // is read.
      TWallClock::THook inner(kNewYearsEve + 60);
      EXPECT_EQ(TWallClock::FormatLocalTime("%Y"), str("2014"));
    }
    EXPECT_EQ(TWallClock::FormatLocalTime("%Y"), str("2013"));
    hook.Set(0);
    EXPECT_EQ(TWallClock::GetTimeStamp(), str("Thu Jan  1 00:00:00 1970\n"));
  }
  const double before = static_cast<double>(std::time(nullptr));
  EXPECT_GE(TWallClock::GetEpochSeconds(), before);
  EXPECT_LT(TWallClock::GetEpochSeconds(), before + 5);
  EXPECT_EQ(TWallClock::GetTimeStamp().Length(), 25);
  // A format without '%' comes out unchanged, so 63 and 64 letters fall on either side of the
  // length limit.
  EXPECT_EQ(TWallClock::FormatLocalTime(std::string(63, 'x').c_str()).ByteLength(), 63);
  EXPECT_TRUE(TWallClock::FormatLocalTime(std::string(64, 'x').c_str()).IsEmpty());
}

TEST_F(WallClockTest, DatesCompareOverTheirOwnLength) {
  TWallClock::THook hook(0);
  const struct {
    const char* now;  // UTC, "%Y-%m-%d %H:%M"
    const char* from;
    const char* to;
    bool inside;
  } cases[] = {
      // A month to its last day covers the month, both ends whole.
      {"2024-05-01 00:00", "202405", "20240531", true},
      {"2024-05-31 23:59", "202405", "20240531", true},
      {"2024-06-01 00:00", "202405", "20240531", false},
      {"2024-04-30 23:59", "202405", "20240531", false},
      // To the minute, both ends count.
      {"2024-05-10 12:30", "202405101230", "202405101230", true},
      {"2024-05-10 12:31", "202405101230", "202405101230", false},
      {"2024-05-10 12:29", "202405101230", "202405101230", false},
      // Empty ends are open.
      {"2024-05-10 12:30", "", "", true},
  };
  for (const auto& c : cases) {
    // strptime fills only the fields its format names, so the seconds stay at this zero; timegm
    // then reads the fields as UTC.
    std::tm local{};
    ASSERT_NE(strptime(c.now, "%Y-%m-%d %H:%M", &local), nullptr);
    hook.Set(timegm(&local));
    EXPECT_EQ(TWallClock::IsLocalTimeBetween(c.from, c.to), c.inside)
        << c.now << " " << c.from << " " << c.to;
  }
}

}  // namespace
}  // namespace FW51
