// Today's date as the daily reward reads it: local time, "yyyy-MM-dd".
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace dt {
namespace {

// Runs with the given TZ and restores the previous one.
struct TimeZone {
  std::string old;
  bool had;
  explicit TimeZone(const char* tz) {
    const char* o = std::getenv("TZ");
    had = o != nullptr;
    if (had) old = o;
    ::setenv("TZ", tz, 1);
    ::tzset();
  }
  ~TimeZone() {
    if (had) ::setenv("TZ", old.c_str(), 1);
    else ::unsetenv("TZ");
    ::tzset();
  }
};

struct LocalDateTest : ::testing::Test {
  void TearDown() override { LocalDate::UseSystemClock(); }
};

TEST_F(LocalDateTest, TheSystemClockGivesTodayInLocalTime) {
  std::string today = LocalDate::Today();
  EXPECT_TRUE(std::regex_match(today, std::regex(R"(\d{4}-\d{2}-\d{2})"))) << today;
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char expected[16];
  std::strftime(expected, sizeof expected, "%Y-%m-%d", &local);
  EXPECT_EQ(today, expected);  // could only differ across midnight during this test
}

TEST_F(LocalDateTest, TheDateFollowsTheLocalTimeZoneNotUtc) {
  const std::time_t lateEvening = 1709335800;  // 2024-03-01 23:30:00 UTC
  LocalDate::SetClockForTesting([&] { return lateEvening; });
  struct Case {
    const char* tz;
    const char* date;
  };
  const Case cases[] = {
      {"UTC0", "2024-03-01"},
      {"CET-1", "2024-03-02"},     // an hour east of UTC it is already past midnight
      {"EST5", "2024-03-01"},      // west of UTC it is still the evening before
      {"<+14>-14", "2024-03-02"},  // the furthest east zone
      {"<-12>12", "2024-03-01"},
  };
  for (const Case& c : cases) {
    TimeZone tz(c.tz);
    EXPECT_EQ(LocalDate::Today(), c.date) << c.tz;
  }
}

TEST_F(LocalDateTest, FormatPadsEveryField) {
  EXPECT_EQ(LocalDate::Format(2024, 1, 5), "2024-01-05");
  EXPECT_EQ(LocalDate::Format(999, 12, 31), "0999-12-31");
  LocalDate::SetClockForTesting([] { return std::time_t(0); });
  TimeZone utc("UTC0");
  EXPECT_EQ(LocalDate::Today(), "1970-01-01");
}

TEST_F(LocalDateTest, TestsCanFixTheDateButNotToAnImpossibleOne) {
  ASSERT_TRUE(LocalDate::SetForTesting(2024, 2, 29));
  EXPECT_EQ(LocalDate::Today(), "2024-02-29");
  LogCapture log;
  const int impossible[][3] = {{2023, 2, 29}, {1900, 2, 29}, {2024, 4, 31}, {2024, 13, 1}, {2024, 0, 1}, {2024, 1, 0}};
  for (auto& d : impossible) {
    EXPECT_FALSE(LocalDate::SetForTesting(d[0], d[1], d[2]));
    EXPECT_EQ(LocalDate::Today(), "2024-02-29");  // unchanged
  }
  EXPECT_EQ(log.lines().size(), std::size(impossible));
  EXPECT_TRUE(LocalDate::SetForTesting(2000, 2, 29));  // a leap year although divisible by 100
  LocalDate::UseSystemClock();
  EXPECT_NE(LocalDate::Today(), "2000-02-29");
}

TEST_F(LocalDateTest, ResetReturnsToTheSystemClock) {
  LocalDate::SetForTesting(2001, 1, 1);
  Application::Reset();
  EXPECT_NE(LocalDate::Today(), "2001-01-01");
}

}  // namespace
}  // namespace dt
