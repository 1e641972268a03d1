#ifndef VORKELL_TEST_INPROCESS_H
#define VORKELL_TEST_INPROCESS_H

// The application made inside the test process, for tests that drive a
// meter directly on a real window.

#include "support/harness.h"

#include <string>
#include <vector>

class Meter;
class Vorkell;

namespace vk {

// A new Vorkell on the test display, started as
// "vorkell -display <testDisplay()> switches...".  The application keeps
// pointers into its argument vector, which the resource parser reorders, so
// the texts and the vector are kept to the end of the process.
Vorkell *newInProcessApp(const std::vector<std::string> &switches);

// Reads the meter's resources and gives it the bar a window of the default
// size gives its first meter: 112x20 at (66, 17).
void placeMeter(Meter &meter);

// A suite whose tests share one application in app_.  The suite's own
// SetUpTestSuite makes it (start does so in a clean resource environment);
// it is deleted after the suite's last test.
class AppSuite : public testing::Test {
protected:
  static void start(const std::vector<std::string> &switches);
  static void TearDownTestSuite();

  static Vorkell *app_;
};

} // namespace vk

#endif
