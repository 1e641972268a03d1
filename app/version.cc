#include "app/version.h"

#include "app/metertable.h"

#include <X11/Xresource.h>
#include <cstdio>
#include <cstdlib>
#include <strings.h>
#include <vector>

#include "util/die.h"

const char versionText[] = "vorkell version: 1.8.1";

namespace {

[[noreturn]] void printVersion() {
  bool written = fprintf(stderr, "%s\n", versionText) > 0 && fflush(stderr) == 0 && !ferror(stderr);
  exit(written ? 0 : 1);
}

// What each leftover argument is.
enum Kind { Other, NameOption, VersionRequest, Unknown };

Kind kindOf(const char *arg) {
  if (strcasecmp(arg, "-name") == 0)
    return NameOption;
  switch (arg[0] ? arg[1] : '\0') {
  // A word after "-n" is passed over; no "+" word is -name's, so "+nett"
  // is a mistyped switch like any other.
  case 'n': return arg[0] == '+' ? Unknown : Other;
  case 'v': return VersionRequest;
  case '-': return strcasecmp(arg, "--version") == 0 ? VersionRequest : Unknown;
  default: return Unknown;
  }
}

} // namespace

void checkLeftoverArgs(int argc, char **argv) {
  for (int i = 1; i < argc && argv[i]; i++) {
    switch (kindOf(argv[i])) {
    case NameOption:
      // "-name" in any case is main's, and so is the word after it.
      if (i + 1 < argc)
        i++;
      break;
    case VersionRequest:
      // Never returns, so control cannot fall into the next case.
      printVersion();
    case Unknown:
      warn("Ignoring unknown option '%s'.\n", argv[i]);
      break;
    case Other:
      break;
    }
  }
}

void answerVersionRequest(int argc, char **argv) {
  std::vector<char *> left(argv, argv + argc);
  left.push_back(nullptr);
  int count = argc;
  const std::vector<XrmOptionDescRec> &table = commandLineOptions();
  XrmDatabase scratch = nullptr;
  XrmInitialize();
  // Takes the options it knows out of left and lowers count to match; the database it fills is
  // discarded.
  XrmParseCommand(&scratch, const_cast<XrmOptionDescRec *>(table.data()), (int)table.size(),
                  "vorkell", &count, left.data());
  XrmDestroyDatabase(scratch);

  bool asked = false;
  for (int i = 1; i < count && left[i] && !asked; i++) {
    Kind kind = kindOf(left[i]);
    if (kind == NameOption && i + 1 < count)
      i++;
    asked = kind == VersionRequest;
  }
  if (asked)
    checkLeftoverArgs(count, left.data());
}
