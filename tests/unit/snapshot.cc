// The snapshot's bookkeeping: every path finds its own text among
// thousands, files no longer asked for are forgotten, memory that cannot be
// had shortens a file instead of ending the program, a failed open keeps
// its reason, and a directory scan is capped.

#include "source/kernel/kernelfile.h"
#include "source/kernel/snapshot.h"
#include "support/harness.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>

namespace {

std::string numbered(const std::string &dir, int i) {
  return dir + "/f" + std::to_string(i);
}

TEST(Snapshot, EachOfThousandsOfPathsFindsItsOwnText) {
  std::string dir = vk::makeTempDir("snapshot-many");
  const int kFiles = 20000;
  for (int i = 0; i < kFiles; i++)
    vk::writeFile(numbered(dir, i), std::to_string(i) + "\n");
  Snapshot snapshot;
  Snapshot::Tick tick(snapshot);
  std::string_view text;
  for (int i = 0; i < kFiles; i++) {
    ASSERT_TRUE(snapshot.read(numbered(dir, i).c_str(), text)) << i;
    ASSERT_EQ(text, std::to_string(i) + "\n");
  }
  // Later requests in the tick find the text read first, even with the
  // file gone.
  for (int i = 0; i < kFiles; i += 997) {
    unlink(numbered(dir, i).c_str());
    ASSERT_TRUE(snapshot.read(numbered(dir, i).c_str(), text)) << i;
    EXPECT_EQ(text, std::to_string(i) + "\n");
  }
  EXPECT_EQ(snapshot.entries(), (size_t)kFiles);
}

// A file not asked for in FORGET_TICKS ticks is dropped; one read each tick
// stays, and a forgotten one read again is read afresh.
TEST(Snapshot, FilesNoLongerReadAreForgotten) {
  std::string dir = vk::makeTempDir("snapshot-forget");
  for (int i = 0; i < 100; i++)
    vk::writeFile(numbered(dir, i), "old\n");
  Snapshot snapshot;
  std::string_view text;
  {
    Snapshot::Tick tick(snapshot);
    for (int i = 0; i < 100; i++)
      ASSERT_TRUE(snapshot.read(numbered(dir, i).c_str(), text));
  }
  EXPECT_EQ(snapshot.entries(), 100u);
  for (unsigned long t = 0; t < 2 * Snapshot::FORGET_TICKS + 1; t++) {
    Snapshot::Tick tick(snapshot);
    ASSERT_TRUE(snapshot.read(numbered(dir, 0).c_str(), text));
    EXPECT_EQ(text, "old\n");
  }
  EXPECT_EQ(snapshot.entries(), 1u);

  vk::writeFile(numbered(dir, 7), "new\n");
  Snapshot::Tick tick(snapshot);
  ASSERT_TRUE(snapshot.read(numbered(dir, 7).c_str(), text));
  EXPECT_EQ(text, "new\n");
  EXPECT_EQ(snapshot.entries(), 2u);
}

// AddressSanitizer ends the process on an allocation it cannot make,
// unless told to return null as the plain allocator does: the buffer's own
// answer to a failed allocation is what is tested here.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options() { return "allocator_may_return_null=1"; }
#endif

// A buffer that cannot grow keeps what it holds.
TEST(Snapshot, ABufferThatCannotGrowStaysAsItWas) {
  ReadBuffer buffer;
  ASSERT_TRUE(buffer.grow(64, 0));
  memcpy(buffer.data(), "kept", 4);
  EXPECT_FALSE(buffer.grow(SIZE_MAX / 2, 4));
  EXPECT_EQ(buffer.size(), 64u);
  EXPECT_EQ(std::string(buffer.data(), 4), "kept");
}

// A file with a 1 GiB hole read in an address space too small for the
// largest buffer: the text read so far counts as the file, and the program
// goes on.
TEST(Snapshot, MemoryThatCannotBeHadEndsTheFileThere) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer needs more address space than the limit leaves";
#endif
  std::string path = vk::makeTempDir("snapshot-hole") + "/meminfo";
  vk::writeFile(path, "MemTotal: 1000 kB\n");
  ASSERT_EQ(truncate(path.c_str(), 1L << 30), 0);
  vk::RunResult r = vk::runInChild([&] {
    // Room for the program as it is and a few megabytes more, not for the
    // 16 MiB the whole file may take.
    std::string maps = vk::readFile("/proc/self/statm");
    long pages = std::stol(maps);
    rlimit limit;
    limit.rlim_cur = limit.rlim_max = (rlim_t)pages * sysconf(_SC_PAGESIZE) + (12 << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0)
      return 3;
    std::string_view text;
    Snapshot snapshot;
    if (!snapshot.read(path.c_str(), text))
      return 4;
    if (text.substr(0, 18) != "MemTotal: 1000 kB\n")
      return 5;
    return text.size() < Snapshot::MAX_FILE ? 0 : 6;
  });
  EXPECT_EQ(r.status, 0) << r.err; // 128 + 6 is the abort of an uncaught bad_alloc
}

