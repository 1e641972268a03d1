// The window the binary opens, as the user and the window manager see it:
// its name, class, size and position, and which resource source decides
// them.  The runs show one load meter, read from a fixture tree when the
// test may use one and from the machine's own /proc otherwise.

#include "support/harness.h"

#include <X11/Xatom.h>

#include <cstdlib>
#include <memory>

namespace {

// The load meter is absent from this list and so stays on; with a single meter the natural window
// size can be worked out by hand.
const std::vector<std::string> loadOnly = {"-cpu", "-mem", "-swap", "-page",
                                           "-int", "-wireless"};

// One run of the binary, from construction to close(). The constructor starts the process at once,
// so resource files and server properties must be in place before an object is made.
class VorkellRun {
public:
  explicit VorkellRun(const std::vector<std::string> &args,
                   const std::vector<std::string> &env = vk::cleanEnv()) {
    std::vector<std::string> argv = loadOnly;
    // The caller's words follow the meter switches. The fixture wrapper goes on last, around the
    // finished command line, because it has to start the binary itself.
    argv.insert(argv.end(), args.begin(), args.end());
    argv = vk::vorkellArgv(argv);
    if (vk::ProcFixture::available()) {
      fixture_.reset(new vk::ProcFixture("basic"));
      argv = fixture_->wrap(argv);
    }
    process_.reset(new vk::Process(argv, env));
  }
  vk::Process &process() { return *process_; }

  // Closes the window as a window manager would; the run ends normally.
  void close(Display *dpy, Window w, const std::string &err = "") {
    // With the default err the run must have written nothing to standard error; a test that
    // expects a message has to pass its whole text. A failed ASSERT here leaves only this method,
    // and the calling test goes on.
    vk::sendDeleteWindow(dpy, w);
    ASSERT_TRUE(process_->wait()) << "still running after WM_DELETE_WINDOW";
    vk::RunResult r = process_->result();
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, err);
  }

private:
  // Members are destroyed in reverse order, so the process goes before the fixture tree it reads.
  // Keep fixture_ first. It stays null when the test reads the machine's own /proc.
  std::unique_ptr<vk::ProcFixture> fixture_;
  std::unique_ptr<vk::Process> process_;
};

std::string defaultTitle() { return "vorkell@" + vk::hostName(); }

// The value of one "  Label:  number" line of xwininfo.
int infoValue(const std::string &info, const std::string &label) {
  // The two leading blanks and the colon tie the match to a whole label. A missing label gives
  // -99999, which no expectation here uses, so the comparison fails and shows it.
  size_t at = info.find("  " + label + ":");
  if (at == std::string::npos)
    return -99999;
  // The 3 skips the two blanks and the colon. For Width, 5 + 3 = 8 characters are passed over, and
  // atoi then skips the blank before the number.
  return atoi(info.c_str() + at + label.size() + 3);
}

// Trailing newlines are cut off so that tests can compare the property with a plain one-line
// string.
std::string textProperty(Window w, const char *prop) {
  std::string line = vk::xprop(w, prop);
  while (!line.empty() && line.back() == '\n')
    line.pop_back();
  return line;
}

// Each test has its own display connection, separate from that of the binary, and looks at the
// window only from outside.
class StartupWindow : public testing::Test {
protected:
  void SetUp() override { dpy_ = vk::openTestDisplay(); }
  void TearDown() override { XCloseDisplay(dpy_); }

  // Starts the binary and waits for its window under the title.
  Window open(VorkellRun &app, const std::string &title) {
    // Returns 0 after recording a failure that does not stop the test, so callers must check the
    // result before they use the window.
    Window w = vk::waitForWindow(dpy_, title, app.process());
    if (!w)
      ADD_FAILURE() << "no window named '" << title << "'; standard error:\n"
                    << app.process().errSoFar();
    return w;
  }

  Display *dpy_ = nullptr;
};

