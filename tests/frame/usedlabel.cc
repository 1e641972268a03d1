// The text of the used label in its three formats, the bit-field meter's
// variant of autoscale, and the choice of format by keyword.

#include "frame.h"

#include "draw/fieldmeter.h"

#include <cmath>

using namespace vk;

namespace {

// The buffer holds nine characters and the terminator, the limit TextIsCutAtNineCharacters relies
// on.
std::string used(UsedType f, double v, bool bitField = false) {
  char buf[10];
  formatUsed(buf, sizeof buf, f, v, bitField);
  return buf;
}

// One value with the autoscale text of both meter kinds. The bit-field form writes a blank where
// there is no unit letter, and a negative number where the field form gives only a dash.
struct Case {
  double value;
  const char *field;    // field meters
  const char *bitField; // bit-field meter
};

} // namespace

// The unit is chosen in steps of 1000 but the number is divided by powers of 1024: 1000000 passes
// the step to M, and 1000000 / 1048576 = 0.95 prints as 1.0M, while 999000 / 1024 = 975.6 prints
// as 976K.
TEST(UsedLabel, AutoscaleStepsBy1000AndDividesBy1024) {
  const Case cases[] = {
      {0, "0", "0"},
      {-3, "-", "-3.0 "},
      {5.3, "5.3", "5.3 "},
      {9.94, "9.9", "9.9 "},
      {9.96, "10", "10 "},
      {512, "512", "512 "},
      {999.4, "999", "999 "},
      {999.5, "1.0K", "1.0K"},
      {1536, "1.5K", "1.5K"},
      {10240, "10K", "10K"},
      {999000, "976K", "976K"},
      {1000000, "1.0M", "1.0M"},
      {500000000, "477M", "477M"},
      {1000000000, "0.9G", "0.9G"},
      {2500000000000, "2.3T", "2.3T"},
      {1e18, "0.9E", "0.9E"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(used(USED_AUTOSCALE, c.value), c.field) << c.value;
    EXPECT_EQ(used(USED_AUTOSCALE, c.value, true), c.bitField) << c.value;
  }
  // Values kept in single precision compare the same way.
  EXPECT_EQ(used(USED_AUTOSCALE, 999.5f), "1.0K");
  EXPECT_EQ(used(USED_AUTOSCALE, 999.4f), "999");
}

TEST(UsedLabel, PercentTruncatesTowardZeroAndFloatKeepsOneDecimal) {
  EXPECT_EQ(used(USED_PERCENT, 99.99), "99%");
  EXPECT_EQ(used(USED_PERCENT, 42.7), "42%");
  EXPECT_EQ(used(USED_PERCENT, -0.5), "0%");
  EXPECT_EQ(used(USED_PERCENT, 100), "100%");
  EXPECT_EQ(used(USED_FLOAT, 2.06f), "2.1");
  EXPECT_EQ(used(USED_FLOAT, -0.25), "-0.2");
  // Bit-field meters write percent and float the same way.
  EXPECT_EQ(used(USED_PERCENT, 99.99, true), "99%");
  EXPECT_EQ(used(USED_FLOAT, 2.06f, true), "2.1");
}

TEST(UsedLabel, TextIsCutAtNineCharacters) {
  EXPECT_EQ(used(USED_FLOAT, 123456789012.0), "123456789");
  EXPECT_EQ(used(USED_AUTOSCALE, 1e30), "867361737");
  // A percentage beyond the int range saturates instead of overflowing.
  EXPECT_EQ(used(USED_PERCENT, 1e20), "214748364");
  // No number stands for what is none, nor for infinity.
  EXPECT_EQ(used(USED_PERCENT, std::nan("")), "--");
  EXPECT_EQ(used(USED_AUTOSCALE, HUGE_VAL), "--");
  EXPECT_EQ(used(USED_FLOAT, -HUGE_VAL), "--");
  EXPECT_EQ(used(USED_AUTOSCALE, std::nan(""), true), "--");
}

TEST(UsedFormat, KeywordsAreWholeWordsInAnyCase) {
  EXPECT_EQ(parseUsedFormat("percent"), USED_PERCENT);
  EXPECT_EQ(parseUsedFormat("Percent"), USED_PERCENT);
  EXPECT_EQ(parseUsedFormat("AUTOSCALE"), USED_AUTOSCALE);
  EXPECT_EQ(parseUsedFormat("float"), USED_FLOAT);
}

// The anchors pin stderr to exactly these three lines. EXPECT_EXIT runs the call in a child
// process, so the exit does not end the test program. The words percentx and auto show that
// neither a longer word nor a prefix is accepted.
TEST(UsedFormatDeathTest, UnknownKeywordPrintsThreeLinesAndExits1) {
  const char *expected = "^Error:  could not parse format of '%s'\n"
                         "  I understand percent, autoscale and float\n"
                         "  \\(Case-insensitive\\)\n$";
  for (const char *word : {"bytes", "percentx", "", "auto"}) {
    char re[200];
    snprintf(re, sizeof re, expected, word);
    EXPECT_EXIT(parseUsedFormat(word), testing::ExitedWithCode(1), re) << word;
  }
}

static void startWithFormat(const char *keyword) {
  TestStyle style;
  style.colors = {"red", "green"};
  style.usedFormat = keyword;
  TestApp t({}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(new TestFieldMeter(app, 2, style));
  });
}

// The pattern is not anchored, so other start-up output on stderr does not matter.
TEST(UsedFormatDeathTest, MeterWithUnknownFormatStopsAtStartUp) {
  EXPECT_EXIT(startWithFormat("bytes"), testing::ExitedWithCode(1),
              "could not parse format of 'bytes'");
}
