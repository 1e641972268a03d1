/*
 * Picks the sectors read and written out of each device line. The text is cut into lines in one
 * pass; within a line, word moves a shared position forward and number checks what it returned, so
 * the order of the calls is the order of the columns. A line that fails a check is dropped and the
 * next one still counts.
 */
#include "source/kernel/diskstats.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace {

// The next blank-separated word of text from pos.
std::string_view word(std::string_view text, size_t &pos) {
  while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t'))
    pos++;
  size_t start = pos;
  while (pos < text.size() && text[pos] != ' ' && text[pos] != '\t')
    pos++;
  return text.substr(start, pos - start);
}

bool number(std::string_view w, uint64_t &value) {
  // The largest uint64_t has 20 digits. A line that ends early yields an empty word, which is
  // refused here and so drops the line.
  if (w.empty() || w.size() > 20)
    return false;
  value = 0;
  for (char c : w) {
    if (!std::isdigit((unsigned char)c))
      return false;
    value = value * 10 + (uint64_t)(c - '0');
  }
  return true;
}

} // namespace

void parseDiskStats(std::string_view text, DiskStatsReadings &out) {
  out.devices.clear();
  size_t lineStart = 0;
  while (lineStart < text.size() && out.devices.size() < MAX_DISK_DEVICES) {
    size_t end = text.find('\n', lineStart);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(lineStart, end - lineStart);
    lineStart = end + 1;
    size_t pos = 0;
    uint64_t major, minor, counts[7];
    if (!number(word(line, pos), major) || !number(word(line, pos), minor))
      continue;
    std::string_view name = word(line, pos);
    bool whole = !name.empty();
    for (int i = 0; whole && i < 7; i++)
      whole = number(word(line, pos), counts[i]);
    if (!whole)
      continue;
    out.devices.push_back({std::string(name), counts[2], counts[6]});
  }
}

