#ifndef VORKELL_FLEETCOLUMN_H
#define VORKELL_FLEETCOLUMN_H

// One meter of a fleet row: its short bar in the meter's own field
// colours, scale and used format, from the figures the server gave for a
// machine.  The fields are cut as the meter itself cuts them, so that a
// row shows each machine as its own window would, only narrower.

#include "draw/fieldmeter.h"
#include "source/fleet/fleetpoller.h"

#include <string>
#include <vector>

class XWin;

struct FleetBar {
  bool have = false; // the machine gave the figures
  std::vector<double> fields;
  double total = 0;
  double used = 0;   // as the used label shows it
  double busy = 0;   // for sorting: the share not idle, or the load
  int colorState = 0; // the load's normal, warning or critical colour
};

class FleetColumn {
public:
  // Reads the meter's resources from win.
  FleetColumn(XWin &win, const std::string &meter);

  const std::string &meter() const { return meter_; }
  const char *title() const { return title_.c_str(); }
  const char *legend() const { return legend_.c_str(); }
  int fields() const { return (int)colors_.size(); }
  UsedType usedFormat() const { return format_; }

  // The bar of a machine.  The load's scale follows each machine's load
  // as the load meter's does: scale is that machine's, kept by the caller.
  FleetBar barFor(const vk::FleetMachine &m, double &scale) const;
  // The colour of field i of a bar.
  unsigned long color(const FleetBar &bar, int i) const;
  const unsigned long *colors() const { return colors_.data(); }

private:
  std::string meter_, title_, legend_;
  std::vector<unsigned long> colors_;
  unsigned long states_[3] = {};
  UsedType format_ = USED_PERCENT;
  bool allTimes_ = false;
  double bandwidth_ = 0;
  double warn_ = 0, crit_ = 0;
  int priority_ = 1;
  mutable int zeroWarned_ = 1; // the fleet warns of no zero totals
};

#endif
