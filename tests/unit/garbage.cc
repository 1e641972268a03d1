// Every kernel file reader against mangled copies of real files: whatever
// the text, a reader returns, and the values it hands to the drawing code
// stay finite and inside the bounds the meter promises.  The mutations are
// seeded, so a failure names a case that comes back on every run.

#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "linux/btrymeter.h"
#include "linux/cpumeter.h"
#include "linux/diskmeter.h"
#include "linux/intmeter.h"
#include "linux/lmstemp.h"
#include "linux/loadmeter.h"
#include "linux/memmeter.h"
#include "linux/netmeter.h"
#include "linux/pagemeter.h"
#include "linux/raidmeter.h"
#include "linux/wirelessmeter.h"
#include "linux/hwmon.h"
#include "linux/mdstat.h"
#include "linux/powersupply.h"
#include "linux/pressuremeter.h"
#include "linux/processorlines.h"
#include "linux/snapshot.h"
#include "util/kernelfile.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <ostream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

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

const char kLiveNetDev[] =
    "Inter-|   Receive                                                |  Transmit\n"
    " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets errs drop fifo colls carrier compressed\n"
    "    lo: 2776770   25616    0    0    0     0          0         0  2776770   25616    0    0    0     0       0          0\n"
    "  eth0: 9442835521 7134912    0 1163    0     0          0    193710 612093853 3296391    0    0    0     0       0          0\n";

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

const char kLiveVersion[] =
    "Linux version 6.1.0-13-amd64 (debian-kernel@lists.debian.org) (gcc-12 "
    "(Debian 12.2.0-14) 12.2.0, GNU ld (GNU Binutils for Debian) 2.40) #1 SMP "
    "PREEMPT_DYNAMIC Debian 6.1.55-1 (2023-09-29)\n";

const char kLiveWireless[] =
    "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
    " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n"
    "wlp2s0: 0000   62.  -48.  -256        0      0      0      6    121        0\n";

// ---- mutations ---------------------------------------------------------------

const char *const kHostileNumbers[] = {
    "99999999999999999999999", "-99999999999999999999999", "1e308", "-1e308",
    "3.4e38", "-3.4e38", "1e-320", "-1", "nan", "inf", "-inf", "0",
    "18446744073709551615", "18446744073709551616", "4294967296",
    "2147483648", "-2147483649", "65535", "65536", "0x7fffffff", "1.5e",
    "--1", "+5", "00000000000000000000000000000000000000000000000001",
    "99999999999999999999999999999999999999999999999999999999999999999999"};

std::vector<std::pair<size_t, size_t>> numberRuns(const std::string &text) {
  std::vector<std::pair<size_t, size_t>> runs;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit((unsigned char)text[i])) {
      i++;
      continue;
    }
    size_t end = i;
    while (end < text.size() &&
           (std::isdigit((unsigned char)text[end]) || text[end] == '.'))
      end++;
    runs.push_back({i, end - i});
    i = end;
  }
  return runs;
}

std::vector<size_t> lineStarts(const std::string &text) {
  std::vector<size_t> starts = {0};
  for (size_t i = 0; i < text.size(); i++)
    if (text[i] == '\n' && i + 1 < text.size())
      starts.push_back(i + 1);
  return starts;
}

// Every number of text as number; with signs, each one negated at random.
std::string everyNumberAs(const std::string &text, const std::string &number,
                          std::mt19937 *signs = nullptr) {
  std::string out;
  size_t at = 0;
  for (auto &run : numberRuns(text)) {
    bool negate = signs && (*signs)() % 2;
    out += text.substr(at, run.first - at) + (negate ? "-" : "") + number;
    at = run.first + run.second;
  }
  return out + text.substr(at);
}

class Mutator {
public:
  explicit Mutator(unsigned seed) : rng_(seed) {}

  // One to three mutations of base.
  std::string mangle(std::string text) {
    int n = 1 + pick(3);
    for (int i = 0; i < n; i++)
      mutateOnce(text);
    return text;
  }

private:
  std::mt19937 rng_;

  size_t pick(size_t n) { return n == 0 ? 0 : rng_() % n; }

