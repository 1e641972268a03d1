// Hardware-monitoring chips named as the sensors command names them, and
// temperatures found by those names, over a tree laid out as sysfs lays
// it out: class entries and device links as symbolic links.

#include <gtest/gtest.h>

#include "source/kernel/sensorname.h"
#include "source/label.h"
#include "support/harness.h"
#include "support/recordingtree.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Checks the way from a sysfs device to a chip name, and from such a name back to a temperature's
// files. classifyDevice completes a ChipName from the device and subsystem names, and
// formatChipName turns it into text. listHwmonChips gives the chips of a tree their full names,
// and findHwmonTemperature takes "chip/sensor" and fills in paths that start at the tree's root,
// so they are read through the same tree. The last parts test fitLabel, which shortens a label to
// a column width, and a chip directory with hundreds of files.
struct ClassifyCase {
  const char *device, *subsystem, *prefix;
  const char *name; // "" when the sensors command leaves the device out
};

class Classify : public testing::TestWithParam<ClassifyCase> {};

// The prefix is set first because classifyDevice gets no other word of it: the call adds bus and
// address, and formatChipName joins all three.
TEST_P(Classify, NamesTheChipByItsBusAndAddress) {
  const ClassifyCase &c = GetParam();
  ChipName chip;
  chip.prefix = c.prefix;
  bool known = classifyDevice(c.device, c.subsystem, chip);
  // For a device left out the call must return false, and nothing is then expected of what the
  // chip holds.
  ASSERT_EQ(known, *c.name != 0);
  if (known) {
    EXPECT_EQ(formatChipName(chip), c.name);
  }
}

// Addresses are printed in hexadecimal, while platform instances are decimal: 2624 becomes 0a40
// and 656 becomes 0290. For 0001:02:1f.7 the sum is 0x10000 + 0x200 + 0xf8 + 7 = 0x102ff, so a
// domain other than 0 gives a fifth digit.
INSTANTIATE_TEST_SUITE_P(
    Devices, Classify,
    testing::Values(
        // PCI: (domain << 16) + (bus << 8) + (slot << 3) + function.
        ClassifyCase{"0000:01:00.0", "pci", "nvme", "nvme-pci-0100"},
        ClassifyCase{"0000:00:18.3", "pci", "k10temp", "k10temp-pci-00c3"},
        ClassifyCase{"0000:03:00.0", "pci", "amdgpu", "amdgpu-pci-0300"},
        ClassifyCase{"0001:02:1f.7", "pci", "nvme", "nvme-pci-102ff"},
        // Platform devices count as ISA, the instance being the address.
        ClassifyCase{"coretemp.0", "platform", "coretemp", "coretemp-isa-0000"},
        ClassifyCase{"it87.2624", "platform", "it8728", "it8728-isa-0a40"},
        ClassifyCase{"thinkpad_hwmon", "platform", "thinkpad", "thinkpad-isa-0000"},
        ClassifyCase{"nct6775.656", "of_platform", "nct6798", "nct6798-isa-0290"},
        ClassifyCase{"0-0048", "i2c", "lm75", "lm75-i2c-0-48"},
        ClassifyCase{"12-004c", "i2c", "lm90", "lm90-i2c-12-4c"},
        ClassifyCase{"9191-0290", "i2c", "w83627hf", "w83627hf-isa-0290"},
        ClassifyCase{"LNXTHERM:00", "acpi", "acpitz", "acpitz-acpi-0"},
        ClassifyCase{"PNP0C0A:00", "acpi", "BAT0", "BAT0-acpi-0"},
        ClassifyCase{"spi0.1", "spi", "max31722", "max31722-spi-0-1"},
        ClassifyCase{"0003:046D:C52B.0009", "hid", "corsaircpro", "corsaircpro-hid-3-9"},
        ClassifyCase{"stmmac-0:01", "mdio_bus", "phy", "phy-mdio-1"},
        ClassifyCase{"0:0:0:0", "scsi", "drivetemp", "drivetemp-scsi-0-0"},
        // Kernels before subsystem links: the device's name tells.
        ClassifyCase{"0000:01:00.0", "", "nvme", "nvme-pci-0100"},
        ClassifyCase{"0-0048", "", "lm75", "lm75-i2c-0-48"},
        ClassifyCase{"w83627hf.656", "", "w83627hf", "w83627hf-isa-0290"},
        // Buses the sensors command does not know, and names that do not
        // fit their bus.
        ClassifyCase{"1-1:1.0", "usb", "x", ""},
        ClassifyCase{"nvme0", "nvme", "nvme", ""},
        ClassifyCase{"coretemp.0", "pci", "x", ""},
        ClassifyCase{"0000:01:00", "pci", "x", ""},
        ClassifyCase{"host0", "scsi", "x", ""}));

