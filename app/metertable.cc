#include "app/metertable.h"

#include "app/MeterMaker.h"
#include "app/naturalsize.h"
#include "app/vorkell.h"
#include "meters/btrymeter.h"
#include "meters/cpumeter.h"
#include "meters/diskmeter.h"
#include "meters/fanmeter.h"
#include "meters/freqmeter.h"
#include "meters/gpumeter.h"
#include "meters/powermeter.h"
#include "meters/intmeter.h"
#include "source/kernel/kernelpaths.h"
#include "meters/lmstemp.h"
#include "meters/loadmeter.h"
#include "meters/memmeter.h"
#include "meters/netmeter.h"
#include "meters/pagemeter.h"
#include "meters/pressuremeter.h"
#include "meters/raidmeter.h"
#include "meters/serialmeter.h"
#include "source/source.h"
#include "meters/swapmeter.h"
#include "meters/wirelessmeter.h"
#include "util/die.h"
#include "util/number.h"
#include "source/kernel/cannotopen.h"
#include "util/textread.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <strings.h>

// ---- global settings: everything that is not one meter's -------------------

// The default lines before the meters'.
static const char GLOBAL_DEFAULTS[] =
    "*geometry:                       184x158\n"
    "*captions:                       True\n"
    "*labels:                         True\n"
    "*transparent:                    False\n"
    "*meterLabelColor:                black\n"
    "*usedlabels:                     True\n"
    "*usedLabelColor:                 black\n"
    "*borderwidth:                    1\n"
    "*font:                           6x10\n"
    "*background:                     grey77\n"
    "*foreground:                     black\n"
    "*enableStipple:                  False ! Change to true to try beta stipple support.\n"
    "*samplesPerSec:                  10    ! not yet supported\n"
    "*graphNumCols:                   128   ! number of samples shown in a graph\n";

// The margins, whose lines stand among the meters' (see TEXT_ORDER).
static const char LAYOUT_DEFAULTS[] =
    "*horizontalMargin:               5\n"
    "*verticalMargin:                 5\n"
    "*verticalSpacing:                5\n";

// The options before the meters' switches.  A minus form stores False and
// switches a feature off; the plus form stores True.
static XrmOptionDescRec GLOBAL_OPTIONS[] = {
  {(char *)"-display", (char *)"*display", XrmoptionSepArg, nullptr},
  {(char *)"-font", (char *)"*font", XrmoptionSepArg, nullptr},
  {(char *)"-fa", (char *)"*faceName", XrmoptionSepArg, nullptr},
  {(char *)"-fs", (char *)"*faceSize", XrmoptionSepArg, nullptr},
  {(char *)"-title", (char *)"*title", XrmoptionSepArg, nullptr},
  {(char *)"-geometry", (char *)"*geometry", XrmoptionSepArg, nullptr},
  {(char *)"-hmargin", (char *)"*horizontalMargin", XrmoptionSepArg, nullptr},
  {(char *)"-vmargin", (char *)"*verticalMargin", XrmoptionSepArg, nullptr},
  {(char *)"-vspacing", (char *)"*verticalSpacing", XrmoptionSepArg, nullptr},
  {(char *)"-labels", (char *)"*labels", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+labels", (char *)"*labels", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-captions", (char *)"*captions", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+captions", (char *)"*captions", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-usedlabels", (char *)"*usedlabels", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+usedlabels", (char *)"*usedlabels", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-samplesPerSec", (char *)"*samplesPerSec", XrmoptionSepArg, nullptr},
  {(char *)"-host", (char *)"*host", XrmoptionSepArg, nullptr},
};

// The options after the meters'.
static XrmOptionDescRec GLOBAL_OPTIONS_LAST[] = {
  {(char *)"-xrm", (char *)"*xrm", XrmoptionResArg, nullptr},
};

// --help: the global options, then the meters' value options, then the
// rest of the global ones, then the meters.
static const char USAGE_HEAD[] =
    "Usage: vorkell [-display name] [-geometry WxH+X+Y] [-name word] [options]\n"
    "\n"
    "A column of system meters in one X window, configured by X resources.\n"
    "\n"
    "  -display name          the X server to show the window on\n"
    "  -geometry WxH+X+Y      window size and position\n"
    "  -font name             font of titles, legends and numbers\n"
    "  -fa pattern            a scalable face instead, found by fontconfig\n"
    "  -fs points             the size of that face\n"
    "  -title text            window and icon title\n"
    "  -name word             instance name the resources are read under\n"
    "  -hmargin n             left and right margin in pixels\n"
    "  -vmargin n             top and bottom margin in pixels\n"
    "  -vspacing n            extra gap between rows in pixels\n"
    "  -samplesPerSec n       loop ticks per second (10)\n"
    "  -host name             another machine's meters, from its node exporter\n";

