#include "source/vmstat.h"

#include "util/scan.h"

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

// The two counts of a line after its key.
static void pairAfter(std::string_view text, std::string_view key, bool &haveIn,
                      uint64_t &in, bool &haveOut, uint64_t &out) {
  size_t p = 0;
  while (p < text.size()) {
    size_t end = text.find('\n', p);
    if (end == std::string_view::npos)
      end = text.size();
    std::string_view line = text.substr(p, end - p);
    p = end + 1;
    size_t q = 0;
    if (scanWord(line, q) != key)
      continue;
    haveIn = scanCountAfterSpace(line, q, in);
    if (haveIn)
      haveOut = scanCountAfterSpace(line, q, out);
    return;
  }
}

PagingReadings parseStatPaging(std::string_view text) {
  PagingReadings r;
  pairAfter(text, "page", r.havePageIn, r.pageIn, r.havePageOut, r.pageOut);
  pairAfter(text, "swap", r.haveSwapIn, r.swapIn, r.haveSwapOut, r.swapOut);
  return r;
}