// The client looks like any I2C device, and by its own name alone would be on bus 9. What differs
// is the name of its adapter, "ISA main adapter", which must turn the result into isa-0290.
TEST(ChipNames, AnI2cClientOnAnIsaBridgeIsOnTheIsaBus) {
  std::string root = vk::makeTempDir("isa-bridge");
  std::string client = root + "/devices/platform/i2c-isa/i2c-9/9-0290";
  vk::writeFile(root + "/devices/platform/i2c-isa/i2c-9/name", "ISA main adapter\n");
  vk::writeFile(client + "/name", "w83781d\n");
  vk::writeFile(client + "/temp1_input", "41000\n");
  // Written for the sake of its directory: the mkdir below makes one level only and needs /bus/i2c
  // to be there.
  vk::writeFile(root + "/bus/i2c/drivers_autoprobe", "");
  // This chip directory gets no name and no temperature files of its own, so both have to be found
  // through its device link.
  vk::writeFile(root + "/class/hwmon/hwmon0/uevent", "");
  ASSERT_EQ(symlink("../../../bus/i2c", (client + "/subsystem").c_str()), 0);
  ASSERT_EQ(mkdir((root + "/bus/i2c/devices").c_str(), 0755), 0);
  // Leads from the bus number to the adapter's directory, where the name file is. A relative
  // target counts from the directory holding the link, so three steps up from /bus/i2c/devices
  // reach the root.
  ASSERT_EQ(symlink("../../../devices/platform/i2c-isa/i2c-9",
                    (root + "/bus/i2c/devices/i2c-9").c_str()), 0);
  ASSERT_EQ(symlink("../../../devices/platform/i2c-isa/i2c-9/9-0290",
                    (root + "/class/hwmon/hwmon0/device").c_str()), 0);
  vk::RecordingTree tree(root);
  std::vector<HwmonChip> chips = listHwmonChips(tree);
  ASSERT_EQ(chips.size(), 1u);
  EXPECT_EQ(chips[0].fullName, "w83781d-isa-0290");
  HwmonTemperature s;
  EXPECT_TRUE(findHwmonTemperature(tree, "w83781d-isa-0290/temp1", s));
  // The path goes through the device link as it stands, neither resolved to /devices nor preceded
  // by the temporary directory.
  EXPECT_EQ(s.input, "/class/hwmon/hwmon0/device/temp1_input");
}

TEST(ChipNames, EveryHwmonChipOfATreeIsNamedAsTheSensorsCommandNamesIt) {
  vk::RecordingTree tree(vk::sysFixture("nvme-two"));
  std::vector<std::pair<std::string, std::string>> got;
  for (const HwmonChip &chip : listHwmonChips(tree))
    got.push_back({chip.dir, chip.fullName});
  std::vector<std::pair<std::string, std::string>> want = {
      // A thermal zone's chip hangs on the zone, the zone on its ACPI device.
      {"/class/hwmon/hwmon0", "acpitz-acpi-0"},
      // NVMe chips hang on the controller, the controller on its PCI function.
      {"/class/hwmon/hwmon1", "nvme-pci-0100"},
      {"/class/hwmon/hwmon2", "nvme-pci-0200"},
      {"/class/hwmon/hwmon3", "coretemp-isa-0000"},
      {"/class/hwmon/hwmon4", "amdgpu-pci-0300"},
      // A zone with no device of its own is virtual.
      {"/class/hwmon/hwmon5", "iwlwifi_1-virtual-0"},
      // An older driver: its name in the device's directory.
      {"/class/hwmon/hwmon6", "lm75-i2c-0-48"}};
  // Comparing the whole list also fixes its order, hwmon0 to hwmon6, and fails on a chip too many.
  EXPECT_EQ(got, want);
}

// One name to look up and what must come back. Here max and crit are paths like input, not limits,
// while label is the text itself; each is "" where the sensor has none.
struct FindCase {
  const char *name;
  const char *input; // below /sys, "" when nothing is found
  const char *max, *crit, *label, *chip;
};

// The plain tests below share this name without deriving from the class. They do not clash, since
// the parameterized ones are registered as Names/FindTemperature.
class FindTemperature : public testing::TestWithParam<FindCase> {};


