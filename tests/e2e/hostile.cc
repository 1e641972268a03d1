// Hostile input through the real binary: thousands of sysfs entries, names
// that change all the time, a file with a hole under a memory limit, FIFOs
// named by resources, absurd sampling rates and too few descriptors.  Each
// time the program must stay light, keep its memory bounded, answer q, say
// little and never end by a signal.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/conduct.h"
#include "support/harness.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The program with nothing to read holds about 6 MB; a few more for what a
// case reads is fine, the tens of megabytes of a file list that only grows
// are not.
const long kModestKiB = 24 * 1024;

void battery(const std::string &dir, const std::string &capacity) {
  fs::create_directories(dir);
  vk::writeFile(dir + "/type", "Battery\n");
  vk::writeFile(dir + "/present", "1\n");
  vk::writeFile(dir + "/capacity", capacity + "\n");
}

// Files and rates named by resources need no fixture tree.
class HostileResources : public vk::DisplayTest {};

class Hostile : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    vk::DisplayTest::SetUp();
  }
};

// 10001 batteries: only the first 256 in name order are read, with one
// warning, instead of 90000 files a tick and a list of them that never
// stops growing.
TEST_F(Hostile, ThousandsOfPowerSuppliesCostLittle) {
  vk::ProcFixture fx; // no /proc/apm
  fx.overSys();
  std::string supplies = fx.sysRoot() + "/class/power_supply";
  for (int i = 0; i <= 10000; i++)
    battery(supplies + "/BAT" + std::to_string(i), "50");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-supplies", {"+battery", "-xrm", "*batteryPriority: 1"}))),
                vk::cleanEnv());
  vk::Conduct c = vk::watchConduct(dpy_, p, "vk-supplies", 4);
  vk::expectSound(c, "10001 power supplies", kModestKiB);
  EXPECT_EQ(c.result.err, "vorkell: /sys/class/power_supply: 10001 entries, only "
                          "the first 256 are read\n");
}

// A battery that comes back under a new name each time (a wireless mouse's
// hidpp_battery_N): the files of the names gone are forgotten, so memory
// stays where it was however many names pass.
TEST_F(Hostile, RenamedBatteriesAreForgotten) {
  vk::ProcFixture fx;
  fx.overSys();
  std::string supplies = fx.sysRoot() + "/class/power_supply";
  const int kAtOnce = 50;
  int next = 0;
  for (; next < kAtOnce; next++)
    battery(supplies + "/hidpp_battery_" + std::to_string(next), "40");
  auto renameAll = [&] {
    for (int i = 0; i < kAtOnce; i++, next++)
      fs::rename(supplies + "/hidpp_battery_" + std::to_string(next - kAtOnce),
                 supplies + "/hidpp_battery_" + std::to_string(next));
  };
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-renamed", {"+battery", "-xrm", "*batteryPriority: 1",
                                   "-samplesPerSec", "100"}))),
                vk::cleanEnv());
  vk::Conduct c = vk::watchConduct(dpy_, p, "vk-renamed", 6, renameAll);
  vk::expectSound(c, "renamed batteries", kModestKiB, 0);
  EXPECT_GT(next, 4000) << "too few names passed to tell";
  if (!vk::sanitizedBuild()) {
    EXPECT_LT(c.rssPeakKiB - c.rssFirstKiB, 4 * 1024)
        << "resident memory grew over " << next << " names";
  }
}

// /proc/meminfo followed by a 1 GiB hole, under a 32 MiB address space: the
// buffer that cannot grow ends the file there instead of the program.
TEST_F(Hostile, AMemoryLimitCutsAFileShort) {
  if (vk::sanitizedBuild())
    GTEST_SKIP() << "a sanitized binary cannot start in a 32 MiB address space";
  vk::ProcFixture fx("loadint");
  std::string meminfo = fx.root() + "/meminfo";
  std::string text = vk::readFile(meminfo);
  fx.write("meminfo", text);
  ASSERT_EQ(truncate(meminfo.c_str(), (off_t)text.size() + (1L << 30)), 0);
  std::vector<std::string> argv = {"prlimit", "--as=33554432"};
  for (const std::string &a : vk::vorkellArgv(vk::pinnedWindowArgs(
           "vk-aslimit", {"+mem", "-xrm", "*memPriority: 1"})))
    argv.push_back(a);
  vk::Process p(fx.wrap(argv), vk::cleanEnv());
  vk::Conduct c = vk::watchConduct(dpy_, p, "vk-aslimit", 3);
  vk::expectSound(c, "1 GiB hole under --as=32M", 32 * 1024, 0);
}

