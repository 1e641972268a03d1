// The default window as the user sees it: which rows appear, in which
// order, with which titles and colours, from a fixture /proc.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/harness.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <sys/sysinfo.h>

#include <csignal>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

// The default font; the window's text is compared with text drawn in it.
const char FONT[] = "6x10";

struct Row {
  int y, height; // the bar, as the meter's own y_ and height_
  bool operator==(const Row &o) const { return y == o.y && height == o.height; }
};

std::ostream &operator<<(std::ostream &os, const Row &r) {
  return os << "{y " << r.y << ", h " << r.height << "}";
}

class RunningWindow {
public:
  RunningWindow(const std::string &fixture,
                const std::vector<std::string> &args = {},
                const std::string &memstat = "")
      : proc_(fixture), title_("vorkell-defaultwindow-" + std::to_string(++runs_)) {
    if (!memstat.empty())
      proc_.write("memstat", memstat);
    std::vector<std::string> a = {"-title", title_};
    a.insert(a.end(), args.begin(), args.end());
    run_.reset(new vk::Process(proc_.wrap(vk::vorkellArgv(a)), vk::cleanEnv()));
    dpy_ = vk::openTestDisplay();
    font_ = XLoadQueryFont(dpy_, FONT);
    win_ = vk::waitForWindow(dpy_, title_);
    black_ = vk::namedPixel(dpy_, "black");
  }
  ~RunningWindow() {
    if (font_)
      XFreeFont(dpy_, font_);
    XCloseDisplay(dpy_);
  }

  bool up() const { return win_ != 0 && font_ != nullptr; }
  Display *dpy() const { return dpy_; }
  Window win() const { return win_; }
  vk::Process &process() { return *run_; }
  unsigned long pixel(const char *colour) { return vk::namedPixel(dpy_, colour); }
  unsigned long at(int x, int y) { return vk::pixelAt(dpy_, win_, x, y); }

  // The left edge of every bar: the title column is eleven characters wide
  // with used labels on.
  int barX() const { return XTextWidth(font_, "XXXXXXXXXXX", 11); }

  // Every bar has a one-pixel frame in the foreground colour; the column
  // just left of the bars shows the frames and nothing else.
  std::vector<Row> rows() {
    std::vector<Row> found;
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy_, win_, &wa))
      return found;
    XImage *img = XGetImage(dpy_, win_, barX() - 1, 0, 1, wa.height, AllPlanes, ZPixmap);
    if (!img)
      return found;
    for (int y = 0; y < wa.height; y++) {
      if (XGetPixel(img, 0, y) != black_)
        continue;
      int end = y;
      while (end + 1 < wa.height && XGetPixel(img, 0, end + 1) == black_)
        end++;
      found.push_back({y + 1, end - y - 2});
      y = end;
    }
    XDestroyImage(img);
    return found;
  }

  // True when the window shows text, drawn in the default font at baseline,
  // in pixel: exactly its glyph pixels have that colour.
  bool shows(int x, int baseline, const std::string &text, unsigned long pixel) {
    int len = (int)text.size();
    int w = XTextWidth(font_, text.c_str(), len);
    int h = font_->ascent + font_->descent;
    Pixmap pm = XCreatePixmap(dpy_, DefaultRootWindow(dpy_), w, h, 1);
    GC gc = XCreateGC(dpy_, pm, 0, nullptr);
    XSetFont(dpy_, gc, font_->fid);
    XSetForeground(dpy_, gc, 0);
    XFillRectangle(dpy_, pm, gc, 0, 0, w, h);
    XSetForeground(dpy_, gc, 1);
    XDrawString(dpy_, pm, gc, 0, font_->ascent, text.c_str(), len);
    XImage *glyphs = XGetImage(dpy_, pm, 0, 0, w, h, 1, ZPixmap);
    XImage *shown = XGetImage(dpy_, win_, x, baseline - font_->ascent, w, h,
                              AllPlanes, ZPixmap);
    bool same = glyphs && shown;
    for (int j = 0; same && j < h; j++)
      for (int i = 0; same && i < w; i++)
        same = (XGetPixel(glyphs, i, j) != 0) == (XGetPixel(shown, i, j) == pixel);
    if (glyphs)
      XDestroyImage(glyphs);
    if (shown)
      XDestroyImage(shown);
    XFreeGC(dpy_, gc);
    XFreePixmap(dpy_, pm);
    return same;
  }

  // The title at the left of a row, in the label colour, and nothing more
  // up to where the used label may begin.
  bool titled(const Row &r, const std::string &title) {
    return shows(1, r.y + r.height, padded(title, false), black_);
  }
  // The used label, ending one character and two pixels left of the bar,
  // with nothing more in front of it.
  bool usedLabel(const Row &r, const std::string &text) {
    std::string t = padded(text, true);
    int x = barX() - ((int)t.size() + 1) * font_->max_bounds.width + 2;
    return shows(x, r.y + r.height, t, black_);
  }
  static std::string padded(const std::string &text, bool left) {
    std::string blanks(text.size() < 6 ? 6 - text.size() : 0, ' ');
    return left ? blanks + text : text + blanks;
  }
  // One word of the legend above a row, starting after chars characters.
  bool legendWord(const Row &r, int chars, const std::string &word,
                  const char *colour) {
    return shows(barX() + chars * font_->max_bounds.width, r.y - 5, word,
                 pixel(colour));
  }

  bool titles(const std::vector<std::string> &expected) {
    std::vector<Row> r = rows();
    if (r.size() != expected.size())
      return false;
    for (size_t i = 0; i < r.size(); i++)
      if (!titled(r[i], expected[i]))
        return false;
    return true;
  }

  // A kernel file replaced in one step, so the program never finds it
  // missing or half written.
  void replace(const std::string &rel, const std::string &text) {
    std::string path = proc_.root() + "/" + rel;
    vk::writeFile(path + ".new", text);
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0) << path;
  }
  void remove(const std::string &rel) { proc_.remove(rel); }

  vk::RunResult quit() {
    vk::sendKey(dpy_, win_, "q");
    EXPECT_TRUE(run_->wait(30)) << "vorkell did not end after q";
    return run_->result();
  }
  // q, and an end with status 0 and nothing said.
  void quitQuietly() {
    vk::RunResult res = quit();
    EXPECT_EQ(res.status, 0);
    EXPECT_EQ(res.err, "");
    EXPECT_EQ(res.out, "");
  }