static const char USAGE_MIDDLE[] =
    "  -xrm 'key: value'      one resource line, as in a resource file\n"
    "  -labels, +labels       hide or show the meter titles\n"
    "  -captions, +captions   hide or show the legend above each bar\n"
    "  -usedlabels, +usedlabels\n"
    "                         hide or show the number at the right\n"
    "\n"
    "Meters (the minus form hides one, the plus form shows it):\n";

static const char USAGE_IGNORED[] = "accepted, and change nothing";

static const char USAGE_TAIL[] =
    "\n"
    "  -v, -version, --version  print the version and exit\n"
    "  -help, -h, --help        print this help and exit\n"
    "\n"
    "Every resource and its default: man vorkell.  System-wide settings go in\n"
    "/etc/X11/app-defaults/Vorkell, a user's own in ~/.Xdefaults.  Press q in\n"
    "the window to quit.\n";

// The default text and the option table list the older meters in the
// order they came, not the screen's; they keep it so that the installed
// app-defaults file and the option list stay as they were.  Rows not named
// here follow in table order.  LAYOUT stands for the margin lines.
static const char LAYOUT[] = "";
static const char *const TEXT_ORDER[] = {
    "load", "gfx", "cpu", "mem", "swap", "page", "net", "serial", "interrupts",
    "irqrate", "battery", "wireless", "disk", "RAID", LAYOUT, "lmstemp",
    "pressure"};
static const char *const OPTION_ORDER[] = {
    "cpu", "load", "mem", "swap", "battery", "wireless", "gfx", "net", "page",
    "disk", "interrupts", "irqrate", "lmstemp", "pressure"};

// ---- making the meters -----------------------------------------------------

static void makeLoad(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Load))
    c.add(new LoadMeter(c.window, c.source()));
}

static void makeCpu(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Processors))
    return;
  // The processors are named after their lines (an offline processor has
  // none); the summed line is "cpu".
  bool allTimes = isTrueValue(c.window->getResource("cpuAllTimes"));
  std::vector<std::string> names = CPUMeter::processorNames(c.source());
  ProcessorRows rows = processorRows(c, CPU_FORMAT, (int)names.size());
  if (rows.summed)
    c.add(new CPUMeter(c.window, c.source(), CPUMeter::cpuStr(0), allTimes));
  if (rows.each)
    for (const std::string &name : names)
      c.add(new CPUMeter(c.window, c.source(), name.c_str(), allTimes));
}

static void makeMem(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Memory))
    c.add(new MemMeter(c.window, c.source()));
}

static void makeSwap(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Swap))
    c.add(new SwapMeter(c.window, c.source()));
}

static void makePage(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Paging))
    c.add(new PageMeter(c.window, c.source(), c.number("pageBandwidth")));
}

static void makeNet(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Network))
    c.add(new NetMeter(c.window, c.source(), c.number("netBandwidth"),
                       c.window->getResourceOrUseDefault("netIface", "")));
}

static void makeDisk(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Disk))
    c.add(new DiskMeter(c.window, c.source(), c.number("diskBandwidth")));
}

// One switch per port.
static void makeSerial(const MakeContext &c) {
  bool warned = false;
  for (int d = 0; d < SerialMeter::DEVICES; d++) {
    SerialMeter::Device device = SerialMeter::Device(d);
    if (!isTrueValue(c.window->getResource(SerialMeter::getResourceName(device))))
      continue;
    if (!c.source().lacks(Reading::SerialPorts).empty()) {
      if (!warned)
        c.fed(Reading::SerialPorts);
      warned = true;
      continue;
    }
    c.add(new SerialMeter(c.window, device));
  }
}

// INT and the processor's number, as its CPU row names it: its column of
// the interrupt table is the one of its place among the processor lines.
static std::string interruptTitle(const std::string &processor, int column) {
  if (processor.size() > 3 && processor.compare(0, 3, "cpu") == 0)
    return "INT" + std::string(CPUMeter::toUpper(processor.c_str() + 3));
  return "INT" + std::to_string(column);
}

static void makeInterrupts(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Interrupts))
    return;
  std::vector<std::string> names = CPUMeter::processorNames(c.source());
  ProcessorRows rows = processorRows(c, INT_FORMAT, (int)names.size());
  if (rows.summed)
    c.add(new IntMeter(c.window, c.source(), IntMeter::ALL_PROCESSORS));
  if (rows.each)
    for (int i = 0; i < (int)names.size(); i++)
      c.add(new IntMeter(c.window, c.source(), i, interruptTitle(names[i], i).c_str()));
}

