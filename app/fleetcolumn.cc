/*
 * Works out one meter's bar for one machine of the fleet. The constructor reads colours, used
 * format, bandwidth and thresholds from the resources once; barFor() then turns a machine's
 * figures into a FleetBar of fields, total, used figure and sort value, and color() gives the
 * pixel for each field. Fields and colours are paired by index, so the tables here and the
 * branches of barFor() must keep the same order. The only figure carried from one refresh to the
 * next is the load's scale, which the caller holds.
 */
#include "app/fleetcolumn.h"

#include "meters/cpumeter.h"
#include "meters/diskmeter.h"
#include "meters/loadmeter.h"
#include "meters/memmeter.h"
#include "meters/netmeter.h"
#include "meters/pagemeter.h"
#include "meters/pressuremeter.h"
#include "meters/swapmeter.h"
#include "util/number.h"
#include "x11/xwin.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>

namespace {

// colorKeys is in the order in which barFor fills the fields; prefix is what the names of the
// meter's resources begin with.
struct Look {
  const char *meter, *prefix, *title, *legend;
  std::vector<const char *> colorKeys;
};

const Look &lookOf(const std::string &meter, bool allTimes) {
  static const Look looks[] = {
      {"cpu", "cpu", "CPU", "USR/NICE/SYS/FREE",
       {CPU_USER_COLOR, CPU_NICE_COLOR, CPU_SYSTEM_COLOR, CPU_FREE_COLOR}},
      {"cpu+", "cpu", "CPU", "USR/NICE/SYS/INT/WAIT/STEAL/FREE",
       {CPU_USER_COLOR, CPU_NICE_COLOR, CPU_SYSTEM_COLOR, CPU_INTERRUPT_COLOR, CPU_WAIT_COLOR,
        CPU_STEAL_COLOR, CPU_FREE_COLOR}},
      {"mem", "mem", "MEM", "USED+SHAR/BUFF/CACHE/FREE",
       {MEM_USED_COLOR, MEM_BUFFER_COLOR, MEM_CACHE_COLOR, MEM_FREE_COLOR}},
      {"net", "net", "NET", "IN/OUT/IDLE", {NET_IN_COLOR, NET_OUT_COLOR, NET_BACKGROUND_COLOR}},
      {"disk", "disk", "DISK", "READ/WRITE/IDLE",
       {DISK_READ_COLOR, DISK_WRITE_COLOR, DISK_IDLE_COLOR}},
      {"load", "load", "LOAD", "PROCS/MIN", {LOAD_PROC_COLOR, LOAD_IDLE_COLOR}},
      {"swap", "swap", "SWAP", "USED/FREE", {SWAP_USED_COLOR, SWAP_FREE_COLOR}},
      {"page", "page", "PAGE", "IN/OUT/IDLE", {PAGE_IN_COLOR, PAGE_OUT_COLOR, PAGE_IDLE_COLOR}},
      {"pressure", "pressure", "PRESS", "CPU/MEM/IO/IDLE",
       {PRESSURE_CPU_COLOR, PRESSURE_MEM_COLOR, PRESSURE_IO_COLOR, PRESSURE_IDLE_COLOR}},
  };
  // "cpu+" exists only as a key of this table: meter_ stays "cpu", and allTimes_ tells barFor
  // which set of fields to fill. A name not in the table gets the first look.
  std::string key = meter == "cpu" && allTimes ? "cpu+" : meter;
  for (const Look &l : looks)
    if (key == l.meter)
      return l;
  return looks[0];
}

// A figure that is NaN, infinite or negative counts as 0, so that it cannot spoil a sum or give a
// field a negative width.
double rateOf(const vk::FleetMachine &m, const char *meter, const char *key) {
  double v = m.figure(meter, key);
  return std::isfinite(v) && v > 0 ? v : 0;
}

// Traffic against a bandwidth that grows to the traffic, as the net and
// disk meters scale.
void trafficBar(FleetBar &b, double a, double c, double bandwidth) {
  double traffic = a + c;
  // With a bandwidth of 100, traffic of 30 and 20 gives the fields 30, 20 and 50 and busy 0.5.
  // Traffic of 90 and 60 raises the total to 150, leaves 0 idle and makes busy 1.
  b.total = std::max(bandwidth, traffic);
  b.fields = {a, c, b.total - traffic};
  b.used = traffic;
  b.busy = b.total > 0 ? traffic / b.total : 0;
}

} // namespace

