// A libFuzzer target for one kernel file reader, named by VK_READER when it
// is built: every input is handed to the reader as the file's text, and the
// values it gives must keep the reader's promises (finite, in range, bounded
// strings).  A broken promise aborts, which libFuzzer reports as a crash
// with the input saved.

#include "app/vorkell.h"
#include "support/readers.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static vk::Feed feed = [] {
    const vk::Reader *r = vk::kernelReader(VK_READER);
    if (!r) {
      std::fprintf(stderr, "fuzz: no reader named %s\n", VK_READER);
      std::abort();
    }
    return r->make();
  }();
  vk::Verdict verdict;
  feed(std::string((const char *)data, size), verdict);
  // A reader that loses its source asks the loop to end; there is none here.
  vk::readerApplication()->done(0);
  if (!verdict.text().empty()) {
    std::fprintf(stderr, "fuzz: %s reader broke a promise: %s\n", VK_READER,
                 verdict.text().c_str());
    std::abort();
  }
  return 0;
}
