/*
 * Supplies the table of kernel text readers for tests that feed them mangled input. Each entry has
 * a name, sample texts and a function that makes a feed: a closure which takes one text, parses
 * it, checks the values against the rules of that format and passes them to live meters, which are
 * then checked and mostly drawn. The meters and their sources belong to the closure and keep their
 * state from text to text, so a sample is also judged after whatever came before. All of them sit
 * on one application made at first use.
 */
#include "support/readers.h"

#include "app/vorkell.h"
#include "meters/btrymeter.h"
#include "meters/cgroupmeter.h"
#include "meters/cpumeter.h"
#include "meters/diskmeter.h"
#include "meters/intmeter.h"
#include "source/kernel/kernelpaths.h"
#include "meters/lmstemp.h"
#include "meters/loadmeter.h"
#include "meters/memmeter.h"
#include "meters/netmeter.h"
#include "meters/pagemeter.h"
#include "meters/raidmeter.h"
#include "meters/wirelessmeter.h"
#include "source/kernel/cgroupstat.h"
#include "source/kernel/hwmon.h"
#include "source/label.h"
#include "source/kernel/mdstat.h"
#include "source/counterrates.h"
#include "source/kernel/cpufreq.h"
#include "source/kernel/drm.h"
#include "source/kernel/sensorname.h"
#include "source/kernel/sysfstree.h"
#include "meters/fanmeter.h"
#include "meters/freqmeter.h"
#include "meters/gpumeter.h"
#include "meters/powermeter.h"
#include "source/kernel/netdev.h"
#include "source/kernel/network.h"
#include "source/kernel/powersupply.h"
#include "meters/pressuremeter.h"
#include "source/kernel/interrupts.h"
#include "source/kernel/loadavg.h"
#include "source/kernel/meminfo.h"
#include "source/kernel/pressure.h"
#include "source/kernel/procstat.h"
#include "source/kernel/version.h"
#include "source/kernel/vmstat.h"
#include "source/kernel/wireless.h"
#include "source/kernel/snapshot.h"
#include "support/fakesource.h"
#include "support/pathsource.h"
#include "source/kernel/kernelfile.h"
#include "support/expositioncheck.h"
#include "util/scan.h"

#include <cmath>
#include "support/harness.h"
#include "support/inprocess.h"

#include <memory>
#include <sstream>

namespace vk {
namespace {

// Samples and first readings both come through here; the name is relative to the fixture
// directory.
std::string fixture(const std::string &name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/" + name);
}

// ---- copies of a running kernel's files ------------------------------------

const char kLiveStat[] =
    "cpu  10132153 290696 3084719 46828483 16683 0 25195 0 0 0\n"
    "cpu0 1393280 32966 572056 13343292 6130 0 17875 0 0 0\n"
    "cpu1 1335085 32959 572478 13415212 5041 0 2931 0 0 0\n"
    "intr 199292632 34 9 0 0 0 0 3 0 1 0 0 0 136 0 0 0 0 0 0 0 0 0 0\n"
    "ctxt 412377654\n"
    "btime 1700000000\n"
    "processes 1049581\n"
    "procs_running 2\n"
    "procs_blocked 0\n"
    "softirq 53937063 2 16349016 44 1167587 258834 0 78117 12949735 0 23133728\n";

// HugePages_Total has no kB unit, unlike its neighbours, so the sample covers both kinds of line.
const char kLiveMeminfo[] =
    "MemTotal:       16318412 kB\n"
    "MemFree:         1043472 kB\n"
    "MemAvailable:   10349760 kB\n"
    "Buffers:          593968 kB\n"
    "Cached:          8530160 kB\n"
    "SwapCached:        10728 kB\n"
    "Active:          7563172 kB\n"
    "Shmem:            488372 kB\n"
    "SwapTotal:       2097148 kB\n"
    "HugePages_Total:       0\n"
    "Hugepagesize:       2048 kB\n";

const char kLiveVmstat[] =
    "nr_free_pages 260868\n"
    "nr_zone_inactive_anon 126335\n"
    "pgpgin 24301724\n"
    "pgpgout 96372632\n"
    "pswpin 2103\n"
    "pswpout 17260\n"
    "pgalloc_dma 0\n"
    "pgfault 1523467123\n";

// The two interfaces are the ones netDevReader names in its lists, so both its exclusion of lo and
// its explicit choice of it have something to work on.
const char kLiveNetDev[] =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo: 2776770   25616    0    0    0     0          0         0  2776770   25616    0    0    0     0       0          0\n"
    "  eth0: 9442835521 7134912    0 1163    0     0          0    193710 612093853 3296391    0    0    0     0       0          0\n";

// The numbers jump from 12 to 24 and end in named rows, so a row's place in the text is not its
// IRQ number.
const char kLiveInterrupts[] =
    "           CPU0       CPU1\n"
    "  0:         44          0   IO-APIC   2-edge      timer\n"
    "  1:          0          9   IO-APIC   1-edge      i8042\n"
    "  8:          0          0   IO-APIC   8-edge      rtc0\n"
    " 12:          0        136   IO-APIC  12-edge      i8042\n"
    " 24:    2613480     221811   PCI-MSI 512000-edge      ahci[0000:00:1f.2]\n"
    "NMI:        431        402   Non-maskable interrupts\n"
    "LOC:   49582291   48118745   Local timer interrupts\n"
    "ERR:          0\n";

// The third word, 6.1.0-13-amd64, is the release. intReader also makes its long-lived meter on
// this version.
const char kLiveVersion[] =
    "Linux version 6.1.0-13-amd64 (debian-kernel@lists.debian.org) (gcc-12 "
    "(Debian 12.2.0-14) 12.2.0, GNU ld (GNU Binutils for Debian) 2.40) #1 SMP "
    "PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29)\n";

// The quality figures carry a trailing dot, as in "62.", which a number reader has to stop at.
const char kLiveWireless[] =
    "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
    " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
    "wlp2s0: 0000   62.  -48.  -256        0      0      0      6    121        0\n";

} // namespace

Vorkell *readerApplication() {
  // Made on the first call and shared by the meters of all readers; it is not deleted, so meters
  // held by feeds can rely on it. The environment is isolated first, because the application takes
  // its resources when it is made.
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp(
        {"-load", "-cpu", "-mem", "-page", "-int", "-wireless", "+swap"});
  }();
  return app;
}

