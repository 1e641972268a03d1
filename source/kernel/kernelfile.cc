#include "source/kernel/kernelfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>

std::vector<std::string> listDirectory(const std::string &dir) {
  std::vector<std::string> names;
  DIR *d = opendir(dir.c_str());
  if (!d)
    return names;
  while (struct dirent *entry = readdir(d)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..")
      names.push_back(name);
  }
  closedir(d);
  std::sort(names.begin(), names.end(), naturalLess);
  return names;
}

std::string firstLine(const std::string &text) {
  std::string line = text.substr(0, text.find('\n'));
  size_t start = line.find_first_not_of(" \t\r");
  if (start == std::string::npos)
    return "";
  size_t end = line.find_last_not_of(" \t\r");
  return line.substr(start, end - start + 1);
}

bool readDecimalInteger(const std::string &text, double &value) {
  std::string line = firstLine(text);
  size_t digits = line[0] == '-' || line[0] == '+' ? 1 : 0;
  if (line.size() <= digits)
    return false;
  for (size_t i = digits; i < line.size(); i++)
    if (!std::isdigit((unsigned char)line[i]))
      return false;
  errno = 0;
  long long v = std::strtoll(line.c_str(), nullptr, 10);
  if (errno == ERANGE)
    return false;
  value = (double)v;
  return true;
}