  void mutateOnce(std::string &t) {
    switch (pick(11)) {
    case 0: // bit flips
      for (size_t k = 1 + pick(4); k > 0 && !t.empty(); k--)
        t[pick(t.size())] ^= (char)(1 << pick(8));
      break;
    case 1: // digits read as letters
      for (char &c : t)
        if (std::isdigit((unsigned char)c) && pick(4) == 0)
          c = "aeOlIxZ"[pick(7)];
      break;
    case 2:
      t.resize(pick(t.size() + 1));
      break;
    case 3: { // one number made hostile
      auto runs = numberRuns(t);
      if (runs.empty())
        break;
      auto run = runs[pick(runs.size())];
      t.replace(run.first, run.second,
                kHostileNumbers[pick(sizeof kHostileNumbers / sizeof *kHostileNumbers)]);
      break;
    }
    case 4: { // a 100000-character line
      auto starts = lineStarts(t);
      std::string line(100000, " 9a-:"[pick(5)]);
      if (pick(2))
        line += '\n';
      t.insert(starts[pick(starts.size())], line);
      break;
    }
    case 5: // NUL bytes
      for (size_t k = 1 + pick(3); k > 0; k--)
        t.insert(pick(t.size() + 1), 1, '\0');
      break;
    case 6: // newlines lost
      if (pick(2)) {
        if (!t.empty() && t.back() == '\n')
          t.pop_back();
      } else {
        for (char &c : t)
          if (c == '\n')
            c = pick(2) ? ' ' : '\t';
      }
      break;
    case 7: { // a line repeated
      auto starts = lineStarts(t);
      size_t from = starts[pick(starts.size())];
      size_t end = t.find('\n', from);
      std::string line = t.substr(from, end == std::string::npos ? end : end - from + 1);
      for (size_t k = 1 + pick(40); k > 0; k--)
        t.insert(from, line);
      break;
    }
    case 8: { // a line dropped
      auto starts = lineStarts(t);
      size_t from = starts[pick(starts.size())];
      size_t end = t.find('\n', from);
      t.erase(from, end == std::string::npos ? end : end - from + 1);
      break;
    }
    case 9: { // carriage returns
      std::string out;
      for (char c : t)
        out += c == '\n' ? std::string("\r\n") : std::string(1, c);
      t = out;
      break;
    }
    default: // the file's own bytes at random
      for (size_t k = 1 + pick(8); k > 0 && !t.empty(); k--)
        t[pick(t.size())] = (char)pick(256);
      break;
    }
  }
};

// ---- what must hold ------------------------------------------------------

class Verdict {
public:
  void finite(const std::string &what, double v) {
    if (!std::isfinite(v))
      add(what + " is " + number(v));
  }
  void within(const std::string &what, double v, double lo, double hi) {
    if (!(v >= lo && v <= hi))
      add(what + " is " + number(v) + ", outside " + number(lo) + " to " + number(hi));
  }
  void holds(bool ok, const std::string &what) {
    if (!ok)
      add(what);
  }
  // The fields fill the bar exactly: they add up to the total.
  template <class M> void fieldsFillTotal(const M &m) {
    double sum = 0, size = std::fabs((double)m.total());
    for (int i = 0; i < m.numfields(); i++) {
      sum += m.field(i);
      size += std::fabs((double)m.field(i));
    }
    // Float fields round; the slack follows the largest of them.
    double slack = 1e-4 * size + 1e-3;
    holds(std::fabs(sum - m.total()) <= slack,
          "fields sum to " + number(sum) + ", total " + number(m.total()));
  }
  template <class M> void drawable(const M &m) {
    for (int i = 0; i < m.numfields(); i++)
      finite("field " + std::to_string(i), m.field(i));
    finite("total", m.total());
    finite("used value", m.usedvalue());
  }
  template <class M> void fieldsAtLeastZero(const M &m, int from, int to) {
    for (int i = from; i <= to; i++)
      within("field " + std::to_string(i), m.field(i), 0, HUGE_VAL);
  }

  const std::string &text() const { return text_; }

private:
  std::string text_;

  static std::string number(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }
  void add(const std::string &s) { text_ += (text_.empty() ? "" : "; ") + s; }
};

// ---- the readers --------------------------------------------------------

Vorkell *application() {
  static Vorkell *app = [] {
    vk::isolateEnvironment();
    return vk::newInProcessApp(
        {"-load", "-cpu", "-mem", "-page", "-int", "-wireless", "+swap"});
  }();
  return app;
}

