#ifndef VORKELL_KEYREAD_H
#define VORKELL_KEYREAD_H

// Finding a key in kernel text and reading the number after it, for every
// reader that does so.  All of them are bounded: no word or line is kept
// whole, and a number too large for its type is read past without overflow.

#include <cstdint>
#include <istream>
#include <string>

// The largest value a kernel counter (64 bits) can hold.
constexpr double MAX_COUNTER = 18446744073709551615.0;

// Moves to the line whose first word is key (case matters), skipping at most
// lineMax characters of every other line.  False when the file ends first.
bool skipToKey(std::istream &in, const char *key, std::streamsize lineMax);

// The next number as a 64-bit count.  A failed number leaves value alone and
// the stream usable for the next key.
bool readCount(std::istream &in, uint64_t &value);

// The next number as a kernel counter (0 to 2^64 - 1) in double.  A number
// that cannot be read leaves counter and found as they were; the word that
// stood in its place is then read as an ordinary word.  A number no kernel
// counter can hold is read past but leaves them as they were too.
void readCounter(std::istream &in, double &counter, bool &found);

// A line "Key:   123 kB": the number after the first word, in bytes.
bool readKilobytes(const std::string &line, double *bytes);

#endif
