// The tree the sysfs scanners read: one-value files, bounded listings in
// natural order, and links resolved inside the tree only.

#include <gtest/gtest.h>

#include "source/kernel/sysfstree.h"
#include "support/harness.h"
#include "support/recordingtree.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both parsers run on each text, as their ranges differ: 18446744073709551615 is the largest
// 64-bit count but too large for a signed integer, and -1500000 is an integer but no count.
TEST(SysfsValues, CountsAndIntegers) {
  struct Case {
    const char *text;
    bool isCount;
    uint64_t count;
    bool isInteger;
    int64_t integer;
  } cases[] = {
      {"2400000\n", true, 2400000, true, 2400000},
      {"  40 \n", true, 40, true, 40},
      {"0\n", true, 0, true, 0},
      {"18446744073709551615\n", true, 18446744073709551615ull, false, 0},
      {"18446744073709551616\n", false, 0, false, 0},
      {"-1500000\n", false, 0, true, -1500000},
      {"7\nsecond line\n", true, 7, true, 7},
      {"", false, 0, false, 0},
      {"\n", false, 0, false, 0},
      {"-\n", false, 0, false, 0},
      {"+5\n", false, 0, false, 0},
      {"12 34\n", false, 0, false, 0},
      {"1.5\n", false, 0, false, 0},
      {"<unknown>\n", false, 0, false, 0},
      {"0x10\n", false, 0, false, 0},
  };
  for (const Case &c : cases) {
    // 99 is the expected value of no row, so finding it afterwards shows that a refused text
    // leaves the output untouched.
    uint64_t count = 99;
    int64_t integer = 99;
    EXPECT_EQ(parseSysfsCount(c.text, count), c.isCount) << '"' << c.text << '"';
    EXPECT_EQ(count, c.isCount ? c.count : 99) << '"' << c.text << '"';
    EXPECT_EQ(parseSysfsInteger(c.text, integer), c.isInteger) << '"' << c.text << '"';
    EXPECT_EQ(integer, c.isInteger ? c.integer : 99) << '"' << c.text << '"';
  }
  // Only the ends of the first line are trimmed; the spaces inside stay.
  EXPECT_EQ(sysfsWord("  Package id 0 \nmore"), "Package id 0");
}

TEST(SysfsTree, ListsInNaturalOrderAndAtMostItsLimit) {
  std::string root = vk::makeTempDir("tree-list");
  // More entries than the limit, so the listing has to be cut.
  for (int i = 0; i < 300; i++)
    vk::writeFile(root + "/class/hwmon/hwmon" + std::to_string(i) + "/name", "x\n");
  vk::RecordingTree tree(root);
  std::vector<std::string> names = tree.list("/class/hwmon");
  ASSERT_EQ(names.size(), SysfsTree::MAX_ENTRIES);
  for (size_t i = 1; i < names.size(); i++) {
    unsigned a, b;
    // Compared as numbers, since plain text order would put hwmon10 before hwmon2.
    ASSERT_TRUE(isNumbered(names[i - 1], "hwmon", a) && isNumbered(names[i], "hwmon", b));
    EXPECT_LT(a, b);
  }
  EXPECT_TRUE(tree.list("/class/none").empty());
}

TEST(SysfsTree, LinksResolveToPathsInsideTheTree) {
  std::string root = vk::makeTempDir("tree-links");
  vk::writeFile(root + "/devices/pci0000:00/0000:00:01.1/0000:01:00.0/vendor", "0x144d\n");
  // symlink() does not create the directory it links in, so this one has to exist first.
  ASSERT_EQ(mkdir((root + "/bus").c_str(), 0755), 0);
  // A relative target starts at the link's own directory: from /bus, ".." is the tree's root. The
  // resolved path is given from that root, without the temporary directory in front.
  ASSERT_EQ(symlink("../devices/pci0000:00/0000:00:01.1/0000:01:00.0",
                    (root + "/bus/nvme0").c_str()), 0);
  ASSERT_EQ(symlink("/", (root + "/bus/outside").c_str()), 0);
  // symlink() does not look at its target, so this succeeds and only resolving fails.
  ASSERT_EQ(symlink("../nowhere", (root + "/bus/dangling").c_str()), 0);
  vk::RecordingTree tree(root);
  EXPECT_EQ(tree.resolve("/bus/nvme0"), "/devices/pci0000:00/0000:00:01.1/0000:01:00.0");
  EXPECT_EQ(tree.resolve("/bus/outside"), "");
  EXPECT_EQ(tree.resolve("/bus/dangling"), "");
  EXPECT_EQ(tree.resolve("/devices"), ""); // no link
  // Here the link is in the middle of the path and is followed; resolve() wants the path itself to
  // be a link.
  EXPECT_TRUE(tree.exists("/bus/nvme0/vendor"));
  uint64_t v;
  EXPECT_FALSE(tree.readCount("/bus/nvme0/vendor", v)); // hexadecimal is no count
  std::string word;
  ASSERT_TRUE(tree.readWord("/bus/nvme0/vendor", word));
  EXPECT_EQ(word, "0x144d");
}

TEST(SysfsTree, NumberedNames) {
  unsigned n = 7;
  EXPECT_TRUE(isNumbered("card12", "card", n));
  EXPECT_EQ(n, 12u);
  // The whole rest of the name must be digits, and at least one. Ten digits are refused even
  // though 1234567890 would fit in 32 bits.
  for (const char *name : {"card", "card0-DP-1", "cards", "renderD128", "card1234567890"})
    EXPECT_FALSE(isNumbered(name, "card", n)) << name;
}

} // namespace
