// Environment, child processes, waiting and /proc fixture trees.

#include "support/harness.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>

namespace fs = std::filesystem;

namespace vk {

namespace {

// Forked children (death tests, runInChild) run the exit handlers too; only
// the process that made a resource may remove it.
const pid_t ownerPid = getpid();

// Never destroyed: the exit handler that removes them runs after the
// static destructors.
std::vector<std::string> &tempDirs() {
  static auto *dirs = new std::vector<std::string>;
  return *dirs;
}

// Setting VK_KEEP_TMP, even to an empty value, leaves the directories in place for inspection.
void removeTempDirs() {
  if (getpid() != ownerPid || getenv("VK_KEEP_TMP"))
    return;
  for (const std::string &d : tempDirs()) {
    std::error_code ec;
    // The error_code form does not throw on a file system error, so one directory that cannot be
    // removed does not stop the others from being tried.
    fs::remove_all(d, ec);
  }
}

const std::string &tempRoot() {
  // The initialiser runs once per process, so the exit handler is registered once, however many
  // directories and files are made.
  static const std::string &root = *new std::string([] {
    std::string r = std::string(VORKELL_BUILD_DIR) + "/testtmp";
    std::error_code ec;
    fs::create_directories(r, ec);
    if (ec) {
      std::cerr << "vktest: cannot create " << r << ": " << ec.message() << "\n";
      exit(1);
    }
    tempDirs();
    atexit(removeTempDirs);
    return r;
  }());
  return root;
}

// Returns the path and leaves the open descriptor in *fd for the caller to close. The file is not
// entered in tempDirs(); the Process that asked for it unlinks it.
std::string tempFile(const std::string &tag, int *fd) {
  std::string pattern = tempRoot() + "/" + tag + "-XXXXXX";
  // mkstemp overwrites the XXXXXX in place, so it needs a writable, terminated copy of the
  // pattern.
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  *fd = mkstemp(buf.data());
  if (*fd < 0) {
    perror("vktest: mkstemp");
    exit(1);
  }
  return buf.data();
}

// Follows the shell's convention: exit status 3 gives 3, death by SIGKILL (9) gives 137. The -1 is
// left for a status that is neither an exit nor a death by signal.
int decodeStatus(int status) {
  if (WIFEXITED(status))
    return WEXITSTATUS(status);
  if (WIFSIGNALED(status))
    return 128 + WTERMSIG(status);
  return -1;
}

// The child's environment: ours, with each "KEY=VALUE" put in and each
// "KEY=" taken out.
std::vector<std::string> childEnv(const std::vector<std::string> &changes) {
  // The map holds the values and order the sequence in which keys were first seen. A key taken out
  // stays in order and is passed over when the result is built.
  std::map<std::string, std::string> env;
  std::vector<std::string> order;
  for (char **e = environ; *e; e++) {
    std::string kv = *e;
    size_t eq = kv.find('=');
    std::string key = kv.substr(0, eq);
    if (!env.count(key))
      order.push_back(key);
    env[key] = eq == std::string::npos ? "" : kv.substr(eq + 1);
  }
  for (const std::string &kv : changes) {
    size_t eq = kv.find('=');
    std::string key = kv.substr(0, eq);
    std::string value = eq == std::string::npos ? "" : kv.substr(eq + 1);
    // A change without any '=' has an empty value too, so plain "HOME" unsets HOME just as "HOME="
    // does.
    if (value.empty()) {
      env.erase(key);
      continue;
    }
    if (!env.count(key))
      order.push_back(key);
    env[key] = value;
  }
  std::vector<std::string> out;
  for (const std::string &key : order)
    if (env.count(key))
      out.push_back(key + "=" + env[key]);
  return out;
}

// The result points into strings, which must therefore stay alive and unchanged until exec. The
// closing null is how exec finds the end of the list.
std::vector<char *> cArgs(std::vector<std::string> &strings) {
  std::vector<char *> out;
  for (std::string &s : strings)
    out.push_back(&s[0]);
  out.push_back(nullptr);
  return out;
}

// In the child: its own process group (so kill reaches its children), death
// with the test process, no standard input.
void prepareChild(int outFd, int errFd, pid_t parent) {
  setpgid(0, 0);
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // If the parent died between fork and prctl, the death signal would never come; a changed parent
  // id reveals that case and the child ends itself.
  if (getppid() != parent)
    _exit(127);
  int in = open("/dev/null", O_RDONLY);
  if (in >= 0) {
    dup2(in, 0);
    close(in);
  }
  // From here on whatever the child writes, including a failed exec's message, lands in the
  // capture files. The original descriptors are then closed so that the program run does not
  // inherit them.
  dup2(outFd, 1);
  dup2(errFd, 2);
  close(outFd);
  close(errFd);
}

} // namespace

// ---- environment ------------------------------------------------------------

std::string makeTempDir(const std::string &tag) {
  std::string pattern = tempRoot() + "/" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (!mkdtemp(buf.data())) {
    perror("vktest: mkdtemp");
    exit(1);
  }
  tempDirs().push_back(buf.data());
  return buf.data();
}

// Changes this process's own environment, which childEnv copies, so children started later inherit
// the new HOME as well.
std::string isolateEnvironment() {
  std::string home = makeTempDir("home");
  setenv("HOME", home.c_str(), 1);
  unsetenv("XENVIRONMENT");
  unsetenv("XAPPLRESDIR");
  return home;
}

void writeFile(const std::string &path, const std::string &text) {
  std::error_code ec;
  // An error in making the parent directories is not looked at here: the file then fails to open
  // and the stream check below reports it.
  fs::path parent = fs::path(path).parent_path();
  if (!parent.empty())
    fs::create_directories(parent, ec);
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << text;
  if (!f) {
    std::cerr << "vktest: cannot write " << path << "\n";
    exit(1);
  }
}

// A file that is missing or cannot be opened reads as "", the same as an empty one.
std::string readFile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

std::string hostName() {
  char buf[256] = {0};
  // The last byte of buf is kept out of reach and stays zero, so a name cut short is still
  // terminated.
  gethostname(buf, sizeof buf - 1);
  return buf;
}

// ---- processes --------------------------------------------------------------

void Process::openOutputs(int *outFd, int *errFd) {
  outPath_ = tempFile("out", outFd);
  errPath_ = tempFile("err", errFd);
}

Process::Process(const std::vector<std::string> &argv,
                 const std::vector<std::string> &env) {
  int outFd, errFd;
  openOutputs(&outFd, &errFd);
  std::vector<std::string> args = argv;
  // Arguments and environment are built before the fork, leaving the child little to do but
  // redirect its descriptors and exec.
  std::vector<std::string> envStrings = childEnv(env);
  std::vector<char *> cargv = cArgs(args);
  std::vector<char *> cenv = cArgs(envStrings);
  pid_t parent = getpid();
  fflush(nullptr);
  pid_ = fork();
  if (pid_ == 0) {
    prepareChild(outFd, errFd, parent);
    execvpe(cargv[0], cargv.data(), cenv.data());
    // Reached when exec failed, as it does not return otherwise. The caller sees status 127 and
    // this message in the captured standard error.
    fprintf(stderr, "vktest: cannot run %s: %s\n", cargv[0], strerror(errno));
    _exit(127);
  }
  close(outFd);
  close(errFd);
  if (pid_ < 0) {
    perror("vktest: fork");
    exit(1);
  }
}

Process::Process(const std::function<int()> &body) {
  int outFd, errFd;
  openOutputs(&outFd, &errFd);
  pid_t parent = getpid();
  // Text still buffered at the fork would be copied into the child, whose own flush below would
  // then write it into the captured output.
  fflush(nullptr);
  std::cerr.flush();
  pid_ = fork();
  if (pid_ == 0) {
    prepareChild(outFd, errFd, parent);
    int rc = body();
    // _exit runs neither exit handlers nor static destructors and flushes no stdio buffers, so
    // what body printed has to be pushed out here.
    std::cout.flush();
    std::cerr.flush();
    fflush(nullptr);
    _exit(rc);
  }
  close(outFd);
  close(errFd);
  if (pid_ < 0) {
    perror("vktest: fork");
    exit(1);
  }
}

// SIGKILL cannot be caught, so the blocking waitpid comes to an end and leaves no zombie. The
// capture files go too: take result() before the object dies.
Process::~Process() {
  if (!ended_ && pid_ > 0) {
    kill(SIGKILL);
    int st;
    waitpid(pid_, &st, 0);
  }
  unlink(outPath_.c_str());
  unlink(errPath_.c_str());
}

// Does the reaping for wait() and result(): the first call that finds the child ended stores its
// status. Later calls stop at ended_, since the kernel may have given the id to another process by
// then.
bool Process::running() {
  if (ended_ || pid_ <= 0)
    return false;
  int st;
  pid_t r = waitpid(pid_, &st, WNOHANG);
  if (r == pid_) {
    ended_ = true;
    status_ = decodeStatus(st);
  } else if (r < 0 && errno != EINTR) {
    ended_ = true; // reaped elsewhere: the status is lost
  }
  return !ended_;
}

bool Process::wait(double timeoutSec) {
  return waitUntil([this] { return !running(); }, timeoutSec);
}

// Signals the group, then the child by its own id, which still reaches it when it has not yet got
// as far as setpgid and the group does not exist. Nothing is sent once the child is reaped, as its
// id may be in use again.
void Process::kill(int sig) {
  if (ended_ || pid_ <= 0)
    return;
  ::kill(-pid_, sig);
  ::kill(pid_, sig);
}

RunResult Process::result() {
  // Called for its effect: it reaps a child that has just ended. One still running gives status
  // -1, timedOut set and the text written so far.
  running();
  RunResult r;
  r.status = ended_ ? status_ : -1;
  r.timedOut = !ended_;
  r.out = readFile(outPath_);
  r.err = readFile(errPath_);
  return r;
}

std::string Process::errSoFar() const { return readFile(errPath_); }

static RunResult finish(Process &p, double timeoutSec) {
  if (!p.wait(timeoutSec)) {
    p.kill(SIGKILL);
    p.wait(10);
    RunResult r = p.result();
    // Once the killed child is reaped, result() sees an ended process and clears timedOut, so it
    // is set again. The status is then normally 137.
    r.timedOut = true;
    return r;
  }
  return p.result();
}

RunResult runToEnd(const std::vector<std::string> &argv,
                   const std::vector<std::string> &env, double timeoutSec) {
  Process p(argv, env);
  return finish(p, timeoutSec);
}

RunResult runInChild(const std::function<int()> &body, double timeoutSec) {
  Process p(body);
  return finish(p, timeoutSec);
}

std::vector<std::string> vorkellArgv(const std::vector<std::string> &args) {
  std::vector<std::string> v = {VORKELL_BINARY, "-display", testDisplay()};
  v.insert(v.end(), args.begin(), args.end());
  return v;
}

std::vector<std::string> cleanEnv(const std::vector<std::string> &extra) {
  std::vector<std::string> env = {"HOME=" + makeTempDir("home"),
                                  "XENVIRONMENT=", "XAPPLRESDIR=",
                                  "DISPLAY=" + testDisplay()};
  // The extras come last and childEnv applies changes in order, so an extra "DISPLAY=:5" wins over
  // the test display.
  env.insert(env.end(), extra.begin(), extra.end());
  return env;
}

std::vector<std::string> pinnedWindowArgs(const std::string &title,
                                          const std::vector<std::string> &more) {
  std::vector<std::string> v = {"-title", title, "-geometry", "184x158", "-font",
                                "6x10", "-load", "-cpu", "-mem", "-swap",
                                "-page", "-int"};
  v.insert(v.end(), more.begin(), more.end());
  return v;
}

void expectCleanEnd(Process &p, const std::string &err) {
  // A failed ASSERT returns from this function alone; the calling test runs on unless it checks
  // for the failure itself.
  ASSERT_TRUE(p.wait(30));
  RunResult r = p.result();
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, err);
  EXPECT_EQ(r.out, "");
}

