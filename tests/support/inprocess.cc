/*
 * Builds the application from argument texts that outlive it, and wraps its making and deletion
 * for suites that share one.
 */
#include "support/inprocess.h"

#include "app/vorkell.h"
#include "draw/meter.h"
#include "support/harness.h"

#include <list>

namespace vk {

Vorkell *newInProcessApp(const std::vector<std::string> &switches) {
  // Lists, because push_back leaves earlier elements where they are: pointers handed to an older
  // application stay valid when another is made.
  static std::list<std::vector<std::string>> texts;
  static std::list<std::vector<char *>> argvs;
  texts.push_back({"vorkell", "-display", testDisplay()});
  texts.back().insert(texts.back().end(), switches.begin(), switches.end());
  argvs.emplace_back();
  for (std::string &a : texts.back())
    argvs.back().push_back(&a[0]);
  // The closing null pointer is not counted in the argument count passed below.
  argvs.back().push_back(nullptr);
  return new Vorkell("vorkell", (int)texts.back().size(), argvs.back().data());
}

void placeMeter(Meter &meter) {
  meter.checkResources();
  meter.resize(66, 17, 112, 20);
}

Vorkell *AppSuite::app_ = nullptr;

void AppSuite::start(const std::vector<std::string> &switches) {
  isolateEnvironment();
  app_ = newInProcessApp(switches);
}

void AppSuite::TearDownTestSuite() {
  delete app_;
  app_ = nullptr;
}

} // namespace vk
