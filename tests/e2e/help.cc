// -help, -h and --help: the usage on standard output and a clean end, before
// any display is opened; the same words as values of other options are not
// help requests.

#include "support/harness.h"
#include "app/metertable.h"

#include <set>
#include <sstream>

namespace {

// No display anywhere: a run that tried to open one would fail.
std::vector<std::string> noDisplay() { return vk::cleanEnv({"DISPLAY="}); }

vk::RunResult run(const std::vector<std::string> &args) {
  std::vector<std::string> argv = {VORKELL_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return vk::runToEnd(argv, noDisplay());
}

TEST(Help, EachSpellingPrintsTheUsageAndEndsWithoutADisplay) {
  const std::vector<std::vector<std::string>> cases = {
      {"-help"}, {"-h"}, {"--help"}, {"-cpu", "--help"}, {"-h", "-display", ":nowhere"},
      {"-title", "t", "-help"}, {"-name", "other", "-h"},
  };
  for (const auto &args : cases) {
    vk::RunResult r = run(args);
    std::string shown = args[0] + (args.size() > 1 ? " " + args[1] : "");
    EXPECT_EQ(r.status, 0) << shown << "\n" << r.err;
    EXPECT_EQ(r.err, "") << shown;
    EXPECT_EQ(r.out.rfind("Usage: vorkell ", 0), 0u) << shown << "\n" << r.out;
  }
}

TEST(Help, NamesEveryOptionOfTheTable) {
  vk::RunResult r = run({"--help"});
  ASSERT_EQ(r.status, 0);
  std::set<std::string> words;
  std::string text = r.out;
  for (char &c : text)
    if (c == ',' || c == '[' || c == ']')
      c = ' ';
  std::istringstream in(text);
  for (std::string w; in >> w;)
    words.insert(w);
  for (const XrmOptionDescRec &option : commandLineOptions())
    EXPECT_TRUE(words.count(option.option)) << "--help does not name " << option.option;
  for (const char *other : {"-name", "-v", "--version", "-help", "-h", "--help"})
    EXPECT_TRUE(words.count(other)) << "--help does not name " << other;
  for (const std::string &line : [&] {
         std::vector<std::string> v;
         std::istringstream lines(r.out);
         for (std::string l; std::getline(lines, l);)
           v.push_back(l);
         return v;
       }())
    EXPECT_LE(line.size(), 79u) << line;
}

// The words as values, or longer words: the program goes on as before and,
// having no display, stops there.
TEST(Help, OtherwiseTheArgumentsBehaveAsBefore) {
  const std::vector<std::vector<std::string>> cases = {
      {"-title", "-h"}, {"-name", "--help"}, {"-xrm", "-help"}, {"-helpme"}, {"--helping"},
  };
  for (const auto &args : cases) {
    vk::RunResult r = run(args);
    EXPECT_EQ(r.status, 1) << args[0] << " " << (args.size() > 1 ? args[1] : "");
    EXPECT_EQ(r.out, "") << args[0];
    EXPECT_NE(r.err, "") << args[0];
  }
}

} // namespace
