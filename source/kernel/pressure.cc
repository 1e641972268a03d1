/*
 * Turns the text of one pressure file into a Resource in one pass: parsePressure picks the line of
 * each kind, valueOf the numbers within it.
 */
#include "source/kernel/pressure.h"

#include "util/scan.h"

// The value of the first word that begins with key, read by read.
template <class T, class Read>
static bool valueOf(std::string_view line, std::string_view key, T &value, Read read) {
  size_t p = 0;
  for (std::string_view word = scanWord(line, p); !word.empty(); word = scanWord(line, p)) {
    if (word.compare(0, key.size(), key) != 0)
      continue;
    std::string_view number = word.substr(key.size());
    size_t q = 0;
    // The first match decides, even a bad one: "avg10=0.06x" gives false, and no later "avg10=" is
    // tried.
    return !number.empty() && read(number, q, value) && q == number.size();
  }
  return false;
}

PressureReadings::Resource parsePressure(std::string_view text) {
  PressureReadings::Resource r;
  // Holds even for empty text; have tells whether a line gave its average.
  r.readable = true;
  bool seenSome = false, seenFull = false;
  size_t p = 0;
  for (size_t lines = 0; lines < MAX_PRESSURE_LINES && !(seenSome && seenFull); lines++) {
    skipEmptyLines(text, p);
    if (p == text.size())
      break;
    bool whole;
    std::string_view line = scanLine(text, p, MAX_PRESSURE_LINE, whole);
    size_t q = 0;
    std::string_view kind = scanWord(line, q);
    bool some = kind == "some", full = kind == "full";
    // Unknown kinds and repeats are passed over, yet still count towards MAX_PRESSURE_LINES.
    if ((!some || seenSome) && (!full || seenFull))
      continue;
    (some ? seenSome : seenFull) = true;
    PressureLine &l = some ? r.some : r.full;
    std::string_view rest = line.substr(q);
    l.have = valueOf(rest, "avg10=", l.avg10, scanDecimal<float>);
    uint64_t total;
    // A total that does not read leaves l.have as it is.
    if (valueOf(rest, "total=", total, scanCount))
      l.total = (double)total;
  }
  return r;
}
