// The instance name from -name is one component of every resource name the
// program looks up; a value that is not one is refused, never passed on.

#include "support/harness.h"

namespace {

const std::vector<std::string> noMeters = {"-load", "-cpu",  "-mem",     "-swap",
                                           "-page", "-int",  "-wireless"};
const char refused[] =
    "Warning:  ignoring an instance name that is not a single resource name "
    "component.\n";
const char noMetersMessage[] = "No meters were enabled!  Exiting...\n";

} // namespace

TEST(InstanceName, NamesThatAreNotOneComponentAreRefused) {
  const std::string manyParts = [] {
    std::string s;
    for (int i = 0; i < 300; i++)
      s += "a.";
    return s + "b";
  }();
  struct Case {
    std::string name;
    bool accepted;
  };
  const Case cases[] = {{"other", true},          {"my-monitor_2", true},
                        {"a.b", false},           {"a*b", false},
                        {"?", false},             {"", false},
                        {std::string(256, 'n'), false}, {manyParts, false}};
  for (const Case &c : cases) {
    std::vector<std::string> args = noMeters;
    args.insert(args.end(), {"-name", c.name});
    vk::RunResult r = vk::runToEnd(vk::vorkellArgv(args), vk::cleanEnv());
    EXPECT_EQ(r.status, 0) << c.name.substr(0, 20);
    EXPECT_EQ(r.err, std::string(c.accepted ? "" : refused) + noMetersMessage)
        << c.name.substr(0, 20);
  }
}

TEST(InstanceName, ARefusedNameKeepsThePreviousOne) {
  // The default lines written for the instance name "first" switch the
  // load meter off; they still apply after a refused second -name.
  std::string home = vk::makeTempDir("instancename");
  vk::writeFile(home + "/.Xdefaults", "first*load: False\n");
  std::vector<std::string> args = {"-cpu", "-mem",  "-swap", "-page",
                                   "-int", "-wireless", "-name", "first",
                                   "-name", "bad.name"};
  vk::RunResult r =
      vk::runToEnd(vk::vorkellArgv(args), vk::cleanEnv({"HOME=" + home}));
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, std::string(refused) + noMetersMessage);
}
