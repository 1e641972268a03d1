// The binary installed set-user-ID root and started by an ordinary user:
// it reads the user's resources with the user's rights, takes root back
// only to open a serial port and ask for port access, and then gives root
// up for good.

// gtest first: the X headers define names it uses.
#include <gtest/gtest.h>

#include "support/conduct.h"
#include "support/harness.h"

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#endif
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char *kUser = "65534"; // nobody

// Every directory from dir up to / must let others pass.
bool openToOthers(fs::path dir) {
  for (; !dir.empty(); dir = dir.parent_path()) {
    struct stat st;
    if (stat(dir.c_str(), &st) != 0 || !(st.st_mode & S_IXOTH))
      return false;
    if (dir == dir.root_path())
      return true;
  }
  return true;
}

// A fresh directory, open to every user, on a filesystem that honours the
// set-user-ID bit; "" (with the reason) when there is none.
std::string suidDir(std::string *why) {
  for (std::string base : {std::string(VORKELL_BUILD_DIR), std::string("/tmp"),
                           std::string("/var/tmp"), std::string("/dev/shm")}) {
    struct statvfs vfs;
    if (statvfs(base.c_str(), &vfs) != 0 || (vfs.f_flag & ST_NOSUID) ||
        !openToOthers(base))
      continue;
    std::string pattern = base + "/vk-suid-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data()))
      continue;
    chmod(buf.data(), 0755);
    return buf.data();
  }
  *why = "no directory open to others on a filesystem without nosuid";
  return "";
}

std::string hostTitle() {
  char host[256] = {0};
  gethostname(host, sizeof host - 1);
  return std::string("vorkell@") + host;
}

// "Uid:" or "Gid:" line of a process: real, effective, saved, filesystem.
std::string ids(int pid, const std::string &which) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(which + ":", 0) == 0)
      return line.substr(which.size() + 1);
  return "";
}

std::string squeeze(const std::string &s) {
  std::string out;
  for (char c : s)
    if (c != ' ' && c != '\t')
      out += c;
    else if (!out.empty() && out.back() != ' ')
      out += ' ';
  while (!out.empty() && out.back() == ' ')
    out.pop_back();
  return out;
}

class Suid : public vk::DisplayTest {
protected:
  void SetUp() override {
    if (geteuid() != 0)
      GTEST_SKIP() << "needs root, to install a set-user-ID root binary";
    std::string why;
    dir_ = suidDir(&why);
    if (dir_.empty())
      GTEST_SKIP() << why;
    binary_ = dir_ + "/vorkell";
    std::error_code ec;
    fs::copy_file(VORKELL_BINARY, binary_, ec);
    ASSERT_FALSE(ec) << ec.message();
    // chown clears the set-user-ID bit, so the mode comes last.
    ASSERT_EQ(chown(binary_.c_str(), 0, 0), 0);
    ASSERT_EQ(chmod(binary_.c_str(), 04755), 0);
    vk::DisplayTest::SetUp();
  }
  void TearDown() override {
    vk::DisplayTest::TearDown();
    if (!dir_.empty()) {
      std::error_code ec;
      fs::remove_all(dir_, ec);
    }
  }

  // The installed binary started by the user nobody, with extra setpriv
  // options first.
  std::vector<std::string> asUser(const std::vector<std::string> &args,
                                  const std::vector<std::string> &setpriv = {}) {
    std::vector<std::string> v = {"setpriv", std::string("--reuid=") + kUser,
                                  std::string("--regid=") + kUser, "--clear-groups"};
    v.insert(v.end(), setpriv.begin(), setpriv.end());
    v.push_back(binary_);
    v.push_back("-display");
    v.push_back(vk::testDisplay());
    v.insert(v.end(), args.begin(), args.end());
    return v;
  }
  // LeakSanitizer cannot stop the threads of a set-user-ID process and
  // would end it with an error of its own; the other checks stay on.
  std::vector<std::string> env(const std::vector<std::string> &extra = {}) {
    const char *asan = getenv("ASAN_OPTIONS");
    std::string opts = std::string(asan && *asan ? asan + std::string(":") : "") +
                       "detect_leaks=0";
    std::vector<std::string> e = extra;
    e.push_back("ASAN_OPTIONS=" + opts);
    return vk::cleanEnv(e);
  }
  void expectUserIdsOnly(int pid) {
    EXPECT_EQ(squeeze(ids(pid, "Uid")), "65534 65534 65534 65534");
    EXPECT_EQ(squeeze(ids(pid, "Gid")), "65534 65534 65534 65534");
  }

