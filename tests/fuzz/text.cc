// A libFuzzer target for the number and text helpers every reader is built
// on: readInt and toInt keep strtol's value inside an int, and the bounded
// line read keeps no more than it may while walking the text exactly as
// getline would.

#include "util/number.h"
#include "util/textread.h"

#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>

namespace {

void check(bool ok, const char *promise) {
  if (!ok) {
    std::fprintf(stderr, "fuzz: broken promise: %s\n", promise);
    std::abort();
  }
}

void numbers(const std::string &text) {
  long value = std::strtol(text.c_str(), nullptr, 10);
  int expected = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : (int)value;
  check(readInt(text.c_str()) == expected, "readInt is strtol held to an int");
  check(toInt(value) == expected, "toInt holds a long to an int");
}

void lines(const std::string &text, size_t max) {
  std::istringstream in(text), reference(text);
  std::string line, whole;
  while (readBoundedLine(in, line, max)) {
    check((bool)std::getline(reference, whole), "readBoundedLine finds no more lines than getline");
    check(line.size() <= max, "a line is kept to its bound");
    check(line == whole.substr(0, max), "a line is the start of the one getline reads");
    check(line.find('\n') == std::string::npos, "a line holds no newline");
  }
  check(!std::getline(reference, whole), "readBoundedLine finds every line getline finds");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  // The first byte chooses the bound, the rest is the text.
  size_t max = size ? 1 + data[0] % 40 : 8;
  std::string text = size ? std::string((const char *)data + 1, size - 1) : std::string();
  numbers(text);
  lines(text, max);
  return 0;
}
