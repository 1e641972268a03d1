// The wireless meter: counting interfaces, following one of them, and the
// quality classes and scale of its bar.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "meters/wirelessmeter.h"
#include "source/kernel/wireless.h"
#include "support/fakesource.h"
#include "support/harness.h"
#include "support/inprocess.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string fixturePath(const std::string &name) {
  return std::string(VORKELL_FIXTURES) + "/wireless/" + name;
}

const std::string kHeaders =
    "Inter-| sta-|   Quality        |   Discarded packets               | Missed | WE\n"
    " face | tus | link level noise |  nwid  crypt   frag  retry   misc | beacon | 22\n";

// A copy of the file with one line per interface given as name and quality.
std::string wireless(const std::vector<std::pair<std::string, int>> &lines) {
  std::string text = kHeaders;
  for (auto &l : lines)
    text += "  " + l.first + ": 0000   " + std::to_string(l.second) +
            ".  -60.  -256        0      0      0      0      0        0\n";
  return text;
}

TEST(WirelessCount, CountsInterfacesWithANonZeroQuality) {
  struct {
    const char *file;
    int count;
  } cases[] = {{"q57-0", 1}, {"q0-40", 1}, {"three", 3}, {"none", 0}, {"garbled", 1}};
  for (auto &c : cases)
    EXPECT_EQ(WirelessMeter::countdevices(parseWireless(vk::readFile(fixturePath(c.file)))),
              c.count)
        << c.file;
}

TEST(WirelessCount, OddFilesNeitherHangNorOvercount) {
  struct {
    std::string text;
    int count;
  } cases[] = {
      {"", 0},
      {"Inter-| sta-|", 0},
      // the last line may end right after its quality
      {std::string(kHeaders) + " wlan0: 0000   57", 1},
      // a line without a quality is no interface
      {std::string(kHeaders) + " wlan0: 0000 57.\n wlan1: 0000 junk\n", 1},
      // a short line does not borrow the next line's words
      {std::string(kHeaders) + " wlan0: 0000\n wlan1: 0000 12.\n", 1},
      {std::string(kHeaders) + " " + std::string(100000, 'x') + " 0000 9.\n", 1},
      {std::string(kHeaders) + " wlan0: 0000 99999999999999999999.\n", 0},
  };
  for (auto &c : cases)
    EXPECT_EQ(WirelessMeter::countdevices(parseWireless(c.text)), c.count)
        << c.text.substr(0, 200);
}