namespace {

// Takes ownership of the meter. A feed captures the shared pointer by copy, so the meter lives as
// long as the last copy of the feed. Placing comes before any sample, because the drawing checks
// need a bar with a size.
template <class M> std::shared_ptr<M> placed(M *meter) {
  std::shared_ptr<M> m(meter);
  vk::placeMeter(*m);
  return m;
}

const double kMaxCounter = MAX_COUNTER;

// The text's lines, each without its newline; a last line without one is
// left out, as the line readers leave it out.
std::vector<std::string> wholeLines(const std::string &text) {
  // Searching from nl + 1 keeps empty lines as empty strings: "a\n\nb\n" gives "a", "" and "b",
  // while "a\nb" gives only "a". Indexes therefore agree with line positions in the text.
  std::vector<std::string> lines;
  for (size_t from = 0, nl; (nl = text.find('\n', from)) != std::string::npos;
       from = nl + 1)
    lines.push_back(text.substr(from, nl - from));
  return lines;
}

int wordCount(const std::string &text) {
  std::istringstream in(text);
  std::string word;
  int n = 0;
  while (in >> word)
    n++;
  return n;
}

// The processor lines as a meter's source hands them out.
void checkProcessorReadings(const ProcessorReadings &r, const std::string &text, Verdict &v) {
  const std::vector<std::string> lines = wholeLines(text);
  // Each processor name comes from a line of its own, so there cannot be more names than whole
  // lines.
  v.within("processor count", (double)r.processorNames.size(), 0, (double)lines.size());
  for (const std::string &name : r.processorNames)
    v.holds(name.compare(0, 3, "cpu") == 0 && name.find(' ') == std::string::npos &&
                name.size() <= MAX_STAT_LINE,
            "processor name '" + name + "'");
  // The index counts all lines of the text, not just the processor lines. It is -1 when there is
  // no cpu0 line, and the bounds are tested before lines is indexed.
  int index = r.lineNumber("cpu0");
  v.holds(index == -1 || (index >= 0 && (size_t)index < lines.size() &&
                          lines[index].compare(0, 5, "cpu0 ") == 0),
          "line index " + std::to_string(index) + " is no cpu0 line");
  for (const auto *set : {&r.lines, &r.elsewhere})
    for (const ProcessorTimes &line : *set) {
      // Zero columns mark a processor without a usable line; a line that was taken has 4 to 10.
      v.holds(line.columns == 0 || (line.columns >= 4 && line.columns <= 10),
              "columns " + std::to_string(line.columns));
      // Counters past the columns read must be 0. With 4 columns, counters[4] and those after it
      // are held to the range 0 to 0, so nothing left from an earlier text may remain in them.
      for (int k = 0; k < ProcessorTimes::MAX_COUNTERS; k++)
        v.within("counter", line.counters[k], 0, k < line.columns ? kMaxCounter : 0);
      v.holds(line.name.size() <= MAX_STAT_LINE, "name kept whole");
    }
}

Feed cpuReader() {
  auto source = std::make_shared<FakeSource>();
  // The constructor needs a source that already has a cpu1 line, so a good fixture is in place
  // before the meter is made.
  source->given.processors = parseProcessorLines(fixture("cpu/twocpu.stat"));
  auto meter = placed(new CPUMeter(readerApplication(), *source, "cpu1"));
  return [meter, source](const std::string &text, Verdict &v) {
    // The source is filled before getcputime, which takes its sample from there. The readings are
    // checked first, so a parser failure is noted apart from what the meter makes of it.
    source->given.processors = parseProcessorLines(text);
    checkProcessorReadings(*source->given.processors, text, v);
    meter->getcputime();
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 0, 3);
    v.fieldsFillTotal(*meter);
    meter->drawfields(0);
  };
}

Feed memReader() {
  auto source = std::make_shared<FakeSource>();
  source->given.memory = parseMeminfo(fixture("mem/meminfo"));
  source->given.memoryStat = parseMeminfo(fixture("mem/memstat"));
  auto five = placed(new MemMeter(readerApplication(), *source));
  // Dropped between the two constructions: five is made on a source with memoryStat, four on one
  // without. Swapping these lines would leave both meters with the same start.
  source->given.memoryStat.reset();
  auto four = placed(new MemMeter(readerApplication(), *source));
  return [five, four, source](const std::string &text, Verdict &v) {
    MemoryReadings r = parseMeminfo(text);
    for (const MemoryValue &value : r.values) {
      // The bound is 1024 times the counter limit because the text counts in kB and the value is
      // in bytes.
      v.within("value", value.bytes, 0, kMaxCounter * 1024);
      v.holds(!value.key.empty() && value.key.size() <= MAX_MEMINFO_LINE, "key '" + value.key + "'");
      // A key must stand at the very start of the text or right after a newline, so a word from
      // the middle of a line is no key.
      v.holds(text.compare(0, value.key.size(), value.key) == 0 ||
                  text.find("\n" + value.key) != std::string::npos,
              "key '" + value.key + "' begins no line");
    }
    // As meminfo and as memstat of the meter taking samples.
    source->given.memory = r;
    // Only one of the two files is mangled at a time: here memstat stays good, and in the next
    // sample meminfo does. Damage in one is then not hidden by damage in the other.
    source->given.memoryStat = parseMeminfo(fixture("mem/memstat"));
    five->getmeminfo();
    v.drawable(*five);
    source->given.memory = parseMeminfo(fixture("mem/meminfo"));
    source->given.memoryStat = r;
    five->getmeminfo();
    v.drawable(*five);
    five->drawfields(0);
    // memoryStat still holds r from the sample before, so four is sampled with readings that were
    // not there when it was made.
    source->given.memory = r;
    four->getmeminfo();
    v.drawable(*four);
    four->drawfields(0);
  };
}

