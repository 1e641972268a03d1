#ifndef VORKELL_TEST_TESTMETERS_H
#define VORKELL_TEST_TESTMETERS_H

// Meters for the frame tests: a test registers them through testMeterFactory
// before it constructs Vorkell, and the test meter selection hands them out.
// Their values and settings come from the test, not from /proc.

#include "app/MeterMaker.h"
#include "draw/bitfieldmeter.h"
#include "draw/bitmeter.h"
#include "draw/fieldmetergraph.h"

#include <functional>
#include <string>
#include <vector>

namespace vk {

// Called by MeterMaker::makeMeters; push the meters in on-screen order.
extern std::function<void(Vorkell *, MeterMaker &)> testMeterFactory;

// What checkResources applies: colours by name (one per field, or the on and
// the off colour of a bit row), the variant switches, format and priority.
struct TestStyle {
  std::vector<std::string> colors;
  std::vector<std::string> bitColors = {"green", "red"}; // on, off
  bool decay = false;
  bool graph = false;
  std::string usedFormat = "percent";
  int priority = 1;
};

// A graph-capable field meter whose fields, total and used value the test
// sets; checkevent counts its calls and draws what was set.
class TestFieldMeter : public FieldMeterGraph<float> {
public:
  TestFieldMeter(XWin *parent, int numfields, TestStyle style,
                 const char *title = "TST", const char *legend = "");

  const char *name() const override { return name_.c_str(); }
  void checkResources() override;
  void checkevent() override;
  void draw() override;

  void setName(const std::string &n) { name_ = n; }
  void setValues(const std::vector<float> &fields, float total);
  void setDecay(bool on) { dodecay_ = on; }
  void setGraph(bool on) { useGraph_ = on; }
  void forceUsedFormat(int f) { usedformat_ = (UsedType)f; }
  // The smoothed history as fractions of the total, in place of its seed.
  void setHistory(const std::vector<float> &fractions);

  int newestCol() const { return newestcol_; }
  bool fullRedrawPending() const { return fullredraw_ != 0; }
  int negativeWarnings() const { return negativewarnings_; }

  int samples = 0;                                // checkevent calls
  int draws = 0;                                  // full redraws
  std::function<void(TestFieldMeter &)> onSample; // runs before drawing

private:
  TestStyle style_;
  std::string name_ = "TestField";
};

class TestBitMeter : public BitMeter {
public:
  TestBitMeter(XWin *parent, int numbits, TestStyle style,
               const char *title = "BIT", const char *legend = "");
  const char *name() const override { return "TestBit"; }
  void checkResources() override;
  void checkevent() override;
  void setBit(int i, bool on) { bitvalues_[i] = on; }

  int samples = 0;

private:
  TestStyle style_;
};

class TestBitFieldMeter : public BitFieldMeter {
public:
  TestBitFieldMeter(XWin *parent, int numbits, int numfields,
                    TestStyle style, const char *title = "BFM",
                    const char *bitlegend = "", const char *fieldlegend = "");
  const char *name() const override { return "TestBitField"; }
  void checkResources() override;
  void checkevent() override;
  void setBit(int i, bool on) { bitvalues_[i] = on; }
  void setValues(const std::vector<float> &fields, float total);

  int samples = 0;

private:
  TestStyle style_;
};

} // namespace vk

#endif
