/*
 * Builds chip names from the hwmon class of sysfs and finds the files behind a "chip/sensor" name.
 * readHwmonChip takes a chip's prefix, classifyChain follows the device links to a device on a
 * bus, classifyDevice reads bus and address out of that device's name, and formatChipName joins
 * the parts. findHwmonTemperature lists the chips this way on each call, picks by full name or
 * prefix and hands the chip's directory to searchDir, which fills the result through takeInput.
 * Nothing is kept here between calls.
 */
#include "source/kernel/sensorname.h"

#include "source/kernel/sysfstree.h"

#include <cstdio>

namespace {

// Scanning in the manner of the C library's %x and %d: digits of the base,
// at least one; the position moves past them.
bool scanNumber(std::string_view s, size_t &p, int base, unsigned long &value) {
  size_t start = p;
  unsigned long v = 0;
  while (p < s.size()) {
    char c = s[p];
    int d = c >= '0' && c <= '9'                ? c - '0'
            : base == 16 && c >= 'a' && c <= 'f' ? c - 'a' + 10
            : base == 16 && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
    if (d < 0)
      break;
    // Tested before the next digit is added, so with a 64-bit unsigned long the value cannot wrap
    // and an overlong run of digits fails. Nine hexadecimal digits still pass: a result can be
    // wider than 32 bits.
    if (v > 0xFFFFFFFFul)
      return false;
    v = v * base + d;
    p++;
  }
  if (p == start)
    return false;
  value = v;
  return true;
}

bool expect(std::string_view s, size_t &p, char c) {
  if (p >= s.size() || s[p] != c)
    return false;
  p++;
  return true;
}

// "N-ADDR": an i2c client, bus number and hexadecimal address.
bool scanI2c(std::string_view s, unsigned long &bus, unsigned long &address) {
  // The bus is decimal and the address hexadecimal: "0-0048" gives bus 0 and address 0x48. Text
  // after the address is not looked at.
  size_t p = 0;
  return scanNumber(s, p, 10, bus) && bus <= 32767 && expect(s, p, '-') &&
         scanNumber(s, p, 16, address);
}

// "spiN.M".
bool scanSpi(std::string_view s, unsigned long &bus, unsigned long &address) {
  size_t p = 3;
  return s.compare(0, 3, "spi") == 0 && scanNumber(s, p, 10, bus) && bus <= 32767 &&
         expect(s, p, '.') && scanNumber(s, p, 10, address);
}

// Four hexadecimal numbers "a:b:c.d" (PCI: domain, bus, slot, function;
// HID: bus, vendor, product, instance).
bool scanFour(std::string_view s, unsigned long n[4]) {
  size_t p = 0;
  return scanNumber(s, p, 16, n[0]) && expect(s, p, ':') && scanNumber(s, p, 16, n[1]) &&
         expect(s, p, ':') && scanNumber(s, p, 16, n[2]) && expect(s, p, '.') &&
         scanNumber(s, p, 16, n[3]);
}

// A platform device "name.N" (letters, digits and underscores, then the
// instance): the instance is the ISA address; any other form is address 0.
unsigned platformAddress(std::string_view s) {
  // "name.656" gives 656, which formatChipName prints as "-isa-0290". A character outside the set,
  // such as a hyphen, stops the scan before the dot and gives 0.
  size_t p = 0;
  while (p < s.size() && ((s[p] >= 'a' && s[p] <= 'z') || (s[p] >= '0' && s[p] <= '9') ||
                          s[p] == '_'))
    p++;
  unsigned long n;
  if (p == 0 || !expect(s, p, '.') || !scanNumber(s, p, 10, n))
    return 0;
  return (unsigned)n;
}

} // namespace

