// Each room of the program includes only the rooms below it: util at the
// bottom, then x11 and source, then source/kernel and source/host beside
// each other (neither includes the other), source/fleet over the host's
// fetcher, draw, meters and app on top.  An include that reaches up or
// across, and a circle between modules anywhere (a module is a header and
// its source file), fail here by file and line.

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>

#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

const std::string kSource = VORKELL_SOURCE_DIR;

// What the files of each room may include besides their own.  The meters
// and the drawing families see a source only through source/: what the
// kernel or another machine gives them arrives as the structs of
// source/readings.h.
const std::map<std::string, std::set<std::string>> ALLOWED = {
    {"app", {"x11", "draw", "meters", "source", "source/kernel", "source/host", "source/fleet",
             "util"}},
    {"meters", {"draw", "source", "x11", "util"}},
    {"draw", {"x11", "util", "source"}},
    {"source", {"util"}},
    {"source/kernel", {"source", "util"}},
    {"source/host", {"source", "util"}},
    {"source/fleet", {"source", "source/host", "util"}},
    {"x11", {"util"}},
    {"util", {}},
};

struct Include {
  std::string file; // "meters/lmstemp.cc"
  int line;
  std::string target; // "source/kernel/hwmon.h"
};

bool isDirectory(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The files of a room, and the rooms below it, which must be rooms too.
void scan(const std::string &dir, std::vector<std::string> &files,
          std::vector<std::string> &dirs) {
  DIR *d = opendir((kSource + "/" + dir).c_str());
  if (!d)
    return;
  dirs.push_back(dir);
  while (struct dirent *e = readdir(d)) {
    std::string n = e->d_name;
    if (n == "." || n == "..")
      continue;
    if (isDirectory(kSource + "/" + dir + "/" + n))
      scan(dir + "/" + n, files, dirs);
    else if (std::regex_match(n, std::regex(R"(.*\.(h|cc))")))
      files.push_back(dir + "/" + n);
  }
  closedir(d);
}

struct Tree {
  std::vector<std::string> files, dirs;
  Tree() {
    for (const char *top : {"app", "x11", "draw", "meters", "source", "util"})
      scan(top, files, dirs);
  }
};

const Tree &tree() {
  static const Tree t;
  return t;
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

// The room of a path: everything before its last slash.
std::string roomOf(const std::string &path) {
  std::string::size_type slash = path.rfind('/');
  return slash == std::string::npos ? "" : path.substr(0, slash);
}

// "app/vorkell.cc" and "app/vorkell.h" are the module "app/vorkell".
std::string moduleOf(const std::string &path) {
  return path.substr(0, path.rfind('.'));
}

// A path of the graph that comes back to where it started, or nothing.
std::vector<std::string> findCircle(const std::map<std::string, std::set<std::string>> &edges) {
  std::map<std::string, int> state; // 1 on the path, 2 done
  std::vector<std::string> path, circle;
  std::function<bool(const std::string &)> visit = [&](const std::string &node) {
    if (state[node] == 1) {
      auto start = std::find(path.begin(), path.end(), node);
      circle.assign(start, path.end());
      circle.push_back(node);
      return true;
    }
    if (state[node] == 2)
      return false;
    state[node] = 1;
    path.push_back(node);
    auto it = edges.find(node);
    if (it != edges.end())
      for (const std::string &next : it->second)
        if (visit(next))
          return true;
    path.pop_back();
    state[node] = 2;
    return false;
  };
  for (const auto &entry : edges)
    if (visit(entry.first))
      return circle;
  return {};
}

std::string trail(const std::vector<std::string> &circle) {
  std::string out;
  for (const std::string &p : circle)
    out += (out.empty() ? "" : " -> ") + p;
  return out;
}

TEST(Layering, EveryDirectoryIsARoomAndTheRoomsStandInOneOrder) {
  for (const std::string &dir : tree().dirs)
    EXPECT_EQ(ALLOWED.count(dir), 1u) << dir << " is no room of the layering";
  std::map<std::string, std::set<std::string>> below;
  for (const auto &[room, allowed] : ALLOWED)
    below[room] = allowed;
  EXPECT_EQ(trail(findCircle(below)), "") << "the rooms themselves go round";
}

TEST(Layering, NoRoomIncludesOneAboveOrBesideIt) {
  int files = 0;
  for (const std::string &file : tree().files) {
    files++;
    std::string room = roomOf(file);
    auto allowed = ALLOWED.find(room);
    ASSERT_NE(allowed, ALLOWED.end()) << room;
    for (const Include &inc : includesOf(file)) {
      std::string target = roomOf(inc.target);
      EXPECT_TRUE(target == room || allowed->second.count(target))
          << inc.file << ":" << inc.line << " includes " << inc.target;
    }
  }
  EXPECT_GT(files, 50) << "the sources were not found under " << kSource;
}

// The modules include each other without a circle, within a room and
// across rooms.  A source file includes its own header: that is no circle.
TEST(Layering, NoCircleOfModules) {
  std::map<std::string, std::set<std::string>> edges;
  for (const std::string &file : tree().files)
    for (const Include &inc : includesOf(file))
      if (ALLOWED.count(roomOf(inc.target)) && moduleOf(inc.target) != moduleOf(file))
        edges[moduleOf(file)].insert(moduleOf(inc.target));
  EXPECT_GT(edges.size(), 50u);
  EXPECT_EQ(trail(findCircle(edges)), "");
}

} // namespace
