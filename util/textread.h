#ifndef VORKELL_TEXTREAD_H
#define VORKELL_TEXTREAD_H

#include <cstddef>
#include <istream>
#include <string>
#include <string_view>

// A bounded read of kernel text: however long a line in the file is, no
// more than the given number of characters of it is kept, and the rest is
// still read past, so the next read starts where it should.

// Reads up to and including the next newline, keeping the line without it.
// False when no character was left; a last line without a newline leaves
// the stream at its end (in.eof()).
bool readBoundedLine(std::istream &in, std::string &line, size_t max);

#endif
