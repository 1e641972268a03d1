// The RAID, sensor temperature and serial port meters through the binary,
// their kernel files taken from fixture trees over /proc.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/conduct.h"
#include "support/harness.h"

#include <X11/Xutil.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

const int kBarX = 66;

class RaidSerial : public vk::DisplayTest {
protected:
  void TearDown() override {
    if (font_)
      XFreeFont(dpy_, font_);
    vk::DisplayTest::TearDown();
  }

  // True when text in the 6x10 font stands at (x, baseline) in the colour:
  // its ink in that colour, the rest of its cells and the columns after it
  // free of it (so "TMP" is not found inside "RTMP" or "TMPX").
  bool showsText(Window w, int x, int baseline, const std::string &text,
                 const char *colour, int after = 6) {
    if (!font_)
      font_ = XLoadQueryFont(dpy_, "6x10");
    if (!font_)
      return false;
    int width = XTextWidth(font_, text.c_str(), (int)text.size());
    int height = font_->ascent + font_->descent;
    Pixmap pm = XCreatePixmap(dpy_, DefaultRootWindow(dpy_), width + after, height, 1);
    GC gc = XCreateGC(dpy_, pm, 0, nullptr);
    XSetFont(dpy_, gc, font_->fid);
    XSetForeground(dpy_, gc, 0);
    XFillRectangle(dpy_, pm, gc, 0, 0, width + after, height);
    XSetForeground(dpy_, gc, 1);
    XDrawString(dpy_, pm, gc, 0, font_->ascent, text.c_str(), (int)text.size());
    XImage *ink = XGetImage(dpy_, pm, 0, 0, width + after, height, 1, XYPixmap);
    XFreeGC(dpy_, gc);
    XFreePixmap(dpy_, pm);
    XImage *shown = XGetImage(dpy_, w, x, baseline - font_->ascent, width + after,
                              height, AllPlanes, ZPixmap);
    bool same = ink && shown;
    unsigned long want = px(colour);
    for (int yy = 0; same && yy < height; yy++)
      for (int xx = 0; same && xx < width + after; xx++)
        same = (XGetPixel(shown, xx, yy) == want) == (XGetPixel(ink, xx, yy) != 0);
    if (ink)
      XDestroyImage(ink);
    if (shown)
      XDestroyImage(shown);
    return same;
  }
  bool waitForText(Window w, int x, int baseline, const std::string &text,
                   const char *colour, int after = 6) {
    return vk::waitUntil([&] { return showsText(w, x, baseline, text, colour, after); });
  }
  // A used label ends 4 columns left of the bar's outline.
  bool waitForUsed(Window w, int baseline, const std::string &text) {
    int x = kBarX - ((int)text.size() + 1) * 6 + 2;
    return vk::waitUntil([&] { return showsText(w, x, baseline, text, "black", 3); });
  }

  XFontStruct *font_ = nullptr;
};

// ---- RAID ------------------------------------------------------------------

// One row, bar 17 to 153: two disk cells of 27 columns (66-92, 94-120) in the
// left half, the Done/ToDo bar from 126 scaled to 53 pixels in the right.
struct RaidCase {
  const char *name, *status;
  int doneEnd;            // last column of the Done field
  const char *doneColour; // and its colour
  const char *used;       // the used label, ending just left of the cells
};

class RaidRow : public RaidSerial, public testing::WithParamInterface<RaidCase> {};

TEST_P(RaidRow, ShowsDisksAndTheResyncBar) {
  VK_REQUIRE_PROC_FIXTURE();
  const RaidCase &c = GetParam();
  vk::ProcFixture fx("raidserial-raid");
  fx.write("mdstat", std::string("md_disk_count.0 2\nmd_working_disk_map.0 +-\n"
                                 "md_resync_status.0 ") + c.status + "\n");
  std::string title = std::string("raid-") + c.name;
  vk::Process p(
      fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(title, {"-xrm", "*RAID: True"}))),
      vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, title);
  ASSERT_NE(w, 0u) << p.errSoFar();

  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 128, 80, px(c.doneColour))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, c.doneEnd, 80, px(c.doneColour)));
  if (c.doneEnd < 178) { // ToDo
    EXPECT_TRUE(vk::waitForPixel(dpy_, w, c.doneEnd + 1, 80, px("red")));
  }
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, 80, px("green2")));           // disk 0 works
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 100, 80, px("red")));             // disk 1 failed
  EXPECT_TRUE(showsText(w, 13, 153, "RAID", "black", 1));
  EXPECT_TRUE(showsText(w, kBarX, 12, "MD0", "green2"));
  if (c.doneEnd < 178) { // drawn before the first sample, in the resync colour
    EXPECT_TRUE(showsText(w, 126, 12, "Done", "yellow"));
  }
  EXPECT_TRUE(waitForUsed(w, 153, c.used));
  quit(p, w);
}