static void makeBattery(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Battery))
    c.add(new BtryMeter(c.window, c.source()));
}

static void makeWireless(const MakeContext &c) {
  // Without the file there is no wireless support, and the resource is
  // not consulted.
  if (!c.source().lacks(Reading::Wireless).empty()) {
    if (c.on())
      c.fed(Reading::Wireless);
    return;
  }
  if (!c.source().wireless() || !c.on())
    return;
  int n = WirelessMeter::countdevices(c.source());
  for (int i = 1; i <= n; i++)
    c.add(new WirelessMeter(c.window, c.source(), i, WirelessMeter::wirelessStr(i)));
}

static void makeRaid(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Raid))
    return;
  // More md devices than the kernel numbers would only exhaust memory.
  int count = std::min(readInt(c.window->getResource("RAIDdevicecount")), 256);
  for (int i = 0; i < count; i++)
    c.add(new RAIDMeter(c.window, c.source(), i));
}

static void makeLmstemp(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Temperature))
    return;
  char legend[80];
  snprintf(legend, sizeof(legend), "ACT/HIGH/%s",
           c.window->getResourceOrUseDefault("lmstempHighest", "100"));
  // The first sensor key that is missing or empty ends the list.
  for (int k = 1;; k++) {
    std::string n = std::to_string(k);
    const char *file =
        c.window->getResourceOrUseDefault(("lmstemp" + n).c_str(), nullptr);
    if (!file || !*file)
      break;
    // Without a label key the meter takes the sensor's own, or "TMP".
    const char *label =
        c.window->getResourceOrUseDefault(("lmstempLabel" + n).c_str(), nullptr);
    c.add(new LmsTemp(c.window, c.source(), file, label, legend));
  }
}

static void makePressure(const MakeContext &c) {
  if (c.on() && c.fed(Reading::Pressure))
    c.add(new PressureMeter(c.window, c.source()));
}

// The processor clock rows follow cpuFormat as the CPU rows do, counted
// with them: one per processor with cpufreq, or one summed row.  A machine
// without cpufreq names the first processor's file once and shows none.
static void makeFreq(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Frequency))
    return;
  const FrequencyReadings *readings = c.source().frequencies();
  if (!readings || !readings->any()) {
    reportCannotOpen(c.source().origin(Reading::Frequency).c_str());
    return;
  }
  int processors = 0;
  for (const ProcessorFrequency &p : readings->processors)
    processors += p.haveFrequency ? 1 : 0;
  ProcessorRows rows = processorRows(c, CPU_FORMAT, processors);
  if (rows.summed)
    c.add(new FreqMeter(c.window, c.source(), FreqMeter::SUMMED));
  if (rows.each)
    for (const ProcessorFrequency &p : readings->processors)
      if (p.haveFrequency)
        c.add(new FreqMeter(c.window, c.source(), (int)p.processor));
}

// Per card a load row and, where the card has video memory, its row; a
// card asleep at start may have memory too, and gets the row.  Without a
// card that reports its load the meter says so once and is left out.
static void makeGpu(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Graphics))
    return;
  const std::vector<GpuReading> *cards = c.source().gpus();
  if (!cards || cards->empty()) {
    reportCannotOpen(c.source().origin(Reading::Graphics).c_str());
    return;
  }
  for (size_t i = 0; i < cards->size(); i++) {
    const GpuReading &card = (*cards)[i];
    c.add(new GpuMeter(c.window, c.source(), i, GpuMeter::LOAD, card.card));
    if (card.haveVram || !card.awake)
      c.add(new GpuMeter(c.window, c.source(), i, GpuMeter::VRAM, card.card));
  }
}

// The package zones that cannot be read (root's only since 5.10) are left
// out, each with the usual message; with neither a battery that gives its
// power nor a zone to count, the meter is left out.
static void makePower(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Power))
    return;
  const PowerReadings *readings = c.source().power();
  std::vector<std::string> zones;
  bool battery = false;
  if (readings) {
    for (const RaplZone &z : readings->packages)
      if (z.readable)
        zones.push_back(z.zone);
      else
        reportCannotOpen(
            (c.source().origin(Reading::Power) + "/" + z.zone + "/energy_uj").c_str());
    for (const BatteryDraw &b : readings->batteries)
      battery = battery || b.havePower;
  }
  if (zones.empty() && !battery) {
    warn("Warning:  no battery gives its power and no processor package its energy: "
         "no power meter\n");
    return;
  }
  c.add(new PowerMeter(c.window, c.source(), c.number("powerScale"), zones));
}