template <class M> std::shared_ptr<M> placed(M *meter) {
  std::shared_ptr<M> m(meter);
  vk::placeMeter(*m);
  return m;
}

// Takes one mangled text, feeds it to the reader and checks what it gave.
using Feed = std::function<void(const std::string &text, Verdict &v)>;

struct Reader {
  const char *name;
  std::vector<std::string> bases;
  std::function<Feed()> make; // the reader with the meters it feeds, fresh
};

void PrintTo(const Reader &r, std::ostream *os) { *os << r.name; }

const double kMaxCounter = 18446744073709551615.0;

Feed cpuReader() {
  std::istringstream start(fixture("cpu/twocpu.stat"));
  auto meter = placed(new CPUMeter(application(), "cpu1", start));
  return [meter](const std::string &text, Verdict &v) {
    std::istringstream a(text), b(text), c(text), d(text);
    v.within("processor count", CPUMeter::countCPUs(a), 0, 1e9);
    v.within("line index", CPUMeter::findLine(b, "cpu0"), -1, 1e9);
    double times[4] = {1, 2, 3, 4};
    if (CPUMeter::readCounters(c, -1, times))
      for (double t : times)
        v.within("counter", t, 0, kMaxCounter);
    meter->getcputime(d);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 0, 3);
    v.fieldsFillTotal(*meter);
    meter->drawfields(0);
  };
}

Feed memReader() {
  std::istringstream info(fixture("mem/meminfo")), stat(fixture("mem/memstat"));
  auto five = placed(new MemMeter(application(), info, &stat));
  return [five](const std::string &text, Verdict &v) {
    double values[2] = {-1, -1};
    const MemMeter::LineInfo wanted[2] = {{-1, "MemTotal", 8, &values[0]},
                                          {-1, "Cached", 6, &values[1]}};
    std::istringstream a(text), b(text);
    auto lines = MemMeter::findLines(wanted, 2, a);
    v.holds(lines.size() == 2, "findLines gave " + std::to_string(lines.size()));
    for (auto &l : lines)
      v.holds(l.lineNumber_ == -1 || l.lineNumber_ >= 1, "line number");
    MemMeter::getmemstat(b, lines.data(), (int)lines.size());
    for (double x : values)
      v.within("value", x, -1, kMaxCounter * 1024);

    // As meminfo and as memstat of the meter taking samples.
    std::istringstream info(text), cleanStat(fixture("mem/memstat"));
    five->getmeminfo(info, &cleanStat);
    v.drawable(*five);
    std::istringstream cleanInfo(fixture("mem/meminfo")), stat(text);
    five->getmeminfo(cleanInfo, &stat);
    v.drawable(*five);
    five->drawfields(0);

    // Found afresh in this copy.
    std::istringstream first(text), again(text);
    MemMeter four(application(), first, nullptr);
    vk::placeMeter(four);
    four.getmeminfo(again, nullptr);
    v.drawable(four);
  };
}

Feed pageReader() {
  auto meter = placed(new PageMeter(application(), 120));
  return [meter](const std::string &text, Verdict &v) {
    for (int way = 0; way < 2; way++) {
      std::istringstream in(text);
      double counts[2] = {7, 7};
      bool found[2] = {false, false};
      if (way == 0)
        PageMeter::readVmstat(in, counts, found);
      else
        PageMeter::readStatSwap(in, counts, found);
      for (int i = 0; i < 2; i++)
        if (found[i])
          v.within("page count", counts[i], 0, kMaxCounter);
        else
          v.holds(counts[i] == 7, "a count not found was changed");
      std::istringstream sample(text);
      meter->takeSample(way == 0 ? &sample : nullptr, way == 1 ? &sample : nullptr);
      v.drawable(*meter);
      v.fieldsAtLeastZero(*meter, 2, 2);
      meter->drawfields(0);
    }
  };
}

Feed diskReader() {
  auto meter = placed(new DiskMeter(application(), 10000000));
  return [meter](const std::string &text, Verdict &v) {
    std::istringstream a(text), b(text);
    DiskCounters counters[2] = {readVmstatPages(a), readStatPages(b)};
    for (const DiskCounters &c : counters) {
      meter->record(c, 100000);
      v.drawable(*meter);
      v.fieldsAtLeastZero(*meter, 0, 2);
      v.fieldsFillTotal(*meter);
      v.within("total", meter->total(), 10000000, HUGE_VAL);
      meter->drawfields(0);
    }
  };
}