// Why a file could not be read: a missing file or one that is no regular
// file says nothing more than today's message; any other failure of the
// open adds its reason.
TEST(Snapshot, AFailedOpenKeepsItsReason) {
  std::string dir = vk::makeTempDir("snapshot-reason");
  std::string fifo = dir + "/fifo", plain = dir + "/plain";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  vk::writeFile(plain, "1\n");
  vk::RunResult r = vk::runInChild([&] {
    Snapshot s;
    std::string_view text;
    for (const std::string &quiet : {dir + "/missing", fifo, dir})
      if (s.read(quiet.c_str(), text) || s.lastError(quiet.c_str()) != 0)
        return 3;
    rlimit limit = {3, 3}; // standard input, output and error only
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0)
      return 4;
    if (s.read(plain.c_str(), text) || s.lastError(plain.c_str()) != EMFILE)
      return 5;
    for (const std::string &quiet : {dir + "/missing", fifo})
      s.reportReason(quiet.c_str());
    s.reportReason(plain.c_str());
    return 0;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "vorkell: " + plain + ": Too many open files\n");
}

// At most the first 256 names in natural order, and one warning per
// directory however often it is scanned.
TEST(Snapshot, DirectoryScansAreCapped) {
  std::string big = vk::makeTempDir("scan-big"), small = vk::makeTempDir("scan-small");
  for (int i = 0; i < 300; i++)
    vk::writeFile(big + "/e" + std::to_string(i), "");
  for (int i = 0; i < 10; i++)
    vk::writeFile(small + "/e" + std::to_string(i), "");
  vk::RunResult r = vk::runInChild([&] {
    for (int pass = 0; pass < 3; pass++) {
      std::vector<std::string> names = listDirectory(big);
      if (names.size() != MAX_DIRECTORY_ENTRIES)
        return 3;
      for (size_t i = 0; i < names.size(); i++)
        if (names[i] != "e" + std::to_string(i))
          return 4;
      if (listDirectory(small).size() != 10)
        return 5;
    }
    return listDirectory(small + "/none").empty() ? 0 : 6;
  });
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "vorkell: " + big + ": 300 entries, only the first 256 are read\n");
}

// ---- files of /proc kept open ------------------------------------------

size_t openDescriptors() {
  size_t n = 0;
  for (const std::string &name : listDirectory("/proc/self/fd"))
    n += name != "." && name != "..";
  return n;
}

// The count of bytes this process has read, which reading /proc/self/io
// itself moves on: a file kept open must still be made afresh each tick.
unsigned long long bytesRead(std::string_view io) {
  size_t at = io.find("rchar: ");
  return at == std::string_view::npos ? 0 : std::stoull(std::string(io.substr(at + 7, 24)));
}

TEST(Snapshot, AFileOfProcStaysOpenAndReadsAfresh) {
  std::string dir = vk::makeTempDir("snapshot-held");
  std::string plain = dir + "/plain";
  vk::writeFile(plain, "one\n");
  Snapshot snapshot;
  std::string_view text;
  size_t before = openDescriptors();
  unsigned long long last = 0;
  for (int t = 0; t < 5; t++) {
    Snapshot::Tick tick(snapshot);
    ASSERT_TRUE(snapshot.read("/proc/self/io", text));
    unsigned long long now = bytesRead(text);
    EXPECT_GT(now, last) << "tick " << t;
    last = now;
    ASSERT_TRUE(snapshot.read(plain.c_str(), text));
  }
  EXPECT_EQ(snapshot.held(), 1u);
  EXPECT_EQ(openDescriptors(), before + 1);

  // Any other file is opened at each read: one written anew under its name
  // is read as it is now.
  vk::writeFile(plain + ".new", "two\n");
  ASSERT_EQ(rename((plain + ".new").c_str(), plain.c_str()), 0);
  {
    Snapshot::Tick tick(snapshot);
    ASSERT_TRUE(snapshot.read(plain.c_str(), text));
    EXPECT_EQ(text, "two\n");
  }

  // Forgotten with the rest once no longer asked for.
  for (unsigned long t = 0; t < 2 * Snapshot::FORGET_TICKS + 1; t++) {
    Snapshot::Tick tick(snapshot);
  }
  EXPECT_EQ(snapshot.held(), 0u);
  EXPECT_EQ(openDescriptors(), before);
}

// A process's file goes with the process: the read of the kept descriptor
// fails, and the file is then missing, as it would be opened afresh.
TEST(Snapshot, AKeptFileThatGoesIsMissing) {
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    pause();
    _exit(0);
  }
  std::string path = "/proc/" + std::to_string(child) + "/stat";
  Snapshot snapshot;
  std::string_view text;
  {
    Snapshot::Tick tick(snapshot);
    ASSERT_TRUE(snapshot.read(path.c_str(), text));
    EXPECT_EQ(text.substr(0, std::to_string(child).size()), std::to_string(child));
  }
  EXPECT_EQ(snapshot.held(), 1u);
  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  {
    Snapshot::Tick tick(snapshot);
    EXPECT_FALSE(snapshot.read(path.c_str(), text));
    EXPECT_EQ(snapshot.lastError(path.c_str()), 0); // missing says nothing more
  }
  EXPECT_EQ(snapshot.held(), 0u);
}

// Only so many stay open: the rest of /proc is opened at each read.
TEST(Snapshot, AtMostSomeFilesOfProcStayOpen) {
  std::vector<std::string> names = listDirectory("/proc/sys/kernel");
  Snapshot snapshot;
  std::string_view text;
  size_t read = 0;
  {
    Snapshot::Tick tick(snapshot);
    for (const std::string &name : names)
      read += snapshot.read(("/proc/sys/kernel/" + name).c_str(), text);
  }
  if (read <= Snapshot::MAX_HELD)
    GTEST_SKIP() << "only " << read << " readable files in /proc/sys/kernel";
  EXPECT_EQ(snapshot.held(), Snapshot::MAX_HELD);
}

} // namespace
