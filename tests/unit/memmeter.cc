// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "linux/memmeter.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

typedef MemMeter::LineInfo LineInfo;

std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/mem/" + name);
}

// The keys the meter looks for, each with a target of its own.
struct Wanted {
  double total = -1, free = -1, buffers = -1, cached = -1;
  LineInfo infos[4] = {{-1, "MemTotal", 8, &total},
                       {-1, "MemFree", 7, &free},
                       {-1, "Buffers", 7, &buffers},
                       {-1, "Cached", 6, &cached}};
};

std::vector<int> lineNumbers(const std::vector<LineInfo> &found) {
  std::vector<int> n;
  for (const LineInfo &l : found)
    n.push_back(l.lineNumber_);
  return n;
}

std::vector<std::string> keys(const std::vector<LineInfo> &found) {
  std::vector<std::string> k;
  for (const LineInfo &l : found)
    k.push_back(l.lineNumber_ > 0 ? l.key_ : "-");
  return k;
}

// ---- the kernel file on its own -----------------------------------------

TEST(FindLines, RecordsEachKeyAtItsLineInFileOrder) {
  const std::string longLine = "Comment: " + std::string(1000, 'x') + "\n";
  struct Case {
    const char *what;
    std::string text;
    std::vector<std::string> keys;
    std::vector<int> lines;
  } cases[] = {
      {"kernel order", fixture("meminfo"),
       {"MemTotal", "MemFree", "Buffers", "Cached"}, {1, 2, 4, 5}},
      {"keys out of order, SwapCached first", fixture("meminfo.reordered"),
       {"MemFree", "Cached", "Buffers", "MemTotal"}, {2, 3, 5, 6}},
      {"a key missing", "MemTotal: 1 kB\nSwapCached: 2 kB\nMemFree: 3 kB\n",
       {"MemTotal", "MemFree", "-", "-"}, {1, 3, -1, -1}},
      {"only at the start of a line", " MemTotal: 1 kB\nx Cached: 2 kB\n",
       {"-", "-", "-", "-"}, {-1, -1, -1, -1}},
      {"a repeated key is taken once", "Cached: 1 kB\nCached: 2 kB\nMemFree: 3 kB\n",
       {"Cached", "MemFree", "-", "-"}, {1, 3, -1, -1}},
      {"a long line counts as one", longLine + "MemTotal: 1 kB\n",
       {"MemTotal", "-", "-", "-"}, {2, -1, -1, -1}},
      {"the rest of a long line is no new line",
       std::string(255, ' ') + "MemTotal: 1 kB\n", {"-", "-", "-", "-"},
       {-1, -1, -1, -1}},
      {"last line without newline", "MemFree: 1 kB\nMemTotal: 2 kB",
       {"MemFree", "MemTotal", "-", "-"}, {1, 2, -1, -1}},
      {"empty file", "", {"-", "-", "-", "-"}, {-1, -1, -1, -1}},
  };
  for (const Case &c : cases) {
    Wanted w;
    std::istringstream in(c.text);
    std::vector<LineInfo> found = MemMeter::findLines(w.infos, 4, in);
    EXPECT_EQ(keys(found), c.keys) << c.what;
    EXPECT_EQ(lineNumbers(found), c.lines) << c.what;
  }
}

TEST(GetMemstat, StoresKilobytesAsBytesInEachTarget) {
  Wanted w;
  std::istringstream scan(fixture("meminfo.reordered"));
  std::vector<LineInfo> found = MemMeter::findLines(w.infos, 4, scan);
  std::istringstream in(fixture("meminfo.reordered"));
  MemMeter::getmemstat(in, found.data(), 4);
  EXPECT_EQ(w.total, 1000 * 1024.0);
  EXPECT_EQ(w.free, 100 * 1024.0);
  EXPECT_EQ(w.buffers, 200 * 1024.0);
  EXPECT_EQ(w.cached, 300 * 1024.0) << "SwapCached is not Cached";
}

TEST(GetMemstat, UnreadableValuesLeaveTheirTargets) {
  struct Case {
    const char *what;
    std::string line;
    double value;
  } cases[] = {
      {"plain", "MemTotal:   16 kB", 16384},
      {"no unit", "MemTotal: 16", 16384},
      {"largest 64-bit count", "MemTotal: 18446744073709551615 kB",
       18446744073709551615.0 * 1024},
      {"empty line", "", -1},
      {"key only", "MemTotal:", -1},
      {"letters", "MemTotal: abc kB", -1},
      {"negative", "MemTotal: -5 kB", -1},
      {"beyond 64 bits", "MemTotal: 99999999999999999999999 kB", -1},
      {"number past the line buffer", "MemTotal:" + std::string(300, ' ') + "5 kB", -1},
  };
  for (const Case &c : cases) {
    double target = -1;
    LineInfo line = {1, "MemTotal", 8, &target};
    std::istringstream in(c.line + "\n");
    MemMeter::getmemstat(in, &line, 1);
    EXPECT_EQ(target, c.value) << c.what;
  }
}

