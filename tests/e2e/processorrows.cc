// cpuFormat and intFormat: which rows the processors get, what each row is
// titled and which line of the kernel's files it shows.  In the generated
// trees processor k is (k + 1) / (n + 1) busy and the summed line half, and
// processor k's only interrupts are 1000 + k on IRQ k.

#include "support/harness.h"
#include "support/processortree.h"
#include "support/rowpicture.h"

#include <string>
#include <vector>

namespace {

using vk::numbered;

// What a row of the window shows: its title, and either its used label or
// which cells of its interrupt row are lit.
struct Shown {
  std::string title;
  std::string used; // "" for an interrupt row
  std::string lit;  // '1' for a lit cell, one per IRQ
};

class ProcessorRows : public vk::DisplayTest {
protected:
  // The cells of an interrupt row of IRQs 0 to 7 in a bar from the title
  // column to the margin: '1' red, '0' blue, '?' neither.
  std::string cells(Window w, const vk::RowBar &r) {
    XWindowAttributes wa;
    XGetWindowAttributes(dpy_, w, &wa);
    const int bits = 8, width = (wa.width - vk::BAR_X - 5) & ~1;
    std::string out;
    for (int i = 0; i < bits; i++) {
      int x = vk::BAR_X + ((2 * i + 1) * (width + 1)) / (2 * bits);
      unsigned long p = vk::pixelAt(dpy_, w, x, r.y + r.height / 2);
      out += p == px("red") ? '1' : p == px("blue") ? '0' : '?';
    }
    return out;
  }