FleetColumn::FleetColumn(XWin &win, const std::string &meter) : meter_(meter) {
  allTimes_ = meter == "cpu" && win.isTrue(CPU_ALL_TIMES);
  const Look &look = lookOf(meter, allTimes_);
  title_ = look.title;
  legend_ = look.legend;
  for (const char *key : look.colorKeys)
    colors_.push_back(win.allocColor(win.colourResource(key)));
  std::string prefix = look.prefix;
  format_ = parseUsedFormat(win.getResource((prefix + "UsedFormat").c_str()));
  const char *priority = win.getResourceOrUseDefault((prefix + "Priority").c_str(), "1");
  // At least 1, because barFor multiplies the page rates and their bandwidth by it: with 0 the
  // page bar would have no total.
  priority_ = std::max(1, readInt(priority));
  if (meter == "net")
    bandwidth_ = std::strtod(win.getResource(NET_BANDWIDTH), nullptr);
  else if (meter == "disk")
    bandwidth_ = std::strtod(win.getResource(DISK_BANDWIDTH), nullptr);
  else if (meter == "page")
    bandwidth_ = std::strtod(win.getResource(PAGE_BANDWIDTH), nullptr);
  if (meter == "load") {
    states_[0] = win.allocColor(win.colourResource(LOAD_PROC_COLOR));
    states_[1] = win.allocColor(win.colourResource(LOAD_WARN_COLOR));
    states_[2] = win.allocColor(win.colourResource(LOAD_CRIT_COLOR));
    warn_ = readInt(win.getResource(LOAD_WARN_THRESHOLD));
    crit_ = readInt(win.getResource(LOAD_CRIT_THRESHOLD));
  }
}

unsigned long FleetColumn::color(const FleetBar &bar, int i) const {
  // Only the load's first field changes colour with its state; its idle field uses colors_ like
  // the fields of other meters.
  if (meter_ == "load" && i == 0)
    return states_[std::min(2, std::max(0, bar.colorState))];
  return colors_[std::min((size_t)i, colors_.size() - 1)];
}

