#ifndef VORKELL_SOURCE_ABSENCE_H
#define VORKELL_SOURCE_ABSENCE_H

#include <string>

class Source;

// What a meter says when the readings it draws go away while the program
// runs: once, when they go ("vorkell: /sys/class/power_supply/BAT0: gone;
// the battery meter waits for it"), and nothing when they come back.  The
// meter keeps its row meanwhile.  Several meters waiting for the same
// readings (the rows of two md arrays) say it once between them.
class Absence {
public:
  Absence() = default;
  ~Absence() { back(); }

  // The readings from origin are not there now; how says what became of
  // them ("gone", "offline").  meter is the meter's name in the message,
  // its resource prefix ("battery", "RAID").
  void gone(const std::string &origin, const char *meter, const char *how = "gone");
  // They are there again.
  void back();
  bool isGone() const { return !key_.empty(); }

private:
  std::string key_; // what the message was said under, while gone
  Absence(const Absence &) = delete;
  Absence &operator=(const Absence &) = delete;
};

// "Can not open file : " and origin on standard error, then the reason the
// source knows for it, if any, on a line of its own.
void reportCannotOpen(const Source &source, const std::string &origin);
// The same as the error of a configuration: at start it ends the program
// with status 1, in a reload it refuses the new configuration.
void cannotOpenConfig(const Source &source, const std::string &origin);

#endif