Feed loadReader() {
  auto meter = placed(new LoadMeter(application()));
  return [meter](const std::string &text, Verdict &v) {
    std::istringstream a(text), b(text);
    float load = 42;
    if (LoadMeter::readLoad(a, load))
      v.finite("load", load);
    meter->takeSample(&b);
    v.drawable(*meter);
    v.within("total", meter->total(), 1, HUGE_VAL);
    v.holds(meter->field(0) <= meter->total(), "load beyond the scale");
    v.within("load state", meter->loadState(), 0, 2);
    meter->drawfields(0);
  };
}

Feed netReader() {
  auto meter = placed(new NetMeter(application(), 1000000));
  return [meter](const std::string &text, Verdict &v) {
    std::istringstream dev(text), chains(text), acct(text), found(text), choose(text);
    bool haveIn = false, haveOut = false;
    findAccountingChains(found, &haveIn, &haveOut);
    NetSource source = chooseNetSource("2.6.32", choose);
    v.holds(source.path != nullptr, "no source");
    isOldStyleRelease(text.c_str());
    NetTotals totals[3] = {readNetDev(dev), readChains(chains),
                           readIpAcct(acct, {0x7F000001u, 0xC0A80001u})};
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

Feed versionReader() {
  return [](const std::string &text, Verdict &v) {
    std::istringstream in(text);
    v.finite("version", IntMeter::readLinuxVersion(in));
  };
}

Feed intReader() {
  std::istringstream version(kLiveVersion), start(kLiveInterrupts);
  std::shared_ptr<IntMeter> meter(new IntMeter(application(), 1, version, start));
  return [meter](const std::string &text, Verdict &v) {
    for (bool oldFormat : {false, true}) {
      std::istringstream a(text);
      v.within("highest IRQ", IntMeter::readHighestIrq(a, oldFormat), -1,
               IntMeter::MAX_IRQ);
      for (int cpu : {0, 1}) {
        std::istringstream b(text);
        for (const IntMeter::IrqCount &c : IntMeter::readIrqCounts(b, oldFormat, cpu))
          v.within("IRQ", c.irq, 0, IntMeter::MAX_IRQ);
      }
    }
    std::istringstream sample(text);
    meter->getirqs(sample);
    meter->updateBits();
    v.within("row", meter->numbits(), 1, IntMeter::MAX_IRQ + 1);

    // Sized from this copy.
    std::istringstream oldVersion("Linux version 2.0.36\n"), first(text), again(text);
    IntMeter fresh(application(), 0, oldVersion, first);
    v.within("fresh row", fresh.numbits(), 1, IntMeter::MAX_IRQ + 1);
    fresh.getirqs(again);
    fresh.updateBits();
  };
}

Feed batteryReader() {
  auto meter = placed(new BtryMeter(application()));
  return [meter](const std::string &text, Verdict &v) {
    std::istringstream a(text), b(text);
    float charge = 42;
    if (BtryMeter::readCharge(a, charge))
      v.finite("charge", charge);
    meter->takeReading(b);
    v.drawable(*meter);
    v.fieldsFillTotal(*meter);
    meter->drawfields(0);
  };
}

Feed wirelessReader() {
  auto first = placed(new WirelessMeter(application(), 1, "WL"));
  auto second = placed(new WirelessMeter(application(), 2, "WL2"));
  return [first, second](const std::string &text, Verdict &v) {
    std::istringstream a(text), b(text);
    v.within("interfaces", WirelessMeter::countdevices(a), 0, 1e9);
    std::string token;
    int quality = 0;
    b.ignore(1 << 20, '\n');
    while (WirelessMeter::nextInterface(b, token, quality))
      v.holds(!token.empty() && token.size() <= 255, "interface name length");
    for (auto &meter : {first, second}) {
      std::istringstream in(text);
      meter->takeReading(in);
      v.drawable(*meter);
      v.holds(meter->field(0) < 250, "a quality of 250 or more is shown");
      v.within("scale", meter->total(), 30, 240);
      v.within("quality class", meter->qualityClass(), 0, 2);
      meter->drawfields(0);
    }
  };
}

Feed raidReader() {
  std::string dir = vk::makeTempDir("garbage-raid");
  std::string path = dir + "/mdstat";
  vk::writeFile(path, fixture("raid/resync"));
  auto working = placed(new RAIDMeter(application(), 0, path.c_str()));
  vk::writeFile(path, fixture("raid/nocount"));
  auto disabled = placed(new RAIDMeter(application(), 0, path.c_str()));
  return [working, disabled, path](const std::string &text, Verdict &v) {
    vk::writeFile(path, text);
    for (auto &meter : {working, disabled}) {
      meter->checkevent();
      v.drawable(*meter);
      v.within("disk count", meter->diskCount(), -1e10, 1024);
      v.holds(meter->workingMap().size() <= 19, "working map kept whole");
      v.holds(meter->resyncStatus().size() <= 19, "resync status kept whole");
    }
    RAIDMeter fresh(application(), 0, path.c_str());
    v.within("fresh row", fresh.numbits(), 0, 1024);
    std::istringstream in(text);
    fresh.readRAIDstate(in);
  };
}

Feed sensorReader() {
  std::string root = std::string(VORKELL_FIXTURES) + "/sensors/two";
  auto meter = placed(new LmsTemp(application(), "temp", "TMP", "ACT/HIGH/100",
                                  root.c_str()));
  return [meter](const std::string &text, Verdict &v) {
    std::istringstream in(text);
    meter->readlmstemp(in);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 1, 2);
    meter->drawfields(0);
  };
}

// ---- the newer kernel sources ---------------------------------------------

Feed supplyReader() {
  auto meter = placed(new BtryMeter(application()));
  return [meter](const std::string &text, Verdict &v) {
    PowerSupply s;
    s.battery = true;
    for (const char *a : {"type", "present", "scope", "status", "energy_now",
                          "energy_full", "charge_now", "charge_full", "capacity"})
      takeSupplyAttribute(s, a, text);
    PowerSupply other = s;
    takeSupplyAttribute(other, "capacity", "50\n");
    for (const auto &set : {std::vector<PowerSupply>{s}, std::vector<PowerSupply>{s, other}}) {
      BatteryState state = combineBatteries(set);
      v.within("charge", state.percent, 0, 100);
      meter->takeBatteries(state);
      v.drawable(*meter);
      v.fieldsFillTotal(*meter);
      meter->drawfields(0);
    }
  };
}

Feed sysfsSensorReader() {
  std::string none = vk::makeTempDir("garbage-nosensors");
  std::string sys = std::string(VORKELL_FIXTURES) + "/sys/temps/class";
  auto meter = placed(new LmsTemp(application(), "coretemp/temp1", nullptr,
                                  "ACT/HIGH/100", none.c_str(), sys.c_str()));
  return [meter](const std::string &text, Verdict &v) {
    float degrees = 7;
    if (readMillidegrees(text, degrees))
      v.finite("degrees", degrees);
    double number = 7;
    if (readDecimalInteger(text, number))
      v.finite("integer", number);
    std::string limit = "80000\n";
    meter->readSysfsTemp(text, &limit, &text);
    meter->readSysfsTemp(limit, &text, &text);
    meter->readSysfsTemp(text, nullptr, nullptr);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 1, 2);
    meter->drawfields(0);
  };
}