INSTANTIATE_TEST_SUITE_P(
    Mdstat, RaidRow,
    testing::Values(RaidCase{"resync", "resync=12.5", 131, "yellow", "12%"},
                    RaidCase{"idle", "idle", 178, "green", "100%"}),
    [](const testing::TestParamInfo<RaidCase> &i) { return std::string(i.param.name); });

// RAIDdevicecount 2 on a file that knows only md0: the second row is grey
// (bars at y 17 and 94), its cell and its one field, under the legend
// Disabled, even after samples.
TEST_F(RaidSerial, ADeviceWithoutADiskCountIsShownDisabled) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx("raidserial-raid");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "raid-two", {"-xrm", "*RAID: True", "-xrm", "*RAIDdevicecount: 2"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "raid-two");
  ASSERT_NE(w, 0u) << p.errSoFar();
  ASSERT_TRUE(vk::waitForPixel(dpy_, w, 128, 40, px("yellow"))) << p.errSoFar();
  for (int x : {70, 100, 128, 175})
    EXPECT_EQ(vk::pixelAt(dpy_, w, x, 120), px("grey")) << "column " << x;
  EXPECT_TRUE(showsText(w, kBarX, 89, "MD1", "grey"));
  EXPECT_TRUE(showsText(w, 126, 89, "Disabled", "grey"));
  EXPECT_TRUE(showsText(w, 13, 153, "RAID", "black", 1));
  quit(p, w);
}

// ---- sensors ---------------------------------------------------------------

// Two rows, bars at y 17 and 94, 59 high.  60 55 42.5 on the scale of 100:
// ACT 66-112, HIGH 113-131, the rest 132-178.  40 35 45 is over its limit:
// no headroom, and ACT in the high colour.
TEST_F(RaidSerial, TwoSensorRowsWithTheirLabels) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx("raidserial-sensors");
  vk::Process p(
      fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("sensors-two", {"+lmstemp"}))),
      vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "sensors-two");
  ASSERT_NE(w, 0u) << p.errSoFar();

  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 112, 40, px("blue"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 113, 40, px("aquamarine")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 131, 40, px("aquamarine")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 132, 40, px("red")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 70, 120, px("red")));
  EXPECT_EQ(vk::countPixels(dpy_, w, kBarX, 94, 113, 60, px("blue")), 0);
  EXPECT_EQ(vk::countPixels(dpy_, w, kBarX, 94, 113, 60, px("aquamarine")), 0);

  EXPECT_TRUE(showsText(w, 1, 76, "TMP", "black"));
  EXPECT_TRUE(showsText(w, 1, 153, "RTMP", "black"));
  EXPECT_TRUE(showsText(w, kBarX, 12, "ACT", "blue"));
  EXPECT_TRUE(showsText(w, kBarX + 9 * 6, 12, "100", "red"));
  EXPECT_TRUE(waitForUsed(w, 76, "42")); // autoscale
  EXPECT_TRUE(waitForUsed(w, 153, "45"));
  quit(p, w);
}

// lmstempHighest 90 rescales: ACT 66-117, HIGH 118-138, the rest 139-178.
// An empty second sensor key leaves one row, bar 17 to 153.
TEST_F(RaidSerial, TheScaleTopAndTheListOfSensorsComeFromResources) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx("raidserial-sensors");
  vk::Process p(fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs(
                    "sensors-90",
                    {"+lmstemp", "-xrm", "*lmstempHighest: 90", "-xrm", "*lmstemp2:"}))),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "sensors-90");
  ASSERT_NE(w, 0u) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 117, 100, px("blue"))) << p.errSoFar();
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 118, 100, px("aquamarine")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 138, 100, px("aquamarine")));
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 139, 150, px("red")));
  EXPECT_TRUE(showsText(w, 1, 153, "TMP", "black"));
  EXPECT_TRUE(showsText(w, kBarX + 9 * 6, 12, "90", "red"));
  quit(p, w);
}

TEST_F(RaidSerial, AnEmptyFirstSensorKeyMakesNoSensorMeter) {
  vk::RunResult r = vk::runToEnd(vk::vorkellArgv(vk::pinnedWindowArgs(
                                     "sensors-none", {"+lmstemp", "-xrm", "*lmstemp1:"})),
                                 vk::cleanEnv());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "No meters were enabled!  Exiting...\n");
  EXPECT_EQ(r.out, "");
}