// The counters are what the text says: found ones in range, missing ones 0.
void checkPaging(const PagingReadings &r, Verdict &v) {
  // Flag and value are paired so that one loop can test the rule for all four counters.
  const std::pair<bool, uint64_t> counters[] = {{r.havePageIn, r.pageIn}, {r.havePageOut, r.pageOut},
                                                {r.haveSwapIn, r.swapIn}, {r.haveSwapOut, r.swapOut}};
  for (const auto &c : counters)
    v.holds(c.first || c.second == 0, "a counter not found is not 0");
}

Feed pageReader() {
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new PageMeter(readerApplication(), *source, 120));
  return [meter, source](const std::string &text, Verdict &v) {
    // Both parsers get each text, whichever format it came from, so each one also meets input of
    // the other's layout. The second sample follows the first on the same meter, and the counters
    // may well go backwards between them.
    for (const PagingReadings &r : {parseVmstat(text), parseStatPaging(text)}) {
      checkPaging(r, v);
      meter->takeSample(&r);
      v.drawable(*meter);
      // Only field 2 is held to be at least zero here.
      v.fieldsAtLeastZero(*meter, 2, 2);
      meter->drawfields(0);
    }
  };
}

Feed diskReader() {
  auto source = std::make_shared<FakeSource>();
  // A reading with no counter found: the meter starts from nothing, and the feed hands it readings
  // directly through record.
  source->given.paging = PagingReadings();
  auto meter = placed(new DiskMeter(readerApplication(), *source, 10000000));
  return [meter, source](const std::string &text, Verdict &v) {
    for (const PagingReadings &c : {parseVmstat(text), parseStatPaging(text)}) {
      checkPaging(c, v);
      meter->record(c, 100000);
      v.drawable(*meter);
      v.fieldsAtLeastZero(*meter, 0, 2);
      v.fieldsFillTotal(*meter);
      // The total may grow with the traffic but not fall below the 10000000 the meter was made
      // with.
      v.within("total", meter->total(), 10000000, HUGE_VAL);
      meter->drawfields(0);
    }
  };
}

Feed loadReader() {
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new LoadMeter(readerApplication(), *source));
  return [meter, source](const std::string &text, Verdict &v) {
    LoadReadings r = parseLoadAvg(text);
    // Mangled text can spell a number too large for a float, so the three loads are tested before
    // the meter uses them.
    for (float x : {r.load1, r.load5, r.load15})
      v.finite("load", x);
    meter->takeSample(&r);
    // An unreadable text leaves nothing to compare the field with. The checks after this one hold
    // in both cases.
    if (r.readable)
      v.holds(meter->field(0) == r.load1, "the meter shows another load than it read");
    v.drawable(*meter);
    v.within("total", meter->total(), 1, HUGE_VAL);
    // The scale has to follow the load: a load of 7.5 needs a total of at least 7.5, or the bar
    // would run past its end.
    v.holds(meter->field(0) <= meter->total(), "load beyond the scale");
    v.within("load state", meter->loadState(), 0, 2);
    meter->drawfields(0);
  };
}

Feed netReader() {
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new NetMeter(readerApplication(), *source, 1000000));
  return [meter, source](const std::string &text, Verdict &v) {
    // The flags are found independently of chooseNetSource and then give the expected path. Both
    // must be true for the chains file; with one chain alone the choice must fall on the net/dev
    // file.
    bool haveIn = false, haveOut = false;
    findAccountingChains(text, &haveIn, &haveOut);
    // A current release never takes the old accounting file; the chains
    // file only when both chains are there.
    std::string_view chains = text;
    NetSource choice = chooseNetSource("2.6.32", &chains);
    v.holds(std::string(choice.path) ==
                (haveIn && haveOut ? NETCHAINSFILE : NETDEVFILE),
            std::string("source ") + choice.path);
    // The same text as a release: the old file exactly for old releases.
    NetSource byRelease = chooseNetSource(text.c_str(), nullptr);
    // Both sides get the same C string, so a null byte in the text cuts it at the same place for
    // each and they still have to agree.
    v.holds((std::string(byRelease.path) == NETACCTFILE) ==
                isOldStyleRelease(text.c_str()),
            std::string("release source ") + byRelease.path);
    // The three parsers run on each text whatever its format. Their totals then go to one meter in
    // turn, which makes it cope with jumps up and down between samples.
    NetTotals totals[3] = {parseNetDev(text), parseChains(text),
                           parseIpAcct(text, {0x7F000001u, 0xC0A80001u})};
    for (const NetTotals &t : totals) {
      meter->update(t, 100000);
      v.drawable(*meter);
      v.fieldsAtLeastZero(*meter, 0, 2);
      v.fieldsFillTotal(*meter);
      v.within("total", meter->total(), 1000000, HUGE_VAL);
      meter->drawfields(0);
    }
  };
}

