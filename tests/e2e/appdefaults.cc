// The system-wide app-defaults file in Debian's place, /etc/X11/app-defaults,
// against the older places before it and XAPPLRESDIR after it.  Each run gets
// its own files there in a private mount namespace: fresh file systems over
// /etc/X11 and /usr/local, which the machine never sees.

#include "support/harness.h"

#include <sys/stat.h>

namespace {

bool isDirectory(const char *path) {
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Wraps argv so that it runs with the files of dir as the app-defaults file
// of /etc/X11 ("etc") and of /usr/local/X11R6 ("old"), when present.
std::vector<std::string> withAppDefaults(const std::string &dir,
                                         const std::vector<std::string> &argv) {
  static const char *script =
      "D=$1; shift; set -e; "
      "mount -t tmpfs vk-etc /etc/X11; mkdir -p /etc/X11/app-defaults; "
      "if [ -f \"$D/etc\" ]; then cp \"$D/etc\" /etc/X11/app-defaults/Vorkell; fi; "
      "mount -t tmpfs vk-local /usr/local; mkdir -p /usr/local/X11R6/lib/X11/app-defaults; "
      "if [ -f \"$D/old\" ]; then cp \"$D/old\" /usr/local/X11R6/lib/X11/app-defaults/Vorkell; fi; "
      "exec \"$@\"";
  std::vector<std::string> v = {"unshare", "-m", "--propagation", "private", "--",
                                "sh", "-c", script, "sh", dir};
  v.insert(v.end(), argv.begin(), argv.end());
  return v;
}

struct Case {
  const char *what;
  std::string etc, old, xapplresdir, xdefaults;
  std::string title;
};

class AppDefaults : public vk::DisplayTest {
protected:
  void SetUp() override {
    VK_REQUIRE_PROC_FIXTURE();
    if (!isDirectory("/etc/X11") || !isDirectory("/usr/local"))
      GTEST_SKIP() << "needs /etc/X11 and /usr/local to mount over";
    DisplayTest::SetUp();
  }
};

TEST_F(AppDefaults, DebiansPlaceComesAfterTheOldPlacesAndBeforeXapplresdir) {
  const std::vector<Case> cases = {
      {"/etc/X11 alone", "*title: etc\n", "", "", "", "etc"},
      {"an old place alone", "", "*title: old\n", "", "", "old"},
      {"/etc/X11 over an old place", "*title: etc\n", "*title: old\n", "", "", "etc"},
      {"XAPPLRESDIR over /etc/X11", "*title: etc\n", "", "*title: xappl\n", "", "xappl"},
      {".Xdefaults over /etc/X11", "*title: etc\n", "", "", "*title: home\n", "home"},
      {"the installed template sets nothing", vk::readFile(VORKELL_APPDEFAULTS), "", "", "",
       "vorkell@" + vk::hostName()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = vk::makeTempDir("appdefaults");
    std::string home = vk::makeTempDir("home");
    std::vector<std::string> env = {"HOME=" + home};
    if (!c.etc.empty())
      vk::writeFile(dir + "/etc", c.etc);
    if (!c.old.empty())
      vk::writeFile(dir + "/old", c.old);
    if (!c.xapplresdir.empty()) {
      vk::writeFile(dir + "/Vorkell", c.xapplresdir);
      env.push_back("XAPPLRESDIR=" + dir);
    }
    if (!c.xdefaults.empty())
      vk::writeFile(home + "/.Xdefaults", c.xdefaults);

    vk::Process app(withAppDefaults(dir, vk::vorkellArgv({"-cpu", "-mem", "-swap", "-page",
                                                          "-int", "-wireless"})),
                    vk::cleanEnv(env));
    Window w = vk::waitForWindow(dpy_, c.title, app);
    ASSERT_TRUE(w) << "no window named " << c.title << "; standard error:\n"
                   << app.errSoFar();
    vk::sendDeleteWindow(dpy_, w);
    ASSERT_TRUE(app.wait());
    vk::RunResult r = app.result();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

} // namespace