// FIFOs and a device named by the resource environment or by pixmapName:
// refused like a missing file, instead of a start blocked before any
// window.
TEST_F(HostileResources, FilesNamedByResourcesNeverBlock) {
  std::string dir = vk::makeTempDir("hostile-fifo");
  std::string fifo = dir + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  const struct {
    const char *what;
    std::vector<std::string> args, env;
    std::string err;
  } cases[] = {
      {"XENVIRONMENT a FIFO", {}, {"XENVIRONMENT=" + fifo}, ""},
      {"pixmapName a FIFO", {"-xrm", "*pixmapName: " + fifo}, {},
       "Pixmap " + fifo + " not found\nDefaulting to blank\n"},
      {"pixmapName /dev/zero", {"-xrm", "*pixmapName: /dev/zero"}, {},
       "Pixmap /dev/zero not found\nDefaulting to blank\n"},
  };
  for (const auto &c : cases) {
    std::vector<std::string> more = {"+load"};
    more.insert(more.end(), c.args.begin(), c.args.end());
    vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs("vk-fifo", more)),
                  vk::cleanEnv(c.env));
    vk::Conduct conduct = vk::watchConduct(dpy_, p, "vk-fifo", 1);
    vk::expectSound(conduct, c.what, kModestKiB);
    EXPECT_EQ(conduct.result.err, c.err) << c.what;
  }
}

// A resource file may include others, relative to itself: those are read
// the same way, so a FIFO included two levels down is skipped too, while
// the rest of the included text still applies (here the window's title).
TEST_F(HostileResources, FilesIncludedByResourceFilesNeverBlock) {
  std::string dir = vk::makeTempDir("hostile-include");
  std::filesystem::create_directories(dir + "/sub");
  ASSERT_EQ(mkfifo((dir + "/sub/fifo").c_str(), 0644), 0);
  vk::writeFile(dir + "/env", "#include \"sub/titled\"\n*load: True\n");
  vk::writeFile(dir + "/sub/titled", "*title: vk-included\n#include \"fifo\"\n");
  std::vector<std::string> args = {"-geometry", "184x158", "-font", "6x10"};
  for (const char *m : {"cpu", "mem", "swap", "page", "int"})
    args.push_back(std::string("-") + m);
  vk::Process p(vk::vorkellArgv(args), vk::cleanEnv({"XENVIRONMENT=" + dir + "/env"}));
  vk::Conduct c = vk::watchConduct(dpy_, p, "vk-included", 1);
  vk::expectSound(c, "an included FIFO", kModestKiB, 0);
}

// Rates no loop can keep are brought down to 1000 a second with a warning,
// instead of a pause of zero and a spinning core.
TEST_F(HostileResources, AbsurdRatesAreClamped) {
  const struct {
    const char *rate, *shown;
  } cases[] = {{"inf", "inf"}, {"1e9", "1e+09"}};
  for (const auto &c : cases) {
    vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                      "vk-rate", {"+load", "-samplesPerSec", c.rate})),
                  vk::cleanEnv());
    vk::Conduct conduct = vk::watchConduct(dpy_, p, "vk-rate", 3);
    vk::expectSound(conduct, std::string("samplesPerSec ") + c.rate, kModestKiB);
    EXPECT_EQ(conduct.result.err, std::string("Warning:  samplesPerSec ") + c.shown +
                                      " is outside 0.0001 to 1000.  Using 1000.\n");
  }
}

// The lowest descriptor a child of this process finds free: the ones below
// it come down to the child open (a test runner may hand down a few more
// than standard input, output and error).
int lowestFreeInChild() {
  int fd = 3;
  for (int flags; (flags = fcntl(fd, F_GETFD)) >= 0 && !(flags & FD_CLOEXEC);)
    fd++;
  return fd;
}

// With every descriptor taken but the one the X connection needs (the
// limit of ulimit -n 4 in a plain shell), the message names the reason too.
TEST_F(Hostile, TooFewDescriptorsAreNamed) {
  // The undefined-behaviour checker opens a pipe to test whether memory can
  // be read; without a descriptor for it every check of a pointer fails.
  if (vk::sanitizedBuild())
    GTEST_SKIP() << "the sanitizer runtime needs descriptors of its own";
  vk::ProcFixture fx("loadint");
  std::vector<std::string> argv = {"prlimit",
                                   "--nofile=" + std::to_string(lowestFreeInChild() + 1)};
  for (const std::string &a :
       vk::vorkellArgv(vk::pinnedWindowArgs("vk-nofile", {"+cpu"})))
    argv.push_back(a);
  vk::RunResult r = vk::runToEnd(fx.wrap(argv), vk::cleanEnv(), 60);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can not open file : /proc/stat\n"
                   "vorkell: /proc/stat: Too many open files\n");
}

