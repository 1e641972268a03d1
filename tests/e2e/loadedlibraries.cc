// libcurl, Xft and fontconfig are opened only when their feature is used:
// the libraries a running window has mapped, read from its /proc/PID/maps.

#include "support/exporter.h"
#include "support/harness.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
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

// The file the loader finds for a library's name, as vorkell would open it.
std::string fileOf(const char *library) {
  void *lib = dlopen(library, RTLD_NOW | RTLD_LOCAL);
  if (!lib)
    return "";
  link_map *map = nullptr;
  std::string path;
  char real[PATH_MAX];
  if (dlinfo(lib, RTLD_DI_LINKMAP, &map) == 0 && map && realpath(map->l_name, real))
    path = real;
  dlclose(lib);
  return path;
}

// argv run in a private mount namespace where the library's file is empty,
// as a machine without the package would fail to load it.
std::vector<std::string> withoutLibrary(const std::string &file,
                                        const std::vector<std::string> &argv) {
  std::vector<std::string> v = {"unshare", "-m", "--propagation", "private", "--", "sh", "-c",
                                "mount --bind /dev/null \"$0\" && exec \"$@\"", file};
  v.insert(v.end(), argv.begin(), argv.end());
  return v;
}

// A library that cannot be loaded fails only the feature that needs it,
// with the usual message and the loader's reason.
TEST(MissingLibraries, EndTheFeatureThatNeedsThemWithTheLoadersReason) {
  VK_REQUIRE_PROC_FIXTURE();
  struct Case {
    const char *library;
    std::vector<std::string> args;
    std::string err; // the start of standard error
  };
  const std::string url = "http://127.0.0.1:1/metrics";
  const Case cases[] = {
      {"libcurl.so.4", {"-host", url}, "vorkell: cannot read " + url + ": "},
      {"libXft.so.2", {"-fa", "monospace"},
       "vorkell: cannot load font face monospace\nvorkell: "},
      {"libfontconfig.so.1", {"-fa", "monospace"},
       "vorkell: cannot load font face monospace\nvorkell: "},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.library);
    std::string file = fileOf(c.library);
    ASSERT_FALSE(file.empty()) << c.library << " is not installed";
    vk::RunResult r = vk::runToEnd(withoutLibrary(file, vk::vorkellArgv(c.args)), vk::cleanEnv());
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.rfind(c.err, 0), 0u) << r.err;
    EXPECT_NE(r.err.find(c.library), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), c.err.find('\n') == std::string::npos ? 1 : 2)
        << r.err;
    // Nothing else needs it: a program linked with it would not even start.
    vk::RunResult plain = vk::runToEnd(withoutLibrary(file, vk::vorkellArgv({"-v"})), vk::cleanEnv());
    EXPECT_EQ(plain.status, 0) << plain.err;
  }
}

} // namespace
