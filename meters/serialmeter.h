#ifndef VORKELL_SERIALMETER_H
#define VORKELL_SERIALMETER_H

#include "draw/bitmeter.h"

class Source;

// The line state of one PC serial port: its UART's line status register
// (bits 0-7) and modem status register (bits 8-15), read from the I/O ports.
class SerialMeter : public BitMeter {
public:
  enum Device { S0, S1, S2, S3, S4, S5, S6, S7, S8, S9 };
  static const int DEVICES = 10;

  SerialMeter(XWin *parent, Source &source, Device device);
  ~SerialMeter() override;

  void checkevent() override;
  void checkResources() override;

  const char *getTitle(Device device) const { return names[device]; }
  static const char *getResourceName(Device device) { return resourceNames[device]; }
  static const char *getDeviceFile(Device device) { return deviceFile[device]; }

  unsigned short getPortBase(Device device) const;
  void getserial();

  unsigned short portBase() const { return portBase_; }
  bool hasAccess() const { return access_; }

private:
  static const char *names[DEVICES];
  static const char *resourceNames[DEVICES];
  static const char *deviceFile[DEVICES];

  Source &source_;
  Device device_;
  unsigned short portBase_;
  bool access_;

  void openPorts();
  static void reportRefusal(int reason);
};

// The colour keys it reads; its descriptor gives their defaults.
inline constexpr char SERIAL_ON_COLOR[] = "serialOnColor";
inline constexpr char SERIAL_OFF_COLOR[] = "serialOffColor";

struct MeterDescriptor;
// Its switch, keys and defaults, and how its meters are made.
extern const MeterDescriptor SERIAL_METER;

#endif
