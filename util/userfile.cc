/*
 * Reads a regular file into a null-terminated buffer that UserFile owns, and builds one resource
 * text out of a file and its includes. readResourceFile empties the text and starts
 * appendResourceFile, which copies lines in order and calls itself where an #include line names
 * another file.
 */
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
  // O_NONBLOCK keeps open from waiting on a FIFO that has no writer; the S_ISREG test then refuses
  // it.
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
      // A file longer than MAX is cut, not refused: reading stops and ok stays true.
      if (size >= MAX)
        break;
      size_t bigger = size == 0 ? 4096 : (size * 2 > MAX ? MAX : size * 2);
      char *grown = static_cast<char *>(realloc(text_, bigger + 1));
      // A failed realloc leaves the old block in text_, which the failure path below frees.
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

// As deep as Xlib follows includes.
static const int MAX_INCLUDE_DEPTH = 100;

// The name in  #include "name", blanks allowed before the # and the quote.
static bool includedName(const char *line, const char *end, std::string &name) {
  // strspn stops at the newline or the final null, so c cannot run past end.
  const char *c = line + strspn(line, " \t");
  if (end - c < 8 || strncmp(c, "#include", 8) != 0)
    return false;
  c += 8;
  c += strspn(c, " \t");
  if (c >= end || *c != '"')
    return false;
  const char *close = static_cast<const char *>(memchr(c + 1, '"', end - c - 1));
  if (!close)
    return false;
  name.assign(c + 1, close);
  return !name.empty();
}

static bool appendResourceFile(const std::string &path, std::string &text, int depth) {
  UserFile file;
  if (!file.read(path.c_str()))
    return false;
  std::string::size_type slash = path.rfind('/');
  std::string dir = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  // The length comes from strlen, so a null byte inside the file ends its text there.
  const char *line = file.text(), *stop = line + strlen(line);
  while (line < stop) {
    const char *end = static_cast<const char *>(memchr(line, '\n', stop - line));
    end = end ? end : stop;
    std::string name;
    // At either limit the #include line is copied as it stands, so a file that includes itself
    // cannot recurse without end.
    if (includedName(line, end, name) && depth < MAX_INCLUDE_DEPTH &&
        text.size() < UserFile::MAX) {
      // A relative name is taken from the including file's directory: colors named in
      // /etc/app/main opens /etc/app/colors. The result is ignored, so an unreadable include adds
      // just the newline.
      appendResourceFile(name[0] == '/' ? name : dir + name, text, depth + 1);
      text += '\n';
    } else {
      text.append(line, end);
      text += '\n';
    }
    // When the last line has no newline this steps past stop, which is why the loop tests with <
    // and not !=.
    line = end + 1;
  }
  return true;
}

bool readResourceFile(const std::string &path, std::string &text) {
  text.clear();
  return appendResourceFile(path, text, 0);
}
