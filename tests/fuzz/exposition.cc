// A libFuzzer target for the reader of the node exporter's text: every
// input is read as a body fetched from a host, and what the reader gives
// must keep its promises (limits held, well-formed names, every sample
// found by its name).  A broken promise aborts, which libFuzzer reports as
// a crash with the input saved.

#include "support/expositioncheck.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vk::Verdict verdict;
  vk::checkExposition(std::string((const char *)data, size), verdict);
  if (!verdict.text().empty()) {
    std::fprintf(stderr, "fuzz: exposition reader broke a promise: %s\n", verdict.text().c_str());
    std::abort();
  }
  return 0;
}