private:
  // Each run has a title of its own, so a window of an earlier run that the
  // server has not yet removed is never taken for the new one.
  static int runs_;
  vk::ProcFixture proc_;
  std::string title_;
  std::unique_ptr<vk::Process> run_;
  Display *dpy_;
  XFontStruct *font_;
  Window win_;
  unsigned long black_;
};

int RunningWindow::runs_ = 0;

bool noSwap() {
  struct sysinfo info;
  return sysinfo(&info) == 0 && info.totalswap == 0;
}

TEST(DefaultWindow, TwoProcessorsGiveOneRowEachInTheDefaultOrder) {
  VK_REQUIRE_PROC_FIXTURE();
  RunningWindow w("twocpu", {"-geometry", "250x300"});
  ASSERT_TRUE(w.up()) << w.process().errSoFar();
  const std::vector<std::string> titles = {"LOAD", "CPU0", "CPU1", "MEM",
                                           "SWAP", "PAGE", "INT0", "INT1"};
  ASSERT_TRUE(vk::waitUntil([&] { return w.titles(titles); }))
      << w.rows().size() << " rows; " << w.process().errSoFar();

  std::vector<Row> r = w.rows();
  for (const Row &cpu : {r[1], r[2]}) {
    EXPECT_TRUE(w.legendWord(cpu, 0, "USR", "blue"));
    EXPECT_TRUE(w.legendWord(cpu, 4, "NICE", "yellow"));
    EXPECT_TRUE(w.legendWord(cpu, 9, "SYS", "red"));
    EXPECT_TRUE(w.legendWord(cpu, 13, "FREE", "green2"));
  }
  // Each processor shows its own line: cpu0 is 80% user, cpu1 10% user,
  // the summed line 45%, in bars of 178 pixels.
  int x = w.barX();
  unsigned long blue = w.pixel("blue"), green = w.pixel("green2");
  EXPECT_TRUE(vk::waitForPixel(w.dpy(), w.win(), x + 120, r[1].y + 2, blue));
  EXPECT_TRUE(vk::waitForPixel(w.dpy(), w.win(), x + 50, r[2].y + 2, green));
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[1], "85%"); }));
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[2], "15%"); }));
  EXPECT_TRUE(w.legendWord(r[3], 0, "USED+SHAR", "blue"));
  EXPECT_TRUE(w.legendWord(r[3], 10, "BUFF", "DarkOrange"));
  EXPECT_TRUE(w.legendWord(r[3], 15, "CACHE", "red"));
  EXPECT_TRUE(w.legendWord(r[3], 21, "FREE", "green2"));
  EXPECT_TRUE(w.legendWord(r[4], 0, "USED", "blue"));
  EXPECT_TRUE(w.legendWord(r[4], 5, "FREE", "green2"));

  vk::RunResult res = w.quit();
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.err, "");
  EXPECT_EQ(res.out, "");
}

