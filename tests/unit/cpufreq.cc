// Processor clocks from cpufreq: which processors, their frequency against
// their own maximum, and a machine without cpufreq.

#include <gtest/gtest.h>

#include "source/kernel/cpufreq.h"
#include "support/harness.h"
#include "support/recordingtree.h"

#include <sys/stat.h>

#include <vector>

namespace {

struct ListCase {
  const char *text;
  bool valid;
  std::vector<unsigned> numbers;
};

class ProcessorList : public testing::TestWithParam<ListCase> {};

TEST_P(ProcessorList, ReadsRangesAndSingleNumbers) {
  // The 42 planted beforehand shows what happens to the output. A rejected text must leave {42}
  // alone, and an accepted one must replace it, so "0" gives {0} and not {42, 0}.
  std::vector<unsigned> got = {42};
  EXPECT_EQ(parseProcessorList(GetParam().text, got), GetParam().valid) << GetParam().text;
  EXPECT_EQ(got, GetParam().valid ? GetParam().numbers : std::vector<unsigned>{42})
      << GetParam().text;
}

// "2,0-1" expects {0, 1, 2}, so the result is in rising order whatever the order of the text.
// 99999999999 is refused because it does not fit a 32-bit unsigned.
INSTANTIATE_TEST_SUITE_P(
    Lists, ProcessorList,
    testing::Values(ListCase{"0-14\n", true, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
                    ListCase{"0,3-5,9\n", true, {0, 3, 4, 5, 9}},
                    ListCase{"0\n", true, {0}},
                    ListCase{"2,0-1\n", true, {0, 1, 2}},
                    ListCase{"\n", true, {}}, // no processor offline
                    ListCase{"5-3\n", false, {}},
                    ListCase{"0-\n", false, {}},
                    ListCase{"a-b\n", false, {}},
                    ListCase{"0,,1\n", false, {}},
                    ListCase{"-1\n", false, {}},
                    ListCase{"99999999999\n", false, {}}));

TEST(ProcessorList, AHugeRangeIsCutAtTheKernelsLimit) {
  std::vector<unsigned> got;
  ASSERT_TRUE(parseProcessorList("0-8191\n", got));
  EXPECT_EQ(got.size(), MAX_PROCESSORS);
  // The upper end is the largest 32-bit unsigned. A loop running while i <= last would never
  // finish on it, so the text has to be refused rather than cut like the one above.
  EXPECT_FALSE(parseProcessorList("0-4294967295\n", got));
}

TEST(Frequencies, EachProcessorAgainstItsOwnMaximum) {
  vk::RecordingTree tree(vk::sysFixture("cpufreq"));
  std::vector<unsigned> processors = listProcessors(tree);
  ASSERT_EQ(processors, (std::vector<unsigned>{0, 1, 2, 3}));
  FrequencyReadings r = readFrequencies(tree, processors);
  // An ASSERT, because the loop below indexes four entries without a check of its own.
  ASSERT_EQ(r.processors.size(), 4u);
  struct Want {
    bool have;
    double current, max;
  } want[] = {{true, 2400000, 4800000},  // a performance core at half its clock
              {true, 3800000, 3800000},  // an efficient core at its top
              {false, 0, 0},             // no cpufreq for this one
              {true, 2400000, 4800000}}; // shares the first one's policy
  for (unsigned i = 0; i < 4; i++) {
    const ProcessorFrequency &f = r.processors[i];
    EXPECT_EQ(f.processor, i);
    EXPECT_EQ(f.haveFrequency, want[i].have) << "cpu" << i;
    EXPECT_EQ(f.currentKHz, want[i].current) << "cpu" << i;
    EXPECT_EQ(f.maxKHz, want[i].max) << "cpu" << i;
  }
  // One processor with a frequency is enough: cpu2 has none and the answer is still true.
  EXPECT_TRUE(r.any());
}

TEST(Frequencies, AMachineWithoutCpufreqHasNone) {
  vk::RecordingTree tree(vk::sysFixture("cpufreq-none"));
  FrequencyReadings r = readFrequencies(tree, listProcessors(tree));
  // Processors without a frequency keep their entries, so the size says nothing about cpufreq;
  // any() does.
  EXPECT_EQ(r.processors.size(), 2u);
  EXPECT_FALSE(r.any());
  EXPECT_EQ(frequencyPath(0), "/devices/system/cpu/cpu0/cpufreq/scaling_cur_freq");
}

TEST(Frequencies, WithoutAPresentListTheProcessorDirectoriesCount) {
  std::string root = vk::makeTempDir("cpufreq-nopresent");
  // mkdir makes one level at a time, so parents come before children. cpufreq and cpuidle start
  // like a processor directory but have no number after "cpu".
  for (const char *d : {"/devices", "/devices/system", "/devices/system/cpu",
                        "/devices/system/cpu/cpu0", "/devices/system/cpu/cpu10",
                        "/devices/system/cpu/cpu2", "/devices/system/cpu/cpufreq",
                        "/devices/system/cpu/cpuidle"})
    ASSERT_EQ(mkdir((root + d).c_str(), 0755), 0) << d;
  vk::RecordingTree tree(root);
  // Ordered by number: sorted as text, cpu10 would come before cpu2.
  EXPECT_EQ(listProcessors(tree), (std::vector<unsigned>{0, 2, 10}));
}

} // namespace