TEST_P(FindTemperature, TakesTheSensorTheNameStandsFor) {
  const FindCase &c = GetParam();
  vk::RecordingTree tree(vk::sysFixture("nvme-two"));
  HwmonTemperature s;
  bool found = findHwmonTemperature(tree, c.name, s);
  // Stops here on a mismatch, as the fields mean something only after a successful search.
  ASSERT_EQ(found, *c.input != 0);
  if (!found)
    return;
  EXPECT_EQ(s.input, c.input);
  EXPECT_EQ(s.max, c.max);
  EXPECT_EQ(s.crit, c.crit);
  EXPECT_EQ(s.label, c.label);
  EXPECT_EQ(s.chip, c.chip);
}

// A label's number need not be the file's: "Sensor 2" is temp3. A bare "temp" takes temp1, and
// labels match by case, so "composite" finds nothing where "Composite" does.
INSTANTIATE_TEST_SUITE_P(
    Names, FindTemperature,
    testing::Values(
        // Two chips called nvme: each reached by its own name.
        FindCase{"nvme-pci-0100/temp1", "/class/hwmon/hwmon1/temp1_input",
                 "/class/hwmon/hwmon1/temp1_max", "/class/hwmon/hwmon1/temp1_crit",
                 "Composite", "nvme-pci-0100"},
        FindCase{"nvme-pci-0200/temp1", "/class/hwmon/hwmon2/temp1_input",
                 "/class/hwmon/hwmon2/temp1_max", "/class/hwmon/hwmon2/temp1_crit",
                 "Composite", "nvme-pci-0200"},
        FindCase{"nvme-pci-0200/Composite", "/class/hwmon/hwmon2/temp1_input",
                 "/class/hwmon/hwmon2/temp1_max", "/class/hwmon/hwmon2/temp1_crit",
                 "Composite", "nvme-pci-0200"},
        FindCase{"nvme-pci-0200/Sensor 2", "/class/hwmon/hwmon2/temp3_input", "", "",
                 "Sensor 2", "nvme-pci-0200"},
        // Today's form still takes the first chip of the name.
        FindCase{"nvme/temp1", "/class/hwmon/hwmon1/temp1_input",
                 "/class/hwmon/hwmon1/temp1_max", "/class/hwmon/hwmon1/temp1_crit",
                 "Composite", "nvme-pci-0100"},
        FindCase{"nvme/Sensor 1", "/class/hwmon/hwmon1/temp2_input", "", "", "Sensor 1",
                 "nvme-pci-0100"},
        // Labels with blanks, as the sensors command prints them.
        FindCase{"coretemp-isa-0000/Package id 0", "/class/hwmon/hwmon3/temp1_input",
                 "/class/hwmon/hwmon3/temp1_max", "/class/hwmon/hwmon3/temp1_crit",
                 "Package id 0", "coretemp-isa-0000"},
        FindCase{"coretemp/Core 0", "/class/hwmon/hwmon3/temp2_input", "", "", "Core 0",
                 "coretemp-isa-0000"},
        FindCase{"coretemp/temp", "/class/hwmon/hwmon3/temp1_input",
                 "/class/hwmon/hwmon3/temp1_max", "/class/hwmon/hwmon3/temp1_crit",
                 "Package id 0", "coretemp-isa-0000"},
        FindCase{"acpitz-acpi-0/temp1", "/class/hwmon/hwmon0/temp1_input", "",
                 "/class/hwmon/hwmon0/temp1_crit", "", "acpitz-acpi-0"},
        FindCase{"amdgpu-pci-0300/edge", "/class/hwmon/hwmon4/temp1_input", "", "", "edge",
                 "amdgpu-pci-0300"},
        FindCase{"iwlwifi_1-virtual-0/temp1", "/class/hwmon/hwmon5/temp1_input", "", "", "",
                 "iwlwifi_1-virtual-0"},
        FindCase{"lm75-i2c-0-48/temp1", "/class/hwmon/hwmon6/device/temp1_input",
                 "/class/hwmon/hwmon6/device/temp1_max", "", "", "lm75-i2c-0-48"},
        // Nothing there by that name.
        FindCase{"nvme-pci-0300/temp1", "", "", "", "", ""},
        FindCase{"nvme-pci-0100/Sensor 9", "", "", "", "", ""},
        FindCase{"nvme-pci-0100/temp9", "", "", "", "", ""},
        FindCase{"nvme-pci-0100/composite", "", "", "", "", ""},
        FindCase{"nvme-pci-0100/", "", "", "", "", ""},
        FindCase{"/temp1", "", "", "", "", ""},
        FindCase{"temp1", "", "", "", "", ""},
        FindCase{"zone/acpitz", "", "", "", "", ""}));