bool classifyDevice(std::string_view name, std::string_view subsystem, ChipName &chip,
                    bool isaAdapter) {
  // Without a subsystem the i2c, spi and PCI forms are tried in turn and the platform branch takes
  // whatever is left; it must stay after them, since it then accepts any name. chip is written
  // only when the result is true.
  bool any = subsystem.empty();
  unsigned long a, b, n[4];
  if ((any || subsystem == "i2c") && scanI2c(name, a, b)) {
    // Bus 9191 is how old kernels showed the ISA bus through i2c.
    bool isa = a == 9191 || isaAdapter;
    chip.bus = isa ? SensorBus::Isa : SensorBus::I2c;
    chip.busNumber = isa ? 0 : (int)a;
    chip.address = (unsigned)b;
  } else if ((any || subsystem == "spi") && scanSpi(name, a, b)) {
    chip.bus = SensorBus::Spi;
    chip.busNumber = (int)a;
    chip.address = (unsigned)b;
  } else if ((any || subsystem == "pci") && scanFour(name, n)) {
    chip.bus = SensorBus::Pci;
    chip.busNumber = 0;
    // The slot fills the five bits above the function's three, with the bus from bit 8 and the
    // domain from bit 16: "0000:01:00.0" gives 0x0100 and "0000:00:1f.3" gives 0x00fb.
    chip.address = (unsigned)((n[0] << 16) + (n[1] << 8) + (n[2] << 3) + n[3]);
  } else if (any || subsystem == "platform" || subsystem == "of_platform") {
    chip.bus = SensorBus::Isa;
    chip.busNumber = 0;
    chip.address = platformAddress(name);
  } else if (subsystem == "acpi") {
    chip.bus = SensorBus::Acpi;
    chip.busNumber = 0;
    chip.address = 0;
  } else if (subsystem == "hid" && scanFour(name, n)) {
    chip.bus = SensorBus::Hid;
    chip.busNumber = (int)(n[0] & 0x7FFF);
    chip.address = (unsigned)n[3];
  } else if (subsystem == "mdio_bus") {
    // Without a colon find gives npos and p wraps to 0, but the test of colon below keeps p from
    // being used. The address is then 0, as it is when no hexadecimal number follows the colon.
    size_t colon = name.find(':'), p = colon + 1;
    unsigned long addr;
    chip.bus = SensorBus::Mdio;
    chip.busNumber = 0;
    chip.address = colon != std::string_view::npos && colon > 0 &&
                           scanNumber(name, p, 16, addr)
                       ? (unsigned)addr
                       : 0;
  } else if (subsystem == "scsi") {
    // All four numbers of "host:channel:target:lun" must be there, though only host and lun are
    // kept: "2:0:0:0" ends in "-scsi-2-0".
    size_t p = 0;
    unsigned long host, channel, target, lun;
    if (!(scanNumber(name, p, 10, host) && host <= 32767 && expect(name, p, ':') &&
          scanNumber(name, p, 10, channel) && expect(name, p, ':') &&
          scanNumber(name, p, 10, target) && expect(name, p, ':') &&
          scanNumber(name, p, 16, lun)))
      return false;
    chip.bus = SensorBus::Scsi;
    chip.busNumber = (int)host;
    chip.address = (unsigned)lun;
  } else {
    return false;
  }
  return true;
}

std::string formatChipName(const ChipName &c) {
  char buf[64];
  const char *p = c.prefix.c_str();
  switch (c.bus) {
  case SensorBus::Isa:
    std::snprintf(buf, sizeof buf, "-isa-%04x", c.address);
    break;
  case SensorBus::Pci:
    std::snprintf(buf, sizeof buf, "-pci-%04x", c.address);
    break;
  case SensorBus::I2c:
    std::snprintf(buf, sizeof buf, "-i2c-%d-%02x", c.busNumber, c.address);
    break;
  case SensorBus::Spi:
    std::snprintf(buf, sizeof buf, "-spi-%d-%x", c.busNumber, c.address);
    break;
  case SensorBus::Virtual:
    std::snprintf(buf, sizeof buf, "-virtual-%x", c.address);
    break;
  case SensorBus::Acpi:
    std::snprintf(buf, sizeof buf, "-acpi-%x", c.address);
    break;
  case SensorBus::Hid:
    std::snprintf(buf, sizeof buf, "-hid-%d-%x", c.busNumber, c.address);
    break;
  case SensorBus::Mdio:
    std::snprintf(buf, sizeof buf, "-mdio-%x", c.address);
    break;
  case SensorBus::Scsi:
    std::snprintf(buf, sizeof buf, "-scsi-%d-%x", c.busNumber, c.address);
    break;
  }
  return p + std::string(buf);
}

