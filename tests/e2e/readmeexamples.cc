// Every example command of the README, run through the binary on a
// 15-processor tree with network, disk and pressure files, on a screen of
// 1024x768: each row it enables is inside the window with its title.  At
// 96 dpi the titles are read glyph by glyph in 6x10; at 192 dpi, where a
// face twice as large takes the font's place, each row has its frame whole
// inside and ink where its title starts.

#include "support/exporter.h"
#include "support/harness.h"
#include "support/processortree.h"
#include "support/rowpicture.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> rowsOf(const std::vector<std::string> &before, int cpus,
                                const std::vector<std::string> &after) {
  std::vector<std::string> out = before;
  if (cpus == 1)
    out.push_back("CPU");
  for (int k = 0; cpus > 1 && k < cpus; k++)
    out.push_back("CPU" + std::to_string(k));
  out.insert(out.end(), after.begin(), after.end());
  return out;
}

struct Example {
  const char *what;
  std::string xdefaults;         // the lines it puts in ~/.Xdefaults
  std::vector<std::string> args; // its command line
  std::vector<std::string> at96, at192; // the rows it shows; at192 only counted
};

const std::vector<std::string> MSPI = {"MEM", "SWAP", "PAGE", "INTS"};

std::vector<Example> examples() {
  return {
      {"~/.Xdefaults: geometry, net, cpuGraph",
       "vorkell*geometry:   220x180\nvorkell*net:        True\nvorkell*cpuGraph:   True\n",
       {},
       rowsOf({"LOAD"}, 1, {"MEM", "SWAP", "PAGE", "NET", "INTS"}),
       rowsOf({"LOAD"}, 1, {"MEM", "SWAP", "PAGE", "NET", "INTS"})},
      {"the widget",
       "vorkell*windowHints: undecorated,below,sticky,skip_taskbar,skip_pager\n"
       "vorkell*geometry:    184x158-0-0\n",
       {},
       rowsOf({"LOAD"}, 1, MSPI),
       rowsOf({"LOAD"}, 1, MSPI)},
      {"graphs, network and disk in a taller window",
       "vorkell*cpuGraph:      True\nvorkell*memGraph:      True\n"
       "vorkell*geometry:      200x260\nvorkell*net:           True\n"
       "vorkell*netBandwidth:  12500000\nvorkell*disk:          True\n"
       "vorkell*diskBandwidth: 200000000\n",
       {},
       rowsOf({"LOAD"}, 1, {"MEM", "SWAP", "PAGE", "NET", "DISK", "INTS"}),
       rowsOf({"LOAD"}, 1, {"MEM", "SWAP", "PAGE", "NET", "DISK", "INTS"})},
      {"the default meters", "", {}, rowsOf({"LOAD"}, 15, MSPI), rowsOf({"LOAD"}, 1, MSPI)},
      {"history graphs",
       "",
       {"-geometry", "300x600", "-int", "-swap", "-page", "-xrm", "*cpuGraph: True", "-xrm",
        "*memGraph: True", "-xrm", "*loadGraph: True"},
       rowsOf({"LOAD"}, 15, {"MEM"}),
       rowsOf({"LOAD"}, 1, {"MEM"})},
      {"every meter this machine can show",
       "",
       {"+net", "+disk", "+pressure"},
       rowsOf({"LOAD"}, 15, {"MEM", "SWAP", "PAGE", "NET", "DISK", "INTS", "PRESS"}),
       rowsOf({"LOAD"}, 1, {"MEM", "SWAP", "PAGE", "NET", "DISK", "INTS", "PRESS"})},
      {"without processors and interrupts", "", {"-cpu", "-int"}, {"LOAD", "MEM", "SWAP", "PAGE"},
       {"LOAD", "MEM", "SWAP", "PAGE"}},
      {"a face", "", {"-fa", "DejaVu Sans Mono", "-fs", "10"}, {}, rowsOf({"LOAD"}, 1, MSPI)},
  };
}

// A generated 15-processor machine with two interfaces, two disks and
// pressure files.
void fillTree(vk::ProcFixture &fx) {
  vk::writeProcessorTree(fx, 15, 8);
  fx.write("net/dev", "Inter-|   Receive                            |  Transmit\n"
                      " face |bytes    packets errs drop fifo frame compressed multicast|"
                      "bytes    packets errs drop fifo colls carrier compressed\n"
                      "  eth0: 1000 10 0 0 0 0 0 0 2000 20 0 0 0 0 0 0\n"
                      " wlan0: 3000 10 0 0 0 0 0 0 4000 20 0 0 0 0 0 0\n");
  for (const char *f : {"cpu", "memory", "io"})
    fx.write(std::string("pressure/") + f,
             "some avg10=1.00 avg60=0.00 avg300=0.00 total=100\n"
             "full avg10=0.00 avg60=0.00 avg300=0.00 total=0\n");
}

class ReadmeExamples : public vk::DisplayTest {
protected:
  struct Frame {
    int top, bottom; // the frame's first and last rows
  };