// Both drives have the same prefix and label, so only differing values show that the paths were
// not mixed up. The kernel gives millidegrees: 35850 is 35.85 degrees Celsius.
TEST(FindTemperature, TheTwoDrivesReadTheirOwnValues) {
  vk::RecordingTree tree(vk::sysFixture("nvme-two"));
  HwmonTemperature first, second;
  ASSERT_TRUE(findHwmonTemperature(tree, "nvme-pci-0100/Composite", first));
  ASSERT_TRUE(findHwmonTemperature(tree, "nvme-pci-0200/Composite", second));
  uint64_t a = 0, b = 0;
  ASSERT_TRUE(tree.readCount(first.input, a));
  ASSERT_TRUE(tree.readCount(second.input, b));
  EXPECT_EQ(a, 35850u);
  EXPECT_EQ(b, 52850u);
}

// A missing /class/hwmon is an ordinary answer, not an error: no chips and nothing found.
TEST(FindTemperature, ATreeWithoutHwmonHasNone) {
  vk::RecordingTree tree(vk::makeTempDir("no-hwmon"));
  HwmonTemperature s;
  EXPECT_FALSE(findHwmonTemperature(tree, "nvme-pci-0100/temp1", s));
  EXPECT_TRUE(listHwmonChips(tree).empty());
}

struct FitCase {
  const char *label;
  size_t columns;
  const char *fitted;
};

class FitLabel : public testing::TestWithParam<FitCase> {};

// Columns count characters here, and the result may be shorter than the column but never longer.
TEST_P(FitLabel, CutsAtAWordWhereTheColumnAllows) {
  EXPECT_EQ(fitLabel(GetParam().label, GetParam().columns), GetParam().fitted);
}

// "Package id 0" has 12 characters. At 11 the cut leaves a trailing blank, which goes; at 9 it
// falls inside "id", so the text goes back to "Package". Blanks around the label are dropped
// before measuring, which lets "  Core 0 " fit in 6.
INSTANTIATE_TEST_SUITE_P(
    Labels, FitLabel,
    testing::Values(FitCase{"Package id 0", 12, "Package id 0"},
                    FitCase{"Package id 0", 20, "Package id 0"},
                    FitCase{"Package id 0", 11, "Package id"},
                    FitCase{"Package id 0", 10, "Package id"},
                    FitCase{"Package id 0", 9, "Package"},
                    FitCase{"Package id 0", 7, "Package"},
                    // A first word too long for the column is cut in it.
                    FitCase{"Package id 0", 5, "Packa"},
                    FitCase{"Composite", 5, "Compo"},
                    FitCase{"Sensor  1", 8, "Sensor"},
                    FitCase{"  Core 0 ", 6, "Core 0"},
                    FitCase{"", 5, ""}));

} // namespace

namespace {

// A many-core processor's chip holds more files than a listing takes.
TEST(FindTemperature, EveryCoreOfAManyCoreChipIsReached) {
  std::string root = vk::makeTempDir("coretemp-many");
  std::string dir = root + "/class/hwmon/hwmon0";
  vk::writeFile(dir + "/name", "coretemp\n");
  // Five files for each of 96 cores and the name file make 481. Numbering starts at temp2, so core
  // 95 is temp97 and there is no temp1.
  for (int core = 0; core < 96; core++) {
    std::string stem = dir + "/temp" + std::to_string(core + 2);
    vk::writeFile(stem + "_input", std::to_string(40000 + core) + "\n");
    vk::writeFile(stem + "_label", "Core " + std::to_string(core) + "\n");
    vk::writeFile(stem + "_max", "100000\n");
    vk::writeFile(stem + "_crit", "100000\n");
    vk::writeFile(stem + "_crit_alarm", "0\n");
  }
  vk::RecordingTree tree(root);
  // The premise of the test: with fewer files than a capped scan of 256 names returns, the
  // searches below would prove nothing.
  ASSERT_GT(tree.list("/class/hwmon/hwmon0").size(), 255u);
  // Without a device link the chip is virtual. The names cover full and short chip names, label
  // and file name, and both ends of the numbering.
  for (const char *name : {"coretemp-virtual-0/Core 95", "coretemp/Core 0", "coretemp/temp97"}) {
    // A new result for each name, so that a path left by the previous search cannot pass for this
    // one's.
    HwmonTemperature s;
    ASSERT_TRUE(findHwmonTemperature(tree, name, s)) << name;
    // The limit's file must be found as well as the input, even for a core far down the directory.
    EXPECT_EQ(s.crit.empty(), false) << name;
  }
  HwmonTemperature s;
  ASSERT_TRUE(findHwmonTemperature(tree, "coretemp/Core 95", s));
  EXPECT_EQ(s.input, "/class/hwmon/hwmon0/temp97_input");
}

} // namespace