// /proc/net/dev interface by interface, the netIface choice and the rates,
// through a network meter as well.
Feed netDevReader() {
  // Kept between texts, since a rate needs the sample before it. The shared pointers let the
  // closure change both objects although its own call operator is const.
  auto rates = std::make_shared<CounterRates>();
  auto time = std::make_shared<double>(0);
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new NetMeter(readerApplication(), *source, 1000000, "eth0 lo"));
  return [rates, time, meter, source](const std::string &text, Verdict &v) {
    NetDevReadings r = parseNetDevInterfaces(text);
    v.within("interfaces", (double)r.interfaces.size(), 0, (double)MAX_INTERFACES);
    for (const NetInterfaceCounters &i : r.interfaces) {
      v.holds(!i.name.empty() && i.name.size() <= MAX_INTERFACE_NAME &&
                  i.name.find('\n') == std::string::npos,
              "interface name '" + i.name + "'");
      // Guards against names glued together or left from another text: what the parser returns
      // must occur in the input as it stands.
      v.holds(text.find(i.name) != std::string::npos, "a name not in the text");
    }
    // An empty list leaves out lo, a list that names it counts it. A chosen interface must pass
    // countsInterface and, for the empty list, be something other than lo.
    for (const char *list : {"", "lo", "eth0 lo"}) {
      std::vector<std::string> names = parseInterfaceList(list);
      for (const NetInterfaceCounters *i : selectInterfaces(r, names))
        v.holds(countsInterface(i->name, names) && (*list || i->name != "lo"),
                "interface '" + i->name + "' counted");
    }
    // Time moves on by one second a text, so no interval is zero and a known rate equals the
    // growth of its counter. The take calls have to lie between begin and end.
    rates->begin(*time += 1);
    for (const NetInterfaceCounters &i : r.interfaces) {
      CounterRate in = rates->take(i.name + " in", i.received);
      // A name seen for the first time has no earlier value, so its rate is not known and is not
      // checked.
      if (in.known)
        v.within("rate", in.perSecond, 0, 1.9e19);
    }
    rates->end();
    meter->update(r, *time);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 0, 2);
    v.fieldsFillTotal(*meter);
    meter->drawfields(0);
  };
}

Feed processorListReader() {
  return [](const std::string &text, Verdict &v) {
    // The 7 is a mark: a failed parse must leave the vector just as it was. A good one replaces
    // it, so "0,3-7" gives 0, 3, 4, 5, 6, 7.
    std::vector<unsigned> n = {7};
    if (parseProcessorList(text, n)) {
      v.within("processors", (double)n.size(), 0, (double)MAX_PROCESSORS);
      for (size_t i = 0; i < n.size(); i++) {
        v.within("processor", n[i], 0, MAX_PROCESSORS - 1);
        // Strictly rising, which also rules out duplicates. The test for i == 0 comes first
        // because n[i - 1] does not exist there.
        v.holds(i == 0 || n[i - 1] < n[i], "processors out of order");
      }
    } else {
      v.holds(n == std::vector<unsigned>{7}, "a failed parse changed the list");
    }
  };
}

// The one-value files: frequencies, loads, memory, energy, rpm, the power
// state; the clock, card, power and fan rows fed with the value.
Feed sysfsValueReader() {
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new FreqMeter(readerApplication(), *source, 0));
  auto load = placed(new GpuMeter(readerApplication(), *source, 0, GpuMeter::LOAD, "card0"));
  auto vram = placed(new GpuMeter(readerApplication(), *source, 0, GpuMeter::VRAM, "card0"));
  auto power = placed(new PowerMeter(readerApplication(), *source, 50, {"intel-rapl:0"}));
  auto fan = placed(new FanMeter(readerApplication(), *source, 0, "FAN1", 5000));
  auto time = std::make_shared<double>(0);
  // Copies the shared pointers, so the five meters, their source and the clock live on in the
  // closure.
  return [=](const std::string &text, Verdict &v) {
    uint64_t count = 7;
    int64_t integer = 7;
    bool isCount = parseSysfsCount(text, count), isInteger = parseSysfsInteger(text, integer);
    // A text read as a count must read as the same integer, except above INT64_MAX:
    // 9223372036854775808 fits the unsigned type but not the signed one.
    v.holds(!isCount || (isInteger && (uint64_t)integer == count) || count > INT64_MAX,
            "count and integer disagree");
    if (!isCount)
      v.holds(count == 7, "a failed parse changed the count");
    v.holds(sysfsWord(text).find('\n') == std::string_view::npos, "word spans lines");
    // The converse is not tested: a text that means awake must be one of the two words, nothing
    // more.
    if (cardAwake(text))
      v.holds(sysfsWord(text) == "active" || sysfsWord(text) == "unsupported", "awake");
    std::string fitted = fitLabel(text, 9);
    v.holds(fitted.size() <= 9, "label beyond its column");
    FrequencyReadings r;
    ProcessorFrequency f;
    // After a failed parse count is still 7, so the flag, not the value, tells the meter that
    // there is no frequency.
    f.haveFrequency = isCount && count > 0;
    f.currentKHz = (double)count;
    // About half the current value, which puts most readings above their own maximum: 1000000
    // gives a maximum of 500001. The bar must still be filled exactly. Adding 1 keeps the maximum
    // above zero.
    f.maxKHz = (double)count / 2 + 1;
    r.processors = {f};
    meter->takeReading(r);

    GpuReading card;
    // A plain number also counts as awake here, so that numeric texts reach the load and memory
    // figures behind this flag.
    card.awake = cardAwake(text) || isCount;
    card.haveBusy = isInteger;
    card.busyPercent = (double)integer;
    card.haveVram = isCount && count > 0;
    card.vramTotal = (double)count;
    card.vramUsed = (double)count * 2; // more than all of it
    load->takeReading(card);
    vram->takeReading(card);

    PowerReadings watts;
    BatteryDraw b;
    b.havePower = isInteger;
    // The draw is given without its sign and in watts: -1500000 becomes 1.5.
    b.watts = std::fabs((double)integer) / 1e6;
    watts.batteries = {b};
    RaplZone z;
    z.zone = "intel-rapl:0";
    z.readable = isCount;
    // The energy is a running counter. From one text to the next it may stand still, fall or lie
    // beyond the range set below, and the row's fields must stay at least zero through all of
    // that.
    z.energyUj = count;
    z.maxEnergyRangeUj = 262143328850u;
    watts.packages = {z};
    // Half a second passes between readings, so the power worked out from the energy never divides
    // by zero time.
    power->takeReading(watts, *time += 0.5);

    FanReading f1;
    f1.readable = isInteger;
    f1.rpm = (double)integer;
    // Only even counts bring a maximum, so texts reach the fan row both with and without one. Zero
    // is even too, which makes a maximum of 0 rpm one of the cases.
    f1.haveMax = isCount && count % 2 == 0;
    f1.maxRpm = (double)count;
    fan->takeReading(f1);

    // The common base lets one loop check five kinds of meter. The plain pointers are good for its
    // length because the closure holds the owners, and numfields() gives each meter's own last
    // field.
    for (FieldMeter<float> *m : {(FieldMeter<float> *)meter.get(), (FieldMeter<float> *)load.get(),
                                 (FieldMeter<float> *)vram.get(), (FieldMeter<float> *)power.get(),
                                 (FieldMeter<float> *)fan.get()}) {
      v.drawable(*m);
      v.fieldsAtLeastZero(*m, 0, m->numfields() - 1);
      v.fieldsFillTotal(*m);
      m->drawfields(0);
    }
  };
}

