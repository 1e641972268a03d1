// The exporter's metrics gathered into the figures the meters draw: from a
// body a real exporter served over a fixture tree, and from hostile ones.

#include <gtest/gtest.h>

#include "source/host/exportermetrics.h"
#include "support/harness.h"

#include <cmath>

namespace {

using vk::Exposition;
using vk::parseExposition;

Exposition treeBody() {
  return parseExposition(vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics"));
}

TEST(ExporterMetrics, FromARealBody) {
  Exposition e = treeBody();
  double v = 0;
  ASSERT_TRUE(vk::hostClock(e, v));
  EXPECT_GT(v, 1.7e9);

  auto cpus = vk::processorSeconds(e);
  ASSERT_EQ(cpus.size(), 2u);
  // cpu0 5000 300 700 14000 60 0 30, cpu1 3000 100 500 16000 40 0 20 (hundredths)
  const double cpu0[] = {50, 3, 7, 140, 0.6, 0, 0.3, 0, 0, 0};
  for (int i = 0; i < vk::ProcessorSeconds::MODES; i++)
    EXPECT_DOUBLE_EQ(cpus[0].seconds[i], cpu0[i]) << i;
  EXPECT_EQ(cpus[1].cpu, 1);
  EXPECT_DOUBLE_EQ(cpus[1].seconds[3], 160);
  EXPECT_TRUE(cpus[1].haveIdle);

  auto mem = vk::memoryValues(e);
  auto find = [&](const char *key) {
    for (auto &m : mem)
      if (m.key == key)
        return m.bytes;
    return -1.0;
  };
  EXPECT_EQ(find("MemTotal"), 2048000.0 * 1024);
  EXPECT_EQ(find("SwapFree"), 768000.0 * 1024);
  EXPECT_EQ(find("Cached"), 256000.0 * 1024);

  ASSERT_TRUE(vk::sumOverNetworkDevices(e, "node_network_receive_bytes_total", v));
  EXPECT_EQ(v, 1000000 + 20000); // eth0 and wlan0; lo left out
  ASSERT_TRUE(vk::sumOverDisks(e, "node_disk_read_bytes_total", v));
  EXPECT_EQ(v, (400000.0 + 2000000) * 512); // sda and nvme0n1

  auto irqs = vk::interruptCounts(e);
  EXPECT_EQ(irqs.processors, 2);
  ASSERT_EQ(irqs.rows.size(), 4u); // 0, 1, 8, 24: NMI and LOC are no numbered lines
  EXPECT_EQ(irqs.rows[3].irq, 24);
  EXPECT_EQ(irqs.rows[3].counts, (std::vector<uint64_t>{5000, 7000}));
  EXPECT_EQ(irqs.rows[1].counts, (std::vector<uint64_t>{9, 3}));

  auto p = vk::pressureTotals(e);
  EXPECT_TRUE(p.cpu.haveWaiting);
  EXPECT_DOUBLE_EQ(p.cpu.waiting, 4.033792);
  EXPECT_TRUE(p.io.haveStalled);
  EXPECT_DOUBLE_EQ(p.io.stalled, 60.123456);
}

TEST(ExporterMetrics, PartitionsBesideTheirDisks) {
  struct {
    const char *disk, *part;
    bool partition;
  } cases[] = {
      {"sda", "sda1", true},       {"sda", "sda10", true},     {"nvme0n1", "nvme0n1p2", true},
      {"mmcblk0", "mmcblk0p1", true}, {"sda", "sdb", false},   {"sda", "sda", false},
      {"nvme0n1", "nvme0n12", false}, {"sd", "sda1", false},   {"sda", "sda1x", false},
      {"md", "md0", true},         {"sda", "sdap1", false},     {"", "1", false},
  };
  for (auto &c : cases)
    EXPECT_EQ(vk::isPartitionOf(c.disk, c.part), c.partition) << c.disk << " " << c.part;

  // A partition counts in its disk when the disk is listed, else on its own.
  Exposition e = parseExposition("d{device=\"sda\"} 10\nd{device=\"sda2\"} 4\n"
                                 "d{device=\"sda10\"} 3\nd{device=\"nvme0n1p1\"} 7\n"
                                 "d{device=\"dm-0\"} 5\n");
  double sum = 0;
  ASSERT_TRUE(vk::sumOverDisks(e, "d", sum));
  EXPECT_EQ(sum, 10 + 7 + 5);
}

// Values no counter has, labels that are no numbers, repeated samples: the
// figures stay finite and the bad samples count as absent.
TEST(ExporterMetrics, HostileValues) {
  Exposition e = parseExposition(
      "node_time_seconds NaN\n"
      "node_load1 -1\n"
      "node_cpu_seconds_total{cpu=\"0\",mode=\"idle\"} +Inf\n"
      "node_cpu_seconds_total{cpu=\"0\",mode=\"user\"} 5\n"
      "node_cpu_seconds_total{cpu=\"x\",mode=\"idle\"} 5\n"
      "node_cpu_seconds_total{cpu=\"99999999\",mode=\"idle\"} 5\n"
      "node_cpu_seconds_total{cpu=\"1\",mode=\"dreaming\"} 5\n"
      "node_cpu_guest_seconds_total{cpu=\"7\",mode=\"user\"} 5\n"
      "node_memory_MemTotal_bytes 1e308\n"
      "node_memory_MemTotal_bytes 7\n"
      "node_memory_MemFree_bytes 7\n"
      "node_memory_Odd 3\n"
      "node_memory__bytes 3\n"
      "node_network_receive_bytes_total{device=\"eth0\"} 1e300\n"
      "node_network_receive_bytes_total{device=\"eth1\"} 1e300\n"
      "node_network_receive_bytes_total 5\n"
      "node_interrupts_total{cpu=\"0\",type=\"NMI\"} 5\n"
      "node_interrupts_total{cpu=\"0\",type=\"70000\"} 5\n"
      "node_interrupts_total{cpu=\"0\",type=\"3\"} 1e30\n"
      "node_interrupts_total{cpu=\"0\",type=\"4\"} -3\n");
  double v = 0;
  EXPECT_FALSE(vk::hostClock(e, v));
  EXPECT_FALSE(vk::exporterValue(e, "node_load1", v));
  auto cpus = vk::processorSeconds(e);
  ASSERT_EQ(cpus.size(), 1u);
  EXPECT_FALSE(cpus[0].haveIdle);
  EXPECT_EQ(cpus[0].seconds[0], 5);
  auto mem = vk::memoryValues(e);
  // 1e308 is beyond any memory, and its repeat is dropped with the rest.
  ASSERT_EQ(mem.size(), 1u);
  EXPECT_EQ(mem[0].key, "MemFree");
  EXPECT_EQ(mem[0].bytes, 7);
  ASSERT_TRUE(vk::sumOverNetworkDevices(e, "node_network_receive_bytes_total", v));
  EXPECT_TRUE(std::isfinite(v));
  auto irqs = vk::interruptCounts(e);
  EXPECT_TRUE(irqs.rows.empty());
}

// However many lines and processors a host names, the table stays small.
TEST(ExporterMetrics, InterruptTableBounded) {
  std::string text;
  for (int irq = 0; irq < 3000; irq++)
    text += "node_interrupts_total{cpu=\"" + std::to_string(irq == 0 ? 8191 : 0) +
            "\",type=\"" + std::to_string(irq) + "\"} 1\n";
  auto irqs = vk::interruptCounts(parseExposition(text));
  EXPECT_EQ(irqs.processors, 8192);
  EXPECT_LE(irqs.rows.size() * irqs.processors, 1u << 20);
  EXPECT_EQ(irqs.rows.front().counts[8191], 1u);
}

} // namespace