TEST_F(RaidSerial, NoSensorFileStopsBeforeTheFirstSample) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx; // no sensor tree at all
  fx.write("sys/dev/sensors/lm75-i2c-0-48/alarms", "0\n");
  fx.overSys(); // nor hwmon or thermal zones
  vk::RunResult r = vk::runToEnd(
      fx.wrap(vk::vorkellArgv(vk::pinnedWindowArgs("sensors-missing", {"+lmstemp"}))),
      vk::cleanEnv());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Can not find file : /proc/sys/dev/sensors/*/temp\n"
                   "Can not find file : /proc/sys/dev/sensors/*/remote_temp\n");
  EXPECT_EQ(r.out, "");
}

// ---- every meter -------------------------------------------------------------

// With every meter switched on, the rows stand in the order of the meter
// selection.  The serial meter is not among them: it needs I/O port access,
// which it has only on a machine that gives it (see suid.cc); its place, after
// the disk meter, is checked by the unit test of the selection.  In a window
// of 300x760, thirteen rows of 40 pixels: row i's title has its baseline at
// 5 + 12i + 46(i - 1) + 40.
TEST_F(RaidSerial, EveryMeterHasItsRowInSelectionOrder) {
  VK_REQUIRE_PROC_FIXTURE();
  vk::ProcFixture fx("raidserial-all");
  vk::Process p(fx.wrap({VORKELL_BINARY, "-display", vk::testDisplay(), "-title",
                         "every-meter", "-geometry", "300x760+0+0", "-font", "6x10",
                         "+load", "+cpu", "+mem", "+swap", "+page", "+net", "+disk",
                         "+int", "+battery", "+wireless", "+lmstemp", "-xrm",
                         "*RAID: True"}),
                vk::cleanEnv());
  Window w = vk::waitForWindow(dpy_, "every-meter");
  ASSERT_NE(w, 0u) << p.errSoFar();
  struct {
    const char *title;
    int x; // bit-field meters have a narrower title column
  } rows[] = {{"LOAD", 1}, {"CPU0", 1}, {"MEM", 1},  {"SWAP", 1}, {"PAGE", 1},
              {"NET", 1},  {"DISK", 1}, {"INT0", 1}, {"BTRY", 1}, {"WL", 1},
              {"RAID", 13}, {"TMP", 1}, {"RTMP", 1}};
  for (int i = 1; i <= 13; i++) {
    int baseline = 5 + 12 * i + 46 * (i - 1) + 40;
    EXPECT_TRUE(waitForText(w, rows[i - 1].x, baseline, rows[i - 1].title, "black", 2))
        << "row " << i << " should be " << rows[i - 1].title;
  }
  quit(p, w);
}

// ---- serial ----------------------------------------------------------------

// The first port that answers as a UART, or "" when there is none.
std::string serialPort() {
  int port = vk::serialPortWithUart();
  return port < 0 ? "" : std::to_string(port);
}

// Root without CAP_SYS_RAWIO opens the port and asks its driver for the
// base, but gets no access to the I/O ports.
TEST_F(RaidSerial, SerialMeterWithoutPortAccessStopsBeforeAnySample) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root, to open a serial port without port access";
  std::string port = serialPort();
  if (port.empty())
    GTEST_SKIP() << "no /dev/ttyS* with a UART behind it";
  std::vector<std::string> argv = {"setpriv", "--inh-caps=-sys_rawio",
                                   "--bounding-set=-sys_rawio"};
  for (auto &a : vk::vorkellArgv(vk::pinnedWindowArgs(
           "serial-noaccess", {"-xrm", "*serial" + port + ": True"})))
    argv.push_back(a);
  vk::RunResult r = vk::runToEnd(argv, vk::cleanEnv());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, vk::portRefusalMessage());
  EXPECT_EQ(r.out, "");
}

// An ordinary user cannot even open the device (missing, or root's only).
TEST_F(RaidSerial, SerialMeterOfAnOrdinaryUserCannotOpenThePort) {
  if (geteuid() != 0)
    GTEST_SKIP() << "needs root, to run the binary as the user nobody";
  if (access("/dev/ttyS0", F_OK) == 0) {
    struct stat st;
    if (stat("/dev/ttyS0", &st) == 0 && (st.st_mode & (S_IROTH | S_IWOTH)))
      GTEST_SKIP() << "/dev/ttyS0 is open to every user here";
  }
  std::vector<std::string> argv = {"setpriv", "--reuid=65534", "--regid=65534",
                                   "--clear-groups"};
  for (auto &a :
       vk::vorkellArgv(vk::pinnedWindowArgs("serial-user", {"-xrm", "*serial0: True"})))
    argv.push_back(a);
  vk::RunResult r = vk::runToEnd(argv, vk::cleanEnv());
  ASSERT_FALSE(r.timedOut);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "SerialMeter::SerialMeter() : failed to open /dev/ttyS0.\n");
  EXPECT_EQ(r.out, "");
}

} // namespace
