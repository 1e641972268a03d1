#include "source/kernel/vmstat.h"

#include "util/scan.h"

#include <string.h>

// The next line from from on whose first word is key, found by searching
// for the key itself rather than splitting every line: a file of millions
// of short lines costs about what reading it did.  Each place the key
// appears is checked once, so the search stays linear.  after is where the
// key ends in line; from is left past the line.  False when there is none.
static bool findKeyLine(std::string_view text, std::string_view key, size_t &from,
                        std::string_view &line, size_t &after) {
  // memchr on the first letter, not memmem: its speed varies tenfold with
  // the text around, while a letter that is not there is passed over at
  // the speed of reading.
  const char *base = text.data();
  while (from + key.size() <= text.size()) {
    const void *hit = memchr(base + from, key[0], text.size() - from);
    if (!hit)
      return false;
    size_t at = (size_t)((const char *)hit - base);
    from = at + 1;
    // Only blanks may stand between the start of its line and the key; a
    // letter found further in sends the search to the next line.
    size_t start = at;
    while (start > 0 && text[start - 1] != '\n' && isSpaceChar(text[start - 1]))
      start--;
    if (start > 0 && text[start - 1] != '\n') {
      size_t newline = text.find('\n', at);
      if (newline == std::string_view::npos)
        return false;
      from = newline + 1;
      continue;
    }
    size_t end = at + key.size();
    if (end > text.size() || text.compare(at, key.size(), key) != 0)
      continue;
    if (end < text.size() && !isSpaceChar(text[end]))
      continue;
    size_t newline = text.find('\n', end);
    size_t stop = newline == std::string_view::npos ? text.size() : newline;
    line = text.substr(start, stop - start);
    after = end - start;
    from = stop;
    return true;
  }
  return false;
}

namespace {

// One wanted key and where its count goes.
struct Key {
  std::string_view name;
  bool *found;
  uint64_t *value;
};

// Each key at the first of its lines whose count can be read.
template <size_t N> void readKeys(std::string_view text, Key (&keys)[N]) {
  for (Key &k : keys) {
    std::string_view line;
    size_t from = 0, q;
    while (!*k.found && findKeyLine(text, k.name, from, line, q))
      *k.found = scanCountAfterSpace(line, q, *k.value);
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

// The two counts of the first line of key; a second count is only taken
// after a first.
static void pairAfter(std::string_view text, std::string_view key, bool &haveIn,
                      uint64_t &in, bool &haveOut, uint64_t &out) {
  std::string_view line;
  size_t from = 0, q;
  if (!findKeyLine(text, key, from, line, q))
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