// Empty lines cost nothing and count for nothing; only the first few
// thousand other lines are looked at.
TEST(WirelessCount, TheReaderIsBoundedByLinesNotBytes) {
  const std::string line = " wlan0: 0000   57.  -53.  -256  0 0 0 0 0 0\n";
  std::string junk;
  for (size_t i = 0; i + 1 < MAX_WIRELESS_LINES; i++)
    junk += "ab cd e\n";
  const struct {
    const char *what;
    std::string text;
    int count;
  } cases[] = {
      {"after megabytes of newlines", kHeaders + std::string(16 << 20, '\n') + line, 1},
      {"the last line looked at", kHeaders + junk + line, 1},
      {"one line too far", kHeaders + junk + "x\n" + line, 0},
      {"a long line ends at its newline", kHeaders + std::string(1 << 20, 'x') + "\n" + line, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(WirelessMeter::countdevices(parseWireless(c.text)), c.count) << c.what;
}

TEST(WirelessTitle, FirstIsWLThenNumbered) {
  EXPECT_STREQ(WirelessMeter::wirelessStr(1), "WL");
  EXPECT_STREQ(WirelessMeter::wirelessStr(2), "WL2");
  EXPECT_STREQ(WirelessMeter::wirelessStr(3), "WL3");
  EXPECT_STREQ(WirelessMeter::wirelessStr(12), "WL12");
}

TEST(WirelessClass, PoorFairGoodAtSevenAndFifteen) {
  struct {
    int quality, cls;
  } cases[] = {{-3, 0}, {0, 0}, {6, 0}, {7, 1}, {14, 1}, {15, 2}, {250, 2}};
  for (auto &c : cases)
    EXPECT_EQ(WirelessMeter::qualityClassOf(c.quality), c.cls) << c.quality;
}

// ---- the meter on a real window ----------------------------------------

// Reads the colour of field 0 and can overwrite it.
class OpenWirelessMeter : public WirelessMeter {
public:
  using WirelessMeter::WirelessMeter;
  unsigned long color0() const { return colors_[0]; }
  void setColor0(unsigned long pixel) { colors_[0] = pixel; }
  int decayOn() const { return dodecay_; }
  int graphOn() const { return useGraph_; }
};

class Wireless : public vk::AppSuite {
protected:
  static void SetUpTestSuite() {
    // The swap meter only keeps the application from having no meter; it
    // is never sampled here.
    start({"-load", "-cpu", "-mem", "-page", "-int", "-wireless"});
  }

  std::unique_ptr<OpenWirelessMeter> make(int devnum) {
    std::unique_ptr<OpenWirelessMeter> m(
        new OpenWirelessMeter(app_, source_, devnum, WirelessMeter::wirelessStr(devnum)));
    vk::placeMeter(*m);
    return m;
  }
  static void take(WirelessMeter &m, const std::string &text) {
    m.takeReading(parseWireless(text));
  }
  static void takeFile(WirelessMeter &m, const std::string &name) {
    std::string text = vk::readFile(fixturePath(name));
    ASSERT_FALSE(text.empty()) << name;
    m.takeReading(parseWireless(text));
  }
  static unsigned long pixel(const char *name) { return app_->allocColor(name); }

  vk::FakeSource source_;

};

TEST_F(Wireless, IsMadeFromItsResources) {
  auto m = make(2);
  EXPECT_EQ(m->numfields(), 2);
  EXPECT_EQ(m->devnum(), 2);
  EXPECT_EQ(m->devname(), "0");
  EXPECT_EQ(m->usedformat(), USED_AUTOSCALE);
  EXPECT_TRUE(m->decayOn());
  EXPECT_FALSE(m->graphOn());
  EXPECT_EQ(m->color0(), pixel("red")); // poor until a quality is read
}

// The quality is shown within 0 and the scale.
TEST_F(Wireless, ScaleIsTheSmallestStepAboveTheQuality) {
  struct {
    int quality;
    float field, total;
  } cases[] = {{0, 0, 30},      {29, 29, 30},   {30, 30, 60},   {45, 45, 60},
               {209, 209, 210}, {210, 210, 240}, {249, 240, 240}, {250, 0, 30},
               {1000, 0, 30},
               // a negative quality is no link, not a bar running backwards
               {-1, 0, 30},     {-25, 0, 30},   {-256, 0, 30}};
  auto m = make(1);
  for (auto &c : cases) {
    take(*m, wireless({{"wlan0", c.quality}}));
    EXPECT_FLOAT_EQ(m->field(0), c.field) << c.quality;
    EXPECT_FLOAT_EQ(m->field(1), c.field) << c.quality;
    EXPECT_FLOAT_EQ(m->total(), c.total) << c.quality;
    EXPECT_FLOAT_EQ(m->usedvalue(), c.field) << c.quality;
  }
}

TEST_F(Wireless, FieldColourFollowsTheClass) {
  struct {
    int quality;
    const char *colour;
  } cases[] = {{6, "red"}, {7, "yellow"}, {14, "yellow"}, {15, "green"},
               {0, "red"}, {250, "green"}}; // 250 shows as 0, class kept
  auto m = make(1);
  for (auto &c : cases) {
    take(*m, wireless({{"wlan0", c.quality}}));
    EXPECT_EQ(m->color0(), pixel(c.colour)) << c.quality;
  }
}

TEST_F(Wireless, ColourIsSetOnlyWhenTheClassChanges) {
  auto m = make(1);
  take(*m, wireless({{"wlan0", 40}}));
  const unsigned long marker = pixel("purple");
  m->setColor0(marker);
  take(*m, wireless({{"wlan0", 20}})); // still good
  EXPECT_EQ(m->color0(), marker);
  take(*m, wireless({{"wlan0", 10}}));
  EXPECT_EQ(m->color0(), pixel("yellow"));
}

TEST_F(Wireless, BarTakesTheNewClassColourEvenAtTheSameWidth) {
  auto m = make(1);
  // On a bar 10 pixels wide, 14 and 15 of 30 both fill 5 pixels of the
  // upper half; 14 is fair, 15 is good.
  m->resize(66, 17, 10, 20);
  take(*m, wireless({{"wlan0", 14}}));
  m->draw();
  XSync(app_->display(), False);
  ASSERT_EQ(vk::pixelAt(app_->display(), app_->window(), 66 + 2, 17 + 2),
            pixel("yellow"));
  take(*m, wireless({{"wlan0", 15}}));
  m->drawfields(0);
  XSync(app_->display(), False);
  EXPECT_EQ(vk::pixelAt(app_->display(), app_->window(), 66 + 2, 17 + 2),
            pixel("green"));
}

TEST_F(Wireless, FirstSampleTakesTheNthLiveInterfaceAndKeepsItsName) {
  struct {
    const char *file;
    int devnum;
    const char *devname;
    float quality;
  } cases[] = {{"q57-0", 1, "wlan0:", 57}, {"q0-40", 1, "eth1:", 40},
               {"three", 1, "wlan0:", 57}, {"three", 2, "wlan1:", 12},
               {"three", 3, "wlan2:", 33}, {"garbled", 1, "wlan2:", 40}};
  for (auto &c : cases) {
    auto m = make(c.devnum);
    takeFile(*m, c.file);
    EXPECT_EQ(m->devname(), c.devname) << c.file << " " << c.devnum;
    EXPECT_FLOAT_EQ(m->field(0), c.quality) << c.file << " " << c.devnum;
  }
}

TEST_F(Wireless, LaterSamplesFollowTheInterfaceByName) {
  auto m = make(1);
  takeFile(*m, "q0-40");
  ASSERT_EQ(m->devname(), "eth1:");
  take(*m, wireless({{"wlan0", 50}, {"eth1", 20}}));
  EXPECT_FLOAT_EQ(m->field(0), 20);
  take(*m, wireless({{"eth1", 33}, {"wlan0", 50}})); // moved up a line
  EXPECT_FLOAT_EQ(m->field(0), 33);
  take(*m, wireless({{"eth10", 44}, {"eth1", 8}})); // a longer name is another
  EXPECT_FLOAT_EQ(m->field(0), 8);
  EXPECT_EQ(m->devname(), "eth1:");
}

TEST_F(Wireless, AVanishedInterfaceReadsZeroUntilItReturns) {
  auto m = make(1);
  take(*m, wireless({{"wlan0", 40}}));
  take(*m, wireless({{"wlan1", 40}}));
  EXPECT_FLOAT_EQ(m->field(0), 0);
  EXPECT_FLOAT_EQ(m->total(), 30);
  EXPECT_EQ(m->color0(), pixel("red"));
  take(*m, kHeaders);
  EXPECT_FLOAT_EQ(m->field(0), 0);
  take(*m, wireless({{"wlan1", 3}, {"wlan0", 16}}));
  EXPECT_FLOAT_EQ(m->field(0), 16);
  EXPECT_EQ(m->color0(), pixel("green"));
}

TEST_F(Wireless, AMeterWhoseInterfaceIsMissingLooksAgainLater) {
  auto m = make(2);
  take(*m, wireless({{"wlan0", 50}, {"wlan1", 0}}));
  EXPECT_EQ(m->devname(), "0");
  EXPECT_FLOAT_EQ(m->field(0), 0);
  take(*m, wireless({{"wlan0", 50}, {"wlan1", 22}}));
  EXPECT_EQ(m->devname(), "wlan1:");
  EXPECT_FLOAT_EQ(m->field(0), 22);
}

TEST_F(Wireless, GarbledLinesOfTheFollowedInterfaceKeepTheLastQuality) {
  auto m = make(1);
  take(*m, wireless({{"wlan0", 40}}));
  const std::string h = kHeaders;
  struct {
    std::string text;
    float quality;
  } cases[] = {
      {h + " wlan0: 0000 junk\n", 0},                 // gone in effect
      {h + " wlan0: 0000 25.\n wlan0: 0000 junk\n", 25}, // the good line counts
      {h + " wlan0:\n wlan1: 0000 12.\n", 0},         // no borrowing
      {h + " wlan0: 0000 77", 77},                     // no newline at the end
  };
  for (auto &c : cases) {
    take(*m, c.text);
    EXPECT_FLOAT_EQ(m->field(0), c.quality) << c.text;
  }
}

TEST_F(Wireless, AnOverlongInterfaceNameIsCut) {
  auto m = make(1);
  const std::string name(300, 'w');
  take(*m, wireless({{name, 40}}));
  EXPECT_EQ(m->devname(), name.substr(0, 255));
  take(*m, wireless({{name, 41}}));
  EXPECT_FLOAT_EQ(m->field(0), 41);
}

} // namespace
