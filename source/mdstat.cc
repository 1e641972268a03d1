/*
 * Reads one array's block out of the text of mdstat. The line that starts with the array's name
 * opens the block and lists the members; the indented lines after it give the slot counts, the
 * slot map and the progress of a sync. Small readers try each word or line and leave their output
 * alone when it does not match, so the order of the words does not matter.
 */
#include "source/mdstat.h"

#include "source/snapshot.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

// More members than md takes in one array.
static const int MAX_DISKS = 1024;

static bool isBlank(char c) { return c == ' ' || c == '\t'; }

// "[2/1]": the number of slots.
static bool readSlots(const std::string &word, int &slots) {
  if (word.size() < 5 || word[0] != '[' || word.back() != ']' ||
      !std::isdigit((unsigned char)word[1]))
    return false;
  char *end = nullptr;
  long n = std::strtol(word.c_str() + 1, &end, 10);
  if (*end != '/')
    return false;
  // A number too large for a long comes back from strtol as the largest long, which this cap
  // brings down as well.
  slots = (int)std::min<long>(n, MAX_DISKS);
  return true;
}

// "[UU_]": one character per slot.
static bool readSlotMap(const std::string &word, std::string &map) {
  if (word.size() < 3 || word[0] != '[' || word.back() != ']')
    return false;
  std::string inner = word.substr(1, word.size() - 2);
  // Other bracketed words, such as a progress bar "[=>..]" or "[2/1]", are refused here before the
  // map is touched.
  if (inner.find_first_not_of("U_") != std::string::npos)
    return false;
  map.clear();
  for (char c : inner.substr(0, MAX_DISKS))
    map.push_back(c == 'U' ? '+' : '-');
  return true;
}

// "sdc1[2](F)": a member, its flags after the slot number.
static bool readMember(const std::string &word, char &state) {
  std::string::size_type open = word.find('[');
  if (open == 0 || open == std::string::npos)
    return false;
  std::string::size_type close = word.find(']', open);
  if (close == std::string::npos || close == open + 1)
    return false;
  for (std::string::size_type i = open + 1; i < close; i++)
    if (!std::isdigit((unsigned char)word[i]))
      return false;
  std::string flags = word.substr(close + 1);
  // The spare flag is looked for first, so a member with both flags counts as a spare.
  state = flags.find("(S)") != std::string::npos   ? 'S'
          : flags.find("(F)") != std::string::npos ? '-'
                                                   : '+';
  return true;
}

// "resync =  8.5%", "recovery = 40.0%", "resync=DELAYED": how far it got,
// where a sync that has not started counts as none done.
static bool readProgress(const std::string &line, float &done) {
  static const char *const ACTIONS[] = {"resync", "recovery", "recover", "check",
                                        "reshape"};
  for (const char *action : ACTIONS) {
    std::string a = action;
    for (std::string::size_type at = line.find(a); at != std::string::npos;
         at = line.find(a, at + 1)) {
      if (at > 0 && !isBlank(line[at - 1]))
        continue;
      std::string::size_type i = at + a.size();
      while (i < line.size() && isBlank(line[i]))
        i++;
      // The list's "recover" is also found at the start of "recovery"; only a word followed by "="
      // counts.
      if (i >= line.size() || line[i] != '=')
        continue;
      i++;
      while (i < line.size() && isBlank(line[i]))
        i++;
      const char *start = line.c_str() + i;
      char *end = nullptr;
      float value = std::strtof(start, &end);
      // "8.5%" stops at the percent sign and gives 8.5; "DELAYED" has no number, so end stays at
      // start and the result is 0.
      if (end == start || *end != '%' || !std::isfinite(value))
        value = 0; // DELAYED, PENDING, REMOTE
      done = std::min(100.0f, std::max(0.0f, value));
      return true;
    }
  }
  return false;
}

MdArray readMdArray(std::string_view text, const std::string &name) {
  MdArray array;
  TextStream in(text);
  std::string line;
  bool inBlock = false, haveSlots = false;
  int members = 0;
  std::string memberMap;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos)
      continue;
    std::istringstream words(line);
    std::string word;
    if (!isBlank(line[0])) {
      // The next line that is not indented belongs to something else and ends the block.
      if (inBlock)
        break;
      std::string colon;
      words >> word >> colon;
      inBlock = word == name && colon == ":";
      if (!inBlock)
        continue;
      array.found = true;
      char state;
      // Words such as "active" or "raid1" have no slot number and are passed over; spares are not
      // counted as members.
      while (words >> word)
        if (readMember(word, state) && state != 'S' && members < MAX_DISKS) {
          members++;
          memberMap.push_back(state);
        }
      continue;
    }
    if (!inBlock)
      continue;
    while (words >> word) {
      if (readSlots(word, array.disks))
        haveSlots = true;
      else
        readSlotMap(word, array.map);
    }
    // A line without progress leaves done as it is, so later lines of the block do not reset it.
    readProgress(line, array.done);
  }
  // Without a "[2/1]" word the members stand in for the slots, in the order listed: "sdb1[1]
  // sda1[0](F)" gives 2 disks and the map "+-".
  if (array.found && !haveSlots) {
    array.disks = members;
    array.map = memberMap;
  }
  return array;
}