Feed versionReader() {
  // Captures nothing, so each text is judged alone.
  return [](const std::string &text, Verdict &v) {
    KernelVersion version = parseVersion(text);
    v.finite("version", version.number);
    v.holds(version.release.size() <= MAX_VERSION_WORD, "release kept whole");
    // The version is the third word: without one it is 0.
    if (wordCount(text) < 3)
      v.holds(version.number == 0, "a version without a third word");
  };
}

Feed intReader() {
  auto source = std::make_shared<FakeSource>();
  // The source holds a good version and table before the meter is made, which fixes its starting
  // row. Later texts reach this meter through takeCounts instead of the source.
  source->given.version = parseVersion(kLiveVersion);
  source->given.interrupts = parseInterrupts(kLiveInterrupts, false, 2);
  auto meter = placed(new IntMeter(readerApplication(), *source, 1));
  const int maxIrq = InterruptReadings::MAX_IRQ;
  return [meter, source, maxIrq](const std::string &text, Verdict &v) {
    for (bool oldFormat : {false, true}) {
      InterruptReadings r = parseInterrupts(text, oldFormat, 2);
      // -1 stands for a table without any numbered row.
      v.within("highest IRQ", r.highest, -1, maxIrq);
      for (const InterruptReadings::Row &row : r.rows) {
        v.within("IRQ", row.irq, 0, maxIrq);
        // A row may have fewer columns than the table is wide, for instance when the text breaks
        // off inside it, but not more.
        v.within("columns", row.columns, 0, r.width);
      }
    }
    meter->takeCounts(parseInterrupts(text, false, 2));
    meter->updateBits();
    // IRQs count from 0, so a row that reaches maxIrq has maxIrq + 1 bits. Even a text without
    // interrupts leaves one bit.
    v.within("row", meter->numbits(), 1, maxIrq + 1);

    // Sized from this copy.
    source->given.version = parseVersion("Linux version 2.0.36\n");
    // The damaged table is set before the constructor runs, so the row's size itself comes from
    // it. The meter above never sees this case, as it was sized from good text.
    source->given.interrupts = parseInterrupts(text, true, 1);
    IntMeter fresh(readerApplication(), *source, 0);
    v.within("fresh row", fresh.numbits(), 1, maxIrq + 1);
    // The row is checked before and after the first sample, since updateBits may change its size.
    // This meter is not placed, so it is not drawn.
    fresh.getirqs();
    fresh.updateBits();
    v.within("fresh row after a sample", fresh.numbits(), 1, maxIrq + 1);
  };
}

Feed batteryReader() {
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new BtryMeter(readerApplication(), *source));
  return [meter, source](const std::string &text, Verdict &v) {
    // A mark for the failure case: a parser that gives up must not have written to it.
    float charge = 42;
    bool read = parseApmCharge(text, charge);
    if (!read)
      v.holds(charge == 42, "a failed read changed the charge");
    v.finite("charge", charge);
    BatteryReadings apm;
    apm.haveApm = true;
    // After a failed read the reading still carries 42, but as unreadable. The field is compared
    // with the charge only when the read succeeded.
    apm.apmReadable = read;
    apm.apmCharge = charge;
    meter->takeReading(apm);
    if (read)
      v.holds(meter->field(0) == charge, "the meter shows another charge than it read");
    v.drawable(*meter);
    v.fieldsFillTotal(*meter);
    meter->drawfields(0);
  };
}

Feed wirelessReader() {
  auto source = std::make_shared<FakeSource>();
  auto first = placed(new WirelessMeter(readerApplication(), *source, 1, "WL"));
  auto second = placed(new WirelessMeter(readerApplication(), *source, 2, "WL2"));
  return [first, second, source](const std::string &text, Verdict &v) {
    WirelessReadings r = parseWireless(text);
    // One interface a line, after the two header lines.
    v.within("interfaces", WirelessMeter::countdevices(r), 0,
             (double)wholeLines(text).size() + 1);
    for (const WirelessReadings::Interface &i : r.interfaces)
      v.holds(!i.name.empty() && i.name.size() <= MAX_WIRELESS_NAME, "interface name length");
    // Both meters get the same readings, so a text with a single interface also tests the second
    // one with nothing of its own to show. Each keeps its state from the text before, when its
    // interface may have been there.
    for (auto &meter : {first, second}) {
      meter->takeReading(r);
      v.drawable(*meter);
      v.holds(meter->field(0) < 250, "a quality of 250 or more is shown");
      // The scale moves with the quality but only within these limits, whatever number the text
      // holds.
      v.within("scale", meter->total(), 30, 240);
      v.within("quality class", meter->qualityClass(), 0, 2);
      meter->drawfields(0);
    }
  };
}

// The md state read from path, for as long as a row's meters need it.
std::shared_ptr<ProcSource> raidSource(const std::string &path) {
  // The caller owns this source and its meters share it. raidSourceOn would keep it until the
  // program ends instead.
  ProcSource::Paths paths;
  paths.raid = path;
  return std::make_shared<ProcSource>(paths);
}

