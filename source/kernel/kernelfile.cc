#include "source/kernel/kernelfile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <dirent.h>

// Runs of digits compare by their value, so that hwmon10 follows hwmon9.
bool naturalLess(const std::string &a, const std::string &b) {
  size_t i = 0, j = 0;
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  while (i < a.size() && j < b.size()) {
    if (digit(a[i]) && digit(b[j])) {
      size_t ei = i, ej = j;
      while (ei < a.size() && digit(a[ei]))
        ei++;
      while (ej < b.size() && digit(b[ej]))
        ej++;
      size_t si = i, sj = j;
      while (si + 1 < ei && a[si] == '0')
        si++;
      while (sj + 1 < ej && b[sj] == '0')
        sj++;
      if (ei - si != ej - sj)
        return ei - si < ej - sj;
      int c = a.compare(si, ei - si, b, sj, ej - sj);
      if (c != 0)
        return c < 0;
      i = ei;
      j = ej;
      continue;
    }
    if (a[i] != b[j])
      return a[i] < b[j];
    i++;
    j++;
  }
  if (a.size() - i != b.size() - j)
    return a.size() - i < b.size() - j;
  return a < b;
}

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