static std::string lastPart(const std::string &path) {
  return path.substr(path.rfind('/') + 1);
}

// Whether i2c adapter n is an ISA bridge: its name begins "ISA ".
static bool isaAdapter(SysfsTree &tree, int n) {
  std::string name, number = std::to_string(n);
  // Older kernels give the adapter's name in its device directory.
  return (tree.readWord("/class/i2c-adapter/i2c-" + number + "/device/name", name) ||
          tree.readWord("/class/i2c-adapter/i2c-" + number + "/name", name) ||
          tree.readWord("/bus/i2c/devices/i2c-" + number + "/name", name)) &&
         name.compare(0, 4, "ISA ") == 0;
}

// The bus and address of the device at dev (a path below /sys), following
// class devices to the device they belong to.
static bool classifyChain(SysfsTree &tree, std::string dev, ChipName &chip) {
  // An NVMe chip takes two turns: the controller's subsystem lies under /class, so its device link
  // is followed, and the device there, "0000:01:00.0" on the pci bus, gives address 0x0100. An
  // empty dev, at the start or after a class device, ends the loop and makes the chip virtual.
  for (int i = 0; i < SysfsTree::MAX_LINKS && !dev.empty(); i++) {
    std::string subsystem = tree.resolve(dev + "/subsystem");
    if (subsystem.empty())
      subsystem = tree.resolve(dev + "/bus"); // kernels before 2.6.18
    std::string kind = subsystem.substr(0, subsystem.rfind('/'));
    if (kind.size() >= 6 && kind.compare(kind.size() - 6, 6, "/class") == 0) {
      dev = tree.resolve(dev + "/device");
      continue;
    }
    std::string name = lastPart(dev), bus = subsystem.empty() ? "" : lastPart(subsystem);
    ChipName probe = chip;
    if (!classifyDevice(name, bus, probe))
      return false;
    // The adapter's number is known only after the first call, so an i2c device is classified
    // again when its adapter proves to be an ISA bridge; its bus becomes Isa and its bus number 0.
    if (probe.bus == SensorBus::I2c && isaAdapter(tree, probe.busNumber))
      classifyDevice(name, bus, probe, true);
    chip = probe;
    return true;
  }
  if (!dev.empty())
    return false; // a chain of class devices longer than any the kernel makes
  chip.bus = SensorBus::Virtual;
  chip.busNumber = 0;
  chip.address = 0;
  return true;
}

bool readHwmonChip(SysfsTree &tree, const std::string &dir, HwmonChip &chip) {
  chip.dir = dir;
  chip.fullName.clear();
  if (!(tree.readWord(dir + "/name", chip.prefix) && !chip.prefix.empty()) &&
      !(tree.readWord(dir + "/device/name", chip.prefix) && !chip.prefix.empty()))
    return false;
  ChipName name;
  name.prefix = chip.prefix;
  // A chip on an unknown bus keeps an empty fullName but is still returned, so it can be found by
  // its prefix.
  if (classifyChain(tree, tree.resolve(dir + "/device"), name))
    chip.fullName = formatChipName(name);
  return true;
}

std::vector<HwmonChip> listHwmonChips(SysfsTree &tree) {
  std::vector<HwmonChip> chips;
  for (const std::string &entry : tree.list("/class/hwmon")) {
    unsigned n;
    HwmonChip chip;
    if (isNumbered(entry, "hwmon", n) && readHwmonChip(tree, "/class/hwmon/" + entry, chip))
      chips.push_back(chip);
  }
  return chips;
}

