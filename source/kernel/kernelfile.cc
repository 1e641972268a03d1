/*
 * Lists directories under a cap and reads one-value texts as words or 64-bit numbers. Both number
 * readers take their word from sysfsWord, check its characters, then convert it, and they write
 * the caller's value only after every check has passed.
 */
#include "source/kernel/kernelfile.h"

#include "util/die.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <dirent.h>
#include <set>

std::vector<std::string> listDirectory(const std::string &dir, size_t max) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (!d)
    return names;
  size_t seen = 0;
  while (struct dirent *entry = readdir(d)) {
    if (strcmp(entry->d_name, ".") == 0 || strcmp(entry->d_name, "..") == 0)
      continue;
    seen++;
    names.emplace_back(entry->d_name);
    // Only the first max in natural order are kept: the list never holds
    // more than twice that.
    if (names.size() >= 2 * max && max > 0) {
      // This only moves the max smallest names to the front, unsorted. A name dropped here has max
      // smaller ones ahead of it, so it could not be in the result. With max 256 the list is cut
      // each time it reaches 512; the sort below does the ordering.
      std::nth_element(names.begin(), names.begin() + max, names.end(), naturalLess);
      names.resize(max);
    }
  }
  closedir(d);
  std::sort(names.begin(), names.end(), naturalLess);
  if (names.size() > max)
    names.resize(max);
  // Kept for the life of the process, so a directory listed every tick warns once.
  static std::set<std::string> warned;
  if (seen > max && warned.insert(dir).second)
    warn("vorkell: %s: %zu entries, only the first %zu are read\n", dir.c_str(), seen, max);
  return names;
}

static bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::string_view sysfsWord(std::string_view text) {
  text = text.substr(0, text.find('\n'));
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

static bool allDigits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool parseSysfsCount(std::string_view text, uint64_t &value) {
  std::string_view word = sysfsWord(text);
  if (!allDigits(word))
    return false;
  uint64_t v;
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (error != std::errc() || end != word.data() + word.size())
    return false;
  value = v;
  return true;
}

bool parseSysfsInteger(std::string_view text, int64_t &value) {
  std::string_view word = sysfsWord(text);
  bool negative = !word.empty() && word.front() == '-';
  std::string_view digits = negative ? word.substr(1) : word;
  if (!allDigits(digits))
    return false;
  int64_t v;
  // The sign stays in the word converted, since the lowest value, -9223372036854775808, has no
  // positive counterpart in 64 bits.
  auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), v);
  if (error != std::errc() || end != word.data() + word.size())
    return false;
  value = v;
  return true;
}