int serialPortWithUart(unsigned short *base) {
  for (int i = 0; i < 10; i++) {
    std::string dev = "/dev/ttyS" + std::to_string(i);
    // O_NONBLOCK keeps open from waiting for a carrier signal on the line. A port that is absent
    // or may not be opened is passed over.
    int fd = open(dev.c_str(), O_RDONLY | O_NONBLOCK);
    if (fd < 0)
      continue;
    struct serial_struct info;
    // A ttyS node can exist with no hardware behind it; an I/O base of 0 is taken to mean that.
    bool uart = ioctl(fd, TIOCGSERIAL, &info) == 0 && info.port != 0;
    close(fd);
    if (uart) {
      if (base)
        *base = (unsigned short)info.port;
      return i;
    }
  }
  return -1;
}

// ---- waiting ----------------------------------------------------------------

bool waitUntil(const std::function<bool()> &cond, double timeoutSec) {
  // A steady clock, so that setting the system time neither shortens nor stretches the wait. The
  // condition is tested before the limit, so it gets at least one try even with a timeout of 0.
  auto limit = std::chrono::steady_clock::now() +
               std::chrono::duration<double>(timeoutSec);
  for (;;) {
    if (cond())
      return true;
    if (std::chrono::steady_clock::now() >= limit)
      return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

std::string diskStatsLine(const char *major, const char *minor, const char *name,
                          unsigned long long sectors) {
  // The sector count fills the third field after the name (read) and the seventh (written). With
  // 2048, at 512 bytes a sector, the device shows 1 MiB each way.
  return std::string("   ") + major + "       " + minor + " " + name + " 100 0 " +
         std::to_string(sectors) + " 10 50 0 " + std::to_string(sectors) +
         " 20 0 30 40 0 0 0 0\n";
}

// ---- a fixture tree over /proc ----------------------------------------------

static void copyFixture(const fs::path &src, const std::string &to) {
  std::error_code ec;
  // Symbolic links are copied as links, so a copied tree may still point outside itself.
  fs::copy(src, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
  if (ec) {
    std::cerr << "vktest: cannot copy fixture " << src << ": " << ec.message() << "\n";
    exit(1);
  }
}

ProcFixture::ProcFixture(const std::string &name) : root_(makeTempDir("proc")) {
  if (!name.empty())
    copyFixture(fs::path(VORKELL_FIXTURES) / "proc" / name, root_);
  // The fresh procfs goes to realproc; self and thread-self lead into it so
  // that the C library and the sanitizers still find their own entries.
  std::error_code ec;
  fs::create_directories(root_ + "/realproc", ec);
  for (const char *link : {"self", "thread-self"}) {
    fs::path p = fs::path(root_) / link;
    // symlink_status looks at the link itself. These links dangle until wrap mounts something on
    // realproc, and a check that followed them would report them missing. A fixture's own self or
    // thread-self is kept.
    if (!fs::exists(fs::symlink_status(p)))
      fs::create_symlink(std::string("realproc/") + link, p, ec);
  }
}

void ProcFixture::write(const std::string &rel, const std::string &text) {
  // Never write through a link into the source tree.
  std::error_code ec;
  fs::remove(root_ + "/" + rel, ec);
  writeFile(root_ + "/" + rel, text);
}

void ProcFixture::remove(const std::string &rel) {
  std::error_code ec;
  fs::remove_all(root_ + "/" + rel, ec);
}

void ProcFixture::replace(const std::string &rel, const std::string &text) const {
  std::string path = root_ + "/" + rel;
  // The new text is written beside the target, on the same file system, so that rename can swap it
  // in atomically. write() removes the old file first and so leaves a gap.
  writeFile(path + ".new", text);
  ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0) << path;
}

void ProcFixture::overSys(const std::string &name) {
  // Until this is called sysRoot_ is empty, and the script in wrap then leaves /sys alone.
  sysRoot_ = makeTempDir("sys");
  if (!name.empty())
    copyFixture(fs::path(VORKELL_FIXTURES) / "sys" / name, sysRoot_);
}

// The script's order matters: realproc is filled while /proc is still the real one, which the
// fallback bind needs, and then the tree covers /proc. That bind is recursive because a plain one
// would leave out the mount on realproc, and self would lead nowhere. Each failed step exits with
// 126.
std::vector<std::string> ProcFixture::wrap(const std::vector<std::string> &argv) const {
  // The command keeps the shell's process id, so /proc/<that id> can lead to
  // its real entry too: the leak checker opens it by number.
  static const char *script =
      "R=$1; S=$2; shift 2; "
      "mount -t proc proc \"$R/realproc\" || mount --rbind /proc \"$R/realproc\" || exit 126; "
      "ln -sfn \"realproc/$$\" \"$R/$$\" || exit 126; "
      "mount --rbind \"$R\" /proc || exit 126; "
      "if [ -n \"$S\" ]; then mount --bind \"$S\" /sys || exit 126; fi; "
      "exec \"$@\"";
  // Private propagation: none of these mounts may reach the machine's /proc
  // or /sys.
  std::vector<std::string> v = {"unshare", "-m", "--propagation", "private", "--",
                                "sh", "-c", script, "sh", root_, sysRoot_};
  // The second "sh" becomes $0, root_ $1 and sysRoot_ $2, passed even when empty so that shift 2
  // leaves exactly the command in "$@".
  v.insert(v.end(), argv.begin(), argv.end());
  return v;
}

// The answer is worked out on the first call and kept, with its reason, for the rest of the
// process, so the probe is run once.
bool ProcFixture::available(std::string *why) {
  static int state = -1; // -1 unknown, 0 no, 1 yes
  static std::string reason;
  if (state < 0) {
    if (geteuid() != 0) {
      reason = "not running as root";
      state = 0;
    } else {
      ProcFixture probe;
      probe.write("vk-probe", "ok\n");
      // Printing vk-probe shows that the tree covers /proc, and reading self/stat that the links
      // reach a real process entry; cat fails if either cannot be opened. Status 127 points to a
      // missing unshare, 126 to a failed mount.
      RunResult r = runToEnd(probe.wrap({"cat", "/proc/vk-probe", "/proc/self/stat"}),
                             {}, 30);
      // rfind with position 0 tests whether the output starts with "ok\n"; the stat line follows
      // it.
      state = r.status == 0 && r.out.rfind("ok\n", 0) == 0;
      if (!state)
        reason = "unshare/mount failed (status " + std::to_string(r.status) +
                 "): " + r.err;
    }
  }
  if (why)
    *why = reason;
  return state == 1;
}

} // namespace vk
