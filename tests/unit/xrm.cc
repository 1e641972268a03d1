// The resource database: class names, the display option, the order of the
// resource sources and the command-line option table.  The database may be
// merged once per process, so every merge below runs in a child process.

#include <gtest/gtest.h>

#include "support/harness.h"
#include "app/metertable.h"
#include "x11/Xrm.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <cstring>
#include <deque>
#include <iostream>

namespace {

// An argument vector that Xlib may shorten in place.
class Args {
public:
  // The words are copied before a pointer to any of them is taken. The pointers lead into this
  // object's own strings, so they are valid only while the Args lives and strings_ is not resized.
  explicit Args(const std::vector<std::string> &args) : strings_(args) {
    for (std::string &s : strings_)
      ptrs_.push_back(&s[0]);
    // As in a real argument vector, a null follows the last word, so ptrs_ is one longer than
    // argc() says.
    ptrs_.push_back(nullptr);
  }
  // Counts the words given at construction and does not follow a later shortening by Xlib. The
  // tests copy it into a local int, which the merge then updates.
  int argc() const { return (int)strings_.size(); }
  char **argv() { return ptrs_.data(); }

private:
  std::vector<std::string> strings_;
  std::vector<char *> ptrs_;
};

// ---- class names -----------------------------------------------------------

struct ClassCase {
  const char *word;
  const char *klass;
};

// A leading x in either case also raises the letter after it, so "Xclock" becomes "XClock", while
// "ax" only becomes "Ax". A digit has no upper case and "9lives" comes back as it was.
TEST(XrmClassName, FirstLetterUpperAndSecondAfterAnX) {
  const ClassCase cases[] = {
      {"vorkell", "Vorkell"}, {"xterm", "XTerm"}, {"x", "X"},
      {"", ""},               {"Xclock", "XClock"}, {"xTerm", "XTerm"},
      {"9lives", "9lives"},   {"ax", "Ax"},
  };
  for (const ClassCase &c : cases) {
    EXPECT_EQ(Xrm::makeClassName(c.word), c.klass) << "word '" << c.word << "'";
    // The constructor must derive the class from the word by the same rule, and must take the
    // instance name as given, with no change of case.
    Xrm xrm(c.word, "inst");
    EXPECT_STREQ(xrm.className(), c.klass) << "word '" << c.word << "'";
    EXPECT_STREQ(xrm.instanceName(), "inst");
  }
}

TEST(XrmClassName, LongWordIsCutAt255) {
  std::string word(300, 'y');
  // One raised letter and 254 more make 255 characters; the other 45 of the 300 are dropped.
  EXPECT_EQ(Xrm::makeClassName(word.c_str()), "Y" + std::string(254, 'y'));
}

// Only the class is derived anew, here "XOsd" from "xosd". The instance name given to the
// constructor has to survive.
TEST(XrmClassName, InitClassNameReplacesTheClass) {
  Xrm xrm("vorkell", "vorkell");
  xrm.initClassName("xosd");
  EXPECT_STREQ(xrm.className(), "XOsd");
  EXPECT_STREQ(xrm.instanceName(), "vorkell");
}

// ---- the display option ----------------------------------------------------

struct DisplayCase {
  std::vector<std::string> args;
  const char *display;
};

// The option must match as a whole word, case aside: neither "-displa" nor "-displayfoo" counts. A
// following word that starts with '-' or '+' is not taken as a name, so "-display -display :5"
// skips the first option and yields ":5" from the second. With no usable name the result is an
// empty string, not null.
TEST(XrmDisplayName, FirstDisplayOptionInAnyCaseSelectsTheNextWord) {
  const DisplayCase cases[] = {
      {{"vorkell", "-display", ":5"}, ":5"},
      {{"vorkell", "-DISPLAY", ":5"}, ":5"},
      {{"vorkell", "-Display", "host:3.1"}, "host:3.1"},
      {{"vorkell", "-display", ":5", "-display", ":6"}, ":5"},
      {{"vorkell", "-cpu", "-DiSpLaY", ":7", "-display", ":6"}, ":7"},
      {{"vorkell", "-display"}, ""},
      {{"vorkell", "-displayfoo", ":5"}, ""},
      {{"vorkell", "-displa", ":5"}, ""},
      {{"vorkell", "display", ":5"}, ""},
      {{"vorkell"}, ""},
      {{"-display", ":8"}, ":8"}, // the scan starts at the program word
      // an option is no display name: the next -display gives one
      {{"vorkell", "-display", "-display", ":5"}, ":5"},
      {{"vorkell", "-display", "-cpu"}, ""},
      {{"vorkell", "-display", "+net", "-display", ":5"}, ":5"},
  };
  for (const DisplayCase &c : cases) {
    Args a(c.args);
    // No merge and no connection come first: the display name has to be found before there is a
    // display to read resources from.
    Xrm xrm("vorkell", "vorkell");
    std::string shown;
    // Joined only for the failure message, to tell which row failed.
    for (const std::string &s : c.args)
      shown += s + " ";
    EXPECT_STREQ(xrm.getDisplayName(a.argc(), a.argv()), c.display) << shown;
  }
}

TEST(XrmDisplayName, EmptyWhenThereIsNoArgumentVectorEntry) {
  Xrm xrm("vorkell", "vorkell");
  // With a count of 0 the only entry is the closing null, so the scan must not read a word from
  // it.
  char *argv[] = {nullptr};
  EXPECT_STREQ(xrm.getDisplayName(0, argv), "");
}

// ---- merging ---------------------------------------------------------------

TEST(XrmMerge, SecondMergeIsFatal) {
  vk::isolateEnvironment();
  const std::string display = vk::testDisplay();
  // The block runs in a child, so the merge it uses up is not charged to the test process. If the
  // second merge returned, the extra line on stderr and the exit status 0 would both fail the
  // expectation. The pattern is anchored at both ends, so any other output fails it too.
  EXPECT_EXIT(
      {
        Display *dpy = XOpenDisplay(display.c_str());
        Args a({"vorkell"});
        int argc = a.argc();
        Xrm first("vorkell", "vorkell");
        first.loadAndMergeResources(argc, a.argv(), dpy, resourceVocabulary());
        Xrm second("vorkell", "vorkell");
        second.loadAndMergeResources(argc, a.argv(), dpy, resourceVocabulary());
        std::cerr << "second merge came back\n";
        exit(0);
      },
      testing::ExitedWithCode(255),
      "^Error:  Xrm:loadAndMergeResources\\(\\) called twice!\n$");
}

// Where a resource line comes from in one precedence case.
struct Sources {
  // An empty text means that the source is absent: lookUp() then writes no file, deletes the
  // property or unsets the variable.
  std::string appDefaults; // the XAPPLRESDIR file
  std::string server;      // RESOURCE_MANAGER
  std::string screen;      // SCREEN_RESOURCES
  std::string xdefaults;   // $HOME/.Xdefaults
  std::string environment; // the XENVIRONMENT file
  std::vector<std::string> args;
  // The instance name handed to Xrm. The program word stays "vorkell" whatever is set here, which
  // lets a case tell the two names apart.
  std::string instance = "vorkell";