// cpu1 and cpu3 are offline: a row for each processor line there is, named
// after it, and an interrupt row for each, named the same.
// cpu2 then goes offline and comes back while the program runs: no other
// row moves to another processor's line, and CPU2 keeps its last picture.
// A processor taken offline keeps its row, stale (an empty bar, "--"),
// says so once, and is live again when it comes back.
TEST(DefaultWindow, OfflineProcessorsHaveNoRowAndShiftNoOther) {
  VK_REQUIRE_PROC_FIXTURE();
  RunningWindow w("offline", {"-geometry", "250x300", "-load", "-mem", "-swap", "-page"});
  ASSERT_TRUE(w.up()) << w.process().errSoFar();
  const std::vector<std::string> titles = {"CPU0", "CPU2", "CPU4", "CPU5",
                                           "INT0", "INT2", "INT4", "INT5"};
  ASSERT_TRUE(vk::waitUntil([&] { return w.titles(titles); }))
      << w.rows().size() << " rows; " << w.process().errSoFar();
  std::vector<Row> r = w.rows();
  int x = w.barX(); // bars of 178 pixels
  unsigned long blue = w.pixel("blue"), green = w.pixel("green2");
  // Since boot: 80, 60, 40 and 20% user.
  const char *since[] = {"80%", "60%", "40%", "20%"};
  const int edge[] = {142, 107, 71, 36};
  for (int k = 0; k < 4; k++) {
    EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[k], since[k]); })) << titles[k];
    EXPECT_EQ(w.at(x + edge[k] - 3, r[k].y + 2), blue) << titles[k];
    EXPECT_EQ(w.at(x + edge[k] + 3, r[k].y + 2), green) << titles[k];
  }

  // cpu2 offline; cpu0 and cpu5 then spend 100 ticks in user mode, cpu4
  // 100 idle.  Read by position, CPU4 would show cpu5's line.
  auto later = [](const std::string &cpu2) {
    return "cpu  2000 0 0 2000 40 0 12 0 0 0\n"
           "cpu0 900 0 0 200 10 0 3 0 0 0\n" +
           cpu2 +
           "cpu4 400 0 0 700 10 0 3 0 0 0\n"
           "cpu5 300 0 0 800 10 0 3 0 0 0\n"
           "intr 114930 40 9 0 0 0\nctxt 1990473\n";
  };
  w.replace("stat", later(""));
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[2], "0%"); }))
      << w.process().errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[0], "100%"); }));
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[3], "100%"); }));
  EXPECT_EQ(w.at(x + 10, r[2].y + 2), green);
  EXPECT_EQ(w.at(x + 170, r[3].y + 2), blue);
  // Hatched: the pixels whose coordinates sum to an even number show the
  // background.
  unsigned long empty = w.pixel("grey77");
  int even = (x + 10 + r[1].y + 2) % 2 == 0 ? x + 10 : x + 11;
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[1], "--"); }))
      << w.process().errSoFar();
  EXPECT_TRUE(vk::waitUntil([&] { return w.at(even, r[1].y + 2) == empty; }));
  EXPECT_EQ(w.at(even + 100, r[1].y + 2), empty);
  EXPECT_TRUE(w.titles(titles));
  EXPECT_EQ(w.process().errSoFar(), "vorkell: cpu2: offline; the cpu meter waits for it\n");

  // cpu2 back with 50 ticks of each since its last reading.
  w.replace("stat", later("cpu2 650 0 0 450 10 0 3 0 0 0\n"));
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[1], "50%"); }))
      << w.process().errSoFar();
  EXPECT_TRUE(w.titles(titles));
  EXPECT_TRUE(w.usedLabel(r[2], "0%"));
  EXPECT_EQ(w.at(even, r[1].y + 2), blue);

  vk::RunResult res = w.quit();
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.err, "vorkell: cpu2: offline; the cpu meter waits for it\n");
}

