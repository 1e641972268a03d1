#ifndef VORKELL_SOURCE_SOURCE_H
#define VORKELL_SOURCE_SOURCE_H

// Where the meters get their readings.  A meter asks its source at each
// tick for the struct it draws; the source takes each reading at most once
// per tick, however many meters ask for it, and hands all of them the same
// values.  Meters never read a file themselves, so a source of another
// machine's readings stands in for the local one without any meter knowing.
//
// A reading that is not available comes back null.  What the meter does
// then is its own affair (today's messages and exits stay the meter's); the
// source only names where the reading would have come from, for the message.

#include "source/readingkinds.h"
#include "source/readings.h"

#include <string>

// Each kind of reading a source may offer.
enum class Reading {
#define VORKELL_KIND_ENUM(kind, ...) kind,
  VORKELL_READINGS(VORKELL_KIND_ENUM, VORKELL_KIND_ENUM, VORKELL_READING_NONE)
#undef VORKELL_KIND_ENUM
};

// How many kinds there are, for a table indexed by kind.
constexpr int READING_KINDS = 0
#define VORKELL_KIND_COUNT(...) +1
    VORKELL_READINGS(VORKELL_KIND_COUNT, VORKELL_KIND_COUNT, VORKELL_READING_NONE);
#undef VORKELL_KIND_COUNT

class Source {
public:
  virtual ~Source() = default;

  // A tick: what is asked for between begin and end is taken once and
  // then handed out again.  Outside a tick every request is taken afresh.
  virtual void begin() = 0;
  virtual void end() = 0;

  // The time of the current readings in seconds, on the source's own
  // clock (the local clock for /proc, the remote host's for a remote
  // source).  Rates are taken over differences of it.
  virtual double now() = 0;

  // Whether the source can ever give this kind of reading: a remote host
  // lacking a collector cannot, and its meters are left out at start.
  virtual bool offers(Reading kind) const = 0;
  // Where a reading of this kind comes from, as a message names it: the
  // file's path for /proc ("/proc/stat").
  virtual std::string origin(Reading kind) const = 0;
  // Why a meter needing this kind of reading cannot be made ("box has no
  // node_load1"), or "" when it can.  A local meter that lacks its file
  // says so itself, as it always has.
  virtual std::string lacks(Reading) const { return ""; }
  // Where one item of a reading comes from, as a message names it: a
  // card's directory for "card0" of Graphics, a processor's cpufreq
  // directory for "1" of Frequency.
  virtual std::string itemOrigin(Reading kind, const std::string &) const {
    return origin(kind);
  }
  // Whether a reading of this kind can be had now: "" when it can, else
  // where it would have come from, as the message at start names it.
  virtual std::string absent(Reading) { return ""; }
  // Why origin cannot be read now, for a line after the message that names
  // it ("Too many open files"); "" when it is simply not there.
  virtual std::string reason(const std::string &) const { return ""; }

  // Whether a reading handed out since the last call is one kept from
  // before because the last answer lacked it (a remote host's): the meter
  // that took it has nothing new.  By default none is.
  virtual bool tookKept() { return false; }

  // A number naming the readings a tick hands out: while it stays, so do
  // they (a remote host's between two fetches), and a meter that took them
  // already would only draw them again.  By default every tick is new.
  virtual unsigned long readingsSerial() { return ++ticks_; }
  // Whether readings come on the source's own schedule rather than at each
  // sample (a remote host's fetches): a meter whose figures are counts per
  // sample then takes them per second over now() instead.
  virtual bool ownSchedule() const { return false; }

  // The readings of this tick; null when not available now, or never
  // offered: a source gives only those it has.
#define VORKELL_ACCESSOR(kind, accessor, Struct, ...) \
  virtual const Struct *accessor() { return nullptr; }
  VORKELL_READINGS(VORKELL_ACCESSOR, VORKELL_READING_NONE, VORKELL_ACCESSOR)
#undef VORKELL_ACCESSOR

  // The temperature called name, as the sensor resources name it
  // ("coretemp/temp1", "zone/x86_pkg_temp", an old sensor tree's file).
  virtual const TemperatureReading *temperature(const std::string &) { return nullptr; }
  // Whether there is a temperature called name at all; one that is there
  // may still fail to be read at a tick.
  virtual bool hasTemperature(const std::string &) { return false; }
  // Where the temperature called name is read from, as a message names it:
  // its file once found, else the place it was looked for (a directory,
  // "/*/" and the name).
  virtual std::string temperatureOrigin(const std::string &) {
    return origin(Reading::Temperature);
  }

  // The groups of a cgroup v2 tree with their processor counters; null
  // from a source that has no such tree to offer.
  virtual const CgroupReadings *cgroups(const CgroupRequest &) { return nullptr; }
  // The memory of one group of the tree (its path as the readings give
  // it); false when it cannot be read.
  virtual bool cgroupMemory(const CgroupRequest &, const std::string &, CgroupMemory &) {
    return false;
  }

  // The serial ports: the base of the UART behind deviceFile, access to
  // the status registers of the one at base (false when refused, with the
  // errno in *refusal, 0 when not known; asked for while the program still
  // holds root), and their values now (null for a port not opened).
  virtual SerialPortBase serialPortBase(const char *) { return SerialPortBase(); }
  virtual bool openSerialPort(unsigned short, int *refusal) {
    *refusal = 0;
    return false;
  }
  virtual const SerialPortReading *serialPort(unsigned short) { return nullptr; }

private:
  unsigned long ticks_ = 0;
};

// Keeps a source in a tick for the lifetime of the object.
class SourceTick {
public:
  explicit SourceTick(Source &source) : source_(source) { source_.begin(); }
  ~SourceTick() { source_.end(); }

private:
  Source &source_;
  SourceTick(const SourceTick &) = delete;
  SourceTick &operator=(const SourceTick &) = delete;
};

#endif
