#ifndef VORKELL_SCAN_H
#define VORKELL_SCAN_H

// The one number scanner of kernel text.  Every reading is a plain decimal
// count as the kernel prints it; anything else (a sign, a fraction, an
// exponent, a count beyond 64 bits, a letter stuck to the digits) is no
// number, so a parser never guesses at text the kernel did not write.

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <string_view>

// The largest value a kernel counter (64 bits) can hold.
constexpr double MAX_COUNTER = 18446744073709551615.0;

// White space as kernel text uses it (the C locale's).
inline bool isSpaceChar(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Moves p past white space; a run of newlines or of blanks eight bytes at a
// time, so that megabytes of them cost about what reading them did.
inline void skipSpace(std::string_view text, size_t &p) {
  const uint64_t newlines = 0x0a0a0a0a0a0a0a0aull, blanks = 0x2020202020202020ull;
  while (p < text.size() && isSpaceChar(text[p])) {
    uint64_t word;
    while (p + 8 <= text.size() &&
           (__builtin_memcpy(&word, text.data() + p, 8), word == newlines || word == blanks))
      p += 8;
    if (p < text.size() && isSpaceChar(text[p]))
      p++;
  }
}

// The word at p (after white space), up to the next white space; p is left
// after it.  Empty when the text ends first.
inline std::string_view scanWord(std::string_view text, size_t &p) {
  skipSpace(text, p);
  size_t start = p;
  while (p < text.size() && !isSpaceChar(text[p]))
    p++;
  return text.substr(start, p - start);
}

// A count of decimal digits at p, ended by white space or the end of the
// text, that fits 64 bits.  p is left after it; false, p and value
// untouched, for anything else.
inline bool scanCount(std::string_view text, size_t &p, uint64_t &value) {
  // Counts of up to 19 digits, nearly all of them, fit without a check.
  size_t q = p, n = text.size();
  uint64_t v = 0;
  while (q < n && q - p < 19 && (unsigned)(text[q] - '0') < 10)
    v = v * 10 + (unsigned)(text[q++] - '0');
  if (q == p)
    return false;
  if (q < n && (unsigned)(text[q] - '0') < 10) {
    const char *begin = text.data() + p, *end = text.data() + n;
    auto [next, error] = std::from_chars(begin, end, v);
    if (error != std::errc())
      return false;
    q = (size_t)(next - text.data());
  }
  if (q < n && !isSpaceChar(text[q]))
    return false;
  value = v;
  p = q;
  return true;
}

// A decimal number at p with an optional sign and fraction ("0.52",
// "62.", "-48"), ended by white space or the end of the text, that the type
// holds.  p is left after it; false, p and value untouched, for anything
// else (an exponent, "+", "inf", "nan" among them).
template <class T> bool scanDecimal(std::string_view text, size_t &p, T &value) {
  const char *begin = text.data() + p, *end = text.data() + text.size();
  const char *digits = begin < end && *begin == '-' ? begin + 1 : begin;
  if (digits == end || !((*digits >= '0' && *digits <= '9') || *digits == '.'))
    return false;
  T v;
  auto [next, error] = std::from_chars(begin, end, v, std::chars_format::fixed);
  if (error != std::errc() || (next != end && !isSpaceChar(*next)))
    return false;
  value = v;
  p = (size_t)(next - text.data());
  return true;
}

// The same after white space.
inline bool scanCountAfterSpace(std::string_view text, size_t &p, uint64_t &value) {
  size_t q = p;
  skipSpace(text, q);
  if (!scanCount(text, q, value))
    return false;
  p = q;
  return true;
}

// Moves p past empty lines, eight bytes at a time where it can: a text of
// nothing but newlines then costs about what reading it did, not a line's
// handling per byte.
inline void skipEmptyLines(std::string_view text, size_t &p) {
  const uint64_t newlines = 0x0a0a0a0a0a0a0a0aull;
  while (p + 8 <= text.size()) {
    uint64_t word;
    __builtin_memcpy(&word, text.data() + p, 8);
    if (word != newlines)
      break;
    p += 8;
  }
  while (p < text.size() && text[p] == '\n')
    p++;
}

// The line at p without its newline, at most max characters of it; p is
// left at the start of the next line.  whole tells whether it ended with a
// newline.
inline std::string_view scanLine(std::string_view text, size_t &p, size_t max,
                                 bool &whole) {
  size_t start = p, newline = text.find('\n', p);
  whole = newline != std::string_view::npos;
  size_t end = whole ? newline : text.size();
  p = whole ? newline + 1 : text.size();
  size_t length = end - start < max ? end - start : max;
  return text.substr(start, length);
}

#endif