// A processor that comes online while the program runs gets its row at the
// next reload, in its place among the others; until then the rows stay as
// they were.
TEST(DefaultWindow, AProcessorThatAppearsIsShownAfterTheNextReload) {
  VK_REQUIRE_PROC_FIXTURE();
  RunningWindow w("offline", {"-geometry", "250x300", "-load", "-mem", "-swap", "-page", "-int"});
  ASSERT_TRUE(w.up()) << w.process().errSoFar();
  const std::vector<std::string> four = {"CPU0", "CPU2", "CPU4", "CPU5"};
  ASSERT_TRUE(vk::waitUntil([&] { return w.titles(four); })) << w.process().errSoFar();
  std::vector<Row> r = w.rows();
  ASSERT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[0], "80%"); }));

  // cpu1 online; cpu0 then spends 100 ticks in user mode, so its figure
  // tells that a sample read the new file.
  w.replace("stat", "cpu  2100 0 0 2100 40 0 12 0 0 0\n"
                    "cpu0 900 0 0 200 10 0 3 0 0 0\n"
                    "cpu1 100 0 0 100 10 0 3 0 0 0\n"
                    "cpu2 600 0 0 400 10 0 3 0 0 0\n"
                    "cpu4 400 0 0 600 10 0 3 0 0 0\n"
                    "cpu5 200 0 0 800 10 0 3 0 0 0\n"
                    "intr 114930 40 9 0 0 0\nctxt 1990473\n");
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[0], "100%"); }))
      << w.process().errSoFar();
  EXPECT_TRUE(w.titles(four));

  ASSERT_EQ(::kill(w.process().pid(), SIGHUP), 0);
  EXPECT_TRUE(vk::waitUntil([&] { return w.titles({"CPU0", "CPU1", "CPU2", "CPU4", "CPU5"}); }))
      << w.rows().size() << " rows; " << w.process().errSoFar();

  vk::RunResult res = w.quit();
  EXPECT_EQ(res.status, 0);
  EXPECT_EQ(res.err, "");
}

// cpuAllTimes: seven fields in their colours, from a line of ten counters
// (guest time counted only inside user) and from a line of four, whose
// missing kinds of time read 0.  Bars of 198 pixels, 10 ticks a pixel for
// cpu0's 1980.
TEST(DefaultWindow, AllTimesShowsSevenKindsOfTime) {
  VK_REQUIRE_PROC_FIXTURE();
  RunningWindow w("alltimes", {"-geometry", "270x158", "-load", "-mem", "-swap", "-page",
                               "-int", "-xrm", "*cpuAllTimes: True", "-xrm",
                               "*cpuInterruptColor: magenta"});
  ASSERT_TRUE(w.up()) << w.process().errSoFar();
  ASSERT_TRUE(vk::waitUntil([&] { return w.titles({"CPU0", "CPU1"}); }))
      << w.rows().size() << " rows; " << w.process().errSoFar();
  std::vector<Row> r = w.rows();
  int x = w.barX();
  const struct {
    const char *word, *colour;
    int chars, middle; // legend position; the field's middle column
  } fields[] = {
      {"USR", "blue", 0, 20},       {"NICE", "yellow", 4, 50},
      {"SYS", "red", 9, 70},        {"INT", "magenta", 13, 90},
      {"WAIT", "lightblue", 17, 110}, {"STEAL", "orange", 22, 130},
      {"FREE", "green2", 28, 170},
  };
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[0], "60%"); }))
      << w.process().errSoFar();
  for (const auto &f : fields) {
    for (const Row &row : r)
      EXPECT_TRUE(w.legendWord(row, f.chars, f.word, f.colour)) << f.word;
    EXPECT_EQ(w.at(x + f.middle, r[0].y + 2), w.pixel(f.colour)) << f.word;
  }
  // cpu1's four counters: half user, half idle, nothing between.
  EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(r[1], "50%"); }));
  EXPECT_EQ(w.at(x + 97, r[1].y + 2), w.pixel("blue"));
  EXPECT_EQ(w.at(x + 101, r[1].y + 2), w.pixel("green2"));
  for (const char *none : {"yellow", "red", "magenta", "lightblue", "orange"})
    EXPECT_EQ(vk::countPixels(w.dpy(), w.win(), x, r[1].y, 199, r[1].height + 1,
                              w.pixel(none)),
              0)
        << none;

  w.quitQuietly();
}

