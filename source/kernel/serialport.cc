#include "source/kernel/serialport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <utility>
#include <vector>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define HAVE_PORT_IO 1
#endif

namespace {

// What was found and granted is kept for the whole run: a reload makes the
// serial meters again after root has been given up for good, and the
// process keeps its port access.
class SystemPorts : public PortAccess {
public:
  BaseResult portBase(const char *deviceFile, unsigned short *base) override {
    for (const auto &known : bases_)
      if (known.first == deviceFile) {
        *base = known.second;
        return BASE_OK;
      }
    BaseResult result = findBase(deviceFile, base);
    if (result == BASE_OK)
      bases_.emplace_back(deviceFile, *base);
    return result;
  }

#ifdef HAVE_PORT_IO
  bool request(unsigned short port) override {
    if (std::find(granted_.begin(), granted_.end(), port) != granted_.end())
      return true;
    if (ioperm(port, 1, 1) != 0) {
      refusal_ = errno;
      return false;
    }
    granted_.push_back(port);
    return true;
  }
  unsigned char read(unsigned short port) override { return inb(port); }
#else
  // No port I/O instructions on this architecture: access is never given.
  bool request(unsigned short) override {
    refusal_ = ENOSYS;
    return false;
  }
  unsigned char read(unsigned short) override { return 0; }
#endif
  int refusal() const override { return refusal_; }

private:
  int refusal_ = 0;
  std::vector<std::pair<std::string, unsigned short>> bases_;
  std::vector<unsigned short> granted_;

  // O_NOCTTY: looking at a port must not make it our controlling terminal.
  static BaseResult findBase(const char *deviceFile, unsigned short *base) {
    int fd = open(deviceFile, O_RDONLY | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
      return BASE_NO_DEVICE;
    struct serial_struct info;
    memset(&info, 0, sizeof(info));
    int rc = ioctl(fd, TIOCGSERIAL, &info);
    close(fd);
    if (rc < 0)
      return BASE_NOT_SERIAL;
    *base = (unsigned short)(info.port & 0xffff);
    return BASE_OK;
  }
};

} // namespace

static PortAccess *replacement = nullptr;

PortAccess &systemPorts() {
  static SystemPorts ports;
  return replacement ? *replacement : ports;
}

void replaceSystemPorts(PortAccess *ports) { replacement = ports; }