  std::string dir_, binary_;
};

struct ResourceCase {
  const char *name;
  mode_t mode;
  bool read; // by the user
};

class SuidResources : public Suid, public testing::WithParamInterface<ResourceCase> {};

// A resource file only root may read is not read: the window keeps its
// usual title.  The same file open to the user is read, which shows that
// the title is the witness.
TEST_P(SuidResources, TheUsersResourceFileIsReadWithTheUsersRights) {
  const ResourceCase &c = GetParam();
  std::string file = dir_ + "/resources";
  vk::writeFile(file, "*title: vk-suid-secret\n");
  ASSERT_EQ(chown(file.c_str(), 0, 0), 0);
  ASSERT_EQ(chmod(file.c_str(), c.mode), 0);

  vk::Process p(asUser({"-load", "-cpu", "-swap", "-page", "-int"}),
                env({"XENVIRONMENT=" + file}));
  Window w = vk::waitForWindow(dpy_, c.read ? "vk-suid-secret" : hostTitle());
  ASSERT_NE(w, 0u) << p.errSoFar();
  expectUserIdsOnly(p.pid()); // no way back to root
  quit(p, w);
}

INSTANTIATE_TEST_SUITE_P(Modes, SuidResources,
                         testing::Values(ResourceCase{"rootOnly", 0600, false},
                                         ResourceCase{"openToAll", 0644, true}),
                         [](const testing::TestParamInfo<ResourceCase> &i) {
                           return std::string(i.param.name);
                         });

// The user cannot open the root-only device file; the meter takes root
// back for that and for the port access, then the program gives root up
// for good while keeping the access: it samples the ports (a read without
// access would kill it) and ends normally.
TEST_F(Suid, TheSerialMeterOpensItsPortWithRootAndSamplesWithout) {
  unsigned short base = 0;
  int port = vk::serialPortWithUart(&base);
  if (port < 0)
    GTEST_SKIP() << "no /dev/ttyS* with a UART behind it";
#if defined(__i386__) || defined(__x86_64__)
  if (ioperm(base + 5, 2, 1) != 0)
    GTEST_SKIP() << "root gets no I/O port access here: " << strerror(errno);
  ioperm(base + 5, 2, 0);
#else
  GTEST_SKIP() << "no I/O port instructions on this machine";
#endif

  std::string resource = "*serial" + std::to_string(port) + ": True";
  vk::Process p(asUser({"-title", "vk-suid-serial", "-load", "-cpu", "-mem",
                        "-swap", "-page", "-int", "-xrm", resource}),
                env());
  Window w = vk::waitForWindow(dpy_, "vk-suid-serial");
  ASSERT_NE(w, 0u) << p.errSoFar();
  expectUserIdsOnly(p.pid());
  quit(p, w);
}

// Without CAP_SYS_RAWIO even root gets no port access: the port is opened
// (root was taken back for it) and the meter stops the program gently.
TEST_F(Suid, WithoutPortAccessTheSerialMeterStopsTheProgram) {
  unsigned short base = 0;
  int port = vk::serialPortWithUart(&base);
  if (port < 0)
    GTEST_SKIP() << "no /dev/ttyS* with a UART behind it";
  std::string resource = "*serial" + std::to_string(port) + ": True";
  vk::Process p(asUser({"-load", "-cpu", "-mem", "-swap", "-page", "-int", "-xrm",
                        resource},
                       {"--inh-caps=-sys_rawio", "--bounding-set=-sys_rawio"}),
                env());
  ASSERT_TRUE(p.wait(60));
  vk::RunResult r = p.result();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, vk::portRefusalMessage());
  EXPECT_EQ(r.out, "");
}

} // namespace
