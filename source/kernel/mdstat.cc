#include "source/kernel/mdstat.h"

#include "source/kernel/snapshot.h"
#include "util/number.h"
#include "util/textread.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <map>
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
  slots = (int)std::min<long>(n, MAX_DISKS);
  return true;
}

// "[UU_]": one character per slot.
static bool readSlotMap(const std::string &word, std::string &map) {
  if (word.size() < 3 || word[0] != '[' || word.back() != ']')
    return false;
  std::string inner = word.substr(1, word.size() - 2);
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
      if (i >= line.size() || line[i] != '=')
        continue;
      i++;
      while (i < line.size() && isBlank(line[i]))
        i++;
      const char *start = line.c_str() + i;
      char *end = nullptr;
      float value = std::strtof(start, &end);
      if (end == start || *end != '%' || !std::isfinite(value))
        value = 0; // DELAYED, PENDING, REMOTE
      done = std::min(100.0f, std::max(0.0f, value));
      return true;
    }
  }
  return false;
}

// However many arrays the machine has, their text is far below this.
static const std::string::size_type MAX_TEXT = 1 << 20;
// The old driver's lines and values are read up to these lengths.
static const std::string::size_type MAX_LINE = 255, MAX_VALUE = 19;

// The array called name, made when the reading has none yet.
static RaidArray &arrayCalled(RaidReadings &r, std::map<std::string, size_t> &index,
                              const std::string &name) {
  auto at = index.find(name);
  if (at != index.end())
    return r.arrays[at->second];
  index[name] = r.arrays.size();
  r.arrays.emplace_back();
  r.arrays.back().name = name;
  return r.arrays.back();
}

// The text after "name." in key, when key begins so.
static bool keySuffix(const std::string &key, const char *name, std::string &suffix) {
  std::string start = std::string(name) + ".";
  if (key.compare(0, start.size(), start) != 0)
    return false;
  suffix = key.substr(start.size());
  return true;
}

// One line of the old form; false when it holds no key.  Only blanks and
// newlines separate its words; a key without a value is passed over.
static bool takeKeyLine(const std::string &line, RaidReadings &r,
                        std::map<std::string, size_t> &index) {
  std::string::size_type start = line.find_first_not_of(" \n");
  if (start == std::string::npos)
    return false;
  std::string::size_type end = line.find_first_of(" \n", start);
  std::string key = line.substr(start, end - start);
  std::string value;
  if (end != std::string::npos) {
    std::string::size_type vstart = line.find_first_not_of(" \n", end);
    if (vstart != std::string::npos)
      value = line.substr(vstart, line.find_first_of(" \n", vstart) - vstart);
  }
  if (value.empty())
    return true;
  if (value.size() > MAX_VALUE)
    value.resize(MAX_VALUE);
  std::string device;
  if (keySuffix(key, "md_disk_count", device)) {
    RaidArray &a = arrayCalled(r, index, "md" + device);
    a.diskCount = std::min(readInt(value.c_str()), MAX_DISKS);
    a.haveDiskCount = true;
    r.mainline = false;
  } else if (keySuffix(key, "md_working_disk_map", device)) {
    RaidArray &a = arrayCalled(r, index, "md" + device);
    a.workingMap = value;
    a.haveWorkingMap = true;
    r.mainline = false;
  } else if (keySuffix(key, "md_resync_status", device)) {
    RaidArray &a = arrayCalled(r, index, "md" + device);
    a.resyncStatus = value;
    a.haveResyncStatus = true;
    r.mainline = false;
  }
  return true;
}

static void readKeyLines(std::string_view text, RaidReadings &r,
                         std::map<std::string, size_t> &index) {
  TextStream lines(text);
  std::string line;
  while (readBoundedLine(lines, line, MAX_LINE))
    if (!takeKeyLine(line, r, index))
      break;
}

// One array's block as the mainline driver writes it.
struct Block {
  RaidArray *array = nullptr;
  bool haveSlots = false;
  int members = 0;
  std::string memberMap;
};

static void endBlock(Block &b) {
  if (b.array && !b.haveSlots) {
    b.array->disks = b.members;
    b.array->map = b.memberMap;
  }
  b = Block();
}

// The first block of a name counts; a later one of the same name is passed
// over.  No array is added while a block is read, so its pointer holds.
static void readBlocks(std::string_view text, RaidReadings &r,
                       std::map<std::string, size_t> &index) {
  TextStream in(text);
  std::string line;
  Block block;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    if (line.find_first_not_of(" \t") == std::string::npos)
      continue;
    std::istringstream words(line);
    std::string word;
    if (!isBlank(line[0])) {
      endBlock(block);
      std::string colon;
      words >> word >> colon;
      if (colon != ":")
        continue;
      RaidArray &a = arrayCalled(r, index, word);
      if (a.listed)
        continue;
      a.listed = true;
      block.array = &a;
      char state;
      while (words >> word)
        if (readMember(word, state) && state != 'S' && block.members < MAX_DISKS) {
          block.members++;
          block.memberMap.push_back(state);
        }
      continue;
    }
    if (!block.array)
      continue;
    while (words >> word) {
      if (readSlots(word, block.array->disks))
        block.haveSlots = true;
      else
        readSlotMap(word, block.array->map);
    }
    readProgress(line, block.array->done);
  }
  endBlock(block);
}

RaidReadings parseMdstat(std::string_view text) {
  text = text.substr(0, MAX_TEXT);
  RaidReadings r;
  std::map<std::string, size_t> index;
  readKeyLines(text, r, index);
  readBlocks(text, r, index);
  return r;
}

MdArray readMdArray(std::string_view text, const std::string &name) {
  RaidReadings r = parseMdstat(text);
  MdArray array;
  const RaidArray *a = r.find(name);
  if (a && a->listed) {
    array.found = true;
    array.disks = a->disks;
    array.map = a->map;
    array.done = a->done;
  }
  return array;
}