Feed mainlineRaidReader() {
  std::string dir = vk::makeTempDir("garbage-mdstat");
  std::string path = dir + "/mdstat";
  vk::writeFile(path, fixture("raid/mdrecovery"));
  auto meter = placed(new RAIDMeter(application(), 1, path.c_str()));
  return [meter, path](const std::string &text, Verdict &v) {
    for (const char *name : {"md0", "md1"}) {
      MdArray a = readMdArray(text, name);
      v.within("disks", a.disks, 0, 1024);
      v.holds(a.map.size() <= 1024, "map longer than md takes");
      v.within("done", a.done, 0, 100);
    }
    vk::writeFile(path, text);
    meter->checkevent();
    v.drawable(*meter);
    v.within("disk count", meter->diskCount(), -1e10, 1024);
    RAIDMeter fresh(application(), 0, path.c_str());
    v.within("fresh row", fresh.numbits(), 0, 1024);
    fresh.checkevent();
    v.drawable(fresh);
  };
}

Feed pressureReader() {
  auto meter = placed(new PressureMeter(application()));
  return [meter](const std::string &text, Verdict &v) {
    float avg10 = 7;
    if (PressureMeter::readSomeAvg10(text, avg10))
      v.within("avg10", avg10, 0, 100);
    std::string texts[3] = {text, text, fixture("pressure/full/io")};
    meter->takeSample(texts);
    v.drawable(*meter);
    v.fieldsAtLeastZero(*meter, 0, 3);
    v.fieldsFillTotal(*meter);
    meter->drawfields(0);
  };
}

