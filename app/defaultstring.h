#ifndef VORKELL_DEFAULTSTRING_H
#define VORKELL_DEFAULTSTRING_H

// The lowest layer of the resource database: every mandatory key with its
// default value, so the program runs without any resource file.
extern const char defaultXResourceString[];

#endif
