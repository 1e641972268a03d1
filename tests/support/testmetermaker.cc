// The meter selection of the frame tests: the meters the test registered.

#include "app/MeterMaker.h"

#include "app/vorkell.h"
#include "support/testmeters.h"

namespace vk {

// Empty until a test sets it, and then kept for the rest of the process. makeMeters adds no meters
// while it is empty.
std::function<void(Vorkell *, MeterMaker &)> testMeterFactory;

// ---- TestFieldMeter ---------------------------------------------------------

TestFieldMeter::TestFieldMeter(XWin *parent, int numfields, TestStyle style,
                               const char *title, const char *legend)
    : FieldMeterGraph<float>(parent, numfields, title, legend),
      style_(std::move(style)) {}

// The base class goes first, so that the style's settings replace whatever it set.
void TestFieldMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  // Stops at the shorter of the two: surplus colours are ignored, and fields without one keep what
  // the base class gave them.
  for (int i = 0; i < numfields_ && i < (int)style_.colors.size(); i++)
    setfieldcolor(i, style_.colors[i].c_str());
  dodecay_ = style_.decay;
  useGraph_ = style_.graph;
  priority_ = style_.priority;
  SetUsedFormat(style_.usedFormat.c_str());
}

// Counts first, so onSample sees the number of the current sample. Values that onSample sets are
// drawn in the same call, since drawfields comes last.
void TestFieldMeter::checkevent() {
  samples++;
  if (onSample)
    onSample(*this);
  drawfields(0);
}

void TestFieldMeter::draw() {
  draws++;
  FieldMeterGraph<float>::draw();
}

// Fields beyond the given values keep their old ones. The total is taken as given and need not be
// the sum of the fields.
void TestFieldMeter::setValues(const std::vector<float> &fields, float total) {
  for (int i = 0; i < numfields_ && i < (int)fields.size(); i++)
    fields_[i] = fields[i];
  total_ = total;
}

void TestFieldMeter::setHistory(const std::vector<float> &fractions) {
  for (int i = 0; i < decaysize_ && i < (int)fractions.size(); i++)
    decay_[i] = fractions[i];
  // Cleared so that the given fractions stand in place of the seeded history.
  seeddecay_ = 0;
}

// ---- TestBitMeter ----------------------------------------------------------------

TestBitMeter::TestBitMeter(XWin *parent, int numbits, TestStyle style,
                           const char *title, const char *legend)
    : BitMeter(parent, title, legend, numbits), style_(std::move(style)) {}

// Takes only the bit colours and the priority from the style. at() throws when bitColors holds
// fewer than two names, the on colour first and the off colour second.
void TestBitMeter::checkResources() {
  BitMeter::checkResources();
  onpixel_ = parent_->allocColor(style_.bitColors.at(0).c_str());
  offpixel_ = parent_->allocColor(style_.bitColors.at(1).c_str());
  priority_ = style_.priority;
}

void TestBitMeter::checkevent() {
  samples++;
  BitMeter::checkevent();
}

// ---- TestBitFieldMeter -----------------------------------------------------------

TestBitFieldMeter::TestBitFieldMeter(XWin *parent, int numbits,
                                     int numfields, TestStyle style,
                                     const char *title, const char *bitlegend,
                                     const char *fieldlegend)
    : BitFieldMeter(parent, numbits, numfields, title, bitlegend, fieldlegend),
      style_(std::move(style)) {}

// Sets the bit row's two colours and then the fields' colours. The style's decay and graph
// switches have no effect on this meter.
void TestBitFieldMeter::checkResources() {
  BitFieldMeter::checkResources();
  onpixel_ = parent_->allocColor(style_.bitColors.at(0).c_str());
  offpixel_ = parent_->allocColor(style_.bitColors.at(1).c_str());
  for (int i = 0; i < numfields_ && i < (int)style_.colors.size(); i++)
    setfieldcolor(i, style_.colors[i].c_str());
  priority_ = style_.priority;
  SetUsedFormat(style_.usedFormat.c_str());
}

void TestBitFieldMeter::checkevent() {
  samples++;
  BitFieldMeter::checkevent();
}

// Works as in TestFieldMeter: missing values leave their fields unchanged, and total is stored
// unchecked.
void TestBitFieldMeter::setValues(const std::vector<float> &fields,
                                  float total) {
  for (int i = 0; i < numfields_ && i < (int)fields.size(); i++)
    fields_[i] = fields[i];
  total_ = total;
}

} // namespace vk

// Stands outside vk because MeterMaker is a global class. The cast is not checked at run time, so
// window() has to be a Vorkell.
void MeterMaker::makeMeters() {
  if (vk::testMeterFactory)
    vk::testMeterFactory(static_cast<Vorkell *>(window()), *this);
}
