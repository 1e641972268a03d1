/*
 * Picks the release word out of a version line and reads the decimal number at its start, keeping
 * the default number when none parses.
 */
#include "source/kernel/version.h"

#include "util/scan.h"

#include <charconv>
#include <cmath>

KernelVersion parseVersion(std::string_view text) {
  KernelVersion v;
  size_t p = 0;
  skipSpace(text, p);
  text = text.substr(0, p + MAX_VERSION_TEXT);
  std::string_view word;
  for (int i = 0; i < 3; i++)
    word = scanWord(text, p).substr(0, MAX_VERSION_WORD);
  v.release.assign(word);
  // "5.10.0" is cut to "5.10", which reads as 5.1.
  size_t dot = word.rfind('.');
  if (dot != std::string_view::npos)
    word = word.substr(0, dot);
  // Digits first, with a sign at most: "nan" and "inf" are no release.
  size_t digits = word.size() > 0 && word[0] == '-' ? 1 : 0;
  if (word.size() <= digits || !((word[digits] >= '0' && word[digits] <= '9') || word[digits] == '.'))
    return v;
  float number;
  // Parsing stops at the first character that does not fit: "6-rc1" gives 6.
  auto [next, error] =
      std::from_chars(word.data(), word.data() + word.size(), number, std::chars_format::fixed);
  if (error == std::errc() && next != word.data() && std::isfinite(number))
    v.number = number;
  return v;
}
