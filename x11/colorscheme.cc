#include "x11/colorscheme.h"

#include <cstring>
#include <strings.h>

namespace {

struct Pair {
  const char *classic, *scheme;
};

struct Scheme {
  const char *name;
  const char *background, *text;
  Pair fields[14];
};

// Every colour name the built-in defaults give a field, with its
// counterpart; black, a field colour only in keys nothing reads, gets a
// mid grey.
const Scheme SCHEMES[] = {
    {"dark",
     "#1c1c1c",
     "#e8e8e8",
     {{"blue", "#6fa8ff"}, {"red", "#ff6b6b"}, {"green2", "#3ddc84"}, {"green", "#8bd450"},
      {"yellow", "#ffd75f"}, {"DarkOrange", "#ff9f43"}, {"orange", "#ffb86c"},
      {"aquamarine", "#5fd7d7"}, {"seagreen", "#4ec9a0"}, {"SkyBlue", "#87ceeb"},
      {"lightblue", "#b0d8f0"}, {"magenta", "#ff79c6"}, {"black", "#a0a0a0"},
      {"grey77", "#a0a0a0"}}},
    {"light",
     "#fbfbfb",
     "#1a1a1a",
     {{"blue", "#1f5fbf"}, {"red", "#c62828"}, {"green2", "#2e7d32"}, {"green", "#3d7a1f"},
      {"yellow", "#8a6100"}, {"DarkOrange", "#b85000"}, {"orange", "#a35c00"},
      {"aquamarine", "#00796b"}, {"seagreen", "#2e6e54"}, {"SkyBlue", "#0269a4"},
      {"lightblue", "#3a6f99"}, {"magenta", "#ad1457"}, {"black", "#555555"},
      {"grey77", "#555555"}}},
};

// The word of a value: blanks before it and a remark after it left out.
bool sameWord(const char *value, const char *word) {
  value += strspn(value, " \t");
  size_t n = strcspn(value, " \t!");
  return n == strlen(word) && strncasecmp(value, word, n) == 0;
}

const Scheme *find(const char *name) {
  for (const Scheme &s : SCHEMES)
    if (name && sameWord(name, s.name))
      return &s;
  return nullptr;
}

} // namespace

bool knownScheme(const char *scheme) {
  return find(scheme) || (scheme && sameWord(scheme, "classic"));
}

const char *schemeColour(const char *scheme, const char *key, const char *classic) {
  const Scheme *s = find(scheme);
  if (!s || !key)
    return nullptr;
  if (strcmp(key, "background") == 0)
    return s->background;
  if (strcmp(key, "foreground") == 0 || strcmp(key, "meterLabelColor") == 0 ||
      strcmp(key, "usedLabelColor") == 0)
    return s->text;
  for (const Pair &p : s->fields)
    if (classic && sameWord(classic, p.classic))
      return p.scheme;
  return nullptr;
}
