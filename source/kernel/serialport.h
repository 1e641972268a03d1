#ifndef VORKELL_SERIALPORT_H
#define VORKELL_SERIALPORT_H

// The hardware side of the serial meter: finding a UART's I/O base through
// its driver, asking for access to single I/O ports and reading them.  Kept
// behind this interface so that the meter can run against given registers.
class PortAccess {
public:
  enum BaseResult { BASE_OK, BASE_NO_DEVICE, BASE_NOT_SERIAL };

  virtual ~PortAccess() {}
  // Opens the device file, asks the serial driver for the port's settings
  // and closes the file again.
  virtual BaseResult portBase(const char *deviceFile, unsigned short *base) = 0;
  // Access to the one port, turned on; false when refused.
  virtual bool request(unsigned short port) = 0;
  // Why the last request was refused: its errno (EPERM without the right,
  // ENOSYS from a kernel without port I/O), 0 when not known.
  virtual int refusal() const { return 0; }
  virtual unsigned char read(unsigned short port) = 0;
};

// The ports the serial meters use: the machine's own (open, TIOCGSERIAL,
// ioperm, inb) unless replaced, as tests do to give register values.
PortAccess &systemPorts();
void replaceSystemPorts(PortAccess *ports); // null: the machine's own again

#endif
