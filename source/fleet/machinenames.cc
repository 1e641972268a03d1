/*
 * Takes the port off instance labels and uses the host part that is left both ways: to find the
 * instances a given name stands for, and to show an instance by a shorter name while that stays
 * unambiguous.
 */
#include "source/fleet/machinenames.h"

#include <map>

namespace vk {

std::string hostPart(const std::string &instance) {
  if (!instance.empty() && instance[0] == '[') {
    size_t close = instance.find(']');
    // For "[::1]:9100" the bracket closes at index 4, so three characters from index 1 give "::1".
    if (close != std::string::npos)
      return instance.substr(1, close - 1);
    return instance;
  }
  size_t colon = instance.rfind(':');
  // Two colons without brackets: an IPv6 address, no port.
  if (colon == std::string::npos || instance.find(':') != colon)
    return instance;
  return instance.substr(0, colon);
}

std::vector<std::string> instancesNamed(const std::vector<std::string> &instances,
                                        const std::string &name) {
  // An equal label wins outright: with "box1" and "box1:9100" both listed, "box1" means the first
  // alone.
  for (const std::string &i : instances)
    if (i == name)
      return {i};
  std::vector<std::string> out;
  for (const std::string &i : instances)
    if (hostPart(i) == name)
      out.push_back(i);
  return out;
}

std::vector<std::string> shortNames(const std::vector<std::string> &instances) {
  std::map<std::string, int> uses;
  for (const std::string &i : instances)
    uses[hostPart(i)]++;
  std::vector<std::string> out;
  out.reserve(instances.size());
  for (const std::string &i : instances) {
    std::string h = hostPart(i);
    // A label such as ":9100" has an empty host part and is shown whole.
    out.push_back(uses[h] == 1 && !h.empty() ? h : i);
  }
  return out;
}

} // namespace vk
