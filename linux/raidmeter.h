#ifndef VORKELL_RAIDMETER_H
#define VORKELL_RAIDMETER_H

#include "source/mdstat.h"
#include "meter/bitfieldmeter.h"

#include <iosfwd>
#include <string>
#include <string_view>

#include "source/kernelpaths.h"

// The state of one software RAID (md) device: a cell per member disk, on
// while it works, and a bar of resynchronisation progress (Done/ToDo).
class RAIDMeter : public BitFieldMeter {
public:
  RAIDMeter(XWin *parent, int raiddev = 0, const char *file = RAIDFILE);
  ~RAIDMeter() override;

  void checkevent() override;
  void checkResources() override;

  void getRAIDstate();
  // Takes the lines of this device from one reading, up to a blank line;
  // without a disk count line among them, the block of this device in the
  // mainline format of the file.
  void readRAIDstate(std::istream &in);
  void readRAIDtext(std::string_view text);
  // Non-zero when the line holds no key.
  int raidparse(const std::string &line);
  int find1(const char *key, const char *name, int device) const;

  int diskCount() const { return diskCount_; }
  const std::string &workingMap() const { return workingMap_; }
  const std::string &resyncStatus() const { return resyncStatus_; }
  bool disabled() const { return disabled_; }
  // The last reading came in the mainline format.
  bool mainline() const { return mainline_; }
  const MdArray &mdArray() const { return md_; }

private:
  static const std::string::size_type MAX_VALUE = 19;

  std::string file_;
  int device_;
  int diskCount_;
  std::string workingMap_;
  std::string resyncStatus_;
  unsigned long doneColor_, todoColor_, completeColor_;
  bool disabled_;
  bool sawCount_;
  bool mainline_;
  MdArray md_;

  void takeMainline(const MdArray &array);
  float resyncDone() const;
  void showDisks();
  void showResync(float done);
};

// The colour keys it reads; the meter table gives their defaults.
inline constexpr char RAID_DISK_ONLINE_COLOR[] = "RAIDdiskOnlineColor";
inline constexpr char RAID_DISK_FAILURE_COLOR[] = "RAIDdiskFailureColor";
inline constexpr char RAID_RESYNCDONE_COLOR[] = "RAIDresyncdoneColor";
inline constexpr char RAID_RESYNCTODO_COLOR[] = "RAIDresynctodoColor";
inline constexpr char RAID_RESYNCCOMPLETE_COLOR[] = "RAIDresynccompleteColor";

#endif
