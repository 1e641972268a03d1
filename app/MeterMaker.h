#ifndef VORKELL_METERMAKER_H
#define VORKELL_METERMAKER_H

#include "app/metertable.h"
#include "draw/meter.h"

#include <memory>
#include <vector>

class XWin;

// Decides which meters exist and in which order they appear on screen,
// and holds them until the application takes them.
class MeterMaker {
public:
  explicit MeterMaker(const SelectionContext &context) : context_(context) {}

  // Appends the enabled meters in on-screen order.
  void makeMeters();
  // Takes the meter over, below those made before.
  void push(Meter *meter) { meters_.emplace_back(meter); }
  XWin *window() const { return context_.window; }
  std::vector<std::unique_ptr<Meter>> take() { return std::move(meters_); }

private:
  SelectionContext context_;
  std::vector<std::unique_ptr<Meter>> meters_;
};

#endif