Feed raidReader() {
  std::string dir = vk::makeTempDir("garbage-raid");
  std::string path = dir + "/mdstat";
  // The source reads a real file, so what the file holds when a meter is made decides how it
  // starts: the first begins with resync, the second with nocount. The order of writes and
  // constructions must stay as it is.
  vk::writeFile(path, fixture("raid/resync"));
  // One source for every meter of the row: a source per input would pile
  // up for the whole of a fuzzing run.
  auto source = raidSource(path);
  auto working = placed(new RAIDMeter(readerApplication(), *source, 0));
  vk::writeFile(path, fixture("raid/nocount"));
  auto disabled = placed(new RAIDMeter(readerApplication(), *source, 0));
  return [working, disabled, source, path](const std::string &text, Verdict &v) {
    // The text has to be in the file before checkevent, which reads it from there for both meters.
    vk::writeFile(path, text);
    for (auto &meter : {working, disabled}) {
      meter->checkevent();
      v.drawable(*meter);
      v.holds(meter->diskCount() <= 1024, "disk count beyond what md takes");
      v.holds(meter->workingMap().size() <= 19, "working map kept whole");
      v.holds(meter->resyncStatus().size() <= 19, "resync status kept whole");
    }
    // Made after the write, so its row is sized from the mangled text. A row of 0 is allowed: a
    // text may name no disks.
    RAIDMeter fresh(readerApplication(), *source, 0);
    v.within("fresh row", fresh.numbits(), 0, 1024);
    // The parsed arrays are also checked directly, before a meter picks from them, and then handed
    // to the fresh meter without going through the file.
    RaidReadings r = parseMdstat(text);
    for (const RaidArray &a : r.arrays) {
      v.holds(a.diskCount <= 1024 && a.disks <= 1024, "disk count beyond what md takes");
      v.holds(a.workingMap.size() <= 19 && a.resyncStatus.size() <= 19, "value kept whole");
    }
    fresh.takeReading(r);
    v.holds(fresh.diskCount() <= 1024, "read disk count beyond what md takes");
  };
}

Feed sensorReader() {
  std::string root = std::string(VORKELL_FIXTURES) + "/sensors/two";
  // The class directory does not exist, so this meter can find its sensor only in the old tree.
  auto meter = placed(new LmsTemp(readerApplication(),
                                  vk::sensorSourceOn(root, "/nonexistent/class"), "temp",
                                  "TMP", "ACT/HIGH/100"));
  return [meter](const std::string &text, Verdict &v) {
    TemperatureReading r = parseSensorTree(text);
    // The degrees are bound only when the reading is marked readable; the limit is checked in
    // either case.
    v.holds(!r.readable || std::fabs(r.degrees) <= MAX_DEGREES, "temperature beyond a sensor's");
    v.holds(std::fabs(r.max) <= MAX_DEGREES, "limit beyond a sensor's");
    meter->takeReading(r);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 0, 2);
    meter->drawfields(0);
  };
}

// ---- the newer kernel sources ---------------------------------------------

Feed supplyReader() {
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new BtryMeter(readerApplication(), *source));
  return [meter, source](const std::string &text, Verdict &v) {
    PowerSupply s;
    s.battery = true;
    // One text stands for each of the nine attributes in turn, so a number lands in status and a
    // word in energy_now. The supply is marked as a battery beforehand, which keeps it one unless
    // the parser changes that.
    for (const char *a : {"type", "present", "scope", "status", "energy_now",
                          "energy_full", "charge_now", "charge_full", "capacity"})
      takeSupplyAttribute(s, a, text);
    // A copy that differs in its capacity alone, 50, so that the second set combines a damaged
    // battery with one whose capacity is good.
    PowerSupply other = s;
    takeSupplyAttribute(other, "capacity", "50\n");
    for (const auto &set : {std::vector<PowerSupply>{s}, std::vector<PowerSupply>{s, other}}) {
      BatteryState state = combineBatteries(set);
      // The combined charge stays a percentage even when the energy now is far above the full
      // energy or the full energy is 0.
      v.within("charge", state.percent, 0, 100);
      meter->takeBatteries(state);
      v.drawable(*meter);
      v.fieldsFillTotal(*meter);
      meter->drawfields(0);
    }
  };
}

Feed sysfsSensorReader() {
  // An empty directory for the old sensors, so this meter depends on the class directory alone.
  std::string none = vk::makeTempDir("garbage-nosensors");
  std::string sys = std::string(VORKELL_FIXTURES) + "/sys/temps/class";
  auto meter = placed(new LmsTemp(readerApplication(), vk::sensorSourceOn(none, sys),
                                  "coretemp/temp1", nullptr, "ACT/HIGH/100"));
  return [meter](const std::string &text, Verdict &v) {
    // Millidegrees are a decimal integer in thousandths, within a sensor's range.
    float degrees = 7;
    int64_t whole = 7;
    // The parse runs first and fills whole, which the second test then uses. The limit is 1000000
    // thousandths, or 1000 degrees either way.
    bool isInteger = parseSysfsInteger(text, whole) && std::fabs((double)whole) <= 1000000;
    double number = (double)whole;
    v.holds(readMillidegrees(text, degrees) == isInteger,
            "millidegrees and integer readers disagree");
    // Compared for equality, so the division must be done in double and rounded to float once, as
    // here: 45500 gives 45.5. On failure the 7 must still be there.
    v.holds(isInteger ? degrees == (float)(number / 1000) : degrees == 7,
            "degrees are not the integer in thousandths");
    TemperatureReading r;
    r.readable = readMillidegrees(text, r.degrees);
    // A good limit of 80 degrees, so that the first reading sets only the temperature and the
    // critical value from the text.
    std::string limit = "80000\n";
    r.haveMax = readMillidegrees(limit, r.max);
    r.haveCrit = readMillidegrees(text, r.crit);
    meter->takeReading(r);
    // The second reading turns the roles round: a steady 80 degrees against a maximum from the
    // text, which may be zero, negative or, after a failed parse, the 0 or default left in the
    // field.
    std::swap(r.degrees, r.max);
    meter->takeReading(r);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 0, 2);
    meter->drawfields(0);
  };
}

