// The battery meter: reading the APM report and turning it into fields.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/btrymeter.h"
#include "source/kernel/powersupply.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixture(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/apm/" + name;
}

// One report and what parsing it should give: read is the return value, charge what the variable
// holds afterwards. 42 is the value it starts with, so 42 means it was not touched.
struct ChargeCase {
  const char *file;
  bool read;
  float charge;
};

class ReadCharge : public testing::TestWithParam<ChargeCase> {};

TEST_P(ReadCharge, TakesTheSeventhWordUpToItsPercentSign) {
  const ChargeCase &c = GetParam();
  std::string text = vk::readFile(fixture(c.file));
  // Without this a missing fixture would pass for a report that cannot be parsed, which truncated
  // and garbled expect.
  ASSERT_FALSE(text.empty()) << c.file;
  float charge = 42;
  EXPECT_EQ(parseApmCharge(text, charge), c.read);
  EXPECT_FLOAT_EQ(charge, c.charge); // 42: left alone
}

// An unknown charge is a successful read of -1, unlike the last two reports, which fail. The file
// names become test names, so they may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    ApmReports, ReadCharge,
    testing::Values(ChargeCase{"charge87", true, 87},
                    ChargeCase{"charge100", true, 100},
                    ChargeCase{"unknown", true, -1},
                    ChargeCase{"truncated", false, 42},
                    ChargeCase{"garbled", false, 42}),
    [](const testing::TestParamInfo<ChargeCase> &i) { return std::string(i.param.file); });

TEST(ReadChargeText, OddInputNeverYieldsAValue) {
  const char *cases[] = {
      "",                                  // empty file
      "1.16 1.2 0x02 0x01 0x00 0x01",      // six words, nothing more
      "1.16 1.2 0x02 0x01 0x00 0x01 %87",  // sign after the number
      "1.16 1.2 0x02 0x01 0x00 0x01 1e999%", // out of range
  };
  for (const char *text : cases) {
    float charge = 42;
    EXPECT_FALSE(parseApmCharge(text, charge)) << '"' << text << '"';
    EXPECT_FLOAT_EQ(charge, 42) << '"' << text << '"';
  }
}

// The 5000 characters count as the first word, which leaves 64% as the seventh.
TEST(ReadChargeText, AWordLongerThanAnyBufferIsSkippedWhole) {
  float charge = 0;
  EXPECT_TRUE(parseApmCharge(std::string(5000, 'v') + " 1.2 0x02 0x01 0x00 0x01 64% 1 min\n",
                             charge));
  EXPECT_FLOAT_EQ(charge, 64);
}

// ---- the meter on a real window ----------------------------------------

class BatteryMeter : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless"});
  }

  // The application is started once for the suite, but the meter is made anew for each test, so no
  // charge carries over.
  void SetUp() override {
    meter_.reset(new BtryMeter(app_, source_));
    vk::placeMeter(*meter_);
  }

  // Hands the meter a report as if the source had read it. When parsing fails, apmReadable is
  // false and apmCharge keeps its default. The assertion ends only this helper, not the test that
  // called it.
  void take(const std::string &file) {
    std::string text = vk::readFile(fixture(file));
    ASSERT_FALSE(text.empty()) << file;
    BatteryReadings apm;
    apm.haveApm = true;
    apm.apmReadable = parseApmCharge(text, apm.apmCharge);
    meter_->takeReading(apm);
  }

  vk::FakeSource source_;
  // Declared after source_, so it is destroyed before the source it was made with.
  std::unique_ptr<BtryMeter> meter_;
};

TEST_F(BatteryMeter, IsMadeFromItsResources) {
  EXPECT_EQ(meter_->numfields(), 2);
  EXPECT_EQ(meter_->usedformat(), USED_PERCENT);
}

TEST_F(BatteryMeter, SplitsTheChargeIntoAvailableAndUsed) {
  struct {
    const char *file;
    // The used field is 100 less the charge, so an unknown charge of -1 gives 101. The used value
    // follows the available field, not the used one.
    float avail, used;
  } cases[] = {{"charge87", 87, 13}, {"charge100", 100, 0}, {"unknown", -1, 101}};
  for (auto &c : cases) {
    take(c.file);
    EXPECT_FLOAT_EQ(meter_->field(0), c.avail) << c.file;
    EXPECT_FLOAT_EQ(meter_->field(1), c.used) << c.file;
    EXPECT_FLOAT_EQ(meter_->total(), 100) << c.file;
    EXPECT_FLOAT_EQ(meter_->usedvalue(), c.avail) << c.file;
  }
}

// Both reports fail to parse, so the fields stay at the 87 and 13 of the report before them.
TEST_F(BatteryMeter, AReportWithoutAChargeKeepsTheLastOne) {
  take("charge87");
  for (const char *file : {"garbled", "truncated"}) {
    take(file);
    EXPECT_FLOAT_EQ(meter_->field(0), 87) << file;
    EXPECT_FLOAT_EQ(meter_->field(1), 13) << file;
    EXPECT_FLOAT_EQ(meter_->usedvalue(), 87) << file;
  }
}

TEST_F(BatteryMeter, AnUnknownChargeIsReportedAsNegative) {
  take("unknown");
  // Capturing starts after the reading is taken, so the text compared is what drawing writes. The
  // match is exact, down to the six decimals.
  testing::internal::CaptureStderr();
  meter_->drawfields(0);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Warning:  meter BtryMeter had a negative value of -1.000000 for field 0\n");
}

} // namespace
