// Whole numbers from resource text: held to the range of an int instead of
// wrapping round to the other sign.

#include <gtest/gtest.h>

#include "util/number.h"

#include <climits>

namespace {

TEST(ReadInt, DecimalTextHeldToTheRangeOfAnInt) {
  struct {
    const char *text;
    int value;
  } cases[] = {
      {"20", 20},
      {"  7 ticks", 7},
      {"-5", -5},
      {"1.9", 1}, // the fraction is cut
      {"abc", 0},
      {"", 0},
      {"2147483647", INT_MAX},
      {"3000000000", INT_MAX},            // would wrap to a negative
      {"4294967298", INT_MAX},            // would wrap to 2
      {"-3000000000", INT_MIN},
      {"99999999999999999999999", INT_MAX}, // beyond a long as well
      {"-99999999999999999999999", INT_MIN},
  };
  for (const auto &c : cases)
    EXPECT_EQ(readInt(c.text), c.value) << '"' << c.text << '"';
}

TEST(ToInt, KeepsWhatFitsAndCutsTheRest) {
  EXPECT_EQ(toInt(0), 0);
  EXPECT_EQ(toInt(-1), -1);
  EXPECT_EQ(toInt((long)INT_MAX + 1), INT_MAX);
  EXPECT_EQ(toInt((long)INT_MIN - 1), INT_MIN);
  EXPECT_EQ(toInt(LONG_MAX), INT_MAX);
  EXPECT_EQ(toInt(LONG_MIN), INT_MIN);
}

} // namespace