  bool shows(Window w, const std::vector<Shown> &rows, std::string &why) {
    std::vector<std::string> titles;
    for (const Shown &s : rows)
      titles.push_back(s.title);
    if (!vk::rowsTitled(dpy_, w, titles, &why))
      return false;
    std::vector<vk::RowBar> bars = vk::rowBars(dpy_, w);
    for (size_t i = 0; i < rows.size(); i++) {
      const Shown &s = rows[i];
      if (!s.used.empty() && !vk::rowUsedLabel(dpy_, w, bars[i], s.used)) {
        why = s.title + " does not show " + s.used;
        return false;
      }
      if (!s.lit.empty() && cells(w, bars[i]) != s.lit) {
        why = s.title + " lights " + cells(w, bars[i]) + ", not " + s.lit;
        return false;
      }
    }
    return true;
  }
};

// A row for each processor k of n: CPUk with its share, INTk with its IRQ lit.
std::vector<Shown> cpuRows(int n) {
  std::vector<Shown> out;
  for (int k = 0; k < n; k++)
    out.push_back({"CPU" + std::to_string(k), std::to_string(100 * (k + 1) / (n + 1)) + "%", ""});
  return out;
}
std::vector<Shown> intRows(int n) {
  std::vector<Shown> out;
  for (int k = 0; k < n; k++) {
    std::string lit(8, '0');
    if (k < 8)
      lit[k] = '1';
    out.push_back({"INT" + std::to_string(k), "", n <= 8 ? lit : ""});
  }
  return out;
}

const Shown LOAD{"LOAD", "", ""}, MEM{"MEM", "", ""}, SWAP{"SWAP", "", ""},
    PAGE{"PAGE", "", ""};
// The summed rows of four processors: half busy; IRQs 0 to 3 taken.
const Shown CPU4{"CPU", "50%", ""}, INTS4{"INTS", "", "11110000"};

std::vector<Shown> join(const std::vector<std::vector<Shown>> &parts) {
  std::vector<Shown> out;
  for (const auto &p : parts)
    out.insert(out.end(), p.begin(), p.end());
  return out;
}

// One sample only, at the first exposure: the cells lit by it stay lit.
TEST_F(ProcessorRows, EachWordGivesItsRowsShowingTheirOwnLines) {
  VK_REQUIRE_PROC_FIXTURE();
  struct Case {
    const char *what;
    int cpus;
    std::string cpuFormat, intFormat;
    std::vector<Shown> rows;
    std::string err;
  };
  const std::vector<Case> cases = {
      {"single", 4, "single", "single", {LOAD, CPU4, MEM, SWAP, PAGE, INTS4}, ""},
      {"all", 4, "all", "all", join({{LOAD}, cpuRows(4), {MEM, SWAP, PAGE}, intRows(4)}), ""},
      {"both, in any case", 4, "Both", "BOTH",
       join({{LOAD, CPU4}, cpuRows(4), {MEM, SWAP, PAGE, INTS4}, intRows(4)}), ""},
      {"auto, the remark of the default text after it", 4, "auto   ! single or all",
       "auto", join({{LOAD}, cpuRows(4), {MEM, SWAP, PAGE}, intRows(4)}), ""},
      // Interrupt rows of more than four processors are one INTS row.
      {"single CPU row, interrupts auto", 15, "single", "auto",
       {LOAD, {"CPU", "50%", ""}, MEM, SWAP, PAGE, {"INTS", "", "11111111"}}, ""},
      // And an interrupt row each leaves no room for a CPU row each.
      {"interrupts all, CPU rows auto", 15, "auto", "all",
       join({{LOAD, {"CPU", "50%", ""}, MEM, SWAP, PAGE}, intRows(15)}), ""},
      // 64 processors do not fit a row each: the unknown words are auto.
      {"unknown words", 64, "sinlge", "every",
       {LOAD, {"CPU", "50%", ""}, MEM, SWAP, PAGE, {"INTS", "", "11111111"}},
       "Warning:  unknown cpuFormat 'sinlge', using auto.\n"
       "Warning:  unknown intFormat 'every', using auto.\n"},
  };
  ASSERT_EQ(DisplayHeight(dpy_, DefaultScreen(dpy_)), 768);
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vk::ProcFixture fx;
    vk::writeProcessorTree(fx, c.cpus, 8);
    std::string title = "vk-processorrows-" + std::to_string(++n);
    vk::Process p(fx.wrap(vk::vorkellArgv({"-title", title, "-samplesPerSec", "0.01", "-xrm",
                                           "*cpuFormat: " + c.cpuFormat, "-xrm",
                                           "*intFormat: " + c.intFormat})),
                  vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    std::string why;
    EXPECT_TRUE(vk::waitUntil([&] { return shows(w, c.rows, why); })) << why;
    vk::sendKey(dpy_, w, "q");
    vk::expectCleanEnd(p, c.err);
  }
}

// With every key at its default the rows on the screen still count: the
// window that fits 15 processors' CPU rows has no room for their interrupt
// rows, unless the other meters make room.
TEST_F(ProcessorRows, AutoCountsTheOtherMetersRows) {
  VK_REQUIRE_PROC_FIXTURE();
  struct Case {
    const char *what;
    std::vector<std::string> args;
    std::vector<std::string> titles;
  };
  const std::vector<std::string> cpus = numbered("CPU", 15);
  std::vector<std::string> fewer = {"LOAD"};
  fewer.insert(fewer.end(), cpus.begin(), cpus.end());
  fewer.insert(fewer.end(), {"MEM", "SWAP", "PAGE", "INTS"});
  // Without memory, swap, paging and load the CPU rows still fit, and the
  // interrupts of 15 processors are one row whatever the room.
  std::vector<std::string> more = cpus;
  more.push_back("INTS");
  const std::vector<Case> cases = {
      {"the default meters", {}, fewer},
      {"four meters fewer", {"-load", "-mem", "-swap", "-page"}, more},
  };
  int n = 0;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vk::ProcFixture fx;
    vk::writeProcessorTree(fx, 15, 8);
    std::string title = "vk-processorrows-auto-" + std::to_string(++n);
    std::vector<std::string> args = {"-title", title};
    args.insert(args.end(), c.args.begin(), c.args.end());
    vk::Process p(fx.wrap(vk::vorkellArgv(args)), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    ASSERT_NE(w, 0u) << p.errSoFar();
    std::string why;
    EXPECT_TRUE(vk::waitUntil([&] { return vk::rowsTitled(dpy_, w, c.titles, &why); })) << why;
    quit(p, w);
  }
}

} // namespace
