#ifndef VORKELL_COLORSCHEME_H
#define VORKELL_COLORSCHEME_H

// The colour schemes of the colorScheme resource.  "classic" is the
// built-in colours as they are; "dark" and "light" give a background, a
// text colour (titles, used labels, legend separators, frames) and, for
// every colour a meter names by default, one that stands out from that
// background: each field colour has a contrast of at least 3:1 against
// it and the text at least 4.5:1, in WCAG's relative luminance.

// The scheme's colour for the resource key whose built-in value is
// classic, or null where the scheme keeps it (classic, an unknown scheme,
// a colour the scheme has no counterpart for).  background takes the
// scheme's background; foreground, meterLabelColor and usedLabelColor its
// text colour.
const char *schemeColour(const char *scheme, const char *key, const char *classic);

// Whether the word names a scheme ("classic", "dark", "light"; case ignored).
bool knownScheme(const char *scheme);

#endif