TEST_F(StartupWindow, DefaultWindow) {
  // No option takes this word, so it serves twice: it must remain in WM_COMMAND, and it must be
  // reported on standard error, which close() checks at the end.
  VorkellRun app({"kept"});
  Window w = open(app, defaultTitle());
  ASSERT_TRUE(w);
  std::string info = vk::xwininfo(w);
  // The load meter alone at its natural size: 29 characters of 6x10, and
  // two lines of text and 10 pixels.
  EXPECT_EQ(infoValue(info, "Width"), 174);
  EXPECT_EQ(infoValue(info, "Height"), 30);
  EXPECT_EQ(infoValue(info, "Border width"), 1);
  EXPECT_EQ(textProperty(w, "WM_NAME"), "WM_NAME(STRING) = \"" + defaultTitle() + "\"");
  EXPECT_EQ(textProperty(w, "WM_ICON_NAME"),
            "WM_ICON_NAME(STRING) = \"" + defaultTitle() + "\"");
  EXPECT_EQ(textProperty(w, "WM_CLASS"), "WM_CLASS(STRING) = \"vorkell\", \"Vorkell\"");
  EXPECT_EQ(textProperty(w, "WM_PROTOCOLS"), "WM_PROTOCOLS(ATOM): protocols  WM_DELETE_WINDOW");
  // What the option parse left: the program and the unknown word.
  EXPECT_EQ(textProperty(w, "WM_COMMAND"),
            "WM_COMMAND(STRING) = { \"" VORKELL_BINARY "\", \"kept\" }");
  EXPECT_NE(vk::xprop(w, "WM_HINTS").find("Initial state is Normal State."),
            std::string::npos);
  // The default background, seen between the rows at the left margin.
  EXPECT_TRUE(vk::waitForPixel(dpy_, w, 1, 1, vk::namedPixel(dpy_, "grey77")));
  app.close(dpy_, w, "Ignoring unknown option 'kept'.\n");
}

TEST_F(StartupWindow, SavesAPicture) {
  VorkellRun app({});
  Window w = open(app, defaultTitle());
  ASSERT_TRUE(w);
  std::string png = vk::makeTempDir("png") + "/window.png";
  EXPECT_TRUE(vk::savePNG(w, png));
  // The PNG signature starts with a byte that is not text; the three letters follow at offsets 1
  // to 3.
  EXPECT_EQ(vk::readFile(png).substr(1, 3), "PNG");
  app.close(dpy_, w);
}

// Where the title comes from, source by source.
struct TitleCase {
  // The four strings after what are the resource texts of the four sources, and an empty one means
  // that the source is not set up. The title is both the expected result and the name the window
  // is searched by, so a wrong winner shows up as a window that is never found.
  const char *what;
  std::string appDefaults, server, xdefaults, environment;
  std::vector<std::string> args;
  std::string title;
  std::string instance = "vorkell";
};

// An empty text deletes the property instead of storing an empty one. XSync waits until the server
// has carried out the change, since the binary reads it over another connection and could
// otherwise start before it.
void setServerResources(Display *dpy, const std::string &text) {
  Atom prop = XInternAtom(dpy, "RESOURCE_MANAGER", False);
  if (text.empty())
    XDeleteProperty(dpy, DefaultRootWindow(dpy), prop);
  else
    XChangeProperty(dpy, DefaultRootWindow(dpy), prop, XA_STRING, 8, PropModeReplace,
                    (const unsigned char *)text.data(), (int)text.size());
  XSync(dpy, False);
}

