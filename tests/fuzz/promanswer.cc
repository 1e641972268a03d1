// A libFuzzer target for the reader of a Prometheus server's JSON answers:
// every input is read as a body the server sent, and the answer must be a
// success with its samples or a failure with a reason.

#include "source/fleet/promanswer.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  vk::PromAnswer a = vk::parsePromAnswer(std::string((const char *)data, size));
  if (a.ok != a.error.empty())
    std::abort();
  for (const vk::PromSample &s : a.samples)
    for (const auto &label : s.labels)
      if (s.label(label.first) == nullptr)
        std::abort();
  return 0;
}
