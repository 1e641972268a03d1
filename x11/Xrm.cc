#include "x11/Xrm.h"

#include "app/defaultstring.h"
#include "util/die.h"
#include "util/userfile.h"

#include <X11/Xutil.h>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <strings.h>
#include <unistd.h>

bool Xrm::_initialized = false;

// The command-line vocabulary.  A minus form stores False and switches a
// meter or feature off; the plus form stores True.
static XrmOptionDescRec options[] = {
  {(char *)"-display", (char *)"*display", XrmoptionSepArg, nullptr},
  {(char *)"-font", (char *)"*font", XrmoptionSepArg, nullptr},
  {(char *)"-fa", (char *)"*faceName", XrmoptionSepArg, nullptr},
  {(char *)"-fs", (char *)"*faceSize", XrmoptionSepArg, nullptr},
  {(char *)"-title", (char *)"*title", XrmoptionSepArg, nullptr},
  {(char *)"-geometry", (char *)"*geometry", XrmoptionSepArg, nullptr},
  {(char *)"-hmargin", (char *)"*horizontalMargin", XrmoptionSepArg, nullptr},
  {(char *)"-vmargin", (char *)"*verticalMargin", XrmoptionSepArg, nullptr},
  {(char *)"-vspacing", (char *)"*verticalSpacing", XrmoptionSepArg, nullptr},
  {(char *)"-labels", (char *)"*labels", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+labels", (char *)"*labels", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-captions", (char *)"*captions", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+captions", (char *)"*captions", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-usedlabels", (char *)"*usedlabels", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+usedlabels", (char *)"*usedlabels", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-samplesPerSec", (char *)"*samplesPerSec", XrmoptionSepArg, nullptr},
  {(char *)"-cpu", (char *)"*cpu", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+cpu", (char *)"*cpu", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-load", (char *)"*load", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+load", (char *)"*load", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-mem", (char *)"*mem", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+mem", (char *)"*mem", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-swap", (char *)"*swap", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+swap", (char *)"*swap", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-battery", (char *)"*battery", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+battery", (char *)"*battery", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-wireless", (char *)"*wireless", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+wireless", (char *)"*wireless", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-gfx", (char *)"*gfx", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+gfx", (char *)"*gfx", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-net", (char *)"*net", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+net", (char *)"*net", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-network", (char *)"*netBandwidth", XrmoptionSepArg, nullptr},
  {(char *)"-networkBW", (char *)"*netBandwidth", XrmoptionSepArg, nullptr},
  {(char *)"-networkBandwidth", (char *)"*netBandwidth", XrmoptionSepArg, nullptr},
  {(char *)"-page", (char *)"*page", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+page", (char *)"*page", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-pagespeed", (char *)"*pageBandwidth", XrmoptionSepArg, nullptr},
  {(char *)"-disk", (char *)"*disk", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+disk", (char *)"*disk", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-int", (char *)"*interrupts", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+int", (char *)"*interrupts", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-ints", (char *)"*interrupts", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+ints", (char *)"*interrupts", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-interrupts", (char *)"*interrupts", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+interrupts", (char *)"*interrupts", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-irqrate", (char *)"*irqrate", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+irqrate", (char *)"*irqrate", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-intrate", (char *)"*irqrate", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+intrate", (char *)"*irqrate", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-lmstemp", (char *)"*lmstemp", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+lmstemp", (char *)"*lmstemp", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-pressure", (char *)"*pressure", XrmoptionNoArg, (XPointer) "False"},
  {(char *)"+pressure", (char *)"*pressure", XrmoptionNoArg, (XPointer) "True"},
  {(char *)"-xrm", (char *)"*xrm", XrmoptionResArg, nullptr},
};
static const int NUM_OPTIONS = sizeof(options) / sizeof(options[0]);
static_assert(sizeof(options) / sizeof(options[0]) == 55, "option table");

const XrmOptionDescRec *Xrm::optionTable(int &count) {
  count = NUM_OPTIONS;
  return options;
}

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

const char *Xrm::getDisplayName(int, char **argv) {
  displayArg_ = "";
  for (int i = 0; argv && argv[i]; i++) {
    if (strcasecmp(argv[i], "-display") == 0) {
      if (argv[i + 1])
        displayArg_ = argv[i + 1];
      break;
    }
  }
  return displayArg_;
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

void Xrm::loadAndMergeResources(int &argc, char **argv, Display *display) {
  if (_initialized)
    die(-1, "Error:  Xrm:loadAndMergeResources() called twice!\n");
  XrmInitialize();
  _initialized = true;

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

  if (const char *rms = XResourceManagerString(display))
    mergeString(rms);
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
  XrmParseCommand(&commandDb, options, NUM_OPTIONS, instanceName(), &argc, argv);
  XrmCombineDatabase(commandDb, &database_, True);

  userDatabase_ = database_;
  database_ = XrmGetStringDatabase(defaultXResourceString);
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
