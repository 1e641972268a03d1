#ifndef VORKELL_SOURCE_SENSORNAME_H
#define VORKELL_SOURCE_SENSORNAME_H

// Hardware-monitoring chips named as the sensors command names them:
// the chip's name, its bus and its address on that bus ("coretemp-isa-0000",
// "nvme-pci-0100", "lm75-i2c-0-48", "acpitz-acpi-0", "iwlwifi_1-virtual-0"),
// built from the hwmon class of sysfs by the rules of libsensors, which
// itself will not read a tree that is not the kernel's own.

#include <string>
#include <string_view>
#include <vector>

class SysfsTree;

enum class SensorBus { Isa, Pci, I2c, Spi, Virtual, Acpi, Hid, Mdio, Scsi };

struct ChipName {
  std::string prefix; // the chip's name file ("nvme")
  SensorBus bus = SensorBus::Virtual;
  int busNumber = 0;     // i2c, spi, hid, scsi: the adapter
  unsigned address = 0;  // the address on the bus
};

// The bus and address of a device from its name (the last part of its
// path: "0000:01:00.0", "coretemp.0", "0-0048") and its subsystem ("pci",
// "platform", "i2c", ...; "" for a kernel without subsystem links).  False
// for a device on no bus libsensors knows: the sensors command leaves it
// out.  isaAdapter tells whether i2c adapter busNumber is an ISA bridge.
bool classifyDevice(std::string_view deviceName, std::string_view subsystem,
                    ChipName &chip, bool isaAdapter = false);

// "nvme-pci-0100", "lm75-i2c-0-48": the name as the sensors command prints it.
std::string formatChipName(const ChipName &chip);

// One hwmon directory and its names.
struct HwmonChip {
  std::string dir;      // "/class/hwmon/hwmon3"
  std::string prefix;   // its name file
  std::string fullName; // as the sensors command names it, "" when it does not
};

// The chip of one hwmon directory: its name file (or that of its device,
// for older drivers), and its device link followed to the bus device it
// stands on.  A class device on the way (an NVMe controller, a power supply,
// a thermal zone) is followed on through its own device link; with no device
// at the end the chip is virtual.  False when it has no name.
bool readHwmonChip(SysfsTree &tree, const std::string &dir, HwmonChip &chip);

// Every hwmon chip under /class/hwmon in natural order.
std::vector<HwmonChip> listHwmonChips(SysfsTree &tree);

// The numbers N from 1 to MAX_SENSOR_NUMBER for which dir holds
// kindN_input ("temp", "fan"), in order.  The names are looked up one by
// one rather than listed: a chip's directory can hold more files than a
// listing takes (a many-core coretemp has five per core).
const unsigned MAX_SENSOR_NUMBER = 256;
std::vector<unsigned> sensorNumbers(SysfsTree &tree, const std::string &dir,
                                    const std::string &kind);

// The files of one temperature input and its limits (paths below /sys).
struct HwmonTemperature {
  std::string chip;  // the chip's full name, or its prefix without one
  std::string input; // ".../temp1_input"
  std::string max;   // "" when there is none
  std::string crit;  // "" when there is none
  std::string label; // the driver's label, "" when none
};

// The temperature that "chip/sensor" stands for.  chip is the name the
// sensors command prints ("nvme-pci-0200") or a chip's name file ("nvme",
// the first such chip); sensor is an input's name ("temp1"), its label
// ("Composite", "Package id 0"), or the beginning of an input's file name
// ("temp" takes the first temperature).  False when no chip or sensor fits
// (and for names without a slash, and thermal zones, which are not hwmon's).
bool findHwmonTemperature(SysfsTree &tree, std::string_view name,
                          HwmonTemperature &sensor);

#endif
