#include "util/userfile.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

UserFile::~UserFile() { free(text_); }

bool UserFile::read(const char *path) {
  free(text_);
  text_ = nullptr;
  length_ = 0;
  int fd;
  do
    fd = open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0)
    return false;
  struct stat st;
  size_t size = 0;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  for (;;) {
    if (!ok)
      break;
    if (length_ == size) {
      if (size >= MAX)
        break;
      size_t bigger = size == 0 ? 4096 : (size * 2 > MAX ? MAX : size * 2);
      char *grown = static_cast<char *>(realloc(text_, bigger + 1));
      if (!grown) {
        ok = false;
        break;
      }
      text_ = grown;
      size = bigger;
    }
    ssize_t n = ::read(fd, text_ + length_, size - length_);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0)
      ok = false;
    if (n <= 0)
      break;
    length_ += (size_t)n;
  }
  close(fd);
  if (!ok) {
    free(text_);
    text_ = nullptr;
    length_ = 0;
    return false;
  }
  if (!text_ && !(text_ = static_cast<char *>(malloc(1))))
    return false;
  text_[length_] = '\0';
  return true;
}

bool UserFile::includesFiles() const {
  // Lines of the form  #include "file", blanks allowed before the #.
  for (const char *line = text_; line && *line;) {
    const char *c = line + strspn(line, " \t");
    if (strncmp(c, "#include", 8) == 0)
      return true;
    line = strchr(line, '\n');
    if (line)
      line++;
  }
  return false;
}
