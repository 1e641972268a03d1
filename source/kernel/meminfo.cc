/*
 * Refills out.values in place: entries and their key strings left from the last call are reused,
 * and the list is cut at the end to those used this time.
 */
#include "source/kernel/meminfo.h"

#include "util/scan.h"

void parseMeminfo(std::string_view text, MemoryReadings &out) {
  size_t used = 0, p = 0;
  for (size_t lines = 0; lines < MAX_MEMINFO_LINES; lines++) {
    skipEmptyLines(text, p);
    if (p == text.size())
      break;
    bool whole;
    std::string_view line = scanLine(text, p, MAX_MEMINFO_LINE, whole);
    if (line.empty() || isSpaceChar(line[0]))
      continue;
    size_t q = 0;
    std::string_view key = scanWord(line, q);
    if (key.back() == ':')
      key.remove_suffix(1);
    uint64_t kb;
    if (key.empty() || !scanCountAfterSpace(line, q, kb))
      continue;
    if (used == out.values.size())
      out.values.emplace_back();
    // Taken only once key and count have both been read, so a rejected line uses up no entry.
    MemoryValue &v = out.values[used++];
    // The entry mostly holds this key from the last reading.
    if (v.key != key)
      v.key.assign(key);
    v.bytes = (double)kb * 1024;
  }
  out.values.resize(used);
}

MemoryReadings parseMeminfo(std::string_view text) {
  MemoryReadings out;
  parseMeminfo(text, out);
  return out;
}
