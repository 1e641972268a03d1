#include "linux/pressuremeter.h"

#include "app/vorkell.h"
#include "source/snapshot.h"
#include "util/kernelfile.h"
#include "util/textread.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>

static const char *const FILES[3] = {"cpu", "memory", "io"};
static const float SCALE = 300;

// The colour of each field of the legend, in its order.
static const char *const COLOR_KEYS[] = {"pressureCpuColor", "pressureMemColor",
                                         "pressureIoColor", "pressureIdleColor"};

PressureMeter::PressureMeter(Vorkell *parent, const char *dir)
    : FieldMeterGraph<float>(parent, 4, "PRESS", "CPU/MEM/IO/IDLE", 1, 1, 0),
      dir_(dir) {
  total_ = SCALE;
  fields_[3] = SCALE;
}

PressureMeter::~PressureMeter() {}

void PressureMeter::checkResources() {
  FieldMeterGraph<float>::checkResources();
  setfieldcolors(COLOR_KEYS);
  checkCommonResources("pressure", ALLKEYS);
}

void PressureMeter::checkevent() {
  getpressure();
  drawfields(0);
}

// "some avg10=0.06 avg60=0.12 avg300=0.12 total=4033792"
bool PressureMeter::readSomeAvg10(const std::string &text, float &avg10) {
  std::istringstream in(text);
  std::string line;
  while (readBoundedLine(in, line, 256)) {
    std::istringstream words(line);
    std::string word;
    if (!(words >> word) || word != "some")
      continue;
    while (words >> word) {
      if (word.compare(0, 6, "avg10=") != 0)
        continue;
      const char *start = word.c_str() + 6;
      char *end = nullptr;
      float value = std::strtof(start, &end);
      if (end == start || *end || !std::isfinite(value))
        return false;
      avg10 = std::min(100.0f, std::max(0.0f, value));
      return true;
    }
    return false;
  }
  return false;
}

// Kernels without pressure stall information have no such files: the meter
// ends the run as the battery meter does without its file.
void PressureMeter::getpressure() {
  std::string texts[3];
  for (int i = 0; i < 3; i++) {
    std::string path = dir_ + "/" + FILES[i];
    if (!readKernelFile(path, texts[i])) {
      reportCannotOpen(path.c_str());
      parent_->done(1);
      return;
    }
  }
  takeSample(texts);
}

// A file that cannot be read keeps its field as it was.
void PressureMeter::takeSample(const std::string texts[3]) {
  total_ = SCALE;
  float sum = 0;
  for (int i = 0; i < 3; i++) {
    readSomeAvg10(texts[i], fields_[i]);
    sum += fields_[i];
  }
  fields_[3] = total_ - sum;
  setUsed(sum, total_);
}
