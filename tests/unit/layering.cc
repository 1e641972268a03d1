// Each directory of the program includes only the directories below it:
// util at the bottom, then x11, source, draw, meters and app on top.  An
// include that reaches up, and a circle between the files of meters/, fail
// here by file and line.

#include <gtest/gtest.h>

#include <dirent.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kSource = VORKELL_SOURCE_DIR;

// What the files of each directory may include besides their own.
const std::map<std::string, std::set<std::string>> ALLOWED = {
    {"app", {"x11", "draw", "meters", "source", "util"}},
    {"meters", {"draw", "source", "x11", "util"}},
    {"draw", {"x11", "util", "source"}},
    {"source", {"util"}},
    {"source/kernel", {"source", "util"}},
    {"source/host", {"source", "util"}},
    {"x11", {"util"}},
    {"util", {}},
};

struct Include {
  std::string file; // "meters/lmstemp.cc"
  int line;
  std::string target; // "source/kernel/hwmon.h"
};

std::vector<std::string> filesOf(const std::string &dir) {
  std::vector<std::string> out;
  DIR *d = opendir((kSource + "/" + dir).c_str());
  if (!d)
    return out;
  while (struct dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (std::regex_match(n, std::regex(R"(.*\.(h|cc))")))
      out.push_back(dir + "/" + n);
  }
  closedir(d);
  return out;
}

std::vector<Include> includesOf(const std::string &file) {
  static const std::regex INCLUDE(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::vector<Include> out;
  std::ifstream in(kSource + "/" + file);
  std::string text;
  for (int n = 1; std::getline(in, text); n++) {
    std::smatch m;
    if (std::regex_search(text, m, INCLUDE))
      out.push_back({file, n, m[1]});
  }
  return out;
}

std::string dirOf(const std::string &path) {
  std::string::size_type slash = path.find('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

TEST(Layering, NoDirectoryIncludesOneAboveIt) {
  int files = 0;
  for (const auto &[dir, allowed] : ALLOWED) {
    for (const std::string &file : filesOf(dir)) {
      files++;
      for (const Include &inc : includesOf(file)) {
        std::string target = dirOf(inc.target);
        EXPECT_TRUE(target == dir || allowed.count(target))
            << inc.file << ":" << inc.line << " includes " << inc.target;
      }
    }
  }
  EXPECT_GT(files, 50) << "the sources were not found under " << kSource;
}

// The includes between headers of meters/ form no circle.
TEST(Layering, TheFilesOfMetersIncludeEachOtherWithoutACircle) {
  std::map<std::string, std::vector<std::string>> edges;
  for (const std::string &file : filesOf("meters"))
    for (const Include &inc : includesOf(file))
      if (dirOf(inc.target) == "meters" && inc.target != file)
        edges[file].push_back(inc.target);
  std::map<std::string, int> state; // 1 on the path, 2 done
  std::vector<std::string> path;
  std::function<bool(const std::string &)> circle = [&](const std::string &f) {
    if (state[f] == 1)
      return true;
    if (state[f] == 2)
      return false;
    state[f] = 1;
    path.push_back(f);
    for (const std::string &next : edges[f])
      if (circle(next))
        return true;
    path.pop_back();
    state[f] = 2;
    return false;
  };
  for (const auto &entry : edges) {
    // A source file includes its own header: that is no circle.
    std::string f = entry.first;
    if (f.size() > 3 && f.compare(f.size() - 3, 3, ".cc") == 0)
      continue;
    std::string trail;
    bool found = circle(f);
    for (const std::string &p : path)
      trail += p + " -> ";
    EXPECT_FALSE(found) << trail;
    path.clear();
  }
}

} // namespace