// One row per fan; without any, a warning and no rows.
static void makeFan(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Fans))
    return;
  const std::vector<FanReading> *fans = c.source().fans();
  if (!fans || fans->empty()) {
    warn("Warning:  no fan under %s: no fan meter\n",
         c.source().origin(Reading::Fans).c_str());
    return;
  }
  float scale = c.number("fanScale");
  for (size_t i = 0; i < fans->size(); i++)
    c.add(new FanMeter(c.window, c.source(), i, FanMeter::titleFor((*fans)[i], i + 1), scale));
}

// ---- the rows --------------------------------------------------------------

static constexpr MeterKey on(const char *value) { return {MeterKey::Switch, nullptr, value}; }
static constexpr MeterKey colour(const char *key, const char *value) {
  return {MeterKey::Colour, key, value};
}
static constexpr MeterKey priority(const char *value) {
  return {MeterKey::Priority, nullptr, value};
}
static constexpr MeterKey decay(const char *value) { return {MeterKey::Decay, nullptr, value}; }
static constexpr MeterKey graph(const char *value) { return {MeterKey::Graph, nullptr, value}; }
static constexpr MeterKey usedFormat(const char *value) {
  return {MeterKey::UsedFormat, nullptr, value};
}
static constexpr MeterKey other(const char *key, const char *value) {
  return {MeterKey::Other, key, value};
}
static constexpr MeterKey note(const char *text) { return {MeterKey::Note, nullptr, text}; }

