#ifndef VORKELL_VORKELL_H
#define VORKELL_VORKELL_H

#include "draw/meter.h"
#include "app/naturalsize.h"
#include "source/host/fetcher.h"
#include "x11/Xrm.h"
#include "x11/xwin.h"

#include <memory>
#include <string>
#include <vector>

class FleetWindow;
class HostSource;
class Meter;
namespace vk {
struct HostAddress;
}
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
  // Reads every resource source again and rebuilds what they decide in the
  // same window.  A configuration that would end the program at start is
  // reported and the running one kept.
  void reload();
  // The same resources made again for the window's height as it is now:
  // the rows that "auto" gives a processor each fold or unfold.
  void refold();
  // The sampling pass the loop makes when the period is up: the queued
  // events, every meter whose turn it is (when visible), and a flush of
  // what they drew, as the loop's wait makes it.
  void tick();
  void draw();
  void reallydraw();

  void figureSize();
  void resize();
  int findx() const;
  int findy() const;
  // What the natural height is computed from: the font and spacing now.
  RowMetrics rowMetrics() const;
  void addmeter(std::unique_ptr<Meter> meter);
  void checkOverallResources();
  void checkMeterResources();
  void dolegends();

  int exposedOnce() const { return windowState_.exposedOnce; }
  int exposeCount() const { return windowState_.exposeCount; }
  bool visible() const { return windowState_.visible; }
  bool partlyObscured() const { return windowState_.partlyObscured; }

  int xOffset() const { return xOffset_; }
  int yOffset() const { return yOffset_; }
  int meterCount() const { return (int)meters_.size(); }
  Meter *meter(int n) const; // 1-based position in on-screen order, or null
  unsigned int sleepSec() const { return sleepSec_; }
  unsigned int sleepUsec() const { return sleepUsec_; }
  int hMargin() const { return hMargin_; }
  int vMargin() const { return vMargin_; }
  int vSpacing() const { return vSpacing_; }
  const Xrm &resources() const { return *xrm_; }
  // Where the meters get their readings.
  Source &source() const { return *source_; }

private:
  // What the loop keeps for each meter, at the meter's place.
  struct Turn {
    // Its turn came while the source had nothing new for it: it takes the
    // next new readings at once.
    bool owed = false;
    unsigned long seen = 0; // the readings it last took
  };

  Xrm resources_;
  std::unique_ptr<Xrm> reloaded_; // the last reload's database, once there is one
  // The command line as given, for the option parse of a reload.
  std::vector<char *> startArgs_;
  bool resourcesChanged_ = false; // the server's resources, since the last reload
  std::unique_ptr<Source> source_;
  // The rows of a fleet, shown instead of the meters when asked for.
  std::unique_ptr<FleetWindow> fleet_;
  // A reload's host while its first fetch runs, with the reload's
  // resources; then handed to chooseSource.
  std::unique_ptr<HostSource> reloadHost_, fetched_;
  std::unique_ptr<Xrm> reloadXrm_;
  bool hostAnswering_ = true;
  std::string title_; // without the mark of a host not answering
  std::vector<std::unique_ptr<Meter>> meters_; // in on-screen order, top row first
  std::vector<Turn> turns_;                     // one per meter
  int showCaptions_;
  int showLabels_;
  int xOffset_;
  int yOffset_;
  int showUsedLabels_;
  int hMargin_;
  int vMargin_;
  int vSpacing_;
  unsigned int sleepSec_;
  unsigned int sleepUsec_;
  // Every meter watches it: a graph scrolls only in a window known clear.
  WindowState windowState_;

  // What configure sets besides the meters and the font: kept while a
  // reload is tried, to be put back when it fails.
  struct Settings {
    unsigned int sleepSec, sleepUsec;
    double rate;
    int hMargin, vMargin, vSpacing, xOffset, yOffset;
    int showCaptions, showLabels, showUsedLabels;
  };
  Settings settings() const;
  void restore(const Settings &s);

  // Everything the resources decide but the window itself: the sampling
  // period, the margins, the font and display switches, and the meters with
  // their resources read.  Outside a reload its errors end the program; in
  // a reload it returns false after the first.
  bool configure(bool keepSource = false);
  // The height the "auto" rows are chosen for, as the window's frame: the
  // window's own while refolding, else the height the user names, else
  // the screen's.
  int selectionHeight() const;
  // A size the user names: true with it in width and height.
  bool namedSize(unsigned int &width, unsigned int &height) const;
  // The natural width: every legend and the used labels' column whole,
  // at most the screen's.
  int naturalWidth() const;
  RowPlan rowPlan_;
  bool refolding_ = false;
  bool refoldPending_ = false; // the layout found the rows chosen for another height
  // The resources read again from every source, for a reload or a refold.
  std::unique_ptr<Xrm> freshResources();
  void deleteMeters();
  void applyGeometry(const std::string &before);
  void setTitle();

  int margin(const char *resource) const;
  // The source when it is another machine's, else null.
  HostSource *host() const;
  // Reads another machine's meters when the host resource names one.
  bool chooseSource();
  vk::FetchOptions fetchOptions() const;
  bool promServer(const char *resource, vk::FetchOptions &options,
                  vk::HostAddress &server) const;
  bool hostAddress(const char *name, vk::HostAddress &address, vk::FetchOptions &options) const;
  std::unique_ptr<HostSource> makeHost(const vk::HostAddress &address,
                                       const vk::FetchOptions &options) const;
  bool beginHostReload(std::unique_ptr<Xrm> &fresh);
  void finishHostReload();
  // Refolding keeps the source and the window's size.
  void reconfigure(std::unique_ptr<Xrm> fresh, bool refold = false);
  void showTitle();
  bool fleetAsked() const;
  bool configureFleet();
  void pollFleet(std::vector<struct pollfd> &fds);
  void buttonEvent(XEvent &event);
  void pollHost(HostSource &remote, std::vector<struct pollfd> &fds);
  void waitForHosts(long long wait, std::vector<struct pollfd> &fds);
  void scaleMargins();
  void fullRedraw();
  void sampleMeters(long ticks);
  // The moment the loop must wake while another machine's readings stand
  // as they were last sampled, or -1 when it must wake at every tick.
  long long quietUntil(long long deadline, long long period);
  bool quiet_ = false;              // the last wait slept through ticks
  unsigned long sampledSerial_ = 0; // the readings the last sample saw
  unsigned long sampledAnswer_ = 0; // the host's answer they came from
  // How old a meter's reading may grow before it is drawn stale: three of
  // its periods, and of the source's own when readings come on that.
  // sourcePeriod: how often the source's readings can change, 0 for every
  // tick.
  double staleAfter(const Meter &m, double sourcePeriod) const;
  // The window cannot be seen from now: the readings' age stops meanwhile.
  void hidden();
  double hiddenAt_ = -1; // monotonic seconds, while hidden
  // tick without its flush, counting ticks passes: the loop's wait
  // flushes next.
  void sample(long ticks = 1);

  void resizeEvent(XEvent &event);
  void exposeEvent(XEvent &event);
  void keyPressEvent(XEvent &event);
  void visibilityEvent(XEvent &event);
  void unmapEvent(XEvent &event);
  void propertyEvent(XEvent &event);
};

#endif
