#ifndef VORKELL_METER_H
#define VORKELL_METER_H

#include "source/absence.h"

#include <string>

class XWin;
// Only named: some meter classes still take the application, which is an
// XWin, in their constructors.

// What the window lets a meter do, kept up to date by the application as
// its events arrive.  A graph scrolls its picture only while every pixel it
// copies is known to be on screen.
struct WindowState {
  int exposedOnce = 0; // the window has been drawn whole at least once
  int exposeCount = 1; // exposures since the last whole redraw
  bool visible = false;
  bool partlyObscured = false;
};

// A new[] copy of text ("" for none): every meter keeps its own strings.
char *copyText(const char *text);

// One horizontal strip of the window: a title at its left, an optional
// legend line above it and a bar or row of bits.  The base draws nothing.
// A meter draws on the window it is given; the application hands it its
// rectangle (resize), the window's state (watch) and its turns (due).
class Meter {
public:
  Meter(XWin *parent, const char *title = "", const char *legend = "",
        int docaptions = 0, int dolegends = 0, int dousedlegends = 0);
  virtual ~Meter();

  virtual const char *name() const { return "Meter"; }
  virtual void checkevent() = 0;
  virtual void draw() = 0;
  virtual void checkResources();
  // The pixels right of the bar's left edge its legend line takes, drawn
  // whole in the window's font.
  virtual int legendWidth() const;

  // The keys besides the colours that meters read, each the meter's prefix
  // and a suffix: "cpu" gives cpuPriority, cpuDecay, cpuGraph and
  // cpuUsedFormat.  A meter names those it reads.
  enum CommonKey : unsigned {
    PRIORITY = 1,
    DECAY = 2,
    GRAPH = 4,
    USEDFORMAT = 8,
    ALLKEYS = PRIORITY | DECAY | GRAPH | USEDFORMAT
  };

  void resize(int x, int y, int width, int height);
  // The state the meter reads while drawing; until it is given one, a state
  // in which the window was never shown.
  void watch(const WindowState *state) { window_ = state; }
  // Counts one sampling pass: true when it is the meter's turn, which comes
  // every priority passes.  A priority of 0 is reported and made 1.
  bool due();
  // Counts ticks passes at once: true when the turn came in any of them.
  bool dueWithin(long ticks);

  void title(const char *text);
  void legend(const char *text);
  const char *title() const { return title_; }
  const char *legend() const { return legend_; }

  void docaptions(int val) { docaptions_ = val; }
  void dolegends(int val) { dolegends_ = val; }
  void dousedlegends(int val) { dousedlegends_ = val; }

  int x() const { return x_; }
  int y() const { return y_; }
  int width() const { return width_; }
  int height() const { return height_; }
  int priority() const { return priority_; }
  int counter() const { return counter_; }

  // ---- readings that stop coming ----
  // A meter calls this in its turn when it has no new reading to draw (its
  // file went away, its machine does not answer): the turn is not fresh.
  void readingMissing() { missing_ = true; }
  // The readings have gone from origin while the program runs (not only
  // not new): missing as above, and said once under the meter's prefix
  // until readingsBack; how says what became of them ("gone", "offline").
  void readingsGone(const std::string &origin, const char *how = "gone");
  void readingsBack() { absence_.back(); }
  // The loop's side of a turn: before checkevent, and after it whether the
  // meter took a fresh reading.
  void beginTurn() { missing_ = false; }
  bool tookReading() const { return !missing_; }
  // The reading drawn was taken at now (seconds on a steady clock).  A
  // stale meter is drawn live again.
  void markFresh(double now);
  // A meter whose reading is older than limit seconds at now draws plainly
  // not live (its bar hatched, its used label "--") until markFresh.  The
  // clock starts at the first call.
  void checkAge(double now, double limit);
  // Time the window was hidden does not age the reading.
  void postponeAge(double seconds);
  bool stale() const { return stale_; }
  // When the reading will be older than limit seconds (the meter then drawn
  // stale): infinity once it is, -1 while its clock has not started.
  double staleAt(double limit) const;

protected:
  XWin *parent_;
  const WindowState *window_;
  int x_, y_, width_, height_;
  int docaptions_, dolegends_, dousedlegends_;
  int priority_, counter_;
  char *title_, *legend_;
  unsigned long labelcolor_;

  // Reads the common keys of keys under prefix, in the order of CommonKey,
  // and hands each value to takeCommonResource.
  void checkCommonResources(const char *prefix, unsigned keys);
  // Takes one common key's value; each drawing family takes those it has
  // settings for and passes the rest on to its base.
  virtual void takeCommonResource(CommonKey key, const char *value);
  // The pixels of the colours that keys name, allocated in their order.
  void allocColors(const char *const *keys, int n, unsigned long *pixels);
  // The stale look over the bar, every drawing family's: every other pixel
  // of the bar in the background colour.  Nothing while the meter is live.
  void drawStaleCover();
  // What a used label shows instead of its number while stale.
  static constexpr const char *STALE_USED = "--";

  bool stale_ = false;
  bool usedShownStale_ = false; // the used label shows STALE_USED

private:
  bool missing_ = false;
  const char *prefix_ = ""; // as checkCommonResources was given it
  Absence absence_;
  double freshAt_ = -1; // no clock yet
  void redrawWhole();

  Meter(const Meter &) = delete;
  Meter &operator=(const Meter &) = delete;
};

#endif