// In on-screen order: a row's meters come below those of the rows above
// it.  Each row: its switch key, the prefix of its common keys, the
// binding of its default lines, its switch words, their help, its value
// options, its default lines in their order, and its make function.
static const MeterRow ROWS[] = {
    {"load", "load", "*", "load", "load average", {},
     {on("True"), colour(LOAD_CRIT_COLOR, "red"), colour(LOAD_WARN_COLOR, "orange"),
      colour(LOAD_PROC_COLOR, "blue"), colour(LOAD_IDLE_COLOR, "green2"),
      priority("20"), other("loadCritThreshold", "5"), other("loadWarnThreshold", "2"),
      decay("False"), graph("False"), usedFormat("float")},
     makeLoad},
    {"cpu", "cpu", "*", "cpu", "processor time, one row per processor", {},
     {on("True"), colour(CPU_USER_COLOR, "blue"), colour(CPU_NICE_COLOR, "yellow"),
      colour(CPU_SYSTEM_COLOR, "red"), colour(CPU_INTERRUPT_COLOR, "red"),
      colour(CPU_WAIT_COLOR, "lightblue"), colour(CPU_STEAL_COLOR, "orange"),
      colour(CPU_FREE_COLOR, "green2"), priority("1"), decay("True"), graph("False"),
      usedFormat("percent"), other("cpuAllTimes", "False"),
      other(CPU_FORMAT, "auto   ! single, all, auto or both")},
     makeCpu},
    {"mem", "mem", "*", "mem", "memory", {},
     {on("True"), colour("memKernelColor", "SkyBlue"), colour(MEM_USED_COLOR, "blue"),
      colour(MEM_SHARED_COLOR, "yellow"), colour(MEM_BUFFER_COLOR, "DarkOrange"),
      colour(MEM_CACHE_COLOR, "red"), colour(MEM_FREE_COLOR, "green2"), priority("10"),
      decay("False"), graph("False"), usedFormat("autoscale")},
     makeMem},
    {"swap", "swap", "*", "swap", "swap space in use", {},
     {on("True"), colour(SWAP_USED_COLOR, "blue"), colour(SWAP_FREE_COLOR, "green2"),
      colour("swapReservedColor", "yellow"), priority("10"), decay("False"),
      graph("False"), usedFormat("autoscale")},
     makeSwap},
    {"page", "page", "*", "page", "pages swapped in and out",
     {{"-pagespeed", "pageBandwidth", "n", "page meter full scale, pages per second"}},
     {on("True"), other("pageBandwidth", "120"), colour(PAGE_IN_COLOR, "blue"),
      colour(PAGE_OUT_COLOR, "red"), colour(PAGE_IDLE_COLOR, "green2"), priority("5"),
      decay("False"), graph("False"), usedFormat("autoscale")},
     makePage},
    {"net", "net", "*", "net", "network throughput",
     {{"-network -networkBW -networkBandwidth", "netBandwidth", "n",
       "network meter full scale, bytes per second"}},
     {on("False"),
      other("netBandwidth", "1000000   ! for 10 Mbit/s Ethernet, could be 1250000"),
      other("netIface", "! every interface but lo"),
      colour(NET_IN_COLOR, "blue"), colour(NET_OUT_COLOR, "red"),
      colour(NET_BACKGROUND_COLOR, "green2"), priority("2"), decay("True"), graph("False"),
      usedFormat("autoscale")},
     makeNet},
    {"disk", "disk", "*", "disk", "disk throughput", {},
     {on("False"), colour("diskUsedColor", "red"), colour(DISK_IDLE_COLOR, "green2"),
      colour(DISK_WRITE_COLOR, "yellow"), colour(DISK_READ_COLOR, "blue"),
      other("diskBandwidth", "10000000  ! bytes per second, all disks together"),
      note("! both IDE and SCSI"), priority("10"), decay("True"), usedFormat("autoscale"),
      graph("False")},
     makeDisk},
    {"serial", "serial", "*", "", "", {},
     {other("serial0", "False"), other("serial1", "False"), other("serial2", "False"),
      other("serial3", "False"), other("serial4", "False"), other("serial5", "False"),
      other("serial6", "False"), other("serial7", "False"), other("serial8", "False"),
      other("serial9", "False"), colour(SERIAL_ON_COLOR, "red"),
      colour(SERIAL_OFF_COLOR, "blue"), priority("1")},
     makeSerial},
    {"interrupts", "int", "*", "int ints interrupts",
     "interrupt lines, one row per processor", {},
     {on("True"), colour(INT_ON_COLOR, "red"), colour(INT_OFF_COLOR, "blue"),
      priority("1"), other(INT_FORMAT, "auto   ! single, all, auto or both")},
     makeInterrupts},
    {"battery", "battery", "*", "battery", "battery charge", {},
     {on("False"), colour(BATTERY_LEFT_COLOR, "blue"), colour(BATTERY_USED_COLOR, "red"),
      colour(BATTERY_CHARGE_COLOR, "green"), priority("50"), usedFormat("percent")},
     makeBattery},
    {"wireless", "wireless", "vorkell*", "wireless", "wireless link quality", {},
     {on("True"), colour(WIRELESS_POOR_COLOR, "red"), colour(WIRELESS_FAIR_COLOR, "yellow"),
      colour(WIRELESS_GOOD_COLOR, "green"), colour(WIRELESS_USED_COLOR, "blue"),
      priority("1"), usedFormat("autoscale"), decay("True")},
     makeWireless},
    {"RAID", "RAID", "*", "", "", {},
     {on("False"), other("RAIDdevicecount", "1"), colour(RAID_DISK_ONLINE_COLOR, "green2"),
      colour(RAID_DISK_FAILURE_COLOR, "red"), colour(RAID_RESYNCDONE_COLOR, "yellow"),
      colour(RAID_RESYNCTODO_COLOR, "red"), colour(RAID_RESYNCCOMPLETE_COLOR, "green"),
      priority("20"), usedFormat("percent")},
     makeRaid},
    {"lmstemp", "lmstemp", "*", "lmstemp", "sensor temperatures", {},
     {on("False"), colour(LMSTEMP_ACT_COLOR, "blue"), colour(LMSTEMP_HIGH_COLOR, "red"),
      colour(LMSTEMP_IDLE_COLOR, "aquamarine"), other("lmstemp1", "temp"),
      other("lmstemp2", "remote_temp"), other("lmstempLabel2", "RTMP"), priority("20"),
      usedFormat("autoscale")},
     makeLmstemp},
    {"pressure", "pressure", "*", "pressure", "processor, memory and I/O pressure", {},
     {on("False"), colour(PRESSURE_CPU_COLOR, "blue"), colour(PRESSURE_MEM_COLOR, "DarkOrange"),
      colour(PRESSURE_IO_COLOR, "red"), colour(PRESSURE_IDLE_COLOR, "green2"),
      priority("10"), decay("False"), graph("False"), usedFormat("percent")},
     makePressure},
    {"freq", "freq", "*", "freq", "processor clocks, one row per processor", {},
     {on("False"), colour(FREQ_CUR_COLOR, "blue"), colour(FREQ_IDLE_COLOR, "aquamarine"),
      priority("10"), decay("False"), graph("False"), usedFormat("float")},
     makeFreq},
    {"gpu", "gpu", "*", "gpu", "graphics card load and video memory, per card", {},
     {on("False"), colour(GPU_BUSY_COLOR, "red"), colour(GPU_IDLE_COLOR, "green2"),
      colour(GPU_VRAM_USED_COLOR, "DarkOrange"), colour(GPU_VRAM_FREE_COLOR, "aquamarine"),
      priority("10"), decay("True"), graph("False"), usedFormat("percent"),
      other("gpuVramUsedFormat", "autoscale")},
     makeGpu},
    {"power", "power", "*", "power", "power drawn from the batteries and by the processor",
     {},
     {on("False"), other("powerScale", "50        ! watts"),
      colour(POWER_BATTERY_COLOR, "DarkOrange"), colour(POWER_PACKAGE_COLOR, "red"),
      colour(POWER_IDLE_COLOR, "green2"), priority("10"), decay("True"), graph("False"),
      usedFormat("float")},
     makePower},
    {"fan", "fan", "*", "fan", "fan speeds, one row per fan", {},
     {on("False"), other("fanScale", "5000      ! rpm, for fans without a maximum"),
      colour(FAN_SPEED_COLOR, "blue"), colour(FAN_IDLE_COLOR, "aquamarine"), priority("10"),
      decay("False"), graph("False"), usedFormat("autoscale")},
     makeFan},
    // Switches and keys of meters this program does not have: still
    // accepted, so that old command lines and resource files work.
    {"gfx", "gfx", "*", "gfx", nullptr, {},
     {on("True"), colour("gfxCritColor", "red"), colour("gfxWarnColor", "orange"),
      colour("gfxSwapColor", "seagreen"), colour("gfxIdleColor", "aquamarine"),
      priority("1    ! dont change, until you know what you do"),
      other("gfxCritThreshold", "120  ! swapbuffers/s per pipe"),
      other("gfxWarnThreshold", "60   ! swapbuffers/s per pipe"), decay("False"),
      graph("False"), usedFormat("autoscale")},
     nullptr},
    {"irqrate", "irqrate", "*", "irqrate intrate", nullptr, {},
     {on("True"), colour("irqrateUsedColor", "red"), colour("irqrateIdleColor", "black"),
      priority("1"), usedFormat("autoscale"), decay("True"), graph("False")},
     nullptr},
};

