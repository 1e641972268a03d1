#include "app/metertable.h"

#include "app/naturalsize.h"
#include "meters/btrymeter.h"
#include "meters/cgroupmeter.h"
#include "meters/cpumeter.h"
#include "meters/descriptor.h"
#include "meters/diskmeter.h"
#include "meters/fanmeter.h"
#include "meters/freqmeter.h"
#include "meters/gpumeter.h"
#include "meters/intmeter.h"
#include "meters/lmstemp.h"
#include "meters/loadmeter.h"
#include "meters/memmeter.h"
#include "meters/netmeter.h"
#include "meters/pagemeter.h"
#include "meters/powermeter.h"
#include "meters/pressuremeter.h"
#include "meters/raidmeter.h"
#include "meters/serialmeter.h"
#include "meters/swapmeter.h"
#include "meters/wirelessmeter.h"
#include "draw/meter.h"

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
    "*colorScheme:                    classic   ! classic, dark or light\n"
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
  {(char *)"-prometheus", (char *)"*prometheus", XrmoptionSepArg, nullptr},
  {(char *)"-fleet", (char *)"*fleet", XrmoptionSepArg, nullptr},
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
    "  -host name             another machine's meters, from its node exporter\n"
    "  -prometheus URL        read machines through this Prometheus server\n"
    "  -fleet selector        one row per machine the server's selector matches\n";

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
// app-defaults file and the option list stay as they were.  Meters not
// named here follow in on-screen order.  LAYOUT stands for the margin lines.
static const char LAYOUT[] = "";
static const char *const TEXT_ORDER[] = {
    "load", "gfx", "cpu", "mem", "swap", "page", "net", "serial", "interrupts",
    "irqrate", "battery", "wireless", "disk", "RAID", LAYOUT, "lmstemp",
    "pressure"};
static const char *const OPTION_ORDER[] = {
    "cpu", "load", "mem", "swap", "battery", "wireless", "gfx", "net", "page",
    "disk", "interrupts", "irqrate", "lmstemp", "pressure"};

// ---- the meters ------------------------------------------------------------

// Switches and keys of meters this program does not have: still accepted,
// so that old command lines and resource files work.
static constexpr MeterDescriptor GFX_SWITCHES = {
    "gfx", "gfx", "*", "gfx", nullptr, {},
    {switchKey("True"), colourKey("gfxCritColor", "red"), colourKey("gfxWarnColor", "orange"),
     colourKey("gfxSwapColor", "seagreen"), colourKey("gfxIdleColor", "aquamarine"),
     priorityKey("1    ! dont change, until you know what you do"),
     otherKey("gfxCritThreshold", "120  ! swapbuffers/s per pipe"),
     otherKey("gfxWarnThreshold", "60   ! swapbuffers/s per pipe"), decayKey("False"),
     graphKey("False"), usedFormatKey("autoscale")},
    nullptr};
static constexpr MeterDescriptor IRQRATE_SWITCHES = {
    "irqrate", "irqrate", "*", "irqrate intrate", nullptr, {},
    {switchKey("True"), colourKey("irqrateUsedColor", "red"),
     colourKey("irqrateIdleColor", "black"), priorityKey("1"), usedFormatKey("autoscale"),
     decayKey("True"), graphKey("False")},
    nullptr};

// Every kind of meter, one line each, in on-screen order: a meter's rows
// come below those of the meters above it.  Each descriptor lives in its
// meter's own file.
static const MeterDescriptor *const METERS[] = {
    &LOAD_METER,
    &CPU_METER,
    &MEM_METER,
    &SWAP_METER,
    &PAGE_METER,
    &NET_METER,
    &DISK_METER,
    &SERIAL_METER,
    &INT_METER,
    &BATTERY_METER,
    &WIRELESS_METER,
    &RAID_METER,
    &LMSTEMP_METER,
    &PRESSURE_METER,
    &FREQ_METER,
    &GPU_METER,
    &POWER_METER,
    &FAN_METER,
    &CGROUP_METER,
    &GFX_SWITCHES,
    &IRQRATE_SWITCHES,
};

// ---- what is built from them -----------------------------------------------

const std::vector<const MeterDescriptor *> &meterDescriptors() {
  static const std::vector<const MeterDescriptor *> all(std::begin(METERS), std::end(METERS));
  return all;
}

static const MeterDescriptor *findMeter(const char *name) {
  for (const MeterDescriptor *descriptor : METERS)
    if (strcmp(descriptor->name, name) == 0)
      return descriptor;
  return nullptr;
}