TEST_F(StartupWindow, TitleFromTheWinningResourceSource) {
  // Rows with two sources give each a different title, so the window name tells which one won. In
  // the first -name row both lines match, the vorkell line by the program word and the other line
  // by the instance, and the instance's line wins with "mine". With -nAME the instance stays
  // vorkell, so the line for other does not match and "plain" is left.
  const TitleCase cases[] = {
      {"app-defaults file", "*title: app\n", "", "", "", {}, "app"},
      {".Xdefaults over app-defaults", "*title: app\n", "", "*title: home\n", "", {}, "home"},
      {"server resources over app-defaults", "*title: app\n", "*title: server\n", "", "",
       {}, "server"},
      {".Xdefaults over server resources", "", "*title: server\n", "*title: home\n", "",
       {}, "home"},
      {"XENVIRONMENT over .Xdefaults", "", "", "*title: home\n", "*title: env\n", {}, "env"},
      {"-title over .Xdefaults", "", "", "*title: home\n", "", {"-title", "cmd"}, "cmd"},
      {"-xrm over .Xdefaults", "", "", "*title: home\n", "", {"-xrm", "*title: xrm"}, "xrm"},
      {"-name: the instance's own line", "", "", "vorkell*title: word\nother*title: mine\n",
       "", {"-name", "other"}, "mine", "other"},
      {"-name: the program word's line still applies", "", "", "vorkell*title: word\n", "",
       {"-name", "other"}, "word", "other"},
      {"the last -name wins", "", "", "first*title: one\nsecond*title: two\n", "",
       {"-name", "first", "-name", "second"}, "two", "second"},
      {"-nAME is not the instance option", "", "", "other*title: mine\n*title: plain\n", "",
       {"-nAME", "other"}, "plain"},
  };
  for (const TitleCase &c : cases) {
    SCOPED_TRACE(c.what);
    // Fresh directories for each case keep files of an earlier one from being read. HOME is set
    // even without an .Xdefaults, so the tester's own file never takes part.
    std::string home = vk::makeTempDir("home");
    std::string dir = vk::makeTempDir("res");
    std::vector<std::string> env = {"HOME=" + home};
    if (!c.xdefaults.empty())
      vk::writeFile(home + "/.Xdefaults", c.xdefaults);
    if (!c.appDefaults.empty()) {
      // The file is named after the class, Vorkell, which is the name looked up in XAPPLRESDIR.
      vk::writeFile(dir + "/Vorkell", c.appDefaults);
      env.push_back("XAPPLRESDIR=" + dir);
    }
    if (!c.environment.empty()) {
      vk::writeFile(dir + "/environment", c.environment);
      env.push_back("XENVIRONMENT=" + dir + "/environment");
    }
    setServerResources(dpy_, c.server);

    VorkellRun app(c.args, vk::cleanEnv(env));
    Window w = open(app, c.title);
    // The property belongs to the display and outlives this run, so it must be cleared on this way
    // out too, or the next case and later tests would inherit it.
    if (!w) {
      setServerResources(dpy_, "");
      continue;
    }
    EXPECT_EQ(textProperty(w, "WM_ICON_NAME"), "WM_ICON_NAME(STRING) = \"" + c.title + "\"");
    EXPECT_EQ(textProperty(w, "WM_CLASS"),
              "WM_CLASS(STRING) = \"" + c.instance + "\", \"Vorkell\"");
    app.close(dpy_, w);
    // Only now: a change of the server's resources reloads a running program.
    setServerResources(dpy_, "");
  }
}

TEST_F(StartupWindow, GeometryFromTheCommandLineOverTheUsersFile) {
  std::string home = vk::makeTempDir("home");
  // All four numbers differ from those on the command line, so a value taken from the file by
  // mistake would show.
  vk::writeFile(home + "/.Xdefaults", "*geometry: 200x100+40+50\n");
  VorkellRun app({"-title", "geo", "-geometry", "150x120+10+20"},
              vk::cleanEnv({"HOME=" + home}));
  Window w = open(app, "geo");
  ASSERT_TRUE(w);
  std::string info = vk::xwininfo(w);
  EXPECT_EQ(infoValue(info, "Width"), 150);
  EXPECT_EQ(infoValue(info, "Height"), 120);
  // xwininfo reports the outer corner, border included, so the border does not shift these numbers
  // from the 10 and 20 asked for.
  EXPECT_EQ(infoValue(info, "Absolute upper-left X"), 10);
  EXPECT_EQ(infoValue(info, "Absolute upper-left Y"), 20);
  std::string hints = vk::xprop(w, "WM_NORMAL_HINTS");
  EXPECT_NE(hints.find("user specified location: 10, 20"), std::string::npos) << hints;
  app.close(dpy_, w);
}

TEST_F(StartupWindow, GeometryFromTheUsersFile) {
  std::string home = vk::makeTempDir("home");
  // The geometry has a size but no offsets. The window then lies at 0, 0, and its hints must not
  // claim a position chosen by the user, which a window manager would feel bound to respect.
  vk::writeFile(home + "/.Xdefaults", "*geometry: 200x100\n*title: file\n");
  VorkellRun app({}, vk::cleanEnv({"HOME=" + home}));
  Window w = open(app, "file");
  ASSERT_TRUE(w);
  std::string info = vk::xwininfo(w);
  EXPECT_EQ(infoValue(info, "Width"), 200);
  EXPECT_EQ(infoValue(info, "Height"), 100);
  EXPECT_EQ(infoValue(info, "Absolute upper-left X"), 0);
  EXPECT_EQ(vk::xprop(w, "WM_NORMAL_HINTS").find("user specified location"),
            std::string::npos);
  app.close(dpy_, w);
}

} // namespace