static bool endsWith(const std::string &s, std::string_view end) {
  return s.size() >= end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

static void takeInput(SysfsTree &tree, const std::string &dir, const std::string &input,
                      HwmonTemperature &sensor) {
  // input must end in "_input", the 6 characters cut off here: "temp1_input" leaves "temp1", from
  // which the names of the limit and label files are made.
  std::string stem = dir + "/" + input.substr(0, input.size() - 6);
  sensor.input = dir + "/" + input;
  sensor.max = tree.exists(stem + "_max") ? stem + "_max" : "";
  sensor.crit = tree.exists(stem + "_crit") ? stem + "_crit" : "";
  if (!tree.readWord(stem + "_label", sensor.label))
    sensor.label.clear();
}

std::vector<unsigned> sensorNumbers(SysfsTree &tree, const std::string &dir,
                                    const std::string &kind) {
  std::vector<unsigned> numbers;
  for (unsigned n = 1; n <= MAX_SENSOR_NUMBER; n++)
    if (tree.exists(dir + "/" + kind + std::to_string(n) + "_input"))
      numbers.push_back(n);
  return numbers;
}

// The temperature inputs of one directory: exactly named, then by label,
// then the first whose file name begins with the name.
static bool searchDir(SysfsTree &tree, const std::string &dir, std::string_view want,
                      HwmonTemperature &sensor) {
  std::string exact = std::string(want) + "_input";
  unsigned n;
  if (isNumbered(want, "temp", n) && tree.exists(dir + "/" + exact)) {
    takeInput(tree, dir, exact, sensor);
    return true;
  }
  std::vector<unsigned> numbers;
  // The test spares a missing directory, as the chip's "device" may be, the lookups of
  // sensorNumbers, one for each possible number.
  if (tree.exists(dir))
    numbers = sensorNumbers(tree, dir, "temp");
  for (unsigned n : numbers) {
    std::string stem = "temp" + std::to_string(n), label;
    if (tree.readWord(dir + "/" + stem + "_label", label) && !label.empty() && label == want) {
      takeInput(tree, dir, stem + "_input", sensor);
      return true;
    }
  }
  // Today's short form: "temp" for the first, "temp2" for temp2 (or temp20).
  for (const std::string &entry : tree.list(dir))
    if (endsWith(entry, "_input") && entry.size() >= want.size() + 6 &&
        entry.compare(0, want.size(), want) == 0) {
      takeInput(tree, dir, entry, sensor);
      return true;
    }
  return false;
}

bool findHwmonTemperature(SysfsTree &tree, std::string_view name, HwmonTemperature &sensor) {
  size_t slash = name.find('/');
  // The split is at the first slash, so a label may hold further ones. An empty sensor name is
  // refused here, because every file name begins with it and searchDir would take the first input
  // listed.
  if (slash == std::string_view::npos || slash == 0 || slash + 1 >= name.size())
    return false;
  std::string_view chipPart = name.substr(0, slash), want = name.substr(slash + 1);
  if (chipPart == "zone")
    return false;
  std::vector<HwmonChip> chips = listHwmonChips(tree);
  // A full name picks its one chip; a bare name the first of that name.
  for (bool full : {true, false})
    for (const HwmonChip &chip : chips) {
      if ((full ? chip.fullName : chip.prefix) != chipPart)
        continue;
      // The chip's own directory goes through all three ways of matching before its device's
      // directory is tried, so a loose match in the first wins over an exact one in the second.
      if (searchDir(tree, chip.dir, want, sensor) ||
          searchDir(tree, chip.dir + "/device", want, sensor)) {
        sensor.chip = chip.fullName.empty() ? chip.prefix : chip.fullName;
        return true;
      }
      // A full name stands for one chip, so a sensor missing there ends the search. With a prefix
      // the loop goes on to the next chip of that name: "nvme/temp3" can come from the second when
      // the first has no match.
      if (full)
        return false;
    }
  return false;
}