TEST(DefaultWindow, SummedLineOnlyGivesOneCPURowInTheDefaultLayout) {
  VK_REQUIRE_PROC_FIXTURE();
  RunningWindow w("summedonly", {"-geometry", "184x158"});
  ASSERT_TRUE(w.up()) << w.process().errSoFar();
  const std::vector<std::string> titles = {"LOAD", "CPU",  "MEM",
                                           "SWAP", "PAGE", "INTS"};
  ASSERT_TRUE(vk::waitUntil([&] { return w.titles(titles); }))
      << w.rows().size() << " rows; " << w.process().errSoFar();
  // 184x158, six rows of 7 pixels, 12 pixels of legend line above each.
  std::vector<Row> r = w.rows();
  EXPECT_EQ(r, (std::vector<Row>{{17, 7}, {42, 7}, {67, 7}, {92, 7}, {117, 7}, {142, 7}}));

  // Memory of the fixture: 400 kB used, 200 buffers, 300 cache, 100 free of
  // 1000 kB, in a bar of 112 pixels with widths cut to whole pixels.
  const Row &mem = r[2];
  int x = w.barX();
  EXPECT_TRUE(vk::waitForPixel(w.dpy(), w.win(), x + 22, mem.y + 3, w.pixel("blue")));
  EXPECT_EQ(w.at(x + 43, mem.y + 3), w.pixel("blue"));
  EXPECT_EQ(w.at(x + 45, mem.y + 3), w.pixel("DarkOrange"));
  EXPECT_EQ(w.at(x + 55, mem.y + 3), w.pixel("DarkOrange"));
  EXPECT_EQ(w.at(x + 67, mem.y + 3), w.pixel("red"));
  EXPECT_EQ(w.at(x + 98, mem.y + 3), w.pixel("red"));
  EXPECT_EQ(w.at(x + 100, mem.y + 3), w.pixel("green2"));
  EXPECT_TRUE(w.usedLabel(mem, "900K"));

  if (noSwap()) { // sysinfo is the real machine's
    const Row &swap = r[3];
    EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(swap, "0"); }));
    EXPECT_EQ(vk::countPixels(w.dpy(), w.win(), x, swap.y, 113, swap.height + 1,
                              w.pixel("green2")),
              113 * (swap.height + 1))
        << "no swap: all free";
  }
  EXPECT_EQ(w.quit().status, 0);
}

TEST(DefaultWindow, CPUBarShowsTheSplitOfTheLastInterval) {
  VK_REQUIRE_PROC_FIXTURE();
  RunningWindow w("summedonly", {"-geometry", "184x158"});
  ASSERT_TRUE(w.up()) << w.process().errSoFar();
  ASSERT_TRUE(vk::waitUntil([&] { return w.rows().size() == 6; }));
  const Row cpu = w.rows()[1];
  int x = w.barX(), upper = cpu.y + 1, lower = cpu.y + cpu.height - 1;
  unsigned long blue = w.pixel("blue"), yellow = w.pixel("yellow"),
                red = w.pixel("red"), green = w.pixel("green2");

  // Since boot: 10% user.  The bar is 112 wide: user is 11 pixels.
  ASSERT_TRUE(vk::waitUntil([&] { return w.usedLabel(cpu, "10%"); }))
      << w.process().errSoFar();
  EXPECT_EQ(w.at(x + 5, upper), blue);
  EXPECT_EQ(w.at(x + 42, upper), green);

  // A quarter each since then: 28 pixels per field in the upper half.
  w.replace("stat", "cpu  1025 25 25 9025\nintr 4000 40 9 0\nctxt 1990473\n");
  ASSERT_TRUE(vk::waitUntil([&] { return w.usedLabel(cpu, "75%"); }))
      << w.process().errSoFar();
  EXPECT_EQ(w.at(x + 14, upper), blue);
  EXPECT_EQ(w.at(x + 42, upper), yellow);
  EXPECT_EQ(w.at(x + 70, upper), red);
  EXPECT_EQ(w.at(x + 98, upper), green);
  // The lower half decays slowly from the since-boot split.
  EXPECT_EQ(w.at(x + 5, lower), blue);
  EXPECT_EQ(w.at(x + 42, lower), green);
  EXPECT_EQ(w.quit().status, 0);
}

