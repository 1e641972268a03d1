#include "util/textread.h"

#include <cctype>
#include <limits>

bool readBoundedWord(std::istream &in, std::string &word, size_t max) {
  word.clear();
  in >> std::ws;
  char c;
  while (in.get(c)) {
    if (std::isspace((unsigned char)c)) {
      in.unget();
      break;
    }
    if (word.size() < max)
      word.push_back(c);
  }
  return !word.empty();
}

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

void skipLine(std::istream &in) {
  in.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
}
