// The manual page, the README and the installed app-defaults file against
// the program itself: the built-in defaults, the option table as compiled,
// and the kernel files the meters' sources name.  A key, option or file
// added without its documentation fails here, by name.

#include "app/appdefaults.h"
#include "app/metertable.h"
#include "x11/xwin.h"
#include "support/harness.h"
#include "x11/Xrm.h"

#include <X11/Xresource.h>

#include <dirent.h>
#include <map>
#include <regex>
#include <set>
#include <sstream>

namespace {

// The tests read the manual page, the README and the sources from this tree when they run, so it
// must still be there then.
const std::string kSource = VORKELL_SOURCE_DIR;

// The whole line is kept beside the value because the template test needs the remark that the
// value has lost.
struct Default {
  std::string key;
  std::string value; // as the program reads it, the remark after '!' cut off
  std::string line;
};

std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t");
  // A string of nothing but blanks has no first character to cut from, so it ends here as an empty
  // string.
  if (a == std::string::npos)
    return "";
  size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

std::vector<std::string> lines(const std::string &text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  // A final newline adds no empty last line, and a last line without a newline still counts.
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

// Works on the text rather than through Xlib, so that remarks can be told from values:
// "*samplesPerSec: 10    ! not yet supported" gives the key samplesPerSec and the value "10". The
// order of the text is kept.
std::vector<Default> defaults() {
  std::vector<Default> out;
  for (const std::string &line : lines(defaultResourceText())) {
    size_t star = line.find('*'), colon = line.find(':');
    if (trim(line).rfind("!", 0) == 0 || star == std::string::npos ||
        colon == std::string::npos)
      continue;
    std::string value = line.substr(colon + 1);
    // Without a '!' the search gives npos and substr keeps the whole rest of the line.
    value = trim(value.substr(0, value.find('!')));
    out.push_back({line.substr(star + 1, colon - star - 1), value, line});
  }
  return out;
}

std::vector<std::string> tableOptions() {
  std::vector<std::string> out;
  for (const XrmOptionDescRec &option : commandLineOptions())
    out.push_back(option.option);
  return out;
}

// ---- reading the roff source -------------------------------------------

std::string manPage() { return vk::readFile(kSource + "/vorkell.1"); }

// The source lines of one section, from ".SH NAME" to the next ".SH".
std::vector<std::string> section(const std::string &page, const std::string &name) {
  // Lines starting with .SS stay in the result, which the check of the unread keys relies on to
  // find its subsection. A name that the page lacks gives an empty list, not an error.
  std::vector<std::string> out;
  bool in = false;
  for (const std::string &line : lines(page)) {
    if (line.rfind(".SH", 0) == 0) {
      std::string title = trim(line.substr(3));
      // Titles of several words may be quoted in roff, and callers pass them without the quotes.
      if (title.size() >= 2 && title.front() == '"')
        title = title.substr(1, title.size() - 2);
      in = title == name;
      continue;
    }
    if (in)
      out.push_back(line);
  }
  return out;
}

// The arguments of a macro line, quotes honoured, "\-" read as "-".
std::vector<std::string> macroArgs(const std::string &line) {
  // Blanks inside quotes survive: .BR cpu " (True)" gives "cpu" and " (True)", with the leading
  // blank that tags() needs to recognise a default. A line with no blank after the macro gives no
  // arguments.
  std::vector<std::string> args;
  size_t i = line.find(' ');
  while (i != std::string::npos && i < line.size()) {
    while (i < line.size() && line[i] == ' ')
      i++;
    if (i >= line.size())
      break;
    std::string arg;
    if (line[i] == '"') {
      // An unclosed quote takes the rest of the line. The index then becomes npos, which ends the
      // loop, just as it does after an unquoted last word.
      size_t end = line.find('"', i + 1);
      arg = line.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
      i = end == std::string::npos ? end : end + 1;
    } else {
      size_t end = line.find(' ', i);
      arg = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
      i = end;
    }
    // Roff spells a minus sign as "\-", so an option must be turned back into plain characters
    // before it can equal the one in the table.
    args.push_back(std::regex_replace(arg, std::regex(R"(\\-)"), "-"));
  }
  return args;
}

// An entry tag: the bold words of the line after .TP or .TQ, and the
// default in parentheses that may end it.
struct Tag {
  std::vector<std::string> bold;
  std::string defaultValue;
  // Tells an entry that shows an empty default, " ()", from one that shows none.
  bool hasDefault = false;
};

// Each .TP or .TQ looks one line ahead. The loop bound is written as i + 1 < size so that an empty
// section does not wrap round below zero and a .TP on the last line has nothing read after it.
std::vector<Tag> tags(const std::vector<std::string> &src) {
  std::vector<Tag> out;
  for (size_t i = 0; i + 1 < src.size(); i++) {
    if (src[i] != ".TP" && src[i] != ".TQ")
      continue;
    const std::string &line = src[i + 1];
    std::string macro = line.substr(0, line.find(' '));
    // A tag set with another macro yields no entry, so its key or option counts as undocumented in
    // the tests below.
    if (macro != ".B" && macro != ".BR" && macro != ".BI")
      continue;
    Tag t;
    std::vector<std::string> args = macroArgs(line);
    for (size_t a = 0; a < args.size(); a++) {
      // .B sets all its arguments in bold, while .BR and .BI alternate and start with bold, which
      // puts the bold words at even places. For .BR a ", " b " (5)" the words are a and b, and
      // both share the default 5.
      if (macro == ".B" || a % 2 == 0) {
        t.bold.push_back(args[a]);
      } else {
        std::smatch m;
        // The match must cover the whole argument, leading blank included, so a separator such as
        // ", " is passed over.
        if (std::regex_match(args[a], m, std::regex(R"( \((.*)\))"))) {
          t.defaultValue = m[1];
          t.hasDefault = true;
        }
      }
    }
    out.push_back(t);
  }
  return out;
}

// The text of a section with fonts and escapes taken out.
std::string plainText(const std::vector<std::string> &src) {
  // Removing the font changes joins up a path that is set partly in another font, so that a plain
  // search finds it. Macro names such as .B stay in the text, and so do the newlines, which
  // resourceLineKeys() accepts as the blank before a key.
  std::string out;
  for (const std::string &line : src)
    out += line + "\n";
  out = std::regex_replace(out, std::regex(R"(\\f[BIRP])"), "");
  out = std::regex_replace(out, std::regex(R"(\\-)"), "-");
  out = std::regex_replace(out, std::regex(R"(\\\|)"), "");
  return out;
}

// ---- the manual page ---------------------------------------------------

TEST(ManualPage, EveryDefaultKeyHasAnEntryWithItsDefault) {
  // Goes from the defaults to the page; the next test goes the other way. Both are needed, as
  // neither alone notices an entry left behind after its key has gone.
  std::vector<Tag> entries = tags(section(manPage(), "RESOURCES"));
  for (const Default &d : defaults()) {
    bool named = false, right = false;
    std::string shown;
    for (const Tag &t : entries) {
      for (const std::string &b : t.bold)
        if (b == d.key) {
          named = true;
          shown = t.defaultValue;
          // Once true it stays true: a key may stand in several entries, and one with the right
          // default is enough. The message shows the default of the last entry seen.
          right = right || (t.hasDefault && t.defaultValue == d.value);
        }
    }
    EXPECT_TRUE(named) << "RESOURCES has no entry for '" << d.key << "' (" << d.line << ")";
    // A key with no entry is reported once, without a second failure about its value.
    if (named) {
      EXPECT_TRUE(right) << "the entry of '" << d.key << "' gives (" << shown
                         << ") but the default is (" << d.value << ")";
    }
  }
}

TEST(ManualPage, NamesNoDefaultTheProgramDoesNotHave) {
  std::map<std::string, std::string> known;
  for (const Default &d : defaults())
    known[d.key] = d.value;
  // Only tags that show a default are checked. A key read without a built-in line, such as title,
  // may therefore have an entry as long as it gives no value in parentheses.
  for (const Tag &t : tags(section(manPage(), "RESOURCES")))
    if (t.hasDefault) {
      for (const std::string &b : t.bold)
        EXPECT_TRUE(known.count(b)) << "'" << b << " (" << t.defaultValue
                                    << ")' is not a key of the built-in defaults";
    }
}

TEST(ManualPage, EveryOptionOfTheTableIsAnEntryUnderOptions) {
  std::set<std::string> documented;
  // Every bold word counts, so two spellings of an option can share one tag.
  for (const Tag &t : tags(section(manPage(), "OPTIONS")))
    documented.insert(t.bold.begin(), t.bold.end());
  for (const std::string &option : tableOptions())
    EXPECT_TRUE(documented.count(option)) << "OPTIONS has no entry for '" << option << "'";
  // These are required by name, whether or not the table holds them.
  for (const char *other : {"-name", "-v", "-version", "--version", "-help", "-h", "--help"})
    EXPECT_TRUE(documented.count(other)) << "OPTIONS has no entry for '" << other << "'";
}

// Every path under /proc or /sys written in a meter's source.
std::set<std::string> kernelPathsInSources() {
  std::set<std::string> paths;
  // The literal must run to its closing quote without a '%', so "/proc/stat" is taken but a format
  // such as "/proc/%d/stat" is not matched at all.
  const std::regex literal(R"re("(/(?:proc|sys)/[^"%]*)")re");
  for (const char *dir : {"meters", "source", "source/kernel", "source/host", "app"}) {
    // A directory that does not open is passed over in silence; the caller's check for /proc/stat
    // is what notices a wrong source path.
    DIR *d = opendir((kSource + "/" + dir).c_str());
    if (!d)
      continue;
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      // The length test comes first because substr would throw on a start before the name's
      // beginning; it also drops "." and "..".
      if (name.size() < 3 || (name.substr(name.size() - 3) != ".cc" &&
                              name.substr(name.size() - 2) != ".h"))
        continue;
      std::string text = vk::readFile(kSource + "/" + dir + "/" + name);
      for (std::sregex_iterator m(text.begin(), text.end(), literal), end; m != end; ++m)
        paths.insert((*m)[1]);
    }
    closedir(d);
  }
  return paths;
}

TEST(ManualPage, FilesNamesEveryKernelFileTheMetersRead) {
  std::set<std::string> paths = kernelPathsInSources();
  // Without this an empty set would let the loop below pass with nothing checked.
  ASSERT_TRUE(paths.count("/proc/stat")) << "the sources were not found under " << kSource;
  // The search is for substrings, so a directory such as "/sys/class/" counts as named when the
  // section gives a longer path below it.
  std::string files = plainText(section(manPage(), "FILES"));
  for (const std::string &p : paths)
    EXPECT_NE(files.find(p), std::string::npos) << "FILES does not name " << p;
  for (const char *p : {"/etc/X11/app-defaults/Vorkell", "~/.Xdefaults", "/dev/ttyS0"})
    EXPECT_NE(files.find(p), std::string::npos) << "FILES does not name " << p;
}

TEST(ManualPage, HasTheSectionsOfAnXProgramsPage) {
  std::string page = manPage();
  // A header with no lines under it fails just like a missing one, since section() returns an
  // empty list for both.
  for (const char *name : {"NAME", "SYNOPSIS", "DESCRIPTION", "OPTIONS", "RESOURCES", "FILES",
                           "ENVIRONMENT", "EXIT STATUS", "EXAMPLES", "SEE ALSO"})
    EXPECT_FALSE(section(page, name).empty()) << "no section " << name;
  std::string env = plainText(section(page, "ENVIRONMENT"));
  for (const char *var : {"DISPLAY", "XENVIRONMENT", "XAPPLRESDIR", "HOME"})
    EXPECT_NE(env.find(var), std::string::npos) << var;
}

// ---- resource names in examples -----------------------------------------

// Keys the program reads without a line in the built-in defaults.
bool isOptionalKey(const std::string &key) {
  // A new key that the program reads but the defaults lack must be added here, or an example that
  // uses it fails. The numbered names need their digits: lmstemp1 and lmstempLabel1 pass, lmstemp
  // alone does not.
  return key == "title" || key == "pixmapName" || key == "lmstempHighest" ||
         key == "windowType" || key == "windowHints" || key == "host" ||
         key == "hostSamplesPerSec" || key == "hostTimeout" || key == "hostCAFile" ||
         key == "prometheus" || key == "prometheusTokenFile" || key.rfind("fleet", 0) == 0 ||
         std::regex_match(key, std::regex("lmstemp(Label)?[0-9]+"));
}

// The keys of every "name*key:" or "*key:" in a text.
std::vector<std::string> resourceLineKeys(const std::string &text) {
  std::vector<std::string> keys;
  // The name before the star may be absent, and the whole must follow a blank, a quote, a
  // backquote or the start of the text. So 'vorkell*title: x' gives title, and a star in the
  // middle of other text is mostly left alone.
  const std::regex line(R"((?:^|[\s'`])[A-Za-z]*\*([A-Za-z0-9_]+):)");
  for (std::sregex_iterator m(text.begin(), text.end(), line), end; m != end; ++m)
    keys.push_back((*m)[1]);
  return keys;
}

void expectKeysExist(const std::string &where, const std::vector<std::string> &keys) {
  std::set<std::string> known;
  for (const Default &d : defaults())
    known.insert(d.key);
  for (const std::string &k : keys)
    EXPECT_TRUE(known.count(k) || isOptionalKey(k))
        << where << " names the resource '" << k << "', which the program does not read";
}

TEST(ResourceNames, ExamplesOfTheManualPageExist) {
  std::vector<std::string> keys =
      resourceLineKeys(plainText(section(manPage(), "EXAMPLES")));
  // A lower bound, so that a section or pattern that finds nothing cannot pass as correct.
  EXPECT_GE(keys.size(), 5u);
  expectKeysExist("EXAMPLES", keys);
}

TEST(ResourceNames, TheReadmeNamesOnlyResourcesThatExist) {
  std::string readme = vk::readFile(kSource + "/README.md");
  std::vector<std::string> keys = resourceLineKeys(readme);
  EXPECT_GE(keys.size(), 3u);
  expectKeysExist("README.md", keys);
  // Options written in backquotes, too.
  std::set<std::string> options;
  for (const std::string &o : tableOptions())
    options.insert(o);
  // The same names that the test of OPTIONS asks for by hand; a change to one list belongs in the
  // other too.
  options.insert({"-name", "-v", "-version", "--version", "-help", "-h", "--help"});
  // The closing backquote must follow the letters directly, so `-host` is checked but an option
  // quoted together with its argument is not.
  const std::regex quoted(R"(`([-+][-A-Za-z]+)`)");
  for (std::sregex_iterator m(readme.begin(), readme.end(), quoted), end; m != end; ++m)
    EXPECT_TRUE(options.count((*m)[1])) << "README.md names the option " << (*m)[1];
}

// ---- formatting ------------------------------------------------------------

TEST(ManualPage, FormatsWithoutWarnings) {
  if (system("command -v groff >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs groff";
  // -ww turns on all warnings and -z drops the formatted page, so what is left to print is a
  // complaint. The streams are checked as well as the status because groff can warn and still exit
  // with 0.
  vk::RunResult r = vk::runToEnd({"groff", "-man", "-ww", "-z", kSource + "/vorkell.1"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.out, "");
}

TEST(ManualPage, FitsATerminalOf80Columns) {
  if (system("command -v man >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs man (man-db)";
  // MANWIDTH fixes the width whatever terminal runs the test, cat keeps a pager from waiting for a
  // key, and the UTF-8 locale gives the encoding that the character count below assumes.
  vk::RunResult r = vk::runToEnd({"man", "-l", kSource + "/vorkell.1"},
                                 {"MANWIDTH=80", "MAN_KEEP_FORMATTING=", "MANPAGER=cat",
                                  "PAGER=cat", "LC_ALL=C.UTF-8"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");
  // Empty output would satisfy the width check, so a heading must be there first.
  EXPECT_NE(r.out.find("RESOURCES"), std::string::npos);
  int number = 0;
  for (const std::string &line : lines(r.out)) {
    number++;
    // Count characters, not bytes: the page has a few typographic ones.
    size_t width = 0;
    // In UTF-8 the bytes after the first of a character have the form 10xxxxxx and are not
    // counted. An en dash, E2 80 93, adds 1: only E2 gives something other than 0x80 under the
    // mask.
    for (unsigned char c : line)
      width += (c & 0xC0) != 0x80;
    EXPECT_LE(width, 80u) << "line " << number << ": " << line;
  }
}

// ---- the app-defaults template -------------------------------------------

Bool countEntry(XrmDatabase *, XrmBindingList, XrmQuarkList, XrmRepresentation *,
                XrmValue *, XPointer closure) {
  ++*(int *)closure;
  // True would end the enumeration at the first entry; False lets it go on, so the count covers
  // them all.
  return False;
}

// The value a resource text gives a key, as the program would read it.
std::string valueIn(const std::string &text, const std::string &key, bool *found) {
  XrmInitialize();
  XrmDatabase db = XrmGetStringDatabase(text.c_str());
  // Xlib matches on a full name and a full class with equal numbers of parts. Under this name both
  // "*key" and "vorkell*key" lines apply.
  std::string name = "vorkell." + key, cls = "Vorkell." + key;
  char *type = nullptr;
  XrmValue value;
  *found = db && XrmGetResource(db, name.c_str(), cls.c_str(), &type, &value) && value.addr;
  // The value's address points into the database, so it is copied before the database is
  // destroyed. An empty result is ambiguous by itself; the found flag tells a missing key from an
  // empty value.
  std::string out = *found ? std::string(value.addr) : "";
  XrmDestroyDatabase(db);
  return out;
}

// The template's lines from the header of the keys nothing reads on.
size_t unreadSectionStart(const std::vector<std::string> &out) {
  for (size_t i = 0; i < out.size(); i++)
    if (out[i].find("Keys that nothing reads") != std::string::npos)
      return i;
  // Without the header the result is one past the last line, which callers can test against the
  // size.
  return out.size();
}

TEST(AppDefaultsTemplate, IsTheBuiltInDefaultsCommentedOut) {
  std::string built = vk::readFile(VORKELL_APPDEFAULTS);
  // The rest of the test reads the file on disk, so that file is first held against what the
  // program generates now.
  EXPECT_EQ(built, appDefaultsTemplate()) << "the build's " VORKELL_APPDEFAULTS " is stale";
  std::vector<std::string> out = lines(built);

  // Only comments: installed as it is, it sets nothing.
  for (size_t i = 0; i < out.size(); i++)
    EXPECT_EQ(out[i].rfind("!", 0), 0u) << "line " << i + 1 << ": " << out[i];
  XrmInitialize();
  XrmDatabase db = XrmGetFileDatabase(VORKELL_APPDEFAULTS);
  int entries = 0;
  // Empty name and class lists stand for the root, and with XrmEnumAllLevels the walk covers the
  // whole database. If Xlib returns no database at all, the count stays 0, which is equally right.
  XrmQuark empty[] = {NULLQUARK};
  if (db)
    XrmEnumerateDatabase(db, empty, empty, XrmEnumAllLevels, countEntry, (XPointer)&entries);
  EXPECT_EQ(entries, 0);
  XrmDestroyDatabase(db);

  // Every default once, as a line that gives exactly its value when its '!'
  // is taken away, with the remark of the built-in line, if any, on the
  // comment line right above it.
  for (const Default &d : defaults()) {
    int seen = 0;
    for (size_t i = 0; i < out.size(); i++) {
      // The colon is part of the match, so cpu does not also find the line of cpuUserColor. Both
      // bindings are tried because some defaults are bound to the program's name.
      if (out[i].rfind("!*" + d.key + ":", 0) != 0 &&
          out[i].rfind("!vorkell*" + d.key + ":", 0) != 0)
        continue;
      seen++;
      bool found = false;
      // Dropping the first character is what a user does to enable the line. Xlib keeps whatever
      // follows the value, so a remark or blanks left at the end would make this differ.
      EXPECT_EQ(valueIn(out[i].substr(1), d.key, &found), d.value) << out[i];
      EXPECT_TRUE(found) << out[i];
      size_t bang = d.line.find('!', d.line.find(':'));
      if (bang != std::string::npos) {
        // A null result means that the template has no wording of its own for this key and repeats
        // the built-in remark.
        const char *corrected = templateRemark(d.key);
        std::string remark = corrected ? corrected : trim(d.line.substr(bang + 1));
        bool above = false;
        // Climbs from the line until the remark is found or another setting is reached, so a
        // remark that belongs to an earlier key does not count. Other comment lines may stand in
        // between.
        for (size_t j = i; j > 0 && out[j - 1].rfind("!*", 0) != 0 &&
                           out[j - 1].rfind("!vorkell*", 0) != 0 && !above;
             j--)
          above = out[j - 1] == "! " + remark;
        EXPECT_TRUE(above) << "the remark '" << remark << "' is not above " << out[i];
      }
    }
    // A key left out gives 0 and a repeated one 2 or more.
    EXPECT_EQ(seen, 1) << d.key;
  }
}

// The built-in line of samplesPerSec keeps its old remark; the template,
// which people read, says what the key does.
TEST(AppDefaultsTemplate, TheSamplingRateIsNotCalledUnsupported) {
  EXPECT_NE(std::string(defaultResourceText()).find("10    ! not yet supported\n"),
            std::string::npos);
  std::string text = appDefaultsTemplate();
  EXPECT_EQ(text.find("not yet supported"), std::string::npos);
  // The newline in the pattern ties the match to the start of a line, and makes the position that
  // of the newline ending the remark above.
  size_t at = text.find("\n!*samplesPerSec:");
  ASSERT_NE(at, std::string::npos);
  // Starts one before that newline, or it would find the same one again. In "a\n!
  // r\n!*samplesPerSec:" the two newlines are at 5 and 1, and the 3 characters from 2 on are "!
  // r".
  size_t above = text.rfind('\n', at - 1);
  ASSERT_NE(above, std::string::npos);
  EXPECT_EQ(text.substr(above + 1, at - above - 1),
            "! how many times a second the meters are sampled (up to 1000)");
}

TEST(AppDefaultsTemplate, AnUncommentedLineDoesWhatItsRemarkSays) {
  std::string text = appDefaultsTemplate();
  const std::string line = "!*enableStipple:";
  size_t at = text.find(line);
  ASSERT_NE(at, std::string::npos);
  // The remark is right above: "Change to true ...".
  EXPECT_NE(text.rfind("! Change to true", at), std::string::npos);
  size_t end = text.find('\n', at);
  // Begins one past the '!' and stops before the newline, leaving the bare resource line.
  std::string edited = text.substr(at + 1, end - at - 1);
  // Relies on the default being spelt "False". With another spelling find gives npos and replace
  // throws, which fails the test.
  edited.replace(edited.find("False"), 5, "True");
  bool found = false;
  EXPECT_TRUE(isTrueValue(valueIn(edited, "enableStipple", &found).c_str())) << edited;
  EXPECT_TRUE(found);
}

// Which keys no code reads is worked out by looking for each in the
// sources: the list of the template, the man page's and the sources agree.
TEST(AppDefaultsTemplate, KeysThatNothingReadsComeLastAndNothingReadsThem) {
  // The array ends with a null pointer, so it can grow without a count to keep in step.
  std::set<std::string> listed;
  for (const char *const *k = unreadDefaultKeys; *k; k++)
    listed.insert(*k);

  std::vector<std::string> out = lines(appDefaultsTemplate());
  size_t start = unreadSectionStart(out);
  ASSERT_LT(start, out.size()) << "no section of the keys nothing reads";
  EXPECT_NE(out[start + 1].find("no effect"), std::string::npos) << out[start + 1];
  std::set<std::string> inSection;
  for (size_t i = 0; i < out.size(); i++) {
    size_t star = out[i].find('*'), colon = out[i].find(':');
    // Prose lines have a blank after the '!', settings do not. That difference is all that keeps a
    // sentence containing a star and a colon from being taken for a key.
    if (out[i].rfind("! ", 0) == 0 || star == std::string::npos || colon == std::string::npos)
      continue;
    std::string key = out[i].substr(star + 1, colon - star - 1);
    // Checks both directions at once: a listed key above the header fails, and so does an unlisted
    // one below it.
    EXPECT_EQ(i > start, listed.count(key) == 1) << out[i];
    if (i > start)
      inSection.insert(key);
  }
  // The loop sees only keys that are in the template; this comparison catches a listed key that is
  // missing from it.
  EXPECT_EQ(inSection, listed);

  std::set<std::string> inManual;
  {
    std::vector<std::string> src = section(manPage(), "RESOURCES");
    bool in = false;
    std::vector<std::string> sub;
    for (const std::string &l : src) {
      // Each .SS line decides anew, so collecting stops at the next subsection.
      if (l.rfind(".SS", 0) == 0)
        in = l.find("Keys that nothing reads") != std::string::npos;
      else if (in)
        sub.push_back(l);
    }
    for (const Tag &t : tags(sub))
      for (const std::string &b : t.bold)
        if (b != ", ")
          inManual.insert(b);
  }
  EXPECT_EQ(inManual, listed) << "the manual page's keys that nothing reads";

  // No source names one of them as a resource to read.
  for (const char *dir : {"app", "x11", "draw", "meters", "source", "source/kernel", "source/host", "util"}) {
    DIR *d = opendir((kSource + "/" + dir).c_str());
    // Here an unreadable directory must fail, since skipping it would look the same as finding no
    // reader.
    ASSERT_TRUE(d) << dir;
    while (dirent *e = readdir(d)) {
      std::string name = e->d_name;
      if (name == "metertable.cc" || name == "appdefaults.cc" || name.size() < 3)
        continue;
      std::string text = vk::readFile(kSource + "/" + dir + "/" + name);
      // A meter's descriptor keeps its unread keys' default lines.
      text = std::regex_replace(text, std::regex(R"re(unreadColourKey\("\w+")re"), "");
      // The quotes on both sides keep a listed key from matching inside a longer one. Any quoted
      // use counts, not just a lookup, so an unrelated literal with the same spelling fails here
      // too.
      for (const std::string &k : listed)
        EXPECT_EQ(text.find("\"" + k + "\""), std::string::npos)
            << dir << "/" << name << " reads " << k;
    }
    closedir(d);
  }
}

TEST(ManualPage, LintsCleanWithMandoc) {
  if (system("command -v mandoc >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "needs mandoc";
  // With -Tlint mandoc prints its findings instead of the page, so even a minor style message
  // makes the output non-empty and fails the test.
  vk::RunResult r = vk::runToEnd({"mandoc", "-Tlint", kSource + "/vorkell.1"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
}

} // namespace

namespace {

// What the package's description and the desktop entry's comment call
// each meter; a meter added without a word here fails by name.
const std::map<std::string, std::string> kMeterWords = {
    {"load", "load"},         {"cpu", "processor"},       {"mem", "memory"},
    {"swap", "swap"},         {"page", "paging"},         {"net", "network"},
    {"disk", "disk"},         {"serial", "serial-port"},  {"interrupts", "interrupt"},
    {"battery", "battery"},   {"wireless", "wireless"},   {"RAID", "RAID"},
    {"lmstemp", "temperature"}, {"pressure", "pressure"}, {"freq", "clock"},
    {"gpu", "graphics card"}, {"power", "power"},         {"fan", "fan"},
    {"cgroup", "cgroup"}};

std::string lowered(std::string s) {
  for (char &c : s)
    c = (char)tolower((unsigned char)c);
  return s;
}

} // namespace

TEST(PackageTexts, TheDescriptionAndTheDesktopEntryNameEveryMeterAndTheHost) {
  const std::string cmake = vk::readFile(kSource + "/CMakeLists.txt");
  const std::string start = "set(CPACK_DEBIAN_PACKAGE_DESCRIPTION \"";
  size_t a = cmake.find(start);
  ASSERT_NE(a, std::string::npos);
  // Moves past the opening text; the description then runs up to the first quote followed by a
  // parenthesis.
  a += start.size();
  const std::string description = cmake.substr(a, cmake.find("\")", a) - a);
  std::string comment;
  for (const std::string &line : lines(vk::readFile(kSource + "/data/vorkell.desktop")))
    if (line.rfind("Comment=", 0) == 0)
      comment = line.substr(8);
  ASSERT_FALSE(comment.empty());
  for (const MeterDescriptor *d : meterDescriptors()) {
    if (!d->make)
      continue; // accepted, and makes nothing
    auto word = kMeterWords.find(d->name);
    // Stops the test here, because the iterator is dereferenced just below.
    ASSERT_NE(word, kMeterWords.end()) << "no word for the meter " << d->name;
    // Both sides are lowered, so RAID matches in any case, and a word also counts inside a longer
    // one.
    EXPECT_NE(lowered(description).find(lowered(word->second)), std::string::npos)
        << "the package's description lacks " << word->second;
    EXPECT_NE(lowered(comment).find(lowered(word->second)), std::string::npos)
        << "the desktop entry's comment lacks " << word->second;
  }
  EXPECT_NE(description.find("-host"), std::string::npos);
  EXPECT_NE(comment.find("-host"), std::string::npos);
}
