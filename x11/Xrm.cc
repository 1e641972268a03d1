#include "x11/Xrm.h"

#include "util/die.h"
#include "util/userfile.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <strings.h>
#include <unistd.h>

bool Xrm::_initialized = false;

std::string Xrm::makeClassName(const char *name) {
  std::string s(name ? name : "");
  if (s.size() > 255)
    s.resize(255);
  if (!s.empty()) {
    s[0] = (char)toupper((unsigned char)s[0]);
    if (s[0] == 'X' && s.size() > 1)
      s[1] = (char)toupper((unsigned char)s[1]);
  }
  return s;
}

Xrm::Xrm(const char *className, const char *instanceName)
    : database_(nullptr), userDatabase_(nullptr), displayArg_("") {
  XrmInitialize();
  instanceQuark_ = XrmStringToQuark(instanceName);
  initClassName(className);
}

Xrm::~Xrm() {
  XrmDestroyDatabase(database_);
  XrmDestroyDatabase(userDatabase_);
}

void Xrm::initClassName(const char *name) {
  classQuark_ = XrmStringToQuark(makeClassName(name).c_str());
}

// A display name never begins as an option does.
static bool isOptionWord(const char *word) {
  return word && (word[0] == '-' || word[0] == '+');
}

const char *Xrm::getDisplayName(int, char **argv) {
  displayArg_ = "";
  for (int i = 0; argv && argv[i]; i++) {
    if (strcasecmp(argv[i], "-display") == 0 && !isOptionWord(argv[i + 1])) {
      if (argv[i + 1])
        displayArg_ = argv[i + 1];
      break;
    }
  }
  return displayArg_;
}

void Xrm::dropDisplayWithoutName(int &argc, char **argv) {
  for (int i = 0; i < argc && argv[i]; i++) {
    if (strcasecmp(argv[i], "-display") != 0 || !isOptionWord(argv[i + 1]))
      continue;
    warn("vorkell: %s needs a display name: '%s' is read as an option\n", argv[i],
         argv[i + 1]);
    for (int j = i; j < argc; j++)
      argv[j] = argv[j + 1];
    argc--;
    i--;
  }
}

// Read here rather than by Xlib, whose open would wait forever on a FIFO.
// A missing file, or one that is no regular file, adds nothing, as Xlib
// does for a missing one.
void Xrm::mergeFile(const std::string &path) {
  std::string text;
  if (readResourceFile(path, text))
    XrmCombineDatabase(XrmGetStringDatabase(text.c_str()), &database_, True);
}

void Xrm::mergeString(const char *text) {
  XrmDatabase db = XrmGetStringDatabase(text);
  XrmMergeDatabases(db, &database_);
}

void Xrm::loadAndMergeResources(int &argc, char **argv, Display *display,
                                const Vocabulary &vocabulary) {
  if (_initialized)
    die(-1, "Error:  Xrm:loadAndMergeResources() called twice!\n");
  XrmInitialize();
  _initialized = true;
  // Xlib read the server's property when the display was opened.
  merge(argc, argv, display, vocabulary, XResourceManagerString(display));
}

// The RESOURCE_MANAGER property of the first screen's root window as it is
// now: Xlib's copy is the one it found when the display was opened.
static std::string currentServerResources(Display *display, bool &found) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char *data = nullptr;
  found = XGetWindowProperty(display, RootWindow(display, 0), XA_RESOURCE_MANAGER,
                             0, 100000000L, False, XA_STRING, &type, &format,
                             &count, &after, &data) == Success &&
          type == XA_STRING && format == 8 && data;
  std::string text = found ? std::string((const char *)data, count) : std::string();
  if (data)
    XFree(data);
  return text;
}

void Xrm::reloadResources(int &argc, char **argv, Display *display,
                          const Vocabulary &vocabulary) {
  bool found = false;
  std::string server = currentServerResources(display, found);
  merge(argc, argv, display, vocabulary, found ? server.c_str() : nullptr);
}

