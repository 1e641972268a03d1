#ifndef VORKELL_APPDEFAULTS_H
#define VORKELL_APPDEFAULTS_H

#include <string>

// The system-wide app-defaults file as installed: a short header and every
// line of the built-in defaults commented out, so that installing it changes
// nothing until someone edits it.  A remark that follows a value in the
// built-in text stands on a comment line of its own above its key, so that
// uncommenting a line gives exactly the value shown; the keys that nothing
// reads come last, in a section that says so.
std::string appDefaultsTemplate();

// The remark the template shows above key instead of the built-in text's,
// where that one is wrong; null where the built-in remark stands.
const char *templateRemark(const std::string &key);

// The keys of the built-in defaults that no code reads: they stand there
// for old resource files and have no effect.
extern const char *const unreadDefaultKeys[];

#endif