TEST(DefaultWindow, MemstatAddsASharedField) {
  VK_REQUIRE_PROC_FIXTURE();
  RunningWindow w("summedonly", {"-geometry", "184x158"}, "Total: 1000 kB\nShared: 50 kB\n");
  ASSERT_TRUE(w.up()) << w.process().errSoFar();
  ASSERT_TRUE(vk::waitUntil([&] { return w.rows().size() == 6; }));
  const Row mem = w.rows()[2];
  EXPECT_TRUE(w.legendWord(mem, 0, "USED", "blue"));
  EXPECT_TRUE(w.legendWord(mem, 5, "SHAR", "yellow"));
  EXPECT_TRUE(w.legendWord(mem, 10, "BUFF", "DarkOrange"));
  // 40% used, 5% shared, 20% buffers, 25% cache less shared, 10% free.
  int x = w.barX();
  EXPECT_TRUE(vk::waitForPixel(w.dpy(), w.win(), x + 46, mem.y + 3, w.pixel("yellow")));
  EXPECT_EQ(w.at(x + 22, mem.y + 3), w.pixel("blue"));
  EXPECT_EQ(w.at(x + 60, mem.y + 3), w.pixel("DarkOrange"));
  EXPECT_EQ(w.at(x + 84, mem.y + 3), w.pixel("red"));
  EXPECT_EQ(w.at(x + 105, mem.y + 3), w.pixel("green2"));
  EXPECT_TRUE(w.usedLabel(mem, "900K"));
  EXPECT_EQ(w.quit().status, 0);
}

TEST(DefaultWindow, AMissingKernelFileAtStartStopsWithStatus1) {
  VK_REQUIRE_PROC_FIXTURE();
  for (const char *file : {"stat", "meminfo"}) {
    vk::ProcFixture proc("summedonly");
    proc.remove(file);
    vk::RunResult r = vk::runToEnd(proc.wrap(vk::vorkellArgv()), vk::cleanEnv());
    EXPECT_EQ(r.status, 1) << file;
    EXPECT_EQ(r.err, std::string("Can not open file : /proc/") + file + "\n");
    EXPECT_EQ(r.out, "");
  }
}

// A kernel file lost while the program runs leaves the rows it feeds
// stale and the program running; back, they are live again, and the loss
// was said once.
TEST(DefaultWindow, AKernelFileLostWhileRunningLeavesItsRowsWaiting) {
  VK_REQUIRE_PROC_FIXTURE();
  const struct {
    const char *file, *row, *err;
  } cases[] = {{"stat", "CPU", "vorkell: /proc/stat: gone; the cpu meter waits for it\n"},
               {"meminfo", "MEM", "vorkell: /proc/meminfo: gone; the mem meter waits for it\n"}};
  for (const auto &c : cases) {
    RunningWindow w("summedonly");
    ASSERT_TRUE(w.up()) << w.process().errSoFar();
    ASSERT_TRUE(vk::waitUntil([&] { return w.rows().size() == 6; }));
    std::vector<Row> rows = w.rows();
    const Row *row = nullptr;
    for (const Row &r : rows)
      if (w.titled(r, c.row))
        row = &r;
    ASSERT_NE(row, nullptr) << c.file;
    std::string text = vk::readFile(std::string(VORKELL_FIXTURES) + "/proc/summedonly/" + c.file);
    // Back with time gone by: counters that moved.
    if (std::string(c.file) == "stat")
      text.replace(0, text.find('\n'), "cpu  1500 0 0 9500");
    EXPECT_TRUE(vk::waitUntil([&] { return !w.usedLabel(*row, "--"); })) << c.file;
    w.remove(c.file);
    EXPECT_TRUE(vk::waitUntil([&] { return w.usedLabel(*row, "--"); }))
        << c.file << ": " << w.process().errSoFar();
    EXPECT_TRUE(w.process().running()) << c.file;
    w.replace(c.file, text);
    EXPECT_TRUE(vk::waitUntil([&] { return !w.usedLabel(*row, "--"); })) << c.file;
    vk::RunResult res = w.quit();
    EXPECT_EQ(res.status, 0) << c.file;
    EXPECT_EQ(res.err, c.err);
  }
}

} // namespace
