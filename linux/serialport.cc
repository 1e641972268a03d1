/*
 * Finds the I/O base of a serial device and reads bytes straight from its ports. Callers reach the
 * implementation through systemPorts(), which replaceSystemPorts() can redirect. A port has to be
 * requested before it is read, and refusal() gives the errno of the last failed request.
 */
#include "linux/serialport.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <sys/io.h>
#define HAVE_PORT_IO 1
#endif

namespace {

class SystemPorts : public PortAccess {
public:
  // O_NOCTTY: looking at a port must not make it our controlling terminal.
  BaseResult portBase(const char *deviceFile, unsigned short *base) override {
    // O_NONBLOCK keeps open from waiting for a modem's carrier.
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

#ifdef HAVE_PORT_IO
  bool request(unsigned short port) override {
    if (ioperm(port, 1, 1) == 0)
      return true;
    refusal_ = errno;
    return false;
  }
  // Without a granted request for this port, inb ends in a segmentation fault.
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
};

} // namespace

static PortAccess *replacement = nullptr;

PortAccess &systemPorts() {
  static SystemPorts ports;
  // Chosen at each call, so a null replacement brings the real ports back.
  return replacement ? *replacement : ports;
}

void replaceSystemPorts(PortAccess *ports) { replacement = ports; }
