#ifndef VORKELL_USERFILE_H
#define VORKELL_USERFILE_H

#include <cstddef>
#include <string>

// The text of a file that a resource or the environment names (a resource
// file, a background picture), read the way kernel files are: opened
// without blocking, refused unless it is a regular file, at most MAX bytes
// of it, and memory that cannot be had counts as a file that cannot be read.
// A FIFO or a device named by mistake therefore cannot stop the start.
class UserFile {
public:
  static constexpr size_t MAX = 64 * 1024 * 1024;

  UserFile() = default;
  ~UserFile();
  // False when path cannot be opened, is no regular file or cannot be read.
  bool read(const char *path);
  // The text read, ended by a NUL; valid until the next read.
  char *text() { return text_; }
  size_t length() const { return length_; }

private:
  char *text_ = nullptr;
  size_t length_ = 0;
  UserFile(const UserFile &) = delete;
  UserFile &operator=(const UserFile &) = delete;
};

// The text of a resource file with each line  #include "name"  replaced by
// the text of that file (a relative name beside the including file), every
// file read as UserFile reads it, so that Xlib never opens one itself.  A
// file that cannot be read adds nothing, as with Xlib; false when path
// itself cannot be read.
bool readResourceFile(const std::string &path, std::string &text);

#endif
