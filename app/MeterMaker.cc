#include "app/MeterMaker.h"

#include "app/vorkell.h"
#include "linux/loadmeter.h"
#include "linux/cpumeter.h"
#include "linux/memmeter.h"
#include "linux/swapmeter.h"
#include "linux/pagemeter.h"
#include "linux/netmeter.h"
#include "linux/diskmeter.h"
#include "linux/serialmeter.h"
#include "linux/intmeter.h"
#include "linux/btrymeter.h"
#include "linux/wirelessmeter.h"
#include "linux/raidmeter.h"
#include "linux/lmstemp.h"
#include "linux/pressuremeter.h"
#include "source/kernelpaths.h"
#include "source/source.h"
#include "util/number.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

static bool enabled(Vorkell *app, const char *resource) {
  return isTrueValue(app->getResource(resource));
}

static float bandwidth(Vorkell *app, const char *resource) {
  return (float)strtod(app->getResource(resource), nullptr);
}

// Meters are made in on-screen order, top row first.
void MeterMaker::makeMeters() {
  if (enabled(app_, "load"))
    push(new LoadMeter(app_, app_->source()));
  if (enabled(app_, "cpu")) {
    // One meter per processor line, named after it (an offline processor
    // has none); without them one meter shows the summed line.
    bool allTimes = enabled(app_, "cpuAllTimes");
    std::vector<std::string> names = CPUMeter::processorNames(app_->source());
    if (names.empty())
      push(new CPUMeter(app_, app_->source(), CPUMeter::cpuStr(0), allTimes));
    for (const std::string &name : names)
      push(new CPUMeter(app_, app_->source(), name.c_str(), allTimes));
  }
  if (enabled(app_, "mem"))
    push(new MemMeter(app_, app_->source()));
  if (enabled(app_, "swap"))
    push(new SwapMeter(app_));
  if (enabled(app_, "page"))
    push(new PageMeter(app_, app_->source(), bandwidth(app_, "pageBandwidth")));
  if (enabled(app_, "net"))
    push(new NetMeter(app_, app_->source(), bandwidth(app_, "netBandwidth")));
  if (enabled(app_, "disk"))
    push(new DiskMeter(app_, app_->source(), bandwidth(app_, "diskBandwidth")));
  for (int d = 0; d < SerialMeter::DEVICES; d++) {
    SerialMeter::Device device = SerialMeter::Device(d);
    if (enabled(app_, SerialMeter::getResourceName(device)))
      push(new SerialMeter(app_, device));
  }
  if (enabled(app_, "interrupts")) {
    // One meter per processor column, and one when no processor is listed.
    int n = IntMeter::countCPUs(app_->source());
    if (n == 0)
      n = 1;
    for (int i = 0; i < n; i++)
      push(new IntMeter(app_, app_->source(), i));
  }
  if (enabled(app_, "battery"))
    push(new BtryMeter(app_, app_->source()));
  // Without the file there is no wireless support, and the resource is
  // not consulted.
  if (app_->source().wireless() && enabled(app_, "wireless")) {
    int n = WirelessMeter::countdevices(app_->source());
    for (int i = 1; i <= n; i++)
      push(new WirelessMeter(app_, app_->source(), i, WirelessMeter::wirelessStr(i)));
  }
  if (enabled(app_, "RAID")) {
    // More md devices than the kernel numbers would only exhaust memory.
    int count = std::min(readInt(app_->getResource("RAIDdevicecount")), 256);
    for (int i = 0; i < count; i++)
      push(new RAIDMeter(app_, i));
  }
  if (enabled(app_, "lmstemp")) {
    char legend[80];
    snprintf(legend, sizeof(legend), "ACT/HIGH/%s",
             app_->getResourceOrUseDefault("lmstempHighest", "100"));
    // The first sensor key that is missing or empty ends the list.
    for (int k = 1;; k++) {
      std::string n = std::to_string(k);
      const char *file =
          app_->getResourceOrUseDefault(("lmstemp" + n).c_str(), nullptr);
      if (!file || !*file)
        break;
      // Without a label key the meter takes the sensor's own, or "TMP".
      const char *label =
          app_->getResourceOrUseDefault(("lmstempLabel" + n).c_str(), nullptr);
      push(new LmsTemp(app_, file, label, legend));
    }
  }
  if (enabled(app_, "pressure"))
    push(new PressureMeter(app_, app_->source()));
}
