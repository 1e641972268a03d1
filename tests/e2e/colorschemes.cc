// colorScheme dark and light: every colour the window shows stands out from
// its background by at least 3:1 and the titles' by at least 4.5:1, in
// WCAG's relative luminance computed from the pixels read back; classic
// keeps the built-in colours, and a colour the user names wins over the
// scheme.

#include "support/harness.h"

#include <X11/Xutil.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {

double luminance(unsigned long pixel) {
  auto channel = [](unsigned long v) {
    double c = (double)(v & 0xff) / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(pixel >> 16) + 0.7152 * channel(pixel >> 8) + 0.0722 * channel(pixel);
}

double contrast(unsigned long a, unsigned long b) {
  double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

class ColorSchemes : public vk::DisplayTest {
protected:
  struct Shown {
    unsigned long background = 0;
    std::map<unsigned long, int> colours; // every other colour, with its count
    unsigned long title = 0;              // the first ink of the first title
  };

  // The default meters with the network and disk rows, in 6x10: once the
  // first samples are drawn, every colour of the window.
  // shows, when given, is a colour the test waits for as well: a row below
  // the first may be drawn a sample later.
  Shown run(const std::vector<std::string> &more, const char *shows = nullptr) {
    Shown shown;
    std::string t = "vk-scheme-" + std::to_string(++runs_);
    std::vector<std::string> args = {"-title", t, "-font", "6x10", "+net", "+disk"};
    args.insert(args.end(), more.begin(), more.end());
    vk::Process p(vk::vorkellArgv(args), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, t, p, 60);
    EXPECT_NE(w, 0u) << p.errSoFar();
    if (!w)
      return shown;
    XWindowAttributes wa;
    XGetWindowAttributes(dpy_, w, &wa);
    std::vector<unsigned long> pixels;
    // Drawn: the used label of the first row is there.
    vk::waitUntil([&] {
      pixels = vk::windowPixels(dpy_, w);
      return !pixels.empty() && vk::countPixels(dpy_, w, 40, 0, 26, 30, pixels[0]) < 26 * 30 &&
             (!shows || std::count(pixels.begin(), pixels.end(), px(shows)) > 0);
    });
    shown.background = pixels[0];
    for (unsigned long v : pixels)
      if (v != shown.background)
        shown.colours[v]++;
    for (int x = 0; x < 30 && !shown.title; x++)
      for (int y = 0; y < wa.height / 4 && !shown.title; y++)
        if (pixels[(size_t)y * wa.width + x] != shown.background)
          shown.title = pixels[(size_t)y * wa.width + x];
    quit(p, w);
    return shown;
  }
  int runs_ = 0;
};

TEST_F(ColorSchemes, EveryColourStandsOutFromTheBackground) {
  for (const char *scheme : {"dark", "light"}) {
    SCOPED_TRACE(scheme);
    Shown s = run({"-xrm", std::string("*colorScheme: ") + scheme});
    ASSERT_FALSE(s.colours.empty());
    EXPECT_NE(s.background, px("grey77"));
    EXPECT_GE(contrast(s.title, s.background), 4.5);
    for (const auto &c : s.colours)
      EXPECT_GE(contrast(c.first, s.background), 3.0)
          << std::hex << c.first << " on " << s.background << " (" << std::dec << c.second
          << " pixels)";
  }
}

TEST_F(ColorSchemes, ClassicIsTheBuiltInColoursAndNamedColoursWin) {
  Shown classic = run({});
  EXPECT_EQ(classic.background, px("grey77"));
  EXPECT_EQ(classic.title, px("black"));
  Shown same = run({"-xrm", "*colorScheme: classic"});
  auto colours = [](const Shown &s) {
    std::vector<unsigned long> out;
    for (const auto &c : s.colours)
      out.push_back(c.first);
    return out;
  };
  // The live readings may differ, the colours not.
  EXPECT_EQ(same.background, classic.background);
  EXPECT_EQ(colours(same), colours(classic));

  // The background and the free memory named: those two as named, the
  // rest the dark scheme's.
  Shown named = run({"-xrm", "*colorScheme: dark", "-xrm", "*background: navy", "-xrm",
                     "*memFreeColor: magenta"},
                    "magenta");
  EXPECT_EQ(named.background, px("navy"));
  EXPECT_GT(named.colours[px("magenta")], 0);
  EXPECT_EQ(named.colours.count(px("green2")), 0u) << "the scheme's free colours";
}

} // namespace