Feed mainlineRaidReader() {
  std::string dir = vk::makeTempDir("garbage-mdstat");
  std::string path = dir + "/mdstat";
  // Written before the meter is made, so it starts with a recovery under way.
  vk::writeFile(path, fixture("raid/mdrecovery"));
  auto source = raidSource(path);
  auto meter = placed(new RAIDMeter(readerApplication(), *source, 1));
  return [meter, source, path](const std::string &text, Verdict &v) {
    // The text may have lost either array; the limits must hold for what is returned then, too.
    for (const char *name : {"md0", "md1"}) {
      MdArray a = readMdArray(text, name);
      v.within("disks", a.disks, 0, 1024);
      v.holds(a.map.size() <= 1024, "map longer than md takes");
      v.within("done", a.done, 0, 100);
    }
    vk::writeFile(path, text);
    meter->checkevent();
    v.drawable(*meter);
    v.holds(meter->diskCount() <= 1024, "disk count beyond what md takes");
    // Sized from the mangled file and then asked to read it again, while the long-lived meter
    // keeps the row it had and must fit the new state into it.
    RAIDMeter fresh(readerApplication(), *source, 0);
    v.within("fresh row", fresh.numbits(), 0, 1024);
    fresh.checkevent();
    v.drawable(fresh);
  };
}

Feed pressureReader() {
  auto source = std::make_shared<FakeSource>();
  auto meter = placed(new PressureMeter(readerApplication(), *source));
  return [meter, source](const std::string &text, Verdict &v) {
    PressureReadings r;
    // The text stands for two resources at once, while io keeps a good fixture, so that the sample
    // is never wholly damaged.
    r.cpu = r.memory = parsePressure(text);
    r.io = parsePressure(fixture("pressure/full/io"));
    for (const PressureLine &l : {r.cpu.some, r.cpu.full}) {
      v.finite("avg10", l.avg10);
      // The total is a running counter, so it is held to the counter range, whereas the averages
      // need only be finite.
      v.within("total", l.total, 0, kMaxCounter);
    }
    meter->takeSample(r);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 0, 3);
    v.fieldsFillTotal(*meter);
    meter->drawfields(0);
  };
}

// A seven-field meter on the processor lines, with a second meter whose
// line goes missing whenever the mangling takes it.
Feed cpuAllTimesReader() {
  auto source = std::make_shared<FakeSource>();
  source->given.processors = parseProcessorLines(fixture("cpu/alltimes.stat"));
  auto meter = placed(new CPUMeter(readerApplication(), *source, "cpu0", true));
  // The source is changed between the constructions because the second meter is made for cpu4 and
  // starts from the text about offline processors.
  source->given.processors = parseProcessorLines(fixture("cpu/offline.stat"));
  auto offline = placed(new CPUMeter(readerApplication(), *source, "cpu4", true));
  ProcessorReadings table; // kept from one text to the next, as the source keeps it
  return [meter, offline, source, table](const std::string &text, Verdict &v) mutable {
    // Parses into the table of the text before. Lines or counters that this text lacks must not
    // show up from there, which the column check covers. The closure is mutable for this reason.
    parseProcessorLines(text, table);
    checkProcessorReadings(table, text, v);
    source->given.processors = table;
    for (const auto &m : {meter, offline}) {
      m->getcputime();
      v.drawable(*m);
      v.fieldsAtLeastZero(*m, 0, 6);
      v.fieldsFillTotal(*m);
      // The figure shown is a percentage, also for cpu4 when its line is not in the text.
      v.within("used value", m->usedvalue(), 0, 100);
      m->drawfields(0);
    }
  };
}


// One group's files, the text standing for each in turn, after a sample of
// the fixture's: the rows' shares stay shares of the machine and the bar is
// drawn whole.
Feed cgroupReader() {
  auto source = std::make_shared<FakeSource>();
  // One ranking serves both rows: it takes the samples, and each meter shows the row it is given.
  auto ranking = std::make_shared<CgroupRanking>(*source, CgroupRequest(), 2, CgroupSort::Cpu);
  auto first = placed(new CgroupMeter(readerApplication(), ranking, 0));
  auto second = placed(new CgroupMeter(readerApplication(), ranking, 1));
  const std::string before = fixture("cgroup/cpu.stat-throttled");
  double clock = 0;
  return [source, ranking, first, second, before, clock](const std::string &text,
                                                         Verdict &v) mutable {
    CgroupCpu cpu = parseCgroupCpuStat(text);
    for (double c : {(double)cpu.usageUsec, (double)cpu.userUsec, (double)cpu.systemUsec,
                     (double)cpu.nrThrottled})
      v.within("counter", c, 0, kMaxCounter);
    CgroupMemory memory;
    memory.haveCurrent = parseCgroupMemoryCurrent(text, memory.current);
    memory.haveOomKills = parseCgroupOomKills(text, memory.oomKills);
    v.within("memory", memory.current, 0, kMaxCounter);
    // Only the first group has memory figures; nothing is set for /b.service, so a group without
    // them is covered as well.
    source->cgroupMemories["/a.service"] = memory;
    // The good fixture comes first, so the mangled text is measured against known counters. With
    // the next text the fixture follows the mangled one, which also makes counters run backwards.
    for (const std::string *t : {&before, &text}) {
      CgroupReadings r;
      for (const char *path : {"/a.service", "/b.service"}) {
        CgroupGroup g;
        g.path = path;
        // Skips the leading slash: "/a.service" has the title "a.service".
        g.title = path + 1;
        g.cpu = parseCgroupCpuStat(*t);
        r.groups.push_back(g);
      }
      // Each sample comes one second after the last, never at the same time. Both groups carry
      // equal counters, so the ranking also has to deal with a tie.
      ranking->takeSample(r, 1e6, clock += 1);
    }
    for (int i = 0; i < ranking->rows(); i++) {
      const CgroupRow &row = ranking->row(i);
      v.within("user share", row.user, 0, 1);
      v.within("system share", row.system, 0, 1);
      // User and system are rounded apart, so their sum may pass 1 by a trifle; the slack allows
      // for that and no more.
      v.within("busy share", row.user + row.system, 0, 1 + 1e-9);
    }
    for (const auto &m : {first, second}) {
      m->show(ranking->row(m == first ? 0 : 1));
      v.drawable(*m);
      v.fieldsAtLeastZero(*m, 0, 2);
      v.fieldsFillTotal(*m);
      // The figure has room for five characters, which no counter in the text may overrun.
      v.holds(m->usedText().size() <= 5, "used figure '" + m->usedText() + "' too long");
      m->drawfields(0);
    }
  };
}

} // namespace

