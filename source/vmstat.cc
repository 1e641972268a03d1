#include "source/vmstat.h"

#include "util/scan.h"

#include <string.h>

namespace {

// One wanted key and where its count goes.
struct Key {
  std::string_view name;
  bool *found;
  uint64_t *value;
};

// Every line's first word against the keys; each key at its first line.
template <size_t N> void readKeys(std::string_view text, Key (&keys)[N]) {
  size_t p = 0, left = N;
  while (p < text.size() && left > 0) {
    skipEmptyLines(text, p);
    size_t end = text.find('\n', p);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(p, end - p);
    p = end + 1;
    size_t q = 0;
    std::string_view word = scanWord(line, q);
    for (Key &k : keys)
      if (!*k.found && word == k.name) {
        *k.found = scanCountAfterSpace(line, q, *k.value);
        if (*k.found)
          left--;
        break;
      }
  }
}

} // namespace

PagingReadings parseVmstat(std::string_view text) {
  PagingReadings r;
  Key keys[] = {{"pgpgin", &r.havePageIn, &r.pageIn},
                {"pgpgout", &r.havePageOut, &r.pageOut},
                {"pswpin", &r.haveSwapIn, &r.swapIn},
                {"pswpout", &r.haveSwapOut, &r.swapOut}};
  readKeys(text, keys);
  return r;
}

// The first line whose first word is key, found by searching for the key
// itself rather than splitting every line: a file of millions of short
// lines costs about what reading it did.  Each place the key appears is
// checked once, so the search stays linear.  False when there is none.
static bool findKeyLine(std::string_view text, std::string_view key,
                        std::string_view &line, size_t &after) {
  const char *base = text.data();
  size_t from = 0;
  while (from + key.size() <= text.size()) {
    const void *hit = memmem(base + from, text.size() - from, key.data(), key.size());
    if (!hit)
      return false;
    size_t at = (size_t)((const char *)hit - base);
    from = at + 1;
    size_t end = at + key.size();
    if (end < text.size() && !isSpaceChar(text[end]))
      continue;
    // Only blanks may stand between the start of its line and the key.
    size_t start = at;
    while (start > 0 && text[start - 1] != '\n' && isSpaceChar(text[start - 1]))
      start--;
    if (start > 0 && text[start - 1] != '\n')
      continue;
    size_t newline = text.find('\n', end);
    line = text.substr(start, (newline == std::string_view::npos ? text.size() : newline) - start);
    after = end - start;
    return true;
  }
  return false;
}

// The two counts of the first line of key; a second count is only taken
// after a first.
static void pairAfter(std::string_view text, std::string_view key, bool &haveIn,
                      uint64_t &in, bool &haveOut, uint64_t &out) {
  std::string_view line;
  size_t q;
  if (!findKeyLine(text, key, line, q))
    return;
  haveIn = scanCountAfterSpace(line, q, in);
  if (haveIn)
    haveOut = scanCountAfterSpace(line, q, out);
}

PagingReadings parseStatPaging(std::string_view text) {
  PagingReadings r;
  pairAfter(text, "page", r.havePageIn, r.pageIn, r.havePageOut, r.pageOut);
  pairAfter(text, "swap", r.haveSwapIn, r.swapIn, r.haveSwapOut, r.swapOut);
  return r;
}
