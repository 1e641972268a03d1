#ifndef VORKELL_MACHINENAMES_H
#define VORKELL_MACHINENAMES_H

// How a server's instance labels name machines: "box1:9100" is the
// machine box1 at port 9100, "[::1]:9100" the machine ::1.

#include <string>
#include <vector>

namespace vk {

// The instance without its port ("box1:9100" gives "box1"); an instance
// without one is its own host part.
std::string hostPart(const std::string &instance);

// The instances that a name given as host stands for: the one equal to
// it, or else every one whose host part it is.
std::vector<std::string> instancesNamed(const std::vector<std::string> &instances,
                                        const std::string &name);

// The name each instance is shown under: its host part where no other
// instance has the same, else the instance whole.
std::vector<std::string> shortNames(const std::vector<std::string> &instances);

} // namespace vk

#endif
