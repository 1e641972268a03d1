#include "source/procsource.h"

#include "source/kernelpaths.h"
#include "source/procstat.h"

#include <sys/time.h>

ProcSource::ProcSource(Snapshot &snapshot) : snapshot_(snapshot) {}

double ProcSource::now() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return (double)tv.tv_sec + (double)tv.tv_usec / 1e6;
}

bool ProcSource::offers(Reading) const { return true; }

std::string ProcSource::origin(Reading kind) const {
  switch (kind) {
  case Reading::Processors: return STATFILE;
  case Reading::Memory: return MEMINFOFILE;
  case Reading::MemoryStat: return MEMSTATFILE;
  case Reading::Paging: return VMSTATFILE;
  case Reading::Load: return LOADFILE;
  case Reading::Version: return VERSIONFILE;
  case Reading::Interrupts: return INTFILE;
  case Reading::Network: return NETDEVFILE;
  case Reading::Battery: return APMFILE;
  case Reading::Temperature: return SYSCLASSDIR;
  case Reading::Raid: return RAIDFILE;
  case Reading::Wireless: return WIRELESSFILE;
  case Reading::Pressure: return PRESSUREDIR;
  }
  return "";
}

template <class T> bool ProcSource::fresh(Memo<T> &memo) {
  if (snapshot_.inTick() && memo.generation == snapshot_.generation())
    return true;
  return false;
}

const ProcessorReadings *ProcSource::processors() {
  Memo<ProcessorReadings> &m = processors_;
  if (!fresh(m)) {
    std::string_view text;
    m.available = snapshot_.read(STATFILE, text);
    parseProcessorLines(m.available ? text : std::string_view(), m.value);
    m.generation = snapshot_.generation();
  }
  return m.available ? &m.value : nullptr;
}

const MemoryReadings *ProcSource::memory() { return nullptr; }
const MemoryReadings *ProcSource::memoryStat() { return nullptr; }
const PagingReadings *ProcSource::paging() { return nullptr; }
const LoadReadings *ProcSource::load() { return nullptr; }
const KernelVersion *ProcSource::version() { return nullptr; }
const InterruptReadings *ProcSource::interrupts() { return nullptr; }
const NetworkReadings *ProcSource::network() { return nullptr; }
const BatteryReadings *ProcSource::battery() { return nullptr; }
const TemperatureReading *ProcSource::temperature(const std::string &) { return nullptr; }
const RaidReadings *ProcSource::raid() { return nullptr; }
const WirelessReadings *ProcSource::wireless() { return nullptr; }
const PressureReadings *ProcSource::pressure() { return nullptr; }
