#ifndef VORKELL_APPDEFAULTS_H
#define VORKELL_APPDEFAULTS_H

#include <string>

// The system-wide app-defaults file as installed: a short header and every
// line of the built-in defaults commented out, so that installing it changes
// nothing until someone edits it.
std::string appDefaultsTemplate();

#endif
