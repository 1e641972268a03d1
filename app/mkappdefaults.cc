// Writes the app-defaults template to standard output; the build installs
// what it prints, so the file always matches the built-in defaults.

#include "app/appdefaults.h"

#include <cstdio>

int main() {
  const std::string text = appDefaultsTemplate();
  return fwrite(text.data(), 1, text.size(), stdout) == text.size() ? 0 : 1;
}