// ---- what is built from them -----------------------------------------------

const std::vector<const MeterRow *> &meterRows() {
  static const std::vector<const MeterRow *> rows = [] {
    std::vector<const MeterRow *> all;
    for (const MeterRow &row : ROWS)
      all.push_back(&row);
    return all;
  }();
  return rows;
}

static const MeterRow *findRow(const char *name) {
  for (const MeterRow &row : ROWS)
    if (strcmp(row.name, name) == 0)
      return &row;
  return nullptr;
}

// The rows in an order that names some of them first; the others follow in
// table order.  LAYOUT stays in its place as a null.
template <size_t N>
static std::vector<const MeterRow *> inOrder(const char *const (&names)[N]) {
  std::vector<const MeterRow *> out;
  for (const char *name : names)
    if (name == LAYOUT)
      out.push_back(nullptr);
    else if (const MeterRow *row = findRow(name))
      out.push_back(row);
  for (const MeterRow &row : ROWS)
    if (std::find(out.begin(), out.end(), &row) == out.end())
      out.push_back(&row);
  return out;
}

static std::vector<std::string> words(const char *text) {
  std::vector<std::string> out;
  for (const char *p = text ? text : ""; *p;) {
    size_t n = strcspn(p, " ");
    if (n > 0)
      out.emplace_back(p, n);
    p += n + strspn(p + n, " ");
  }
  return out;
}

// The suffix of a common key, or null.
static const char *commonSuffix(MeterKey::Kind kind) {
  switch (kind) {
  case MeterKey::Priority:
    return "Priority";
  case MeterKey::Decay:
    return "Decay";
  case MeterKey::Graph:
    return "Graph";
  case MeterKey::UsedFormat:
    return "UsedFormat";
  default:
    return nullptr;
  }
}

static void appendKeyName(std::string &text, const MeterRow &row, const MeterKey &key) {
  if (key.kind == MeterKey::Switch)
    text += row.name;
  else if (const char *suffix = commonSuffix(key.kind))
    text.append(row.prefix).append(suffix);
  else if (key.kind != MeterKey::Note)
    text += key.key;
}

std::string meterKeyName(const MeterRow &row, const MeterKey &key) {
  std::string name;
  appendKeyName(name, row, key);
  return name;
}

// Values start in the same column on every line.
static const size_t VALUE_COLUMN = 33;

static void appendDefaults(std::string &text, const MeterRow &row) {
  for (const MeterKey &key : row.keys) {
    size_t start = text.size();
    if (key.kind != MeterKey::Note) {
      text += row.binding;
      appendKeyName(text, row, key);
      text += ':';
    }
    size_t width = text.size() - start;
    text.append(width < VALUE_COLUMN ? VALUE_COLUMN - width : 1, ' ');
    text.append(key.value).append(1, '\n');
  }
}

