#include "util/textread.h"

#include <limits>

bool readBoundedLine(std::istream &in, std::string &line, size_t max) {
  line.clear();
  // One sentry for the line, not one per character as get() makes: the
  // buffer is read directly, and the stream's state ends as get()'s would.
  std::istream::sentry ok(in, true);
  if (!ok)
    return false;
  std::streambuf *buf = in.rdbuf();
  bool any = false;
  for (;;) {
    int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit | std::ios::failbit);
      break;
    }
    any = true;
    if (c == '\n')
      break;
    if (line.size() < max)
      line.push_back((char)c);
  }
  return any;
}
