// The scripts people run by hand, run as they would run them: run.sh on a
// machine without a display, and the package round trip on a machine where
// a vorkell package is installed already.

#include "support/harness.h"

#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

const std::string kSource = VORKELL_SOURCE_DIR;

bool haveCommand(const std::string &name) {
  return vk::runToEnd({"sh", "-c", "command -v \"$1\"", "sh", name}).status == 0;
}

// No display: run.sh starts its own Xvfb, takes a picture of the window and
// stops both, vorkell first, so that vorkell ends gently rather than dying
// of the lost connection ("X connection to :2 broken").
TEST(RunScript, WithoutADisplayStopsVorkellBeforeItsServer) {
  for (const char *tool : {"Xvfb", "xdotool", "xwd", "convert"})
    if (!haveCommand(tool))
      GTEST_SKIP() << "needs " << tool << " (scripts/install-deps.sh --run installs it)";
  std::string dir = vk::makeTempDir("run-script");
  std::string shot = dir + "/shot.png";
  for (int run = 0; run < 3; run++) {
    SCOPED_TRACE(run);
    unlink(shot.c_str());
    vk::RunResult r = vk::runToEnd(
        {"bash", kSource + "/scripts/run.sh"},
        vk::cleanEnv({"DISPLAY=", "VORKELL_RUN_BINARY=" VORKELL_BINARY, "VORKELL_SHOT=" + shot,
                      "VORKELL_RUN_SECONDS=1"}),
        120);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("No display reachable: running on a private Xvfb"), std::string::npos)
        << r.err;
    EXPECT_EQ(r.err.find("X connection"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, shot + "\n");
    struct stat st;
    EXPECT_TRUE(stat(shot.c_str(), &st) == 0 && st.st_size > 0);
  }
}

// A vorkell package already installed stays as it is: the round trip
// checks the package unpacked and says why it installs nothing, and
// passes.  The machine's dpkg is asked through a stand-in that says vorkell
// is installed and passes every other question on.
TEST(DebRoundtrip, AnInstalledPackageIsLeftAloneAndTheRunPasses) {
  if (geteuid() != 0)
    GTEST_SKIP() << "the round trip needs root";
  if (vk::runToEnd({"sh", "-c", "readelf -d \"$1\" | grep -c libasan", "sh", VORKELL_BINARY})
          .status == 0)
    GTEST_SKIP() << "a sanitizer build is not packaged";
  for (const char *tool :
       {"dpkg", "dpkg-deb", "dpkg-shlibdeps", "cpack", "man", "desktop-file-validate", "lintian"})
    if (!haveCommand(tool))
      GTEST_SKIP() << "needs " << tool << " (scripts/install-deps.sh installs it)";
  std::string bin = vk::makeTempDir("fake-dpkg");
  vk::writeFile(bin + "/dpkg-query",
                "#!/bin/sh\n"
                "case \" $* \" in\n"
                "  *\" vorkell \"*) printf 'install ok installed' ;;\n"
                "  *) exec /usr/bin/dpkg-query \"$@\" ;;\n"
                "esac\n");
  ASSERT_EQ(chmod((bin + "/dpkg-query").c_str(), 0755), 0);
  const char *path = getenv("PATH");
  vk::RunResult r =
      vk::runToEnd({"bash", kSource + "/scripts/deb-roundtrip.sh", VORKELL_BUILD_DIR},
                   {"PATH=" + bin + ":" + (path ? path : "/usr/bin:/bin")}, 240);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.err.find("built and checked unpacked; installing and removing it skipped: a "
                       "vorkell package is installed on this machine already"),
            std::string::npos)
      << r.err;
}

} // namespace
