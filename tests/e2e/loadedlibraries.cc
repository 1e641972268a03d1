// libcurl, Xft and fontconfig are opened only when their feature is used:
// the libraries a running window has mapped, read from its /proc/PID/maps.

#include "support/exporter.h"
#include "support/harness.h"

#include <string>
#include <vector>

namespace {

class LoadedLibraries : public vk::DisplayTest {
protected:
  // The mapped file names of a running window started with args, read once
  // its window is up; empty when it never came up.
  std::string mappedBy(const std::vector<std::string> &args) {
    std::string title = "vk-libs-" + std::to_string(++runs_);
    std::vector<std::string> argv = {"-title", title};
    argv.insert(argv.end(), args.begin(), args.end());
    vk::Process p(vk::vorkellArgv(argv), vk::cleanEnv());
    Window w = vk::waitForWindow(dpy_, title, p, 60);
    EXPECT_NE(w, 0u) << p.errSoFar();
    if (!w)
      return "";
    std::string maps = vk::readFile("/proc/" + std::to_string(p.pid()) + "/maps");
    // Another machine's window warns of meters its exporter lacks: only
    // the mapping is checked here, so the end is not.
    p.kill();
    p.wait();
    return maps;
  }
  static bool has(const std::string &maps, const char *library) {
    return maps.find(std::string("/") + library) != std::string::npos;
  }
  int runs_ = 0;
};

TEST_F(LoadedLibraries, EachIsMappedOnlyWhenItsFeatureIsUsed) {
  struct Case {
    const char *what;
    std::vector<std::string> args;
    bool curl, xft;
  };
  std::vector<Case> cases = {
      {"the default window", {}, false, false},
      {"a core font named", {"-font", "6x10"}, false, false},
      {"a scalable face", {"-fa", "monospace"}, false, true},
  };
  std::string why;
  vk::Exporter *exporter = nullptr;
  std::unique_ptr<vk::Exporter> owned;
  if (vk::Exporter::available(&why)) {
    owned.reset(new vk::Exporter("/proc", ""));
    if (owned->ok())
      exporter = owned.get();
    else
      why = owned->why();
  }
  if (exporter)
    cases.push_back({"another machine", {"-host", exporter->address()}, true, false});
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::string maps = mappedBy(c.args);
    ASSERT_FALSE(maps.empty());
    EXPECT_TRUE(has(maps, "libX11.so.6")); // the reading itself works
    EXPECT_EQ(has(maps, "libcurl.so.4"), c.curl);
    EXPECT_EQ(has(maps, "libXft.so.2"), c.xft);
    EXPECT_EQ(has(maps, "libfontconfig.so.1"), c.xft);
  }
  if (!exporter)
    GTEST_SKIP() << "the window reading another machine is not checked: needs the node exporter: "
                 << why;
}

} // namespace