void Xrm::merge(int &argc, char **argv, Display *display,
                const Vocabulary &vocabulary, const char *serverResources) {
  // Every source but the built-in text goes into database_ first, so that
  // what the user named can be told from the defaults; the defaults then
  // come in under it.
  const std::string cls = className();
  static const char *const appDefaultDirs[] = {
    "/usr/X11R6/lib/X11/app-defaults/",
    "/usr/openwin/lib/X11/app-defaults/",
    "/usr/local/X11R6/lib/X11/app-defaults/",
    // Where current distributions keep them.
    "/etc/X11/app-defaults/",
  };
  for (const char *dir : appDefaultDirs)
    mergeFile(dir + cls);

  if (const char *dir = getenv("XAPPLRESDIR")) {
    std::string path = std::string(dir) + "/" + cls;
    if (access(path.c_str(), R_OK) == 0)
      mergeFile(path);
  }

  if (serverResources)
    mergeString(serverResources);
  if (char *srs = XScreenResourceString(DefaultScreenOfDisplay(display))) {
    mergeString(srs);
    XFree(srs);
  }

  // Read even when the server has resources: the user's file wins.
  if (const char *home = getenv("HOME"))
    mergeFile(std::string(home) + "/.Xdefaults");
  if (const char *env = getenv("XENVIRONMENT"))
    mergeFile(env);

  XrmDatabase commandDb = nullptr;
  XrmParseCommand(&commandDb, const_cast<XrmOptionDescRec *>(vocabulary.options),
                  vocabulary.optionCount, instanceName(), &argc, argv);
  XrmCombineDatabase(commandDb, &database_, True);

  userDatabase_ = database_;
  database_ = XrmGetStringDatabase(vocabulary.defaults);
  XrmName none[] = {NULLQUARK};
  if (userDatabase_)
    XrmEnumerateDatabase(userDatabase_, none, none, XrmEnumAllLevels, copyEntry,
                         (XPointer)&database_);
}

// Puts one entry of a database into the one closure points at, replacing
// an entry of the same name.
Bool Xrm::copyEntry(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks,
                    XrmRepresentation *type, XrmValue *value, XPointer closure) {
  XrmQPutResource((XrmDatabase *)closure, bindings, quarks, *type, value);
  return False;
}

const char *Xrm::getResource(const char *name) const {
  return lookup(database_, name);
}

const char *Xrm::getUserResource(const char *name) const {
  return lookup(userDatabase_, name);
}

const char *Xrm::getFullName(const char *name, const char *cls) const {
  char *type = nullptr;
  XrmValue value;
  if (XrmGetResource(database_, name, cls, &type, &value))
    return value.addr;
  return nullptr;
}

const char *Xrm::lookup(XrmDatabase database, const char *name) const {
  if (!database)
    return nullptr;
  const std::string inst = std::string(instanceName()) + "." + name;
  std::string cls = std::string(className()) + "." + name;
  char *type = nullptr;
  XrmValue value;
  if (XrmGetResource(database, inst.c_str(), cls.c_str(), &type, &value))
    return value.addr;

  // Entries written for the lower-case program word still apply after
  // -name has changed the instance name.
  std::string lower = className();
  for (char &c : lower)
    c = (char)tolower((unsigned char)c);
  cls = lower + "." + name;
  if (XrmGetResource(database, inst.c_str(), cls.c_str(), &type, &value))
    return value.addr;
  return nullptr;
}

static std::ostream &operator<<(std::ostream &os, const XrmBinding &b) {
  switch (b) {
  case XrmBindTightly:
    return os << ".";
  case XrmBindLoosely:
    return os << "*";
  default:
    warn("std::ostream operator<<(std::ostream &, const XrmBinding &) : "
         "Unknown XrmBinding!\n");
    return os;
  }
}

static Bool enumCB(XrmDatabase *, XrmBindingList bindings, XrmQuarkList quarks,
                   XrmRepresentation *, XrmValue *value, XPointer closure) {
  std::ostream &os = *reinterpret_cast<std::ostream *>(closure);
  for (int i = 0; quarks[i] != NULLQUARK; i++)
    os << bindings[i] << XrmQuarkToString(quarks[i]);
  os << ": " << (const char *)value->addr << "\n";
  return False;
}

std::ostream &Xrm::dump(std::ostream &os) const {
  os << "--- Xrm --- class: " << className() << ", instance: " << instanceName()
     << "\n";
  XrmName names[] = {instanceQuark_, NULLQUARK};
  XrmClass classes[] = {classQuark_, NULLQUARK};
  XrmEnumerateDatabase(database_, names, classes, XrmEnumAllLevels, enumCB,
                       (XPointer)&os);
  return os;
}
