/*
 * Looks up entries of the readings by name or key with linear scans, giving null or -1 when none
 * matches, and scales sysinfo's swap counts to bytes.
 */
#include "source/readings.h"

const ProcessorTimes *ProcessorReadings::find(std::string_view name, int &hint) const {
  int count = (int)lines.size();
  // The hint is checked for range and name, so a stale one costs only a scan; a match in elsewhere
  // leaves it alone, as it indexes lines.
  if (hint >= 0 && hint < count && lines[hint].name == name)
    return &lines[hint];
  for (int i = 0; i < count; i++)
    if (lines[i].name == name) {
      hint = i;
      return &lines[i];
    }
  for (const ProcessorTimes &line : elsewhere)
    if (line.name == name)
      return &line;
  return nullptr;
}

int ProcessorReadings::lineNumber(std::string_view name) const {
  if (name.empty())
    return -1;
  for (const ProcessorTimes &line : lines)
    if (line.whole && line.name == name)
      return line.index;
  // whole is not tested here: parseProcessorLines puts only whole lines in elsewhere.
  for (const ProcessorTimes &line : elsewhere)
    if (line.name == name)
      return line.index;
  return -1;
}

const double *MemoryReadings::find(std::string_view key) const {
  for (const MemoryValue &v : values)
    if (v.key == key)
      return &v.bytes;
  return nullptr;
}

const RaidArray *RaidReadings::find(std::string_view name) const {
  for (const RaidArray &a : arrays)
    if (a.name == name)
      return &a;
  return nullptr;
}

SwapReadings swapFromSysinfo(unsigned long long totalswap, unsigned long long freeswap,
                             unsigned int memUnit) {
  // A count of 1000 gives 4096000 with memUnit 4096, and stays 1000 with 0.
  double unit = memUnit ? memUnit : 1;
  SwapReadings r;
  r.total = (double)totalswap * unit;
  r.free = (double)freeswap * unit;
  return r;
}