// ---- kernel files at the size the snapshot keeps ------------------------

// A file of the most the snapshot keeps; a sample that scans it more than a
// few times over (once per meter, or once per line of it) takes a core.
const size_t kCap = 16u << 20;

// Resident memory for a run that holds one or two files at the cap.
const long kHeldKiB = 64 * 1024;

const std::string kWirelessHeaders =
    "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
    " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n";
const std::string kWirelessHead =
    kWirelessHeaders +
    " wlan0: 0000   57.  -53.  -256        0      0      0      0     17        0\n";

// Short words on short lines up to size bytes.
std::string shortWords(size_t size) {
  std::string text;
  text.reserve(size);
  while (text.size() + 8 <= size)
    text += "ab cd e\n";
  return text;
}

// The default meters with the wireless one (on by default) on a file of
// every shape that once made each sample cost seconds: one interface, then
// megabytes of newlines, one endless line, short words, or a 4 GiB hole.
TEST_F(Hostile, AHugeWirelessFileCostsOneReadASample) {
  const struct {
    const char *what;
    std::string tail;
    off_t hole;
  } cases[] = {
      {"16 MiB of newlines", std::string(kCap, '\n'), 0},
      {"one line of 16 MiB", std::string(kCap, 'x'), 0},
      {"16 MiB of short words", shortWords(kCap), 0},
      {"a 4 GiB hole", "", off_t(4) << 30},
  };
  for (const auto &c : cases) {
    vk::ProcFixture fx("loadint");
    std::string file = fx.root() + "/net/wireless";
    fx.write("net/wireless", kWirelessHead + c.tail);
    if (c.hole) {
      ASSERT_EQ(truncate(file.c_str(), c.hole), 0);
    }
    vk::Process p(fx.wrap(vk::vorkellArgv({"-title", "vk-wireless", "-geometry",
                                           "184x300", "-font", "6x10"})),
                  vk::cleanEnv());
    vk::Conduct conduct = vk::watchConduct(dpy_, p, "vk-wireless", 4);
    vk::expectSound(conduct, c.what, kHeldKiB, 0);
  }
}

// A driver that reports a negative link quality: the bar shows no link,
// with nothing on standard error (once a report at every draw).
TEST_F(Hostile, ANegativeLinkQualityIsNoLink) {
  vk::ProcFixture fx("loadint");
  fx.write("net/wireless",
           kWirelessHeaders + " wlan0: 0000  -25.  -53.  -256 0 0 0 0 17 0\n");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("vk-negative", {"+wireless"}))),
                vk::cleanEnv());
  vk::Conduct c = vk::watchConduct(dpy_, p, "vk-negative", 4);
  vk::expectSound(c, "a quality of -25", kModestKiB, 0);
}