const char *defaultResourceText() {
  static const std::string text = [] {
    std::string t = GLOBAL_DEFAULTS;
    t.reserve(8192);
    for (const MeterRow *row : inOrder(TEXT_ORDER)) {
      if (row)
        appendDefaults(t, *row);
      else
        t += LAYOUT_DEFAULTS;
    }
    return t;
  }();
  return text.c_str();
}

// A text that lives as long as the program: option tables point at them.
static char *keep(std::string text) {
  static std::deque<std::string> texts; // a deque never moves what it holds
  texts.push_back(std::move(text));
  return &texts.back()[0];
}

const std::vector<XrmOptionDescRec> &commandLineOptions() {
  static const std::vector<XrmOptionDescRec> options = [] {
    std::vector<XrmOptionDescRec> out(std::begin(GLOBAL_OPTIONS), std::end(GLOBAL_OPTIONS));
    for (const MeterRow *row : inOrder(OPTION_ORDER)) {
      char *resource = keep(std::string("*") + row->name);
      for (const std::string &w : words(row->switches)) {
        out.push_back({keep("-" + w), resource, XrmoptionNoArg, (XPointer) "False"});
        out.push_back({keep("+" + w), resource, XrmoptionNoArg, (XPointer) "True"});
      }
      for (const MeterOption &o : row->options) {
        char *key = keep(std::string("*") + o.key);
        for (const std::string &w : words(o.spellings))
          out.push_back({keep(w), key, XrmoptionSepArg, nullptr});
      }
    }
    out.insert(out.end(), std::begin(GLOBAL_OPTIONS_LAST), std::end(GLOBAL_OPTIONS_LAST));
    return out;
  }();
  return options;
}

// One option of --help: its spellings, then the help in the column after
// them, or on the next line when they are too long.
static void appendUsage(std::string &text, const std::string &spellings, const char *help) {
  static const size_t HELP_COLUMN = 25;
  std::string head = "  " + spellings;
  text += head;
  if (head.size() + 1 < HELP_COLUMN)
    text.append(HELP_COLUMN - head.size(), ' ');
  else
    text += "\n" + std::string(HELP_COLUMN, ' ');
  text += help;
  text += '\n';
}

static std::string switchSpellings(const MeterRow &row) {
  std::string out;
  for (const std::string &w : words(row.switches))
    out += (out.empty() ? "-" : ", -") + w + ", +" + w;
  return out;
}

const char *usageText() {
  static const std::string text = [] {
    std::string t = USAGE_HEAD;
    for (const MeterRow *row : meterRows())
      for (const MeterOption &o : row->options) {
        std::string spellings;
        for (const std::string &w : words(o.spellings))
          spellings += (spellings.empty() ? "" : ", ") + w + " " + o.argument;
        appendUsage(t, spellings, o.help);
      }
    t += USAGE_MIDDLE;
    std::string ignored;
    for (const MeterRow *row : meterRows()) {
      if (!*row->switches)
        continue;
      if (row->help)
        appendUsage(t, switchSpellings(*row), row->help);
      else
        ignored += (ignored.empty() ? "" : ", ") + switchSpellings(*row);
    }
    if (!ignored.empty())
      appendUsage(t, ignored, USAGE_IGNORED);
    t += USAGE_TAIL;
    return t;
  }();
  return text.c_str();
}

Xrm::Vocabulary resourceVocabulary() {
  const std::vector<XrmOptionDescRec> &options = commandLineOptions();
  return {defaultResourceText(), options.data(), (int)options.size()};
}

// ---- making ----------------------------------------------------------------

bool MakeContext::on() const { return isTrueValue(window->getResource(name)); }

float MakeContext::number(const char *key) const {
  return (float)strtod(window->getResource(key), nullptr);
}

void MakeContext::add(Meter *meter) const { meters.push(meter); }

// A source that cannot feed the row's meters leaves them out, and says so
// once for the row.
bool MakeContext::fed(Reading kind) const {
  std::string why = source().lacks(kind);
  if (why.empty())
    return true;
  warn("Warning:  %s: the %s meter is left out.\n", why.c_str(), name);
  return false;
}

Source &MakeContext::source() const { return window->source(); }

