/*
 * Finds a key in a stream and reads the number after it: skipToKey moves there, then readCount or
 * readCounter takes the value. readKilobytes does the same for a line already in memory.
 */
#include "util/keyread.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

bool skipToKey(std::istream &in, const char *key, std::streamsize lineMax) {
  std::string word;
  in >> word;
  while (in && word != key) {
    in.ignore(lineMax, '\n');
    in >> word;
  }
  return bool(in);
}

bool readCount(std::istream &in, uint64_t &value) {
  uint64_t v = 0;
  // A failed extraction can overwrite its target, so value is set only after a good one.
  if (in >> v) {
    value = v;
    return true;
  }
  // The end-of-file bit stays set, so reads at the end still fail.
  in.clear(in.rdstate() & ~std::ios::failbit);
  return false;
}

void readCounter(std::istream &in, double &counter, bool &found) {
  double value;
  if (in >> value) {
    if (value >= 0 && value <= MAX_COUNTER) {
      counter = value;
      found = true;
    }
  } else if (!in.eof()) {
    in.clear();
  }
}

bool readKilobytes(const std::string &line, double *bytes) {
  size_t p = 0;
  while (p < line.size() && std::isspace((unsigned char)line[p]))
    p++;
  while (p < line.size() && !std::isspace((unsigned char)line[p]))
    p++;
  while (p < line.size() && std::isspace((unsigned char)line[p]))
    p++;
  // Without this test strtoull would accept a minus sign and wrap the number round.
  if (p >= line.size() || !std::isdigit((unsigned char)line[p]))
    return false;
  errno = 0;
  unsigned long long kb = std::strtoull(line.c_str() + p, nullptr, 10);
  if (errno == ERANGE)
    return false;
  *bytes = (double)kb * 1024;
  return true;
}
