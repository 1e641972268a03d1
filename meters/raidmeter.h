#ifndef VORKELL_RAIDMETER_H
#define VORKELL_RAIDMETER_H

#include "draw/bitfieldmeter.h"
#include "source/source.h"

#include <string>

// The state of one software RAID (md) device: a cell per member disk, on
// while it works, and a bar of resynchronisation progress (Done/ToDo).
class RAIDMeter : public BitFieldMeter {
public:
  RAIDMeter(XWin *parent, Source &source, int raiddev = 0);
  ~RAIDMeter() override;

  void checkevent() override;
  void checkResources() override;

  void getRAIDstate();
  // Takes this device's array from one reading: the old driver's keys
  // where it has a disk count line, else the mainline block.  A key or
  // block that is missing changes nothing.
  void takeReading(const RaidReadings &readings);

  int diskCount() const { return diskCount_; }
  const std::string &workingMap() const { return workingMap_; }
  const std::string &resyncStatus() const { return resyncStatus_; }
  bool disabled() const { return disabled_; }
  // The last reading came in the mainline format.
  bool mainline() const { return mainline_; }

private:
  Source &source_;
  int device_;
  int diskCount_;
  std::string workingMap_;
  std::string resyncStatus_;
  unsigned long doneColor_, todoColor_, completeColor_;
  bool disabled_;
  bool mainline_;
  RaidArray md_;

  float resyncDone() const;
  void showDisks();
  void showResync(float done);
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char RAID_DISK_ONLINE_COLOR[] = "RAIDdiskOnlineColor";
inline constexpr char RAID_DISK_FAILURE_COLOR[] = "RAIDdiskFailureColor";
inline constexpr char RAID_RESYNCDONE_COLOR[] = "RAIDresyncdoneColor";
inline constexpr char RAID_RESYNCTODO_COLOR[] = "RAIDresynctodoColor";
inline constexpr char RAID_RESYNCCOMPLETE_COLOR[] = "RAIDresynccompleteColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor RAID_METER;

#endif
