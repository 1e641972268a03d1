/*
 * Turns the text of the built-in defaults into a resource file with its settings commented out.
 * entries() cuts the text into one Entry per setting and splits off the remarks, commentedOut()
 * writes an Entry back as comment lines, and appDefaultsTemplate() sorts the results by isUnread()
 * into two sections. Within each section the settings keep the order of the built-in text.
 */
#include "app/appdefaults.h"

#include "app/metertable.h"

#include <cstring>
#include <vector>

// The null must stay last, since isUnread walks the table until it meets it. Keys stand without
// the leading '*', as Entry::key holds them.
const char *const unreadDefaultKeys[] = {
  "borderwidth", "memKernelColor", "swapReservedColor", "diskUsedColor",
  "gfx", "gfxCritColor", "gfxWarnColor", "gfxSwapColor", "gfxIdleColor", "gfxPriority",
  "gfxCritThreshold", "gfxWarnThreshold", "gfxDecay", "gfxGraph", "gfxUsedFormat",
  "irqrate", "irqrateUsedColor", "irqrateIdleColor", "irqratePriority", "irqrateUsedFormat",
  "irqrateDecay", "irqrateGraph", nullptr};

static const char header[] =
    "! Vorkell: system-wide resources of vorkell(1).\n"
    "!\n"
    "! Read after the built-in defaults and before $XAPPLRESDIR/Vorkell, the\n"
    "! X server's resources, ~/.Xdefaults, $XENVIRONMENT and the command line.\n"
    "! Every line below that begins \"!*\" is one of the built-in defaults,\n"
    "! commented out: remove the leading '!' of a line and change its value to\n"
    "! make it apply to every user of this machine.  A remark stands on a line\n"
    "! of its own above its key.\n"
    "!\n";

static const char unreadHeader[] =
    "!\n"
    "! Keys that nothing reads: they stand in the built-in defaults for old\n"
    "! resource files, and setting them has no effect.\n"
    "!\n";

// The built-in text keeps its lines as they always were; the file a user
// edits says what is true.
const char *templateRemark(const std::string &key) {
  static const struct {
    const char *key, *remark;
  } corrected[] = {
      {"samplesPerSec", "how many times a second the meters are sampled (up to 1000)"},
  };
  for (const auto &c : corrected)
    if (key == c.key)
      return c.remark;
  return nullptr;
}

static bool isUnread(const std::string &key) {
  for (const char *const *k = unreadDefaultKeys; *k; k++)
    if (key == *k)
      return true;
  return false;
}

static std::string trimmed(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos)
    return "";
  return s.substr(a, s.find_last_not_of(" \t") - a + 1);
}

namespace {

// A line of the defaults with its remark taken off; a line that holds only
// a remark goes on the remark of the line before.
struct Entry {
  std::string key, line;
  std::vector<std::string> remarks;
};

std::vector<Entry> entries() {
  std::vector<Entry> out;
  const char *text = defaultResourceText();
  while (*text) {
    const char *end = strchr(text, '\n');
    std::string line = end ? std::string(text, end) : std::string(text);
    text = end ? end + 1 : text + line.size();
    size_t colon = line.find(':');
    // The search starts at the colon, so a '!' in front of it begins no remark, while the first
    // one after it ends the value. A line without a colon is searched from its start.
    size_t bang = line.find('!', colon == std::string::npos ? 0 : colon);
    std::string remark = bang == std::string::npos ? "" : trimmed(line.substr(bang + 1));
    std::string entry = trimmed(bang == std::string::npos ? line : line.substr(0, bang));
    // Blank lines are dropped here, and so is a remark that comes before the first setting, as it
    // has no entry to join.
    if (entry.empty()) {
      if (!out.empty() && !remark.empty())
        out.back().remarks.push_back(remark);
      continue;
    }
    // Keep the alignment of the value: only what follows it is cut.
    entry = line.substr(0, line.find_last_not_of(" \t", bang == std::string::npos ? line.size() : bang - 1) + 1);
    size_t star = entry.find('*');
    Entry e;
    // The key is what stands between the first '*' and the colon: "*gfxDecay: 1" gives "gfxDecay".
    // Any other shape gives an empty key, which isUnread does not match. The colon's place in line
    // holds for entry too, because entry is the front part of line.
    e.key = star == std::string::npos || colon == std::string::npos || colon < star
                ? ""
                : entry.substr(star + 1, colon - star - 1);
    e.line = entry;
    if (const char *corrected = templateRemark(e.key))
      remark = corrected;
    if (!remark.empty())
      e.remarks.push_back(remark);
    out.push_back(e);
  }
  return out;
}

std::string commentedOut(const Entry &e) {
  std::string out;
  for (const std::string &r : e.remarks)
    out += "! " + r + "\n";
  // No blank follows this '!', unlike the "! " of the remarks, so a setting that starts with '*'
  // comes out as the "!*" the header speaks of.
  return out + "!" + e.line + "\n";
}

} // namespace

std::string appDefaultsTemplate() {
  std::string read, unread;
  for (const Entry &e : entries())
    (isUnread(e.key) ? unread : read) += commentedOut(e);
  return header + read + unreadHeader + unread;
}