const std::vector<Reader> &kernelReaders() {
  // Built on the first call, when the fixtures are read, and kept until the program ends. The last
  // member of an entry only names the function that makes the feed, so building the table creates
  // no meter. A new entry needs samples its parser accepts, since the mangling starts from them.
  static const std::vector<Reader> table = {
      {"CPU", {fixture("cpu/twocpu.stat"), fixture("cpu/summedonly.stat"),
               fixture("cpu/twelvecpu.stat"), kLiveStat},
       cpuReader},
      {"CPUAllTimes", {fixture("cpu/alltimes.stat"), fixture("cpu/offline.stat"), kLiveStat},
       cpuAllTimesReader},
      {"Memory", {fixture("mem/meminfo"), fixture("mem/meminfo.reordered"),
                  fixture("mem/memstat"), kLiveMeminfo},
       memReader},
      {"Paging", {fixture("page/vmstat"), fixture("page/vmstat-reordered"),
                  fixture("page/stat-2.4"), kLiveVmstat, kLiveStat},
       pageReader},
      {"Disk", {fixture("disk/vmstat-a"), fixture("disk/vmstat-64bit"),
                fixture("disk/stat-page"), kLiveVmstat},
       diskReader},
      {"Load", {fixture("proc/loadint/loadavg"), "1.07 0.86 0.71 3/1247 283746\n"},
       loadReader},
      {"Network", {fixture("net/dev-a"), fixture("net/dev-64bit"),
                   fixture("net/chains-both"), fixture("net/acct-a"), kLiveNetDev},
       netReader},
      {"NetDev", {fixture("net/lo-heavy/dev-1"), fixture("net/lo-heavy/dev-2"),
                  fixture("net/dev-64bit"), kLiveNetDev},
       netDevReader},
      {"ProcessorList", {"0-14\n", "0,3-7\n", "0\n", "\n"}, processorListReader},
      {"SysfsValue", {fixture("sys/cpufreq/devices/system/cpu/cpufreq/policy0/scaling_cur_freq"),
                      fixture("sys/drm/devices/pci0000:00/0000:00:03.1/0000:03:00.0/gpu_busy_percent"),
                      fixture("sys/rapl/devices/virtual/powercap/intel-rapl/intel-rapl:0/energy_uj"),
                      "-1500000\n", "active\n", "suspended\n", "Package id 0\n"},
       sysfsValueReader},
      {"KernelVersion", {fixture("int/version-2.4"), fixture("int/version-2.6"),
                         kLiveVersion},
       versionReader},
      {"Interrupts", {fixture("int/interrupts-smp"), fixture("int/interrupts-2.0"),
                      fixture("int/interrupts-up24"), kLiveInterrupts},
       intReader},
      {"Battery", {fixture("apm/charge87"), fixture("apm/unknown"),
                   "1.16ac 1.2 0x03 0x01 0x03 0x09 64% 147 min\n"},
       batteryReader},
      {"Wireless", {fixture("wireless/three"), fixture("wireless/q0-40"), kLiveWireless},
       wirelessReader},
      {"RAID", {fixture("raid/resync"), fixture("raid/idle"), fixture("raid/two"),
                fixture("raid/oddspacing")},
       raidReader},
      {"Sensor", {fixture("sensors/two/lm75-i2c-0-48/temp"),
                  fixture("sensors/decimal/lm75-i2c-0-48/temp"),
                  fixture("sensors/hot/lm75-i2c-0-48/temp")},
       sensorReader},
      {"PowerSupply", {"Battery\n", "Charging\n", "11810000\n", "0\n", "Device\n"},
       supplyReader},
      {"SysfsSensor", {fixture("sys/temps/class/hwmon/hwmon1/temp1_input"),
                       fixture("sys/temps/class/hwmon/hwmon2/temp2_input"), "100000\n"},
       sysfsSensorReader},
      {"MainlineRAID", {fixture("raid/mdtwo"), fixture("raid/mdrecovery"),
                        fixture("raid/mddelayed"), fixture("raid/mdraid0")},
       mainlineRaidReader},
      {"Pressure", {fixture("pressure/full/cpu"), fixture("pressure/someonly/cpu")},
       pressureReader},
      {"Cgroup", {fixture("cgroup/cpu.stat"), fixture("cgroup/cpu.stat-throttled"),
                  fixture("cgroup/cpu.stat-nocontroller"), fixture("cgroup/memory.events"),
                  fixture("cgroup/memory.current")},
       cgroupReader},
      {"Exposition", {fixture("exporter/tree.metrics"),
                      "# TYPE m counter\nm{a=\"x\\\"y\",b=\"\\n\",} 1e+09 1700000000000\nn NaN\n"},
       [] { return Feed(checkExposition); }},
  };
  return table;
}

// Returns a pointer into the static table, which stays valid and is not the caller's to delete, or
// null for a name it does not have.
const Reader *kernelReader(const std::string &name) {
  for (const Reader &r : kernelReaders())
    if (name == r.name)
      return &r;
  return nullptr;
}

} // namespace vk