// An old kernel's /proc/stat (paging and swapping in it, no /proc/vmstat)
// grown to the cap: the processor, page and disk meters share one parse of
// it a sample.
TEST_F(Hostile, AHugeStatWithoutVmstatCostsOneReadASample) {
  const struct {
    const char *what;
    std::vector<std::string> args;
  } cases[] = {{"the default meters", {}}, {"with +disk", {"+disk"}}};
  for (const auto &c : cases) {
    vk::ProcFixture fx("loadint");
    fx.remove("vmstat");
    std::string stat = vk::readFile(fx.root() + "/stat");
    // The paging lines last, after the words, as a reader that stops at
    // them still has to pass over the rest.
    const std::string paging = "page 5741 1808\nswap 1 0\n";
    fx.write("stat", stat + shortWords(kCap - stat.size() - paging.size()) + paging);
    std::vector<std::string> args = {"-title", "vk-oldstat", "-geometry", "184x300",
                                     "-font", "6x10", "-wireless"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    vk::Process p(fx.wrap(vk::vorkellArgv(args)), vk::cleanEnv());
    vk::Conduct conduct = vk::watchConduct(dpy_, p, "vk-oldstat", 4);
    vk::expectSound(conduct, c.what, kHeldKiB, 0);
  }
}

// The default meters with the network one over a memory table or an
// interface table grown to the cap after its real lines, with the meters
// that read them sampled every tick: every reader of them passes over
// empty lines and stops after a file's worth of lines, so a sample costs
// about one read of the file (once a parse per line, a core's worth).
TEST_F(Hostile, HugeMemoryAndInterfaceTablesCostOneReadASample) {
  const std::string netDev = vk::readFile(vk::ProcFixture("disknet-net").root() + "/net/dev");
  const struct {
    const char *what;
    const char *file;
    std::string tail;
  } cases[] = {
      {"meminfo with 16 MiB of newlines", "meminfo", std::string(kCap, '\n')},
      {"meminfo with 16 MiB of short words", "meminfo", shortWords(kCap)},
      {"net/dev with 16 MiB of newlines", "net/dev", std::string(kCap, '\n')},
      {"net/dev with 16 MiB of short words", "net/dev", shortWords(kCap)},
  };
  for (const auto &c : cases) {
    vk::ProcFixture fx("loadint");
    fx.write("net/wireless", kWirelessHead);
    fx.write("net/dev", netDev);
    std::string head = vk::readFile(fx.root() + "/" + c.file);
    fx.write(c.file, head + c.tail);
    vk::Process p(fx.wrap(vk::vorkellArgv({"-title", "vk-tables", "-geometry", "184x300",
                                           "-font", "6x10", "+net", "-xrm",
                                           "*memPriority: 1", "-xrm", "*swapPriority: 1",
                                           "-xrm", "*netPriority: 1"})),
                  vk::cleanEnv());
    vk::Conduct conduct = vk::watchConduct(dpy_, p, "vk-tables", 4);
    vk::expectSound(conduct, c.what, kHeldKiB, 0);
  }
}

// ---- messages -------------------------------------------------------------

// A battery entry whose type cannot be read (a loop of links here; an I/O
// error on real hardware) is named with the reason, not the APM report
// that no kernel with a power supply class has.
TEST_F(Hostile, ABrokenSysfsBatteryIsNamed) {
  vk::ProcFixture fx("loadint"); // no /proc/apm
  fx.overSys();
  std::string entry = fx.sysRoot() + "/class/power_supply/BAT0";
  fs::create_directories(entry);
  fs::create_symlink("type", entry + "/type");
  vk::RunResult r = vk::runToEnd(
      fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("vk-broken", {"+battery"}))),
      vk::cleanEnv(), 60);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can not open file : /sys/class/power_supply/BAT0/type\n"
                   "vorkell: /sys/class/power_supply/BAT0/type: Too many levels of "
                   "symbolic links\n");
}

// A colour name of a megabyte, used by every meter: one message, with the
// name cut, instead of the whole name once per meter.
TEST_F(HostileResources, AHugeColourNameGivesOneShortMessage) {
  std::string dir = vk::makeTempDir("hostile-colour");
  std::string name(1 << 20, 'x');
  vk::writeFile(dir + "/env", "*usedLabelColor: " + name + "\n");
  vk::Process p(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "vk-colour", {"+load", "+mem", "+swap", "+page", "-wireless"})),
                vk::cleanEnv({"XENVIRONMENT=" + dir + "/env"}));
  vk::Conduct c = vk::watchConduct(dpy_, p, "vk-colour", 2);
  vk::expectSound(c, "a 1 MB colour name", kModestKiB, 4096);
  const std::string shown = name.substr(0, 200) + "...";
  EXPECT_EQ(c.result.err, "XWin::allocColor() : failed to alloc : " + shown +
                              "\nvorkell: usedLabelColor: no colour named '" + shown + "'\n");
}

// As root on a kernel without port I/O (ioperm gives ENOSYS) the serial
// meter says so, rather than asking to be made set-user-ID root.
TEST_F(HostileResources, AKernelWithoutPortIoIsNamed) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root, for whom only the kernel can refuse port access";
  if (!vk::kernelWithoutPortIo())
    GTEST_SKIP() << "this kernel has port I/O: ENOSYS cannot be provoked here";
  int port = vk::serialPortWithUart();
  if (port < 0)
    GTEST_SKIP() << "no /dev/ttyS* with a UART behind it";
  vk::RunResult r = vk::runToEnd(
      vk::vorkellArgv(vk::pinnedWindowArgs(
          "vk-noportio", {"-xrm", "*serial" + std::to_string(port) + ": True"})),
      vk::cleanEnv(), 60);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "vorkell: ioperm: Function not implemented\n");
}

} // namespace
