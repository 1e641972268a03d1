/*
 * Trims a label and shortens it at a blank where it can.
 */
#include "source/label.h"

std::string fitLabel(std::string_view label, size_t columns) {
  while (!label.empty() && label.front() == ' ')
    label.remove_prefix(1);
  while (!label.empty() && label.back() == ' ')
    label.remove_suffix(1);
  if (label.size() <= columns)
    return std::string(label);
  // One character past the width is searched, so "CPU Fan Speed" in 7 columns finds the blank at 7
  // and keeps "CPU Fan".
  size_t cut = label.substr(0, columns + 1).rfind(' ');
  while (cut != std::string_view::npos && cut > 0 && label[cut - 1] == ' ')
    cut--;
  if (cut == std::string_view::npos || cut == 0)
    return std::string(label.substr(0, columns));
  return std::string(label.substr(0, cut));
}
