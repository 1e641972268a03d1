#include "meters/serialmeter.h"

#include "meters/descriptor.h"
#include "source/source.h"
#include "x11/xwin.h"
#include "util/die.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// The start of its keys: "serial" gives serialPriority.
static constexpr char PREFIX[] = "serial";

const char *SerialMeter::names[DEVICES] = {
    "ttyS0", "ttyS1", "ttyS2", "ttyS3", "ttyS4",
    "ttyS5", "ttyS6", "ttyS7", "ttyS8", "ttyS9"};
const char *SerialMeter::resourceNames[DEVICES] = {
    "serial0", "serial1", "serial2", "serial3", "serial4",
    "serial5", "serial6", "serial7", "serial8", "serial9"};
const char *SerialMeter::deviceFile[DEVICES] = {
    "/dev/ttyS0", "/dev/ttyS1", "/dev/ttyS2", "/dev/ttyS3", "/dev/ttyS4",
    "/dev/ttyS5", "/dev/ttyS6", "/dev/ttyS7", "/dev/ttyS8", "/dev/ttyS9"};

// The cell of a set status bit, and of a clear one.
static const char *const COLOR_KEYS[] = {SERIAL_ON_COLOR, SERIAL_OFF_COLOR};

// The ports are found and opened here, while the meters are made: the
// application gives up root for good as soon as they all exist.
SerialMeter::SerialMeter(XWin *parent, Source &source, Device device)
    : BitMeter(parent, names[device], "LSR bits(0-7), MSR bits(0-7)", 16),
      source_(source), device_(device), portBase_(0), access_(false) {
  portBase_ = getPortBase(device_);
  if (!configTrialFailed()) // a reload refused already
    openPorts();
}

SerialMeter::~SerialMeter() {}

void SerialMeter::checkResources() {
  BitMeter::checkResources();
  setbitcolors(COLOR_KEYS);
  checkCommonResources(PREFIX, PRIORITY);
}

void SerialMeter::checkevent() {
  getserial();
  BitMeter::checkevent();
}

// A value other than True names the base itself, in hexadecimal.
unsigned short SerialMeter::getPortBase(Device device) const {
  const char *value = parent_->getResource(getResourceName(device));
  if (!isTrueValue(value))
    return (unsigned short)strtoul(value, nullptr, 16);

  SerialPortBase found = source_.serialPortBase(deviceFile[device]);
  if (found.result == SerialPortBase::NO_DEVICE)
    configError(1, "SerialMeter::SerialMeter() : failed to open %s.\n",
                deviceFile[device]);
  // A base of 0 is the driver's answer for a port it has no I/O address
  // for (an unknown or memory-mapped UART): ports 5 and 6 belong to the DMA
  // controller, never to a serial port.
  if (found.result == SerialPortBase::NOT_SERIAL ||
      (found.result == SerialPortBase::FOUND && found.base == 0))
    configError(1, "Failed to detect port base for %s\n", deviceFile[device]);
  return found.result == SerialPortBase::FOUND ? found.base : 0;
}

void SerialMeter::openPorts() {
  int refusal = 0;
  access_ = source_.openSerialPort(portBase_, &refusal);
  if (!access_) {
    reportRefusal(refusal);
    parent_->done(1);
  }
}

// A refusal for want of the right is what suid root cures; any other (a
// kernel without port I/O gives ENOSYS, to root too) is named as the
// system names it.
void SerialMeter::reportRefusal(int reason) {
  if (reason == 0 || reason == EPERM)
    warn("SerialMeter::SerialMeter() : "
         "vorkell must be suid root to use the serial meter.\n");
  else
    warn("vorkell: ioperm: %s\n", strerror(reason));
}

// A meter that was refused keeps its bits.
void SerialMeter::getserial() {
  const SerialPortReading *r = access_ ? source_.serialPort(portBase_) : nullptr;
  if (!r)
    return;
  setBits(0, r->lineStatus);
  setBits(8, r->modemStatus);
}

// ---- the descriptor ---------------------------------------------------------

// One switch per port.
static void makeSerial(const MakeContext &c) {
  bool warned = false;
  for (int d = 0; d < SerialMeter::DEVICES; d++) {
    SerialMeter::Device device = SerialMeter::Device(d);
    if (!isTrueValue(c.window->getResource(SerialMeter::getResourceName(device))))
      continue;
    if (!c.source.lacks(Reading::SerialPorts).empty()) {
      if (!warned)
        c.fed(Reading::SerialPorts);
      warned = true;
      continue;
    }
    c.add(new SerialMeter(c.window, c.source, device));
  }
}

constexpr MeterDescriptor SERIAL_METER = {
    "serial", PREFIX, "*", "", "", {},
    {otherKey("serial0", "False"), otherKey("serial1", "False"), otherKey("serial2", "False"),
     otherKey("serial3", "False"), otherKey("serial4", "False"), otherKey("serial5", "False"),
     otherKey("serial6", "False"), otherKey("serial7", "False"), otherKey("serial8", "False"),
     otherKey("serial9", "False"), colourKey(SERIAL_ON_COLOR, "red"),
     colourKey(SERIAL_OFF_COLOR, "blue"), priorityKey("1")},
    makeSerial};
