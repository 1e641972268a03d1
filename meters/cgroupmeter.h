#ifndef VORKELL_CGROUPMETER_H
#define VORKELL_CGROUPMETER_H

#include "draw/fieldmeter.h"
#include "meters/cgroupranking.h"

#include <memory>
#include <string>

// One row of the busiest groups of a cgroup v2 tree: the group's name, its
// share of the machine's processor time over the last sample (user and
// system, the rest idle, as the summed processor row scales it) and its
// memory as the used figure.  A group held back by its processor limit,
// or with a process killed for want of memory, shows its idle part and its
// figure in the throttled colour.  A row without a
// group shows an idle bar and no title.
class CgroupMeter : public FieldMeter<double> {
public:
  // The index'th row of ranking; row 0 takes the samples for all of them,
  // and is sampled first, as the rows stand in that order.
  CgroupMeter(XWin *parent, std::shared_ptr<CgroupRanking> ranking, int index);
  ~CgroupMeter() override;

  const char *name() const override { return "CgroupMeter"; }
  void checkevent() override;
  void checkResources() override;
  void draw() override;
  void drawfields(int mandatory = 0) override;

  // Shows one row's group.
  void show(const CgroupRow &row);
  const std::string &usedText() const { return usedText_; }
  bool usedHeld() const { return usedHeld_; }

  // The words of cgroupKinds: apps, services, containers, all.  False, with
  // the first unknown word in bad, when one is none of them; the others
  // still count.  Case is ignored, and everything after a '!'.
  static bool readKinds(const char *value, unsigned &kinds, std::string &bad);
  // cpu or memory; false for anything else.
  static bool readSort(const char *value, CgroupSort &sort);

private:
  std::shared_ptr<CgroupRanking> ranking_;
  int index_;
  unsigned long idleColor_ = 0, throttledColor_ = 0;
  std::string fullTitle_; // the group's name before it was cut
  std::string usedText_, shownUsed_;
  bool usedHeld_ = false, shownHeld_ = false; // the figure in the throttled colour
  bool usedDrawn_ = false;

  void fitTitle(const std::string &name);
  void drawTitle();
  void drawUsedText(int mandatory);
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char CGROUP_USER_COLOR[] = "cgroupUserColor";
inline constexpr char CGROUP_SYSTEM_COLOR[] = "cgroupSystemColor";
inline constexpr char CGROUP_IDLE_COLOR[] = "cgroupIdleColor";
inline constexpr char CGROUP_THROTTLED_COLOR[] = "cgroupThrottledColor";

struct MeterDescriptor;
extern const MeterDescriptor CGROUP_METER;

#endif
