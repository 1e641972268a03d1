// Scalable faces named with -fa and -fs: drawn anti-aliased in the text
// colour, sizing the window by their own metrics; a face fontconfig has no
// font of ends the program as a bad core font does.

#include "support/harness.h"

#include <X11/Xutil.h>

#include <string>
#include <vector>

namespace {

struct Shot {
  int width = 0, height = 0;
  int between = 0; // pixels in a title neither text nor background colour
};

// Starts vorkell with the load meter alone (its title is at the top left),
// reads the window's size and its title area, and quits it.
class Faces : public vk::DisplayTest {
protected:
  Shot run(const std::vector<std::string> &more, const std::string &err = "") {
    Shot shot;
    std::string title = "vk-face-" + std::to_string(++runs_);
    std::vector<std::string> args = {"-title", title, "-cpu", "-mem", "-swap",
                                     "-page", "-int"};
    args.insert(args.end(), more.begin(), more.end());
    vk::Process p(vk::vorkellArgv(args), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    EXPECT_NE(w, 0u) << p.errSoFar();
    if (!w)
      return shot;
    XWindowAttributes wa;
    XGetWindowAttributes(dpy_, w, &wa);
    shot.width = wa.width;
    shot.height = wa.height;
    unsigned long text = px("black"), background = px("grey77");
    // The title "LOAD" and the used label, in black, drawn at the first
    // exposure in the column left of the bar.
    int titleWidth = wa.width / 3, titleHeight = wa.height;
    vk::waitUntil([&] {
      return vk::countPixels(dpy_, w, 0, 0, titleWidth, titleHeight, text) > 0;
    });
    XImage *img = XGetImage(dpy_, w, 0, 0, titleWidth, titleHeight, AllPlanes, ZPixmap);
    EXPECT_NE(img, nullptr);
    for (int y = 0; img && y < titleHeight; y++)
      for (int x = 0; x < titleWidth; x++) {
        unsigned long v = XGetPixel(img, x, y);
        shot.between += v != text && v != background;
      }
    if (img)
      XDestroyImage(img);
    vk::sendKey(dpy_, w, "q");
    vk::expectCleanEnd(p, err);
    return shot;
  }
  int runs_ = 0;
};

TEST_F(Faces, AFaceIsDrawnAntiAliasedAndSizesTheWindow) {
  Shot core = run({});
  EXPECT_EQ(core.between, 0) << "the bitmap font has only text and background";

  Shot small = run({"-fa", "DejaVu Sans Mono", "-fs", "8"});
  EXPECT_GT(small.between, 0) << "no edge pixel between black and grey";

  Shot large = run({"-fa", "DejaVu Sans Mono", "-fs", "16"});
  EXPECT_GT(large.width, small.width);
  EXPECT_GT(large.height, small.height);
  // faceSize alone changes nothing: the core font stays, and a warning
  // says so.
  Shot sizeAlone = run({"-fs", "16"},
                       "vorkell: faceSize: no effect without a face: name one with -fa or "
                       "faceName\n");
  EXPECT_EQ(sizeAlone.width, core.width);
  EXPECT_EQ(sizeAlone.height, core.height);
  EXPECT_EQ(sizeAlone.between, 0);
}

TEST_F(Faces, FacesFontconfigCannotMatchEndTheProgram) {
  struct Case {
    std::string face;
    bool found;
  };
  const std::vector<Case> cases = {
      {"No Such Face At All", false},
      {"dejavu sans mono", true},        // case does not matter
      {"No Such Face,monospace", true},  // a generic alias is always there
      {"monospace:bold", true},
      {"Sans", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.face);
    if (c.found) {
      Shot s = run({"-fa", c.face});
      EXPECT_GT(s.width, 0);
      continue;
    }
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv({"-fa", c.face}), vk::cleanEnv());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vorkell: cannot load font face " + c.face + "\nvorkell: faceName: "
                     "fontconfig has no face '" + c.face + "' (fc-list lists them)\n");
  }
  // The same from a resource file.
  std::string home = vk::makeTempDir("face");
  vk::writeFile(home + "/.Xdefaults", "vorkell*faceName: Nonesuch\n");
  vk::RunResult r = vk::runToEnd(vk::vorkellArgv(), vk::cleanEnv({"HOME=" + home}));
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vorkell: cannot load font face Nonesuch\nvorkell: faceName: fontconfig "
                   "has no face 'Nonesuch' (fc-list lists them)\n");
}

} // namespace