FleetBar FleetColumn::barFor(const vk::FleetMachine &m, double &scale) const {
  FleetBar b;
  b.have = m.has(meter_);
  if (!b.have)
    return b;
  double usedValue = 0, usedTotal = 1;
  if (meter_ == "cpu") {
    double user = rateOf(m, "cpu", "user"), nice = rateOf(m, "cpu", "nice"),
           sys = rateOf(m, "cpu", "system"), idle = rateOf(m, "cpu", "idle");
    if (allTimes_) {
      double irq = rateOf(m, "cpu", "irq") + rateOf(m, "cpu", "softirq"),
             wait = rateOf(m, "cpu", "iowait"), steal = rateOf(m, "cpu", "steal");
      b.fields = {user, nice, sys, irq, wait, steal, idle};
      // Waiting has its own field but is not use. It joins idle only after the fields are filled,
      // or the total would count it twice: user 20, system 10, irq 5, wait 15 and idle 50 total
      // 100, idle becomes 65 and 35 is used.
      idle += wait;
    } else {
      b.fields = {user, nice, sys, idle};
    }
    for (double f : b.fields)
      b.total += f;
    // No time counted since the range began: all of it idle.
    if (b.total == 0) {
      b.fields.back() = idle = b.total = 1;
    }
    usedValue = b.total - idle;
    usedTotal = b.total;
  } else if (meter_ == "mem") {
    double total = m.figure("mem", "MemTotal"), free = m.figure("mem", "MemFree"),
           buffers = m.figure("mem", "Buffers"), cached = m.figure("mem", "Cached");
    b.total = total;
    // Buffers and cache have fields of their own, yet the used figure includes them: of 16 in
    // total with 1 in buffers, 5 cached and 4 free, the first field is 6 and the used value 12.
    b.fields = {total - buffers - cached - free, buffers, cached, free};
    usedValue = total - free;
    usedTotal = total;
  } else if (meter_ == "swap") {
    double total = m.figure("swap", "SwapTotal"), free = std::min(total, m.figure("swap", "SwapFree"));
    b.total = total;
    b.fields = {total - free, free};
    // A machine without swap gets a bar that is all free; a total of 0 would make have false
    // below.
    if (total == 0) {
      b.total = 1;
      b.fields = {0, 1};
    }
    usedValue = b.fields[0];
    usedTotal = b.total;
  } else if (meter_ == "net" || meter_ == "disk") {
    const char *a = meter_ == "net" ? "in" : "read", *c = meter_ == "net" ? "out" : "write";
    trafficBar(b, rateOf(m, meter_.c_str(), a), rateOf(m, meter_.c_str(), c), bandwidth_);
    usedValue = b.used;
    usedTotal = b.total;
  } else if (meter_ == "page") {
    // Pages per sample at ten samples a second, as the page meter counts.
    double perSample = (double)priority_ / 10;
    trafficBar(b, rateOf(m, "page", "in") * perSample, rateOf(m, "page", "out") * perSample,
               bandwidth_ * perSample);
    usedValue = b.used;
    // The used figure is set against the bandwidth as configured, even where trafficBar has raised
    // the bar's total above it.
    usedTotal = bandwidth_ * perSample;
  } else if (meter_ == "load") {
    double load = m.figure("load", "load1");
    if (!std::isfinite(load))
      load = 0;
    b.colorState = load < warn_ ? 0 : load < crit_ ? 1 : 2;
    // The load meter's following scale: five times the load when it
    // passes it, down to the load when it falls below a fifth.
    if (!(scale > 0))
      scale = 2;
    // A load of 3 on a scale of 2 raises the scale to 15. It stays there until the load drops
    // below 3: at 2.9 the scale becomes 2.9 and the load fills the bar.
    if (scale > 5 * load)
      scale = load;
    else if (load > scale)
      scale = load > FLT_MAX / 5 ? FLT_MAX : 5 * load;
    if (scale < 1)
      scale = 1;
    b.total = scale;
    b.fields = {load, scale - load};
    // The busiest machine is the one with the highest load, whatever the
    // scale each bar follows.
    b.busy = load;
    usedValue = load;
    usedTotal = 1;
  } else if (meter_ == "pressure") {
    double sum = 0;
    for (const char *k : {"cpu", "memory", "io"}) {
      // Each share stops at 100, so the three never pass 300 and the idle field never goes below
      // 0. Shares of 20, 5 and 50 leave 225 idle and make busy 0.25.
      double share = std::min(100.0, 100 * rateOf(m, "pressure", k));
      b.fields.push_back(share);
      sum += share;
    }
    b.total = 300;
    b.fields.push_back(300 - sum);
    usedValue = sum;
    usedTotal = 300;
  }
  // The meters named here have set busy already, the traffic ones in trafficBar.
  if (meter_ != "net" && meter_ != "disk" && meter_ != "page" && meter_ != "load")
    b.busy = usedTotal > 0 ? usedValue / usedTotal : 0;
  b.used = usedValueFor(format_, usedValue, usedTotal, "FleetColumn", zeroWarned_);
  // FleetWindow::drawBar divides by the total, so a bar without a positive one must count as
  // having no figures.
  b.have = b.total > 0;
  return b;
}