TEST(GetMemstat, AFileShorterThanBeforeStopsAtItsEnd) {
  double a = -1, b = -1;
  LineInfo lines[2] = {{1, "A", 1, &a}, {5, "B", 1, &b}};
  std::istringstream in("A: 1 kB\nB: 2 kB\n");
  MemMeter::getmemstat(in, lines, 2);
  EXPECT_EQ(a, 1024);
  EXPECT_EQ(b, -1);
}

// ---- the meter on a real window -------------------------------------------

class Mem : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless", "+swap"});
  }

  // memstat empty: the four-field layout.
  void make(const std::string &meminfo, const std::string &memstat = "") {
    std::istringstream info(meminfo), stat(memstat);
    meter_.reset(new MemMeter(app_, info, memstat.empty() ? nullptr : &stat));
    vk::placeMeter(*meter_);
  }
  void sample(const std::string &meminfo, const std::string &memstat = "") {
    std::istringstream info(meminfo), stat(memstat);
    meter_->getmeminfo(info, memstat.empty() ? nullptr : &stat);
  }
  void expectFields(const std::vector<double> &f, double total) {
    ASSERT_EQ(meter_->numfields(), (int)f.size());
    for (int i = 0; i < (int)f.size(); i++)
      EXPECT_DOUBLE_EQ(meter_->field(i), f[i]) << "field " << i;
    EXPECT_DOUBLE_EQ(meter_->total(), total);
  }

  std::unique_ptr<MemMeter> meter_;
};

TEST_F(Mem, FourFieldsWithoutMemstat) {
  make(fixture("meminfo"));
  EXPECT_STREQ(meter_->name(), "MemMeter");
  EXPECT_STREQ(meter_->title(), "MEM");
  EXPECT_STREQ(meter_->legend(), "USED+SHAR/BUFF/CACHE/FREE");
  EXPECT_EQ(meter_->sharedShift(), -1);
  EXPECT_EQ(meter_->priority(), 10);
  EXPECT_EQ(meter_->usedformat(), USED_AUTOSCALE);
  EXPECT_EQ(meter_->total(), 0) << "no sample at construction";
  sample(fixture("meminfo"));
  expectFields({409600, 204800, 307200, 102400}, 1024000);
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 921600);
}

TEST_F(Mem, FiveFieldsWithMemstat) {
  make(fixture("meminfo"), fixture("memstat"));
  EXPECT_STREQ(meter_->legend(), "USED/SHAR/BUFF/CACHE/FREE");
  EXPECT_EQ(meter_->sharedShift(), 0);
  sample(fixture("meminfo"), fixture("memstat"));
  expectFields({409600, 51200, 204800, 256000, 102400}, 1024000);
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 921600);
}

TEST_F(Mem, KeysOutOfOrderGoToTheirOwnFields) {
  make(fixture("meminfo.reordered"));
  sample(fixture("meminfo.reordered"));
  expectFields({409600, 204800, 307200, 102400}, 1024000);
}

TEST_F(Mem, FollowsLaterSamples) {
  make(fixture("meminfo"));
  sample(fixture("meminfo"));
  std::string later = fixture("meminfo");
  later.replace(later.find("100 kB"), 6, "400 kB"); // MemFree
  sample(later);
  expectFields({102400, 204800, 307200, 409600}, 1024000);
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 614400);
}

TEST_F(Mem, AMissingKeyKeepsItsFieldAtZero) {
  const std::string noBuffers = "MemTotal: 1000 kB\nMemFree: 100 kB\nCached: 300 kB\n";
  make(noBuffers);
  sample(noBuffers);
  expectFields({614400, 0, 307200, 102400}, 1024000);
}

TEST_F(Mem, ZeroTotalSetsNoUsedValue) {
  make(fixture("meminfo"));
  sample(fixture("meminfo"));
  std::string zero = fixture("meminfo");
  zero.replace(zero.find("1000 kB"), 7, "0 kB");
  sample(zero);
  EXPECT_EQ(meter_->total(), 0);
  EXPECT_DOUBLE_EQ(meter_->usedvalue(), 921600);
}

TEST_F(Mem, GarbledSamplesKeepTheLastValues) {
  make(fixture("meminfo"), fixture("memstat"));
  sample(fixture("meminfo"), fixture("memstat"));
  std::string garbled = fixture("meminfo");
  garbled.replace(garbled.find("300 kB"), 6, "x"); // Cached
  garbled.replace(garbled.find("1000 kB"), 7, "99999999999999999999999");
  for (int i = 0; i < 3; i++) {
    sample(garbled, "Total: 1000 kB\nShared: lots\n");
    expectFields({409600, 51200, 204800, 256000, 102400}, 1024000);
  }
  for (const std::string &bad : {std::string(""), std::string(100000, 'M'),
                                 std::string("MemTotal:\nMemFree:\n")}) {
    sample(bad, bad);
    expectFields({409600, 51200, 204800, 256000, 102400}, 1024000);
  }
}

} // namespace
