#ifndef VORKELL_SOURCE_PROCSOURCE_H
#define VORKELL_SOURCE_PROCSOURCE_H

#include "source/kernel/cgrouptree.h"
#include "source/kernel/interrupts.h"
#include "source/kernel/kernelpaths.h"
#include "source/kernel/snapshot.h"
#include "source/source.h"
#include "source/kernel/fans.h"
#include "source/kernel/serialport.h"
#include "source/kernel/summedinterrupts.h"
#include "source/kernel/sysfstree.h"

#include <map>
#include <memory>
#include <set>
#include <string>

// The file or directory each kind of reading comes from on this machine.
const char *procOrigin(Reading kind);

// The readings of this machine, from /proc and /sys through the snapshot:
// each file is read and parsed at most once per tick, whatever the number
// of meters that ask for it.  A file that cannot be opened gives null, and
// origin names its path as the messages have always named it.
class ProcSource : public Source {
public:
  // Where the readings that lie in directories of their own are found;
  // another place stands in for a kernel's tree.
  struct Paths {
    std::string pressure = PRESSUREDIR;
    std::string sysClass = SYSCLASSDIR;
    std::string sensors = SENSORSDIR;
    std::string raid = RAIDFILE;
    std::string sys = "/sys"; // the newer meters' and the power supplies' readings, below it
  };

  // A source with a snapshot of its own, as the program's is, or one that
  // reads through the snapshot it is handed.
  ProcSource();
  explicit ProcSource(const Paths &paths);
  explicit ProcSource(Snapshot &snapshot);
  ProcSource(const Paths &paths, Snapshot &snapshot);
  ~ProcSource() override;

  void begin() override { snapshot_.begin(); }
  void end() override { snapshot_.end(); }
  // The time of the tick's first request, or of this one outside a tick.
  double now() override;

  bool offers(Reading kind) const override;
  std::string origin(Reading kind) const override;
  std::string itemOrigin(Reading kind, const std::string &item) const override;

  SerialPortBase serialPortBase(const char *deviceFile) override;
  bool openSerialPort(unsigned short base, int *refusal) override;
  const SerialPortReading *serialPort(unsigned short base) override;
  // The serial ports are read through ports rather than the machine's own
  // (or their stand-in, systemPorts()).
  void usePorts(PortAccess &ports) { ports_ = &ports; }
  std::string absent(Reading kind) override;
  // The reason the snapshot kept for the file at origin.
  std::string reason(const std::string &origin) const override;

  // This machine offers every kind of reading.
#define VORKELL_PROC_ACCESSOR(kind, accessor, Struct, ...) const Struct *accessor() override;
  VORKELL_READINGS(VORKELL_PROC_ACCESSOR, VORKELL_READING_NONE, VORKELL_PROC_ACCESSOR)
#undef VORKELL_PROC_ACCESSOR
  const TemperatureReading *temperature(const std::string &name) override;
  bool hasTemperature(const std::string &name) override;
  std::string temperatureOrigin(const std::string &name) override;
  const CgroupReadings *cgroups(const CgroupRequest &request) override;
  bool cgroupMemory(const CgroupRequest &request, const std::string &path,
                    CgroupMemory &memory) override;

  // One reading with the generation of the snapshot it was taken at.
  template <class T> struct Memo {
    T value;
    unsigned long generation = 0;
    bool available = false;
  };
  // What a reading covers, found at its first request.
  template <class T> struct Found {
    T items;
    bool done = false;
  };

private:
  PortAccess *ports_ = nullptr; // null: systemPorts()
  std::set<unsigned short> openedPorts_;
  SerialPortReading serialReading_;
  PortAccess &ports() { return ports_ ? *ports_ : systemPorts(); }
  std::unique_ptr<Snapshot> files_; // the snapshot, when it is its own
  Paths paths_;
  Snapshot &snapshot_;
  ProcSource(const Paths &paths, std::unique_ptr<Snapshot> own, Snapshot *handed);
  Memo<ProcessorReadings> processors_;
  Memo<LoadReadings> load_;
  Memo<PagingReadings> paging_;
  Memo<MemoryReadings> memory_, memoryStat_;
  Memo<WirelessReadings> wireless_;
  Memo<PressureReadings> pressure_;
  Memo<KernelVersion> version_;
  Memo<BatteryReadings> battery_;
  Memo<NetworkReadings> network_;
  const char *netFile_ = nullptr; // settled at the first network reading
  bool netChains_ = false, netNewStyle_ = true;
  int netSocket_ = -1; // for the old table's interface list
  void chooseNetwork();
  Memo<InterruptReadings> interrupts_;
  InterruptParser interruptParser_;
  // The table's header as last counted, and its processors: the header
  // mostly stays as it was.
  std::string interruptHeader_;
  int interruptColumns_ = 0;
  int interruptColumns(std::string_view table);
  int interruptFormat_ = -1; // 1 old, 0 new, -1 not known yet
  bool oldInterrupts();
  Memo<InterruptTotals> interruptTotals_;
  SummedInterrupts summed_;
  bool takeTotals(InterruptTotals &totals);
  Memo<double> now_;
  Memo<SwapReadings> swap_;
  Memo<RaidReadings> raid_;

  // One temperature's files, looked for at its first request.
  struct TemperatureFiles {
    bool found = false, sensorTree = false;
    std::string input, max, crit, label; // full paths; "" when none
    std::string origin;                  // as messages name it
    Memo<TemperatureReading> reading;
  };
  std::map<std::string, TemperatureFiles> temperatures_;
  TemperatureFiles &temperatureFiles(const std::string &name);
  // Looks for the files of the temperature called name, into f.
  void findTemperature(const std::string &name, TemperatureFiles &f);
  // Where /sys lies: the class directory's parent.
  std::string sysRoot() const;
  // What a message names for a sensor that is not there.
  std::string missingTemperature(const std::string &name);

  SysfsTree sys_;
  // What the newer readings cover.
  Found<std::vector<unsigned>> processorList_;
  Found<std::vector<std::string>> gpuCards_, raplZones_;
  Found<std::vector<FanSensor>> fanSensors_;
  Memo<FrequencyReadings> frequencies_;
  Memo<std::vector<GpuReading>> gpus_;
  Memo<PowerReadings> power_;
  Memo<std::vector<FanReading>> fans_;
  Memo<NetDevReadings> interfaces_;
  Memo<DiskStatsReadings> diskStats_;
  CgroupTree cgroupTree_;
  Memo<CgroupReadings> cgroups_;
  CgroupRequest cgroupRequest_; // what cgroups_ was read for

  // Whether memo still holds for this tick; when not, it is marked as
  // taken now and the caller takes it afresh.
  template <class T> bool fresh(Memo<T> &memo);
  // The one way a reading is kept for the tick: take(value) fills it when
  // the memo does not hold, and says whether there is a reading at all.
  template <class T, class Take> const T *cached(Memo<T> &memo, Take take);
  // The memo of a reading of one file: parse(text, value) when the file is
  // read afresh; null when it cannot be opened.
  template <class T, class Parse>
  const T *take(Memo<T> &memo, const char *path, Parse parse);
  // A reading over what find(tree) found at the first request:
  // read(items, value) when the memo does not hold.
  template <class List, class T, class Find, class Read>
  const T *overFound(Found<List> &found, Find find, Memo<T> &memo, Read read);
};

#endif
