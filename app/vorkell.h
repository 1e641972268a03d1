#ifndef VORKELL_VORKELL_H
#define VORKELL_VORKELL_H

#include "meter/meter.h"
#include "app/naturalsize.h"
#include "x11/Xrm.h"
#include "x11/xwin.h"

#include <memory>
#include <string>
#include <vector>

class HostSource;
class Meter;
class Source;

// The sampling rate in effect after construction.
extern double MAX_SAMPLES_PER_SECOND;

// The application: one window holding a column of meters, sampled in one
// loop while the window can be seen.
class Vorkell : public XWin {
public:
  Vorkell(const char *instanceName, int argc, char **argv);
  ~Vorkell() override;

  void checkArgs(int argc, char **argv) const;
  const char *winname();

  void run();
  // The sampling pass the loop makes when the period is up: the queued
  // events, every meter whose turn it is (when visible), a flush.
  void tick();
  void draw();
  void reallydraw();

  void figureSize();
  void resize();
  int findx() const;
  int findy() const;
  // What the natural height is computed from: the font and spacing now.
  RowMetrics rowMetrics() const;
  int newypos() const { return 25 * meterCount_ + 15; }
  void addmeter(Meter *meter);
  void checkOverallResources();
  void checkMeterResources();
  void dolegends();

  int exposedOnce() const { return windowState_.exposedOnce; }
  int exposeCount() const { return windowState_.exposeCount; }
  bool visible() const { return windowState_.visible; }
  bool partlyObscured() const { return windowState_.partlyObscured; }

  int xOffset() const { return xOffset_; }
  int yOffset() const { return yOffset_; }
  int meterCount() const { return meterCount_; }
  Meter *meter(int n) const; // 1-based position in on-screen order, or null
  unsigned int sleepSec() const { return sleepSec_; }
  unsigned int sleepUsec() const { return sleepUsec_; }
  int hMargin() const { return hMargin_; }
  int vMargin() const { return vMargin_; }
  int vSpacing() const { return vSpacing_; }
  const Xrm &resources() const { return resources_; }
  // Where the meters get their readings.
  Source &source() const { return *source_; }

private:
  struct MeterLink {
    Meter *meter;
    MeterLink *next;
    // Its turn came while the source had nothing new for it: it takes the
    // next new readings at once.
    bool owed = false;
    unsigned long seen = 0; // the readings it last took
  };

  Xrm resources_;
  std::unique_ptr<Source> source_;
  // The source when it is another machine's, else null.
  HostSource *host_ = nullptr;
  bool hostAnswering_ = true;
  std::string title_;
  MeterLink *meterHead_;
  int showCaptions_;
  int showLabels_;
  int xOffset_;
  int yOffset_;
  int meterCount_;
  int showUsedLabels_;
  int hMargin_;
  int vMargin_;
  int vSpacing_;
  unsigned int sleepSec_;
  unsigned int sleepUsec_;
  // Every meter watches it: a graph scrolls only in a window known clear.
  WindowState windowState_;

  int margin(const char *resource) const;
  // Reads another machine's meters when the host resource names one.
  void chooseSource();
  void showTitle();
  void pollHost(std::vector<struct pollfd> &fds);
  void scaleMargins();
  void fullRedraw();
  void sampleMeters();
  // tick without its flush: the loop's wait flushes next.
  void sample();

  void resizeEvent(XEvent &event);
  void exposeEvent(XEvent &event);
  void keyPressEvent(XEvent &event);
  void visibilityEvent(XEvent &event);
  void unmapEvent(XEvent &event);
};

#endif
