/*
 * Picks the counted batteries out of the power supplies and sums their power.
 */
#include "source/kernel/batterydraw.h"

#include "source/kernel/powersupply.h"
#include "source/kernel/sysfstree.h"


// The same walk as the battery meter's, so that both count the same
// batteries.
std::vector<BatteryDraw> readBatteryDraw(SysfsTree &tree) {
  std::vector<BatteryDraw> batteries;
  for (const PowerSupply &s : readPowerSupplies(tree)) {
    if (!countsAsBattery(s))
      continue;
    BatteryDraw b;
    b.name = s.name;
    b.charging = s.charging;
    b.havePower = s.havePower;
    b.watts = s.watts;
    batteries.push_back(b);
  }
  return batteries;
}

// watts is left untouched when the result is false. Of two batteries, one giving 8 W and one
// giving nothing, the sum is 8 and the result true.
bool totalWatts(const std::vector<BatteryDraw> &batteries, double &watts) {
  bool any = false;
  double sum = 0;
  for (const BatteryDraw &b : batteries)
    if (b.havePower) {
      any = true;
      sum += b.watts;
    }
  if (any)
    watts = sum;
  return any;
}
