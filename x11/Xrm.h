#ifndef VORKELL_XRM_H
#define VORKELL_XRM_H

#include <X11/Xlib.h>
#include <X11/Xresource.h>
#include <iosfwd>
#include <string>

// The merged resource database: defaults, app-defaults files, the server's
// properties, the user's files and the command line, in that order.
class Xrm {
public:
  // What the program brings: the lowest layer of the database, and the
  // command-line options the merge recognises.
  struct Vocabulary {
    const char *defaults;
    const XrmOptionDescRec *options;
    int optionCount;
  };

  Xrm(const char *className, const char *instanceName);
  ~Xrm();

  void initClassName(const char *name);
  // The word after the first -display (in any case) that is no option.
  const char *getDisplayName(int argc, char **argv);
  // Takes out, with a warning, each -display that an option follows: the
  // option parse would take that option for the display's name.
  static void dropDisplayWithoutName(int &argc, char **argv);
  void loadAndMergeResources(int &argc, char **argv, Display *display,
                             const Vocabulary &vocabulary);
  // The same merge into a new database of a reload, which may follow the
  // first one; the server's resources are read as they are now.
  void reloadResources(int &argc, char **argv, Display *display,
                       const Vocabulary &vocabulary);
  const char *getResource(const char *name) const;
  // The value when a source other than the built-in defaults gives it:
  // the user named it.
  const char *getUserResource(const char *name) const;
  // A resource by its full name and class, outside this program's
  // ("Xft.dpi", "Xft.Dpi").
  const char *getFullName(const char *name, const char *cls) const;
  std::ostream &dump(std::ostream &os) const;

  const char *className() const { return XrmQuarkToString(classQuark_); }
  const char *instanceName() const { return XrmQuarkToString(instanceQuark_); }

  // The class name a program word gives: first letter in capitals, and the
  // second too when the first is an X.
  static std::string makeClassName(const char *name);

private:
  XrmDatabase database_;
  XrmDatabase userDatabase_; // database_ without the built-in defaults
  XrmQuark classQuark_;
  XrmQuark instanceQuark_;
  const char *displayArg_;

  static bool _initialized;

  const char *lookup(XrmDatabase database, const char *name) const;
  static Bool copyEntry(XrmDatabase *, XrmBindingList bindings,
                        XrmQuarkList quarks, XrmRepresentation *type,
                        XrmValue *value, XPointer closure);
  void merge(int &argc, char **argv, Display *display,
             const Vocabulary &vocabulary, const char *serverResources);
  void mergeFile(const std::string &path);
  void mergeString(const char *text);
};

#endif