// The table of processor lines and a seven-field meter on it, with a
// second meter whose line goes missing whenever the mangling takes it.
Feed cpuAllTimesReader() {
  std::istringstream a(fixture("cpu/alltimes.stat")), b(fixture("cpu/offline.stat"));
  auto meter = placed(new CPUMeter(application(), "cpu0", a, true));
  auto offline = placed(new CPUMeter(application(), "cpu4", b, true));
  auto table = std::make_shared<ProcessorLines>();
  return [meter, offline, table](const std::string &text, Verdict &v) {
    std::istringstream a(text), b(text), c(text);
    for (const std::string &name : CPUMeter::processorNames(a))
      v.holds(name.compare(0, 3, "cpu") == 0 && name.find(' ') == std::string::npos,
              "processor name '" + name + "'");
    table->parse(text);
    for (int i = 0; i < table->size(); i++) {
      const ProcessorLines::Line &line = table->line(i);
      v.holds(line.columns == 0 || (line.columns >= 4 && line.columns <= 10),
              "columns " + std::to_string(line.columns));
      for (int k = 0; k < ProcessorLines::MAX_COUNTERS; k++)
        v.within("counter", line.counters[k], 0, k < line.columns ? kMaxCounter : 0);
    }
    for (const auto &m : {meter, offline}) {
      std::istringstream &in = m == meter ? b : c;
      m->getcputime(in);
      v.drawable(*m);
      v.fieldsAtLeastZero(*m, 0, 6);
      v.fieldsFillTotal(*m);
      v.within("used value", m->usedvalue(), 0, 100);
      m->drawfields(0);
    }
  };
}

const std::vector<Reader> &readers() {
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
  };
  return table;
}

// The texts a reader is fed: for every base each number made hostile at
// once (also with random signs), cuts at every few bytes, then seeded
// random mutations.
std::vector<std::string> casesFor(const Reader &r) {
  std::vector<std::string> cases = {""};
  std::mt19937 signs(7u);
  for (const std::string &base : r.bases) {
    cases.push_back(base);
    for (const char *n : kHostileNumbers) {
      cases.push_back(everyNumberAs(base, n));
      for (int k = 0; k < 4; k++)
        cases.push_back(everyNumberAs(base, n, &signs));
    }
    for (size_t cut = 0, step = 1 + base.size() / 150; cut < base.size(); cut += step)
      cases.push_back(base.substr(0, cut));
  }
  Mutator mutator(20240611u);
  for (int i = 0; i < 400; i++)
    cases.push_back(mutator.mangle(r.bases[i % r.bases.size()]));
  return cases;
}

std::string printable(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size() && out.size() < 300; i++) {
    unsigned char c = (unsigned char)text[i];
    if (c == '\n')
      out += "\\n";
    else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", c);
      out += buf;
    } else
      out += (char)c;
  }
  if (text.size() > 300)
    out += "... (" + std::to_string(text.size()) + " bytes)";
  return out;
}

class Garbage : public testing::TestWithParam<Reader> {
protected:
  void SetUp() override { application()->done(0); }
  void TearDown() override { application()->done(0); }
};

TEST_P(Garbage, ReaderSurvivesMangledFiles) {
  const Reader &r = GetParam();
  Feed feed = r.make();
  int failures = 0;
  std::vector<std::string> cases = casesFor(r);
  for (size_t i = 0; i < cases.size() && failures < 5; i++) {
    Verdict v;
    feed(cases[i], v);
    if (!v.text().empty()) {
      failures++;
      ADD_FAILURE() << r.name << " case " << i << ": " << v.text()
                    << "\n  input: \"" << printable(cases[i]) << '"';
    }
  }
}

INSTANTIATE_TEST_SUITE_P(KernelFiles, Garbage, testing::ValuesIn(readers()),
                         [](const testing::TestParamInfo<Reader> &i) {
                           return std::string(i.param.name);
                         });

} // namespace