  // Each setter returns the object itself, so that a table row can name just the sources it needs
  // in one expression, as in Sources().app(...).home(...).
  Sources &app(const std::string &t) { appDefaults = t; return *this; }
  Sources &srv(const std::string &t) { server = t; return *this; }
  Sources &scr(const std::string &t) { screen = t; return *this; }
  Sources &home(const std::string &t) { xdefaults = t; return *this; }
  Sources &env(const std::string &t) { environment = t; return *this; }
  Sources &cmd(const std::vector<std::string> &a) { args = a; return *this; }
  Sources &name(const std::string &n) { instance = n; return *this; }
};

struct PrecedenceCase {
  const char *what;
  Sources sources;
  const char *resource;
  const char *expected; // nullptr: not found
};

void setRootProperty(Display *dpy, const char *name, const std::string &text) {
  // False lets the server create the atom if no client has used the name yet.
  Atom prop = XInternAtom(dpy, name, False);
  // Empty text removes the property altogether, so a test can leave the root window without one
  // rather than with an empty one.
  if (text.empty())
    XDeleteProperty(dpy, DefaultRootWindow(dpy), prop);
  else
    XChangeProperty(dpy, DefaultRootWindow(dpy), prop, XA_STRING, 8,
                    PropModeReplace, (const unsigned char *)text.data(),
                    (int)text.size());
  // Waits until the server has handled the change. Another connection opened after this returns
  // sees the new text; without the wait it could be opened first and read the old one.
  XSync(dpy, False);
}

// A reload merges into a new database after the first merge: allowed, it
// sees the server's resources as they are now (Xlib keeps the text it found
// when the display was opened), and the command line applies again.  The
// guard against a second first merge stays.
TEST(XrmMerge, AReloadMergesAgainWithTheServersResourcesOfNow) {
  vk::isolateEnvironment();
  const std::string display = vk::testDisplay();
  // Two connections are needed: dpy changes the property, while app is opened when it says red and
  // keeps that text. Blue in the second database therefore shows that the reload asked the server
  // again. The first database must still answer red afterwards. The count of 1 shows that "-title
  // given" was taken out of the second vector, and the third Xrm runs into the guard.
  EXPECT_EXIT(
      {
        Display *dpy = XOpenDisplay(display.c_str());
        setRootProperty(dpy, "RESOURCE_MANAGER", "vorkell*background: red\n");
        Display *app = XOpenDisplay(display.c_str());
        Args a({"vorkell", "-title", "given"});
        int argc = a.argc();
        Xrm first("vorkell", "vorkell");
        first.loadAndMergeResources(argc, a.argv(), app, resourceVocabulary());
        setRootProperty(dpy, "RESOURCE_MANAGER", "vorkell*background: blue\n");
        Args again({"vorkell", "-title", "given"});
        int againArgc = again.argc();
        Xrm second("vorkell", "vorkell");
        second.reloadResources(againArgc, again.argv(), app, resourceVocabulary());
        setRootProperty(dpy, "RESOURCE_MANAGER", "");
        std::cerr << first.getResource("background") << " "
                  << second.getResource("background") << " "
                  << second.getResource("title") << " " << againArgc << "\n";
        Xrm third("vorkell", "vorkell");
        third.loadAndMergeResources(argc, a.argv(), app, resourceVocabulary());
        exit(0);
      },
      testing::ExitedWithCode(255),
      "^red blue given 1\nError:  Xrm:loadAndMergeResources\\(\\) called twice!\n$");
}

// Merges the given sources in a child and prints the value it finds.
vk::RunResult lookUp(const Sources &s, const char *resource) {
  // New directories for each lookup, so a file written for one case cannot be found by the next.
  std::string home = vk::makeTempDir("home");
  std::string dir = vk::makeTempDir("appdefaults");
  if (!s.xdefaults.empty())
    vk::writeFile(home + "/.Xdefaults", s.xdefaults);
  // The file in the XAPPLRESDIR directory is looked up by class name, hence the capital V.
  if (!s.appDefaults.empty())
    vk::writeFile(dir + "/Vorkell", s.appDefaults);
  std::string envFile = dir + "/environment";
  if (!s.environment.empty())
    vk::writeFile(envFile, s.environment);

  // The properties are set here in the parent and must be in place before the child opens its
  // display, because Xlib reads RESOURCE_MANAGER at that moment.
  Display *setter = vk::openTestDisplay();
  setRootProperty(setter, "RESOURCE_MANAGER", s.server);
  setRootProperty(setter, "SCREEN_RESOURCES", s.screen);

  // Each lookup needs a process of its own: the first merge can be done once in each, and the
  // variables set below must not reach the later cases.
  vk::RunResult r = vk::runInChild([&] {
    setenv("HOME", home.c_str(), 1);
    setenv("XAPPLRESDIR", dir.c_str(), 1);
    // A value inherited from the parent would otherwise act as a source the case did not ask for.
    if (s.environment.empty())
      unsetenv("XENVIRONMENT");
    else
      setenv("XENVIRONMENT", envFile.c_str(), 1);
    Display *dpy = XOpenDisplay(vk::testDisplay().c_str());
    // A status other than 0 fails the caller's check, so a display that does not open is not
    // mistaken for a resource that was not found.
    if (!dpy)
      return 3;
    std::vector<std::string> argv = {"vorkell"};
    argv.insert(argv.end(), s.args.begin(), s.args.end());
    Args a(argv);
    int argc = a.argc();
    // The class comes from the program word and the instance from the case, so lines under either
    // name can be tried.
    Xrm xrm("vorkell", s.instance.c_str());
    xrm.loadAndMergeResources(argc, a.argv(), dpy, resourceVocabulary());
    const char *value = xrm.getResource(resource);
    // A null result is printed as a word, since the parent sees only text. The caller turns a null
    // expectation into the same word.
    std::cout << (value ? value : "(none)");
    return 0;
  });

  // The child is done by now. The root window is shared by all clients of the server, so the texts
  // are removed before another lookup can pick them up.
  setRootProperty(setter, "RESOURCE_MANAGER", "");
  setRootProperty(setter, "SCREEN_RESOURCES", "");
  XCloseDisplay(setter);
  return r;
}

// Source order decides only between lines of equal specificity. "*title: xrm" on the command line
// beats "*title: env", but "*title: loose" there loses to "vorkell.title: tight" in .Xdefaults,
// because the latter names the program. The rows with the instance "other" show that its own lines
// are found, that lines for the program word still serve as a fallback, and that its own line wins
// when both exist.
TEST(XrmMerge, LaterSourcesWinForTheSameSpecification) {
  const PrecedenceCase cases[] = {
      {"nothing but the defaults", Sources(), "geometry", "184x158"},
      {"an unknown key", Sources(), "noSuchKey", nullptr},
      {"app-defaults over defaults", Sources().app("*geometry: 1x1\n"), "geometry", "1x1"},
      {".Xdefaults over app-defaults",
       Sources().app("*title: app\n").home("*title: home\n"), "title", "home"},
      {"server over app-defaults",
       Sources().app("*title: app\n").srv("*title: server\n"), "title", "server"},
      {".Xdefaults over the server",
       Sources().srv("*title: server\n").home("*title: home\n"), "title", "home"},
      {"screen resources over the server",
       Sources().srv("*title: server\n").scr("*title: screen\n"), "title", "screen"},
      {"XENVIRONMENT over .Xdefaults",
       Sources().home("*title: home\n").env("*title: env\n"), "title", "env"},
      {"-xrm over XENVIRONMENT",
       Sources().env("*title: env\n").cmd({"-xrm", "*title: xrm"}), "title", "xrm"},
      {"-title over .Xdefaults",
       Sources().home("*title: home\n").cmd({"-title", "cmd"}), "title", "cmd"},
      {"the more specific line wins whatever its source",
       Sources().home("vorkell.title: tight\n").cmd({"-xrm", "*title: loose"}),
       "title", "tight"},
      {"the class name matches",
       Sources().home("Vorkell.title: byclass\n"), "title", "byclass"},
      {"another instance name finds its own lines",
       Sources().home("vorkell*title: word\nother*title: mine\n").name("other"),
       "title", "mine"},
      {"another instance name still finds the program word's lines",
       Sources().home("vorkell*title: word\n").name("other"), "title", "word"},
      {"the instance-name line beats the program word's line",
       Sources().home("other*title: mine\n").cmd({"-xrm", "vorkell*title: word"}).name("other"),
       "title", "mine"},
      {"lines for another program are not found",
       Sources().home("xterm*title: theirs\n"), "title", nullptr},
      {"the default wireless line under the program word",
       Sources().name("other"), "wireless", "True"},
  };
  for (const PrecedenceCase &c : cases) {
    vk::RunResult r = lookUp(c.sources, c.resource);
    EXPECT_EQ(r.status, 0) << c.what << "\n" << r.err;
    EXPECT_EQ(r.out, c.expected ? c.expected : "(none)") << c.what;
    // Even a passing value is not enough: the merge must not print a warning for any mix of
    // sources.
    EXPECT_EQ(r.err, "") << c.what;
  }
}

// All three paths lead nowhere, so the built-in default geometry must come through, with no
// message and no failure.
TEST(XrmMerge, MissingFilesAddNothing) {
  vk::testDisplay();
  vk::RunResult r = vk::runInChild([&] {
    setenv("HOME", "/nonexistent/home", 1);
    setenv("XAPPLRESDIR", "/nonexistent/appdefaults", 1);
    setenv("XENVIRONMENT", "/nonexistent/environment", 1);
    Display *dpy = XOpenDisplay(vk::testDisplay().c_str());
    Args a({"vorkell"});
    int argc = a.argc();
    Xrm xrm("vorkell", "vorkell");
    xrm.loadAndMergeResources(argc, a.argv(), dpy, resourceVocabulary());
    std::cout << xrm.getResource("geometry");
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "184x158");
  EXPECT_EQ(r.err, "");
}

// ---- the option table ------------------------------------------------------

struct OptionCase {
  const char *option;
  const char *resource;
  // For an option without an argument this is the text the table itself stores.
  const char *value; // stored value; for SepArg the word after the option
  bool separate;     // takes the next argument
};

// Every option of the table but -display, which also opens the display,
// and -xrm, which takes a whole line.  A value option gets a value that
// looks like an option of its own.
std::vector<OptionCase> optionCases() {
  // The cases keep bare pointers into these strings. A deque does not move its elements when it
  // grows at the end, as a vector might, and being static it outlives the return.
  static std::deque<std::string> values;
  std::vector<OptionCase> out;
  for (const XrmOptionDescRec &o : commandLineOptions()) {
    if (strcmp(o.option, "-display") == 0 || strcmp(o.option, "-xrm") == 0)
      continue;
    bool separate = o.argKind == XrmoptionSepArg;
    // The first value is "-3", the next "-4" and so on, so each option gets a different one and a
    // value stored under the wrong key shows up.
    if (separate)
      values.push_back("-" + std::to_string(values.size() + 3));
    // A specifier begins with its binding character, as in "*title". Skipping it leaves the bare
    // key that getResource() takes.
    out.push_back({o.option, o.specifier + 1,
                   separate ? values.back().c_str() : (const char *)o.value, separate});
  }
  return out;
}

// Each option alone on the command line, against a .Xdefaults that gives
// every key a value no option stores, so a lost entry shows.
TEST(XrmOptions, EachOptionStoresItsValueUnderItsResourceAndIsRemoved) {
  std::string home = vk::makeTempDir("home");
  std::string xdefaults;
  const std::vector<OptionCase> optionTable = optionCases();
  // The loops below would pass on an empty table without checking anything; the lower bound rules
  // that out.
  EXPECT_GE(optionTable.size(), 51u);
  for (const OptionCase &c : optionTable)
    xdefaults += std::string("*") + c.resource + ": Unset\n";
  vk::writeFile(home + "/.Xdefaults", xdefaults);
  vk::testDisplay();

  for (const OptionCase &c : optionTable) {
    // One child for each option, as each needs a first merge and a database without the entries of
    // the options before it.
    vk::RunResult r = vk::runInChild([&] {
      setenv("HOME", home.c_str(), 1);
      unsetenv("XAPPLRESDIR");
      unsetenv("XENVIRONMENT");
      Display *dpy = XOpenDisplay(vk::testDisplay().c_str());
      std::vector<std::string> argv = {"vorkell", c.option};
      if (c.separate)
        argv.push_back(c.value);
      // A plain word after the option shows that an option without an argument does not swallow
      // it, and that a value option takes one word and no more.
      argv.push_back("left");
      Args a(argv);
      int argc = a.argc();
      Xrm xrm("vorkell", "vorkell");
      xrm.loadAndMergeResources(argc, a.argv(), dpy, resourceVocabulary());
      const char *value = xrm.getResource(c.resource);
      std::cout << (value ? value : "(none)") << "|" << argc;
      for (int i = 0; i < argc; i++)
        std::cout << "|" << a.argv()[i];
      return 0;
    });
    EXPECT_EQ(r.status, 0) << c.option << "\n" << r.err;
    // For a value option given "-3" the full line is "-3|2|vorkell|left": the stored value, the
    // reduced count, then the words that remain.
    EXPECT_EQ(r.out, std::string(c.value) + "|2|vorkell|left") << c.option;
  }
}

// Of the eight words, "-cpu" and the two pairs led by "-xrm" and "-display" are removed, which
// leaves three. "-name" stays because the merge does not consume it; the instance name arrives
// through the constructor instead.
TEST(XrmOptions, EntriesGoUnderTheInstanceNameAndNameStaysInTheArguments) {
  vk::isolateEnvironment();
  vk::testDisplay();
  vk::RunResult r = vk::runInChild([&] {
    Display *dpy = XOpenDisplay(vk::testDisplay().c_str());
    Args a({"vorkell", "-name", "other", "-cpu", "-xrm", "*mem: Maybe",
            "-display", vk::testDisplay()});
    int argc = a.argc();
    Xrm xrm("vorkell", "other");
    xrm.loadAndMergeResources(argc, a.argv(), dpy, resourceVocabulary());
    std::cout << xrm.getResource("cpu") << "|" << xrm.getResource("mem") << "|"
              << xrm.getResource("display") << "|" << argc;
    for (int i = 0; i < argc; i++)
      std::cout << "|" << a.argv()[i];
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "False|Maybe|" + vk::testDisplay() + "|3|vorkell|-name|other");
}

// None of the five words is removed, and the unfinished "-geometry" must not disturb the default
// either, so "184x158" is still found.
TEST(XrmOptions, OptionsNotInTheTableStay) {
  vk::isolateEnvironment();
  vk::testDisplay();
  vk::RunResult r = vk::runInChild([&] {
    Display *dpy = XOpenDisplay(vk::testDisplay().c_str());
    Args a({"vorkell", "--version", "-v", "+foo", "-geometry"});
    int argc = a.argc();
    Xrm xrm("vorkell", "vorkell");
    xrm.loadAndMergeResources(argc, a.argv(), dpy, resourceVocabulary());
    std::cout << argc;
    for (int i = 0; i < argc; i++)
      std::cout << "|" << a.argv()[i];
    std::cout << "|" << xrm.getResource("geometry");
    return 0;
  });
  EXPECT_EQ(r.status, 0) << r.err;
  // A value option at the very end has no value and is left in place.
  EXPECT_EQ(r.out, "5|vorkell|--version|-v|+foo|-geometry|184x158");
}

} // namespace