// The meters in an order that names some of them first; the others follow
// in on-screen order.  LAYOUT stays in its place as a null.
template <size_t N>
static std::vector<const MeterDescriptor *> inOrder(const char *const (&names)[N]) {
  std::vector<const MeterDescriptor *> out;
  for (const char *name : names)
    if (name == LAYOUT)
      out.push_back(nullptr);
    else if (const MeterDescriptor *meter = findMeter(name))
      out.push_back(meter);
  for (const MeterDescriptor *descriptor : METERS)
    if (std::find(out.begin(), out.end(), descriptor) == out.end())
      out.push_back(descriptor);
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

static void appendKeyName(std::string &text, const MeterDescriptor &meter, const MeterKey &key) {
  if (key.kind == MeterKey::Switch)
    text += meter.name;
  else if (const char *suffix = commonSuffix(key.kind))
    text.append(meter.prefix).append(suffix);
  else if (key.kind != MeterKey::Note)
    text += key.key;
}

std::string meterKeyName(const MeterDescriptor &meter, const MeterKey &key) {
  std::string name;
  appendKeyName(name, meter, key);
  return name;
}

// Values start in the same column on every line.
static const size_t VALUE_COLUMN = 33;

static void appendDefaults(std::string &text, const MeterDescriptor &meter) {
  for (const MeterKey &key : meter.keys) {
    size_t start = text.size();
    if (key.kind != MeterKey::Note) {
      text += meter.binding;
      appendKeyName(text, meter, key);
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
    for (const MeterDescriptor *meter : inOrder(TEXT_ORDER)) {
      if (meter)
        appendDefaults(t, *meter);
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
    for (const MeterDescriptor *meter : inOrder(OPTION_ORDER)) {
      char *resource = keep(std::string("*") + meter->name);
      for (const std::string &w : words(meter->switches)) {
        out.push_back({keep("-" + w), resource, XrmoptionNoArg, (XPointer) "False"});
        out.push_back({keep("+" + w), resource, XrmoptionNoArg, (XPointer) "True"});
      }
      for (const MeterOption &o : meter->options) {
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

static std::string switchSpellings(const MeterDescriptor &meter) {
  std::string out;
  for (const std::string &w : words(meter.switches))
    out += (out.empty() ? "-" : ", -") + w + ", +" + w;
  return out;
}

const char *usageText() {
  static const std::string text = [] {
    std::string t = USAGE_HEAD;
    for (const MeterDescriptor *meter : meterDescriptors())
      for (const MeterOption &o : meter->options) {
        std::string spellings;
        for (const std::string &w : words(o.spellings))
          spellings += (spellings.empty() ? "" : ", ") + w + " " + o.argument;
        appendUsage(t, spellings, o.help);
      }
    t += USAGE_MIDDLE;
    std::string ignored;
    for (const MeterDescriptor *meter : meterDescriptors()) {
      if (!*meter->switches)
        continue;
      if (meter->help)
        appendUsage(t, switchSpellings(*meter), meter->help);
      else
        ignored += (ignored.empty() ? "" : ", ") + switchSpellings(*meter);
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

// Every meter is made once with the "auto" keys unanswered, which counts
// the rows of all the others; then the keys are chosen and the meters that
// waited for them are made again.
std::vector<std::unique_ptr<Meter>> makeTableMeters(const SelectionContext &site) {
  struct Made {
    const MeterDescriptor *descriptor;
    std::vector<std::unique_ptr<Meter>> meters;
    bool waited;
  };
  ProcessorPlan plan;
  std::vector<Made> made;
  int rows = 0;
  auto make = [&](Made &m) {
    m.meters.clear();
    plan.waiting = false;
    m.descriptor->make(
        MakeContext{site.window, site.source, m.meters, m.descriptor->name, &plan});
    m.waited = plan.waiting;
  };
  for (const MeterDescriptor *descriptor : METERS) {
    if (!descriptor->make)
      continue;
    made.push_back({descriptor, {}, false});
    make(made.back());
    rows += (int)made.back().meters.size();
  }
  if (site.plan)
    *site.plan = RowPlan();
  if (!plan.keys.empty()) {
    std::vector<RowChoice> choices;
    for (const ProcessorPlan::Key &k : plan.keys)
      choices.push_back({k.summedRows, k.processorRows});
    chooseRows(rows, choices, site.rows, site.screenHeight);
    for (size_t k = 0; k < choices.size(); k++)
      plan.keys[k].perProcessor = choices[k].perProcessor;
    if (site.plan)
      *site.plan = RowPlan{rows, choices};
    plan.chosen = true;
    for (Made &m : made)
      if (m.waited)
        make(m);
  }
  std::vector<std::unique_ptr<Meter>> meters;
  for (Made &m : made)
    for (std::unique_ptr<Meter> &meter : m.meters)
      meters.push_back(std::move(meter));
  return meters;
}
