// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include "app/metertable.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include "support/harness.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <strings.h>
#include <vector>

namespace {

// ---- the keys the program reads, found in its sources ---------------------

std::string readSource(const std::string &path) {
  // A file that cannot be opened gives an empty string rather than an error, so its keys would
  // simply be absent from the search.
  std::ifstream in(path);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

struct Sources {
  std::map<std::string, std::string> text;    // by path below the source dir
  std::map<std::string, std::string> headers; // the same for the headers
  Sources() {
    std::string root = VORKELL_SOURCE_DIR;
    for (const char *dir : {"app", "x11", "draw", "meters", "source", "source/kernel", "source/host"})
      for (const auto &e : std::filesystem::directory_iterator(root + "/" + dir)) {
        std::string path = std::string(dir) + "/" + e.path().filename().string();
        if (e.path().extension() == ".cc")
          text[path] = readSource(e.path().string());
        else if (e.path().extension() == ".h")
          headers[path] = readSource(e.path().string());
      }
  }
};

// Every key that some source reads with getResource, so that a missing one
// would stop the program, with the file that reads it: the keys of the
// meters' descriptors, and those that the sources read by name, found as:
// getResource("key"); a helper whose parameter goes to getResource, called
// with "key"; the literals of a colour key table or of the serial meter's
// table of resource names; checkCommonResources("prefix", keys), or with
// the file's PREFIX constant, with the suffixes of the keys it names; and the colour key constants of the
// meters' headers.
std::multimap<std::string, std::string> mandatoryKeys() {
  static const Sources sources;
  std::multimap<std::string, std::string> keys; // key, file
  std::set<std::string> helpers;
  const std::regex header(R"re(^\S.*\b(\w+)\(([^)]*)\))re");
  // A helper hands its parameter on to the lookup, or to the colour
  // lookup that is itself such a helper.
  const std::regex passOn(R"re((\w*->)?(?:getResource|colourResource)\((\w+)\))re");
  for (const auto &[file, text] : sources.text) {
    std::istringstream lines(text);
    std::string line, function, params;
    while (std::getline(lines, line)) {
      std::smatch m;
      if (std::regex_search(line, m, header)) {
        function = m[1];
        params = m[2];
      }
      // The database's own lookup is not a reader of one key.
      if (std::regex_search(line, m, passOn) && m[1] != "xrm_->" &&
          params.find("const char *" + m[2].str()) != std::string::npos)
        helpers.insert(function);
    }
  }
  std::string calls = "getResource";
  for (const std::string &h : helpers)
    calls += "|" + h;
  const std::regex call("\\b(?:" + calls + R"re()\((?:\w+,\s*)?"(\w+)")re");
  const std::regex table(
      R"re((?:COLOR_KEYS|resourceNames)\[\w*\]\s*=\s*\{([^}]*)\})re");
  const std::regex literal(R"re("(\w+)")re");
  const std::regex common(R"re(checkCommonResources\(("\w+"|PREFIX),\s*([^)]*)\))re");
  // A meter's prefix, spelt once in its file.
  const std::regex prefixConstant(R"re(\bPREFIX\[\] = "(\w+)";)re");
  const std::pair<const char *, const char *> suffixes[] = {
      {"PRIORITY", "Priority"},
      {"DECAY", "Decay"},
      {"GRAPH", "Graph"},
      {"USEDFORMAT", "UsedFormat"}};
  for (const auto &[file, text] : sources.text) {
    auto each = [&](const std::regex &re, auto take) {
      for (std::sregex_iterator i(text.begin(), text.end(), re), e; i != e; ++i)
        take(*i);
    };
    each(call, [&](const std::smatch &m) { keys.emplace(m[1], file); });
    each(table, [&](const std::smatch &m) {
      std::string items = m[1];
      for (std::sregex_iterator i(items.begin(), items.end(), literal), e;
           i != e; ++i)
        keys.emplace((*i)[1], file);
    });
    std::smatch prefix;
    bool hasPrefix = std::regex_search(text, prefix, prefixConstant);
    each(common, [&](const std::smatch &m) {
      std::string named = m[2];
      std::string start = m[1] == "PREFIX" ? (hasPrefix ? prefix[1].str() : "PREFIX")
                                            : m[1].str().substr(1, m[1].length() - 2);
      for (const auto &[flag, suffix] : suffixes)
        if (named.find("ALLKEYS") != std::string::npos ||
            named.find(flag) != std::string::npos)
          keys.emplace(start + suffix, file);
    });
  }
  // The colour keys a meter's header names for its descriptor.
  const std::regex colourKey(R"re(constexpr char \w+\[\] = "(\w+)";)re");
  for (const auto &[file, text] : sources.headers)
    for (std::sregex_iterator i(text.begin(), text.end(), colourKey), e; i != e; ++i)
      keys.emplace((*i)[1], file);
  for (const MeterDescriptor *row : meterDescriptors())
    for (const MeterKey &key : row->keys)
      if (key.kind != MeterKey::Note)
        keys.emplace(meterKeyName(*row, key), std::string("the descriptor of ") + row->name);
  return keys;
}

std::set<std::string> keysOf(const std::multimap<std::string, std::string> &keys) {
  std::set<std::string> names;
  for (const auto &k : keys)
    names.insert(k.first);
  return names;
}

bool endsWith(const std::string &s, const char *suffix) {
  size_t n = strlen(suffix);
  // The size test comes first because the subtraction would wrap round for a string shorter than
  // the suffix.
  return s.size() >= n && s.compare(s.size() - n, n, suffix) == 0;
}

std::vector<std::string> textLines() {
  std::vector<std::string> lines;
  std::string text = defaultResourceText();
  size_t start = 0;
  // Only text ended by a newline becomes a line. For "a\nb\n" the loop returns a and b and leaves
  // start at 4, the size of the text; an unfinished last line leaves start short of it.
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last newline";
  return lines;
}

bool isComment(const std::string &line) {
  // A blank line has no first character and is not a comment, so it counts as a resource line and
  // then fails in splitLine.
  size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '!';
}

// The lines and the resource lines of the default text as it is shipped.
size_t shippedLines(bool resourcesOnly) {
  std::istringstream in(vk::readFile(std::string(VORKELL_FIXTURES) + "/vocabulary/defaults"));
  size_t n = 0;
  for (std::string line; std::getline(in, line);)
    if (!resourcesOnly || !isComment(line))
      n++;
  return n;
}

// The prefix includes the star. The value runs to the end of the line, with any remark or trailing
// blanks still in it.
struct ResourceLine {
  std::string prefix, key, value;
};

// "*key:" or "vorkell*key:", then at least one blank or tab, then the value.
bool splitLine(const std::string &line, ResourceLine &out) {
  size_t star = line.find('*');
  size_t colon = line.find(':');
  if (star == std::string::npos || colon == std::string::npos || colon < star)
    return false;
  // The prefix and key are already written when the value check below fails, so out is meaningful
  // only after a true result.
  out.prefix = line.substr(0, star + 1);
  out.key = line.substr(star + 1, colon - star - 1);
  // In "*font: fixed" the colon is at 5 and the value at 7. In "*font:fixed" the value is at colon
  // + 1, which means no blank, and the line is refused, as is one with nothing after the colon.
  size_t value = line.find_first_not_of(" \t", colon + 1);
  if (value == colon + 1 || value == std::string::npos)
    return false;
  out.value = line.substr(value);
  return true;
}

class DefaultDatabase : public ::testing::Test {
protected:
  void SetUp() override {
    XrmInitialize();
    db_ = XrmGetStringDatabase(defaultResourceText());
    // A fatal failure here skips the test body but not TearDown; XrmDestroyDatabase accepts a null
    // database.
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override { XrmDestroyDatabase(db_); }

  // The class always begins with Vorkell while the instance varies, so a "vorkell*" entry, which
  // differs in case, can match only through the instance name. The result points into the
  // database: it must not be freed and is valid only while db_ lives.
  const char *lookup(const char *instance, const char *key) {
    std::string name = std::string(instance) + "." + key;
    std::string cls = std::string("Vorkell.") + key;
    char *type = nullptr;
    XrmValue value;
    if (!XrmGetResource(db_, name.c_str(), cls.c_str(), &type, &value))
      return nullptr;
    return value.addr;
  }

  XrmDatabase db_ = nullptr;
};

// All resource lines in the text's order.
std::vector<ResourceLine> resourceLines() {
  std::vector<ResourceLine> out;
  // Lines that do not split are dropped silently here; the first test below is the one that
  // reports them.
  for (const std::string &line : textLines()) {
    ResourceLine r;
    if (!isComment(line) && splitLine(line, r))
      out.push_back(r);
  }
  return out;
}

TEST(DefaultText, HasOneCommentAfterTheDiskLinesAndOnlyResourceLines) {
  std::vector<std::string> lines = textLines();
  ASSERT_EQ(lines.size(), shippedLines(false));
  int comments = 0;
  std::string previousKey;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string &line = lines[i];
    if (isComment(line)) {
      comments++;
      // Comment lines leave previousKey alone, so a second comment directly after the first would
      // pass this check; the count at the end catches it.
      EXPECT_EQ(previousKey, "diskBandwidth") << "comment on line " << i + 1;
      EXPECT_NE(line.find_first_not_of(" \t"), 0u) << "starts with blanks";
      EXPECT_EQ(line.substr(line.find('!')), "! both IDE and SCSI");
      continue;
    }
    ResourceLine r;
    // Fatal, because the checks below would read a half-filled r.
    ASSERT_TRUE(splitLine(line, r)) << "line " << i + 1 << ": " << line;
    EXPECT_TRUE(r.prefix == "*" || r.prefix == "vorkell*") << "line " << i + 1;
    EXPECT_EQ(line.find_last_not_of(" \t"), line.size() - 1)
        << "trailing blanks would become part of the value, line " << i + 1;
    previousKey = r.key;
  }
  EXPECT_EQ(comments, 1);
}

TEST(DefaultText, HasALineForEveryKeyTheProgramCannotDoWithout) {
  const auto read = mandatoryKeys();
  std::set<std::string> inText;
  for (const ResourceLine &r : resourceLines())
    inText.insert(r.key);
  // The search itself must find what it looks for: one key of each kind.
  const std::set<std::string> names = keysOf(read);
  // Without this check a pattern that stopped matching would shrink the set of keys and let the
  // loop below pass with nothing to test.
  for (const char *k : {"font", "horizontalMargin", "background", "cpu",
                        "pageBandwidth", "cpuUserColor", "serial9",
                        "pressurePriority", "lmstempUsedFormat",
                        "batteryChargeColor", "RAIDdevicecount"})
    EXPECT_EQ(names.count(k), 1u) << k << " was not found in the sources";
  EXPECT_GE(names.size(), 100u);
  for (const auto &[key, file] : read)
    EXPECT_EQ(inText.count(key), 1u) << key << ", read in " << file;
}

// The eight lines written "vorkell*" are the wireless meter's own keys and
// the switch that enables it.
TEST(DefaultText, OnlyTheWirelessKeysAreBoundToTheProgramName) {
  std::set<std::string> wireless;
  for (const MeterDescriptor *row : meterDescriptors())
    if (strcmp(row->name, "wireless") == 0)
      for (const MeterKey &key : row->keys)
        wireless.insert(meterKeyName(*row, key));
  std::set<std::string> bound;
  for (const ResourceLine &r : resourceLines())
    if (r.prefix == "vorkell*")
      bound.insert(r.key);
  EXPECT_EQ(bound, wireless);
  EXPECT_EQ(bound.size(), 8u);
}

// Each value as its reader takes it.
TEST(DefaultText, ValuesParseAsTheirReadersExpect) {
  const std::set<std::string> read = keysOf(mandatoryKeys());
  std::set<std::string> switches = {"captions", "labels", "usedlabels",
                                    "transparent", "enableStipple"};
  for (const MeterDescriptor *row : meterDescriptors())
    for (const MeterKey &key : row->keys)
      if (key.kind == MeterKey::Switch)
        switches.insert(row->name);
  for (const ResourceLine &r : resourceLines()) {
    if (!read.count(r.key))
      continue;
    const char *v = r.value.c_str();
    std::string word = r.value.substr(0, r.value.find_first_of(" \t"));
    if (switches.count(r.key) || endsWith(r.key, "Decay") ||
        endsWith(r.key, "Graph")) {
      EXPECT_TRUE(strcasecmp(word.c_str(), "True") == 0 ||
                  strcasecmp(word.c_str(), "False") == 0)
          << r.key << ": " << r.value;
    } else if (endsWith(r.key, "Priority")) {
      EXPECT_GE(strtol(v, nullptr, 10), 1) << r.key << ": " << r.value;
    } else if (endsWith(r.key, "UsedFormat")) {
      EXPECT_TRUE(strcasecmp(v, "percent") == 0 || strcasecmp(v, "autoscale") == 0 ||
                  strcasecmp(v, "float") == 0)
          << r.key << ": " << r.value;
    } else if (endsWith(r.key, "Bandwidth") || endsWith(r.key, "Threshold") ||
               endsWith(r.key, "Margin") || endsWith(r.key, "Spacing") ||
               r.key == "samplesPerSec" || r.key == "graphNumCols" ||
               r.key == "RAIDdevicecount") {
      EXPECT_GT(strtod(v, nullptr), 0) << r.key << ": " << r.value;
    }
  }
}

TEST(DefaultText, ColoursAreNamesTheServerKnows) {
  Display *dpy = vk::openTestDisplay();
  Colormap map = DefaultColormap(dpy, DefaultScreen(dpy));
  const auto read = mandatoryKeys();
  std::set<std::string> colours;
  for (const auto &[key, file] : read)
    if (endsWith(key, "Color"))
      colours.insert(key);
  // Colour keys that the "Color" ending does not catch.
  for (const char *k : {"background", "foreground", "netBackground"})
    colours.insert(k);
  for (const ResourceLine &r : resourceLines()) {
    if (!colours.count(r.key))
      continue;
    XColor c;
    // The whole value is passed as the colour name, so a remark after it would fail. Parsing only
    // looks the colour up and allocates no colormap cell.
    EXPECT_TRUE(XParseColor(dpy, map, r.value.c_str(), &c)) << r.key << ": " << r.value;
  }
  XCloseDisplay(dpy);
}

TEST(DefaultText, KeysAreDistinct) {
  std::set<std::string> seen;
  for (const std::string &line : textLines()) {
    ResourceLine r;
    if (!isComment(line) && splitLine(line, r)) {
      EXPECT_TRUE(seen.insert(r.key).second) << "duplicate key " << r.key;
    }
  }
  // Comparing with the shipped count also catches lines that were skipped above because they did
  // not split.
  EXPECT_EQ(seen.size(), shippedLines(true));
}

Bool countEntry(XrmDatabase *, XrmBindingList, XrmQuarkList, XrmRepresentation *, XrmValue *,
                XPointer closure) {
  ++*(int *)closure;
  // True would end the enumeration at the first entry.
  return False;
}

TEST_F(DefaultDatabase, HoldsExactlyTheResourceLines) {
  int entries = 0;
  // Empty name and class prefixes, together with all levels, make the enumeration start at the
  // root and visit every entry.
  XrmQuark empty[] = {NULLQUARK};
  XrmEnumerateDatabase(db_, empty, empty, XrmEnumAllLevels, countEntry, (XPointer)&entries);
  EXPECT_EQ((size_t)entries, shippedLines(true)) << "the comment line must not become a resource";
}

TEST_F(DefaultDatabase, EveryLineGivesItsValueUnderTheProgramName) {
  for (const ResourceLine &r : resourceLines()) {
    const char *value = lookup("vorkell", r.key.c_str());
    ASSERT_NE(value, nullptr) << r.key;
    // Compares contents, since one side is a std::string; Xlib's parsing and splitLine must agree
    // on where the value starts and ends.
    EXPECT_EQ(value, r.value) << r.key;
  }
}

TEST_F(DefaultDatabase, WirelessKeysApplyOnlyToTheProgramName) {
  for (const ResourceLine &r : resourceLines()) {
    const char *value = lookup("othername", r.key.c_str());
    if (r.prefix == "vorkell*")
      EXPECT_EQ(value, nullptr) << r.key;
    else
      EXPECT_NE(value, nullptr) << r.key;
  }
}

// The remarks after "!" stay in the values; the readers take a leading
// number or the whole word, so the remarks must not change what they get.
TEST_F(DefaultDatabase, RemarksLeaveTheLeadingValueReadable) {
  struct Numeric {
    const char *key;
    double value;
  } numbers[] = {{"samplesPerSec", 10},        {"graphNumCols", 128},
                 {"netBandwidth", 1000000},    {"diskBandwidth", 10000000},
                 {"pageBandwidth", 120},       {"horizontalMargin", 5}};
  for (const Numeric &n : numbers) {
    const char *text = lookup("vorkell", n.key);
    ASSERT_NE(text, nullptr) << n.key;
    EXPECT_EQ(strtod(text, nullptr), n.value) << n.key;
    // Both conversions must agree, which demands plain digits: "1e6" would give strtod 1000000 but
    // strtol only 1.
    EXPECT_EQ(strtol(text, nullptr, 10), (long)n.value) << n.key;
  }
  // Six characters, so the blank that ends the word is checked as well.
  EXPECT_EQ(strncmp(lookup("vorkell", "enableStipple"), "False ", 6), 0);
}

} // namespace