bool readProcessorFormat(const char *value, ProcessorFormat &format) {
  static const struct {
    const char *word;
    ProcessorFormat format;
  } words[] = {{"single", ProcessorFormat::Single},
               {"all", ProcessorFormat::All},
               {"auto", ProcessorFormat::Auto},
               {"both", ProcessorFormat::Both}};
  const char *p = value ? value : "";
  p += strspn(p, " \t");
  size_t n = strcspn(p, " \t!");
  if (n == 0) { // nothing, or only a remark
    format = ProcessorFormat::Auto;
    return true;
  }
  for (const auto &w : words)
    if (n == strlen(w.word) && strncasecmp(p, w.word, n) == 0) {
      format = w.format;
      return true;
    }
  return false;
}

// What the first run over the table learns of the "auto" keys, and what
// was chosen for them.
struct ProcessorPlan {
  struct Key {
    std::string name;
    RowChoice rows{0, 0};
  };
  bool chosen = false;   // the second run: every key has its choice
  bool waiting = false;  // the row being made asked for a key not yet chosen
  std::vector<Key> keys; // in the order they were first asked for
  std::vector<std::string> warned;

  Key &key(const char *name) {
    for (Key &k : keys)
      if (k.name == name)
        return k;
    keys.push_back({name});
    return keys.back();
  }
  bool warnOnce(const char *name) {
    if (std::find(warned.begin(), warned.end(), name) != warned.end())
      return false;
    warned.push_back(name);
    return true;
  }
};

static ProcessorFormat formatOf(const MakeContext &c, const char *formatKey) {
  const char *value = c.window->getResource(formatKey);
  ProcessorFormat format = ProcessorFormat::Auto;
  if (!readProcessorFormat(value, format) && (!c.plan || c.plan->warnOnce(formatKey))) {
    const char *p = value + strspn(value, " \t");
    std::string word(p, strcspn(p, " \t!\n"));
    warn("Warning:  unknown %s '%s', using auto.\n", formatKey, word.c_str());
  }
  return format;
}

ProcessorRows processorRows(const MakeContext &c, const char *formatKey, int processors) {
  ProcessorFormat format = formatOf(c, formatKey);
  ProcessorRows rows;
  if (processors <= 0) {
    rows.summed = true;
    return rows;
  }
  switch (format) {
  case ProcessorFormat::Single:
    rows.summed = true;
    break;
  case ProcessorFormat::All:
    rows.each = true;
    break;
  case ProcessorFormat::Both:
    rows.summed = rows.each = true;
    break;
  case ProcessorFormat::Auto:
    if (!c.plan) { // nothing to count the window's rows by
      rows.each = true;
    } else if (!c.plan->chosen) {
      ProcessorPlan::Key &key = c.plan->key(formatKey);
      key.rows.summedRows += 1;
      key.rows.processorRows += processors;
      c.plan->waiting = true;
    } else {
      bool each = c.plan->key(formatKey).rows.perProcessor;
      rows.each = each;
      rows.summed = !each;
    }
    break;
  }
  return rows;
}

// Every row is made once with the "auto" keys unanswered, which counts the
// rows of all the others; then the keys are chosen and the rows that
// waited for them are made again.
void makeTableMeters(Vorkell *window, MeterMaker &meters) {
  struct Made {
    const MeterRow *row;
    std::unique_ptr<MeterMaker> meters;
    bool waited;
  };
  ProcessorPlan plan;
  std::vector<Made> made;
  int rows = 0;
  auto make = [&](Made &m) {
    m.meters.reset(new MeterMaker(window));
    plan.waiting = false;
    m.row->make(MakeContext{window, *m.meters, m.row->name, &plan});
    m.waited = plan.waiting;
  };
  for (const MeterRow &row : ROWS) {
    if (!row.make)
      continue;
    made.push_back({&row, nullptr, false});
    make(made.back());
    rows += made.back().meters->size();
  }
  if (!plan.keys.empty()) {
    std::vector<RowChoice> choices;
    for (const ProcessorPlan::Key &k : plan.keys)
      choices.push_back(k.rows);
    RowMetrics m = window->rowMetrics();
    m.minBar = defaultFontBar(window->dpiScale());
    Display *display = window->display();
    chooseRows(rows, choices, m, DisplayHeight(display, DefaultScreen(display)));
    for (size_t k = 0; k < choices.size(); k++)
      plan.keys[k].rows.perProcessor = choices[k].perProcessor;
    plan.chosen = true;
    for (Made &m : made)
      if (m.waited) {
        for (int i = 1; i <= m.meters->size(); i++)
          delete m.meters->findn(i);
        make(m);
      }
  }
  for (const Made &m : made)
    for (int i = 1; i <= m.meters->size(); i++)
      meters.push(m.meters->findn(i));
}