  // The rows by their right frames: the rightmost column with black in it
  // holds one black run per row.
  std::vector<Frame> frames(const std::vector<unsigned long> &pixels, int width, int height,
                            int &column) {
    unsigned long black = px("black");
    std::vector<Frame> out;
    for (column = width - 1; column >= 0; column--) {
      for (int y = 0; y < height; y++)
        if (pixels[(size_t)y * width + column] == black) {
          int end = y;
          while (end + 1 < height && pixels[(size_t)(end + 1) * width + column] == black)
            end++;
          out.push_back({y, end});
          y = end;
        }
      if (!out.empty())
        return out;
    }
    return out;
  }

  // n rows, each frame inside the window with ink at the left where its
  // title starts, on its bottom edge's lines of text.
  bool rowsInside(Window w, size_t n, std::string &why) {
    XWindowAttributes wa;
    if (!XGetWindowAttributes(dpy_, w, &wa))
      return false;
    std::vector<unsigned long> pixels = vk::windowPixels(dpy_, w);
    if (pixels.empty())
      return false;
    int column = 0;
    std::vector<Frame> rows = frames(pixels, wa.width, wa.height, column);
    if (rows.size() != n) {
      why = std::to_string(rows.size()) + " rows, not " + std::to_string(n);
      return false;
    }
    unsigned long bg = px("grey77");
    for (size_t i = 0; i < rows.size(); i++) {
      const Frame &f = rows[i];
      if (f.top < 0 || f.bottom > wa.height - 1 || f.bottom - f.top < 2 ||
          column > wa.width - 2) {
        why = "row " + std::to_string(i + 1) + " is not inside";
        return false;
      }
      int ink = 0;
      for (int y = std::max(0, f.bottom - 16); y <= f.bottom; y++)
        for (int x = 0; x < 12; x++)
          ink += pixels[(size_t)y * wa.width + x] != bg;
      if (ink == 0) {
        why = "row " + std::to_string(i + 1) + " has no title";
        return false;
      }
    }
    return true;
  }

  void runAll(bool dense) {
    VK_REQUIRE_PROC_FIXTURE();
    ASSERT_EQ(DisplayWidth(dpy_, DefaultScreen(dpy_)), 1024);
    ASSERT_EQ(DisplayHeight(dpy_, DefaultScreen(dpy_)), 768);
    std::string file = vk::makeTempDir("xrdb") + "/resources";
    vk::writeFile(file, dense ? "Xft.dpi: 192\n" : "");
    ASSERT_EQ(vk::runToEnd({"xrdb", "-display", vk::testDisplay(), "-nocpp", "-load", file})
                  .status,
              0);
    int n = 0;
    for (const Example &e : examples()) {
      const std::vector<std::string> &rows = dense ? e.at192 : e.at96;
      if (rows.empty()) // a face's glyphs are not those of 6x10
        continue;
      SCOPED_TRACE(e.what);
      vk::ProcFixture fx;
      fillTree(fx);
      std::string home = vk::makeTempDir("readme");
      std::string title = "vk-readme-" + std::to_string(++n);
      vk::writeFile(home + "/.Xdefaults", e.xdefaults + "vorkell*title: " + title + "\n");
      vk::Process p(fx.wrap(vk::vorkellArgv(e.args)), vk::cleanEnv({"HOME=" + home}));
      Window w = vk::waitForWindow(dpy_, title, p, 60);
      ASSERT_NE(w, 0u) << p.errSoFar();
      std::string why;
      EXPECT_TRUE(vk::waitUntil([&] {
        return dense ? rowsInside(w, rows.size(), why) : vk::rowsTitled(dpy_, w, rows, &why);
      })) << why;
      if (!dense) { // and every frame inside
        EXPECT_TRUE(vk::waitUntil([&] { return rowsInside(w, rows.size(), why); })) << why;
      }
      quit(p, w);
    }
    vk::runToEnd({"xrdb", "-display", vk::testDisplay(), "-remove"});
  }
};

TEST_F(ReadmeExamples, EveryRowInsideWithItsTitle) { runAll(false); }

TEST_F(ReadmeExamples, EveryRowInsideWithItsTitleAt192Dpi) { runAll(true); }

// vorkell -host box: the same machine read through its node exporter.
TEST_F(ReadmeExamples, AnotherMachineShowsEveryRowInsideWithItsTitle) {
  VK_REQUIRE_EXPORTER();
  vk::ProcFixture fx;
  fillTree(fx);
  vk::Exporter exporter(fx.root(), "");
  ASSERT_TRUE(exporter.ok()) << exporter.why();
  vk::Process p(vk::vorkellArgv({"-host", exporter.address(), "-title", "vk-readme-host"}),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "vk-readme-host", p, 60);
  ASSERT_NE(w, 0u) << p.errSoFar();
  const std::vector<std::string> rows = rowsOf({"LOAD"}, 15, MSPI);
  std::string why;
  EXPECT_TRUE(vk::waitUntil([&] { return vk::rowsTitled(dpy_, w, rows, &why); })) << why;
  EXPECT_TRUE(vk::waitUntil([&] { return rowsInside(w, rows.size(), why); })) << why;
  vk::sendKey(dpy_, w, "q");
  EXPECT_TRUE(p.wait(30));
}

} // namespace
