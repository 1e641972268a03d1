/*
 * Fills the interface list from the wireless table, overwriting the entries already in the output
 * one by one, so that repeated samples reuse their strings.
 */
#include "source/kernel/wireless.h"

#include "util/scan.h"

#include <charconv>

// An integer alone or ended by a dot ("57." or "57"), within an int.
static bool readQuality(std::string_view word, int &quality) {
  const char *begin = word.data(), *end = begin + word.size();
  int v;
  auto [next, error] = std::from_chars(begin, end, v);
  // The parse stops at the first character that is not a digit: "57." passes with 57, "57x" is
  // refused, and what follows the dot is not looked at.
  if (error != std::errc() || (next != end && *next != '.'))
    return false;
  quality = v;
  return true;
}

void parseWireless(std::string_view text, WirelessReadings &out) {
  size_t used = 0, p = 0;
  bool whole;
  for (int header = 0; header < 2 && p < text.size(); header++)
    scanLine(text, p, 0, whole);
  for (size_t lines = 0; lines < MAX_WIRELESS_LINES; lines++) {
    skipEmptyLines(text, p);
    if (p == text.size())
      break;
    std::string_view line = scanLine(text, p, text.size(), whole);
    size_t q = 0;
    std::string_view name = scanWord(line, q);
    scanWord(line, q); // the status
    int quality;
    if (name.empty() || !readQuality(scanWord(line, q), quality))
      continue;
    name = name.substr(0, MAX_WIRELESS_NAME);
    // Entries below used belong to this sample; the list grows only when they run out.
    if (used == out.interfaces.size())
      out.interfaces.emplace_back();
    WirelessReadings::Interface &i = out.interfaces[used++];
    if (i.name != name)
      i.name.assign(name);
    i.quality = quality;
  }
  // Entries beyond used are left from an earlier, longer sample.
  out.interfaces.resize(used);
}

WirelessReadings parseWireless(std::string_view text) {
  WirelessReadings out;
  parseWireless(text, out);
  return out;
}
