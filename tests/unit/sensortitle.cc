// The driver's label as the sensor meter's title in a scalable face, whose
// narrow characters let the title column hold more than five of them: the
// label is cut at a word to the column's width, not at five characters.

#include "support/harness.h"
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "meters/lmstemp.h"
#include "source/kernel/sensorname.h"
#include "source/label.h"
#include "support/pathsource.h"

#include <memory>
#include <string>

namespace {

TEST(SensorTitle, TheLabelFillsTheTitleColumnCutAtAWord) {
  vk::isolateEnvironment();
  // Deleted at the end, so that the face and fontconfig are let go.
  std::unique_ptr<Vorkell> owner(vk::newInProcessApp(
      {"-load", "-cpu", "-swap", "-page", "-int", "-wireless", "-fa", "DejaVu Sans"}));
  Vorkell *app = owner.get();
  std::string none = vk::makeTempDir("nosensors");
  std::string sys = std::string(VORKELL_FIXTURES) + "/sys/nvme-two/class";
  int room = app->textWidth("XXXXX");
  struct {
    const char *sensor, *label, *title;
  } cases[] = {
      {"coretemp-isa-0000/temp2", "Core 0", "Core 0"}, // six narrow characters fit
      {"coretemp-isa-0000/temp1", "Package id 0", nullptr},
      {"nvme-pci-0200/temp2", "Sensor 1", nullptr},
  };
  for (const auto &c : cases) {
    LmsTemp m(app, vk::sensorSourceOn(none, sys), c.sensor, nullptr, "ACT/HIGH/100");
    vk::placeMeter(m);
    std::string title = m.title();
    EXPECT_LE(app->textWidth(title.c_str()), room) << c.sensor;
    if (c.title) {
      EXPECT_EQ(title, c.title) << c.sensor;
    }
    // The longest cut at a word that fits, never fewer than five characters.
    size_t n = title.size();
    EXPECT_EQ(title, fitLabel(c.label, n)) << c.sensor;
    EXPECT_GE(n, fitLabel(c.label, 5).size()) << c.sensor;
    std::string longer = fitLabel(c.label, n + 1);
    if (longer != title) {
      EXPECT_GT(app->textWidth(longer.c_str()), room) << c.sensor << ": " << longer;
    }
  }
  EXPECT_FALSE(app->done());
}

} // namespace
