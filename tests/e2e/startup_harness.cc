// The pieces every end-to-end test leans on: child processes with their
// environment and captured output, and keys that reach the real window.

#include "support/harness.h"

#include <memory>

namespace {

TEST(Harness, ProcessCapturesOutputStatusAndEnvironment) {
  setenv("VK_HARNESS_DROPPED", "still here", 1);
  // An entry with nothing after the equals sign removes the variable from the child. The shell
  // form ${NAME-unset} prints unset only for a missing variable; one merely set to the empty
  // string would give [] instead.
  vk::RunResult r = vk::runToEnd(
      {"sh", "-c",
       "echo out; echo err >&2; echo \"[$VK_ADDED][${VK_HARNESS_DROPPED-unset}]\"; exit 3"},
      {"VK_ADDED=yes", "VK_HARNESS_DROPPED="});
  EXPECT_EQ(r.status, 3);
  EXPECT_FALSE(r.timedOut);
  EXPECT_EQ(r.out, "out\n[yes][unset]\n");
  EXPECT_EQ(r.err, "err\n");
}

TEST(Harness, SignalsAndTimeouts) {
  vk::RunResult killed = vk::runToEnd({"sh", "-c", "kill -9 $$"});
  // Death by a signal is reported as 128 plus the signal number, as a shell does: 137 for SIGKILL.
  // A timeout ends in the same number, so only timedOut tells the two apart; kill() sends the
  // milder SIGTERM, hence 143 below.
  EXPECT_EQ(killed.status, 128 + 9);

  vk::RunResult slow = vk::runToEnd({"sleep", "60"}, {}, 0.2);
  EXPECT_TRUE(slow.timedOut);
  EXPECT_EQ(slow.status, 128 + 9);

  vk::Process p({"sleep", "60"});
  EXPECT_TRUE(p.running());
  p.kill();
  ASSERT_TRUE(p.wait());
  EXPECT_EQ(p.result().status, 128 + 15);
}

TEST(Harness, ChildBodyRunsInItsOwnProcess) {
  int value = 1;
  vk::RunResult r = vk::runInChild([&] {
    value = 2;
    fprintf(stderr, "from the child\n");
    return 7;
  });
  EXPECT_EQ(r.status, 7);
  EXPECT_EQ(r.err, "from the child\n");
  // The child wrote to its own copy of the memory, so the captured variable is unchanged here.
  // Only the return value, as the exit status, and the output come back.
  EXPECT_EQ(value, 1);
}

TEST(Harness, CleanEnvironmentForTheBinary) {
  std::vector<std::string> env = vk::cleanEnv({"XAPPLRESDIR=/somewhere"});
  vk::RunResult r = vk::runToEnd(
      {"sh", "-c", "echo \"$DISPLAY|${XENVIRONMENT-unset}|$XAPPLRESDIR\"; ls -A \"$HOME\""},
      env);
  // The match is exact, so a single name listed by ls would break it: the home directory must show
  // no files, hidden ones included.
  EXPECT_EQ(r.out, vk::testDisplay() + "|unset|/somewhere\n");
}

// q and Q from the keyboard end the run normally.
TEST(Harness, KeysReachTheWindow) {
  Display *dpy = vk::openTestDisplay();
  for (const char *key : {"q", "Q"}) {
    SCOPED_TRACE(key);
    std::vector<std::string> argv = vk::vorkellArgv(
        {"-cpu", "-mem", "-swap", "-page", "-int", "-wireless", "-title", "keys"});
    // Declared ahead of app and therefore destroyed after it, so the fixture outlasts the process
    // that reads from it.
    std::unique_ptr<vk::ProcFixture> proc;
    if (vk::ProcFixture::available()) {
      proc.reset(new vk::ProcFixture("basic"));
      argv = proc->wrap(argv);
    }
    vk::Process app(argv, vk::cleanEnv());
    Window w = vk::waitForWindow(dpy, "keys", app);
    ASSERT_TRUE(w) << app.errSoFar();
    vk::sendKey(dpy, w, "x"); // ignored
    vk::sendKey(dpy, w, key);
    ASSERT_TRUE(app.wait()) << "still running after " << key;
    EXPECT_EQ(app.result().status, 0);
    EXPECT_EQ(app.result().err, "");
    // The server may drop the window a little after the process has ended. The second round looks
    // for the same title and must not find the old window.
    EXPECT_TRUE(vk::waitUntil([&] { return !vk::windowExists(dpy, "keys"); }));
  }
  XCloseDisplay(dpy);
}

} // namespace
