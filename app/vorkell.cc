#include "app/vorkell.h"

#include "app/MeterMaker.h"
#include "app/fleetwindow.h"
#include "app/metertable.h"
#include "app/version.h"
#include "app/naturalsize.h"
#include "meters/cpumeter.h"
#include "source/fleet/machinethroughserver.h"
#include "source/fleet/promserver.h"
#include "source/host/hostsource.h"
#include "source/kernel/procsource.h"
#include "draw/meter.h"
#include "util/die.h"
#include "util/number.h"
#include "util/privilege.h"
#include "util/stopsignals.h"
#include "x11/wmhints.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <strings.h>
#include <string>
#include <typeinfo>
#include <unistd.h>

double MAX_SAMPLES_PER_SECOND = 10.0;

// A margin in pixels: never negative, and no wider than X coordinates
// reach, so the row arithmetic cannot overflow.
int Vorkell::margin(const char *resource) const {
  return std::min(std::max(0, readInt(getResource(resource))), 32767);
}

// A rate beyond what a loop can keep (infinity would make the pause zero
// and spin) or so slow that the window would never change is brought back
// into range with a warning.  0, negative and unparsable rates mean 10.
static double clampRate(double rate) {
  if (!std::isnan(rate) && rate <= 0)
    return 10.0;
  double clamped = std::isnan(rate) ? 10.0 : std::min(1000.0, std::max(0.0001, rate));
  if (clamped != rate)
    warn("Warning:  samplesPerSec %g is outside 0.0001 to 1000.  Using %g.\n",
         rate, clamped);
  return clamped;
}

Vorkell::Vorkell(const char *instanceName, int argc, char **argv)
    : XWin(), resources_("vorkell", instanceName), startArgs_(argv, argv + argc),
      showCaptions_(0), showLabels_(0), xOffset_(0), yOffset_(0), showUsedLabels_(0), hMargin_(0), vMargin_(0),
      vSpacing_(0), sleepSec_(0), sleepUsec_(0), windowState_() {
  Xrm::dropDisplayWithoutName(argc, argv);
  startArgs_.assign(argv, argv + argc);
  startArgs_.push_back(nullptr);
  const char *displayName = resources_.getDisplayName(argc, argv);
  strncpy(displayName_, displayName, sizeof displayName_ - 1);
  displayName_[sizeof displayName_ - 1] = '\0';
  openDisplay();
  resources_.loadAndMergeResources(argc, argv, display_, resourceVocabulary());
  XWinInit(argc, argv, nullptr, &resources_);

  checkArgs(argc, argv);

  name_ = "vorkell";

  addEvent(new Event(this, ConfigureNotify, static_cast<EventCallBack>(&Vorkell::resizeEvent)));
  addEvent(new Event(this, Expose, static_cast<EventCallBack>(&Vorkell::exposeEvent)));
  addEvent(new Event(this, KeyPress, static_cast<EventCallBack>(&Vorkell::keyPressEvent)));
  addEvent(new Event(this, VisibilityNotify, static_cast<EventCallBack>(&Vorkell::visibilityEvent)));
  addEvent(new Event(this, UnmapNotify, static_cast<EventCallBack>(&Vorkell::unmapEvent)));

  configure();
  init(argc, argv);
  if (fleet_) {
    // A click on a machine's row opens its own window.
    addEvent(new Event(this, ButtonPress, static_cast<EventCallBack>(&Vorkell::buttonEvent)));
    selectEvents(ButtonPressMask);
  }
  setTitle();
  dolegends();
  resize();

  // xrdb changes the server's resources on the first root window.  Added
  // after init, so that the program's own window does not select them.
  addEvent(new Event(this, PropertyNotify, static_cast<EventCallBack>(&Vorkell::propertyEvent)));
  XSelectInput(display_, RootWindow(display_, 0), PropertyChangeMask);
}

bool Vorkell::configure(bool keepSource) {
  double rate = clampRate(strtod(getResource("samplesPerSec"), nullptr));
  MAX_SAMPLES_PER_SECOND = rate;
  double period = 1000000.0 / rate;
  if (period > 4294967295.0) // keep the split within unsigned range
    period = 4294967295.0;
  unsigned long usec = (unsigned long)period;
  sleepSec_ = (unsigned int)(usec / 1000000);
  sleepUsec_ = (unsigned int)(usec % 1000000);

  hMargin_ = margin("horizontalMargin");
  vMargin_ = margin("verticalMargin");
  vSpacing_ = margin("verticalSpacing");
  // Without labels the rows begin at the margin; figureSize makes room for
  // the titles when they are shown.
  xOffset_ = hMargin_;
  yOffset_ = 0;

  // The meters read this machine's kernel files, or another's.
  if (!keepSource && !chooseSource())
    return false;
  if (fleetAsked())
    return configureFleet();
  {
    // Building the meters reads each kernel file once.
    SourceTick files(*source_);
    checkOverallResources();
    if (!fontLoaded())
      return false;
    RowMetrics rows = rowMetrics();
    rows.minBar = defaultFontBar(dpiScale());
    MeterMaker maker({this, *source_, rows, selectionHeight(), &rowPlan_});
    maker.makeMeters();
    // Serial meters have their port access now; nothing later needs root.
    dropPrivilegesForGood();
    for (std::unique_ptr<Meter> &meter : maker.take())
      addmeter(std::move(meter));
  }
  if (meters_.empty()) {
    configError(0, "No meters were enabled!  Exiting...\n");
    return false;
  }

  checkMeterResources();
  figureSize();
  return !configTrialFailed();
}

Vorkell::~Vorkell() { deleteMeters(); }

void Vorkell::deleteMeters() {
  meters_.clear();
  turns_.clear();
}

void Vorkell::setTitle() {
  if (fleet_) {
    title_ = fleet_->title(getResourceOrUseDefault("title", nullptr));
    hostAnswering_ = fleet_->poller().answering();
    showTitle();
    return;
  }
  title_ = winname();
  hostAnswering_ = !host() || host()->poller().answering();
  showTitle();
}

static const char NO_DATA[] = " (no data)";

// A host that is not answering says so in the title.
void Vorkell::showTitle() {
  std::string title = hostAnswering_ ? title_ : title_ + NO_DATA;
  XStoreName(display_, window_, title.c_str());
  XSetIconName(display_, window_, title.c_str());
  setDesktopTitle(display_, window_, title.c_str());
}

HostSource *Vorkell::host() const { return dynamic_cast<HostSource *>(source_.get()); }

// A number of seconds from a resource: unset, unreadable, zero or negative
// gives the default; more than an hour is an hour.
static double secondsOf(const char *value, double fallback) {
  double s = value ? strtod(value, nullptr) : fallback;
  if (!(s > 0))
    return fallback;
  return std::min(s, 3600.0);
}

vk::FetchOptions Vorkell::fetchOptions() const {
  vk::FetchOptions options;
  options.timeoutMs =
      std::max(1L, (long)(secondsOf(getResourceOrUseDefault("hostTimeout", nullptr), 2) * 1000));
  const char *caFile = getResourceOrUseDefault("hostCAFile", nullptr);
  if (caFile && *caFile)
    options.caFile = caFile;
  return options;
}

// Without a host, this machine's kernel files.  A host must answer once:
// the meters are made to its shape.
bool Vorkell::chooseSource() {
  const char *name = getResourceOrUseDefault("host", nullptr);
  if (!name || !*name) {
    source_.reset(new ProcSource());
    return true;
  }
  std::string message;
  if (std::unique_ptr<HostSource> fetched = std::move(fetched_)) {
    // A reload's host, whose first fetch the loop's wait has run.
    if (!fetched->finishStart(message)) {
      configError(1, "%s\n", message.c_str());
      return false;
    }
    source_ = std::move(fetched);
    return true;
  }
  vk::HostAddress address;
  vk::FetchOptions options = fetchOptions();
  if (!hostAddress(name, address, options))
    return false;
  std::unique_ptr<HostSource> source = makeHost(address, options);
  // A stop signal ends the program at once, even in the middle of it.
  bool started = source->start(message, stopSignalDescriptor(), [] {
    takeReloadRequest(); // empties the pipe; the flags stay
    return stopRequested();
  });
  if (!started && message.empty())
    std::exit(0);
  if (!started) {
    configError(1, "%s\n", message.c_str());
    return false;
  }
  source_ = std::move(source);
  return true;
}

// The host resource as the address to fetch: as it stands, or the machine
// as a prometheus server names it, read through the server.  False after
// the message when it cannot be.
bool Vorkell::hostAddress(const char *name, vk::HostAddress &address,
                          vk::FetchOptions &options) const {
  const char *server = getResourceOrUseDefault("prometheus", nullptr);
  if (server && *server) {
    vk::HostAddress prometheus;
    std::string message;
    if (!promServer(server, options, prometheus) ||
        !vk::machineThroughServer(prometheus, options, name, address, message)) {
      if (!message.empty())
        configError(1, "%s\n", message.c_str());
      return false;
    }
    return true;
  }
  std::string shown, why;
  if (!vk::parseHostAddress(name, address, shown, &why)) {
    configError(1, "%s\n", vk::notHttpMessage(shown, why).c_str());
    return false;
  }
  return true;
}

std::unique_ptr<HostSource> Vorkell::makeHost(const vk::HostAddress &address,
                                              const vk::FetchOptions &options) const {
  // As the sampling rate: at most 1000 a second, and nothing readable
  // means the default.
  double rate = strtod(getResourceOrUseDefault("hostSamplesPerSec", "1"), nullptr);
  rate = std::isnan(rate) || rate <= 0 ? 1 : std::min(rate, 1000.0);
  return std::unique_ptr<HostSource>(new HostSource(address, options, rate));
}

// A reload that names a host begins its first fetch and leaves it to the
// loop's wait, which goes on answering the window and the stop signals;
// the reload is made when the fetch has ended.  False when the resources
// name no host that can be fetched so (none, a wrong address, one read
// through a prometheus server): the reload is then made at once.
bool Vorkell::beginHostReload(std::unique_ptr<Xrm> &fresh) {
  Xrm *running = xrm_;
  xrm_ = fresh.get();
  const char *name = getResourceOrUseDefault("host", nullptr);
  const char *server = getResourceOrUseDefault("prometheus", nullptr);
  vk::HostAddress address;
  std::string shown;
  bool remote = name && *name && !(server && *server) &&
                vk::parseHostAddress(name, address, shown);
  if (remote) {
    reloadHost_ = makeHost(address, fetchOptions());
    reloadHost_->beginStart();
    reloadXrm_ = std::move(fresh);
  }
  xrm_ = running;
  return remote;
}

// The prometheus resource as an address, and the bearer token its
// requests carry; false after the message when either is unusable.
bool Vorkell::promServer(const char *resource, vk::FetchOptions &options,
                         vk::HostAddress &server) const {
  std::string shown;
  if (!vk::parsePromServer(resource, server, shown)) {
    configError(1, "vorkell: the prometheus server must be an http or https address: %s\n",
                shown.c_str());
    return false;
  }
  const char *tokenFile = getResourceOrUseDefault("prometheusTokenFile", nullptr);
  vk::TokenFile token(tokenFile ? tokenFile : "");
  std::string why;
  if (!token.headers(options.headers, why)) {
    configError(1, "vorkell: cannot read the token file %s\n", why.c_str());
    return false;
  }
  return true;
}

// ---- a fleet ---------------------------------------------------------------

// A fleet is one row per machine of a server, asked for with the fleet
// resource (empty: every machine) beside prometheus; a host named as well
// is that one machine's column instead.
bool Vorkell::fleetAsked() const {
  const char *server = getResourceOrUseDefault("prometheus", nullptr);
  const char *host = getResourceOrUseDefault("host", nullptr);
  return server && *server && getResourceOrUseDefault("fleet", nullptr) && !(host && *host);
}

bool Vorkell::configureFleet() {
  checkOverallResources();
  if (!fontLoaded())
    return false;
  dropPrivilegesForGood();
  const char *resource = getResourceOrUseDefault("prometheus", "");
  vk::FetchOptions options = fetchOptions();
  vk::HostAddress server;
  if (!promServer(resource, options, server))
    return false;
  vk::FleetOptions fleet;
  fleet.selection.selector = getResourceOrUseDefault("fleet", "");
  fleet.selection.range = getResourceOrUseDefault("fleetRange", "1m");
  if (fleet.selection.range.empty() ||
      fleet.selection.range.find_first_not_of("0123456789smhdwy") != std::string::npos)
    fleet.selection.range = "1m";
  fleet.selection.allTimes = isTrueValue(getResource(CPU_ALL_TIMES));
  fleet.meters = fleetMetersOf(getResourceOrUseDefault("fleetMeters", "cpu mem net disk"));
  fleet.label = getResourceOrUseDefault("fleetLabel", "instance");
  if (fleet.label.empty() || fleet.label.find_first_not_of(
          "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_") != std::string::npos)
    fleet.label = "instance";
  double rate = strtod(getResourceOrUseDefault("fleetSamplesPerSec", "0.2"), nullptr);
  fleet.refreshesPerSec = std::isnan(rate) || rate <= 0 ? 0.2 : std::min(rate, 100.0);
  const char *tokenFile = getResourceOrUseDefault("prometheusTokenFile", nullptr);
  fleet.tokenFile = tokenFile ? tokenFile : "";

  FleetSettings settings;
  settings.meters = fleet.meters;
  settings.sort = getResourceOrUseDefault("fleetSort", "name");
  if (settings.sort != "name" &&
      std::find(fleet.meters.begin(), fleet.meters.end(), settings.sort) == fleet.meters.end()) {
    warn("Warning:  fleetSort %s is neither name nor one of fleetMeters.  Using name.\n",
         settings.sort.c_str());
    settings.sort = "name";
  }
  settings.hMargin = hMargin_;
  settings.vMargin = vMargin_;
  settings.server = resource;
  for (char *a : startArgs_)
    if (a)
      settings.args.push_back(a);

  auto poller = std::make_unique<vk::FleetPoller>(server, options, fleet);
  std::string message;
  if (!poller->first(message)) {
    configError(1, "%s\n", message.c_str());
    return false;
  }
  fleet_ = std::make_unique<FleetWindow>(*this, std::move(poller), settings);
  figureSize();
  return !configTrialFailed();
}

// A refresh that ended shows in the rows and the title.
void Vorkell::pollFleet(std::vector<pollfd> &fds) {
  if (!fleet_->poller().advance(fds.data(), fds.size(), vk::monotonicMicrosNow()))
    return;
  if (fleet_->poller().answering())
    fleet_->refreshed(windowState_.visible && windowState_.exposedOnce);
  std::string before = title_;
  bool answering = hostAnswering_;
  title_ = fleet_->title(getResourceOrUseDefault("title", nullptr));
  hostAnswering_ = fleet_->poller().answering();
  if (title_ != before || answering != hostAnswering_)
    showTitle();
}

void Vorkell::buttonEvent(XEvent &event) {
  if (fleet_ && event.xbutton.button == Button1)
    fleet_->open(event.xbutton.x, event.xbutton.y);
}

// ---- reload ----------------------------------------------------------------

Vorkell::Settings Vorkell::settings() const {
  return {sleepSec_, sleepUsec_, MAX_SAMPLES_PER_SECOND, hMargin_, vMargin_,
          vSpacing_, xOffset_, yOffset_, showCaptions_, showLabels_, showUsedLabels_};
}

void Vorkell::restore(const Settings &s) {
  sleepSec_ = s.sleepSec;
  sleepUsec_ = s.sleepUsec;
  MAX_SAMPLES_PER_SECOND = s.rate;
  hMargin_ = s.hMargin;
  vMargin_ = s.vMargin;
  vSpacing_ = s.vSpacing;
  xOffset_ = s.xOffset;
  yOffset_ = s.yOffset;
  showCaptions_ = s.showCaptions;
  showLabels_ = s.showLabels;
  showUsedLabels_ = s.showUsedLabels;
}

// The new configuration is made whole beside the running one, which stays
// untouched until it has succeeded: nothing is drawn or sampled meanwhile.
void Vorkell::reload() {
  // A fleet's window keeps the configuration it started with.
  if (fleet_)
    return;
  ConfigTrial trial("vorkell: reload: ");
  std::unique_ptr<Xrm> fresh = freshResources();
  // A reload asked for meanwhile replaces one still fetching.
  reloadHost_.reset();
  reloadXrm_.reset();
  if (configTrialFailed() || beginHostReload(fresh))
    return;
  reconfigure(std::move(fresh));
}

void Vorkell::refold() {
  if (fleet_)
    return;
  ConfigTrial trial("vorkell: reload: ");
  std::unique_ptr<Xrm> fresh = freshResources();
  if (!configTrialFailed())
    reconfigure(std::move(fresh), true);
}

std::unique_ptr<Xrm> Vorkell::freshResources() {
  // The options given at start still apply; the parse takes them out of
  // its own copy.
  std::vector<char *> args(startArgs_);
  int argc = (int)args.size() - 1;
  auto fresh = std::make_unique<Xrm>("vorkell", xrm_->instanceName());
  fresh->reloadResources(argc, args.data(), display_, resourceVocabulary());
  return fresh;
}

// The kinds of meter in on-screen order, a row per processor or the
// summed one alike: which meters exist.
static std::vector<std::string> meterKinds(const std::vector<std::unique_ptr<Meter>> &meters) {
  std::vector<std::string> kinds;
  for (const std::unique_ptr<Meter> &m : meters) {
    std::string kind = typeid(*m).name();
    if (kinds.empty() || kinds.back() != kind)
      kinds.push_back(kind);
  }
  return kinds;
}

// The reload whose host has answered, or failed to.
void Vorkell::finishHostReload() {
  ConfigTrial trial("vorkell: reload: ");
  fetched_ = std::move(reloadHost_);
  std::unique_ptr<Xrm> fresh = std::move(reloadXrm_);
  reconfigure(std::move(fresh));
  fetched_.reset();
}

void Vorkell::reconfigure(std::unique_ptr<Xrm> fresh, bool refold) {
  const char *geometry = xrm_->getUserResource("geometry");
  const std::string geometryBefore = geometry ? geometry : "";
  Xrm *oldXrm = xrm_;
  const Settings oldSettings = settings();
  std::vector<std::unique_ptr<Meter>> oldMeters = std::move(meters_);
  std::vector<Turn> oldTurns = std::move(turns_);
  // Refolding keeps the source, and so the readings the meters count from.
  std::unique_ptr<Source> oldSource = refold ? nullptr : std::move(source_);
  const RowPlan oldPlan = rowPlan_;
  TextFont oldFont;
  double oldScale = 1.0;
  swapFont(oldFont, oldScale);
  meters_.clear();
  turns_.clear();
  xrm_ = fresh.get();

  // A meter that found its source missing asks for the end (XWin::done),
  // which fails the trial: at start the program would have ended.
  refolding_ = refold;
  bool made = configure(refold);
  refolding_ = false;
  if (!made || done_) {
    done_ = 0;
    deleteMeters();
    if (!refold)
      source_ = std::move(oldSource);
    rowPlan_ = oldPlan;
    meters_ = std::move(oldMeters);
    turns_ = std::move(oldTurns);
    TextFont failed;
    double failedScale = 1.0;
    swapFont(failed, failedScale);  // the new font, if any, goes
    swapFont(oldFont, oldScale);
    xrm_ = oldXrm;
    restore(oldSettings);
    return;
  }

  const bool otherMeters = meterKinds(oldMeters) != meterKinds(meters_);
  oldMeters.clear(); // before their database and source go
  reloaded_ = std::move(fresh);

  restyle();
  setTitle();
  dolegends();
  unsigned int width, height;
  if (!refold && !namedSize(width, height)) {
    if (otherMeters) {
      // Other meters: the size they need, as at start.
      width = naturalWidth();
      height = findy();
      if ((int)width != winWidth_ || (int)height != winHeight_) {
        XResizeWindow(display_, window_, width, height);
        winWidth_ = width;
        winHeight_ = height;
      }
    }
  } else if (!refold) {
    applyGeometry(geometryBefore);
  }
  resize();
  windowState_.exposeCount++;
  draw();
}

// A size the user names anew is applied; otherwise the window keeps the
// size it has.  The position stays where the window manager has it.
void Vorkell::applyGeometry(const std::string &before) {
  const char *geometry = xrm_->getUserResource("geometry");
  if (!geometry || before == geometry)
    return;
  int x = 0, y = 0;
  unsigned int width = winWidth_, height = winHeight_;
  int bits = XParseGeometry(geometry, &x, &y, &width, &height);
  if (!(bits & (WidthValue | HeightValue)))
    return;
  width = std::min(std::max(width, 1u), 32767u);
  height = std::min(std::max(height, 1u), 32767u);
  if ((int)width == winWidth_ && (int)height == winHeight_)
    return;
  XResizeWindow(display_, window_, width, height);
}

void Vorkell::propertyEvent(XEvent &event) {
  if (event.xproperty.window == RootWindow(display_, 0) &&
      event.xproperty.atom == XA_RESOURCE_MANAGER)
    resourcesChanged_ = true;
}

void Vorkell::checkArgs(int argc, char **argv) const { checkLeftoverArgs(argc, argv); }

const char *Vorkell::winname() {
  static char name[100];
  char host[100];
  if (HostSource *remote = this->host())
    snprintf(host, sizeof host, "%s", remote->hostName().c_str());
  else if (gethostname(host, sizeof host - 1) != 0)
    host[0] = '\0';
  host[sizeof host - 1] = '\0';
  // A long host name is cut: the title keeps at most 99 characters.
  if (snprintf(name, sizeof name, "%s%s", "vorkell@", host) >= (int)sizeof name)
    name[sizeof name - 1] = '\0';
  return getResourceOrUseDefault("title", name);
}

// ---- the loop --------------------------------------------------------------

// Microseconds on a clock that the time of day never moves.
static long long monotonicMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

static double monotonicSeconds() { return monotonicMicros() / 1e6; }

// The sampling deadline after the one just met: one period on, so neither
// event handling nor the time sampling takes shifts the rate.  After a
// stall of more than a period the count starts afresh from now instead of
// catching up in a burst.
static long long nextDeadline(long long deadline, long long period, long long now) {
  deadline += period;
  return deadline > now ? deadline : now + period;
}

// Events are handled as they arrive, and the meters are sampled when their
// period has passed.  A hidden window samples nothing, so it only waits for
// events; once it can be seen again a sample that fell due meanwhile is
// taken at once.
void Vorkell::run() {
  long long deadline = monotonicMicros();
  // SIGTERM and SIGINT wake the wait and end the loop as q does; SIGHUP
  // wakes it for a reload.
  wakeOn(stopSignalDescriptor());
  std::vector<pollfd> hostFds;
  while (!done_) {
    // Before the stop is looked at: the pipe it empties may hold a stop's
    // byte, and the stop is then seen here.
    // The pipe is only read when it may hold a byte.
    bool reloadSignal = woken() && takeReloadRequest();
    if (stopRequested()) {
      done_ = 1;
      break;
    }
    checkevent();
    // However many requests came in this pass, one reload serves them.
    if ((reloadSignal || resourcesChanged_) && !done_) {
      resourcesChanged_ = false;
      reload();
    }
    // A new height that wants other rows: made after the events, once.
    if (refoldPending_ && !done_) {
      refoldPending_ = false;
      refold();
    }
    // A reload may change the rate.
    const long long period = (long long)sleepSec_ * 1000000 + sleepUsec_;
    long long now = monotonicMicros();
    if (windowState_.visible && now >= deadline) {
      // The ticks a quiet wait slept through are counted, so each meter
      // keeps its turns.
      long ticks = quiet_ ? 1 + (long)((now - deadline) / period) : 1;
      sample(ticks);
      deadline = quiet_ ? deadline + ticks * period : nextDeadline(deadline, period, now);
    }
    quiet_ = false;
    // Every request of this pass, drawn or asked for by a handler (a title,
    // a redraw while hidden), reaches the server now: the wait flushes
    // before it looks at the queue.  Each flush also reads the connection.
    if (done_) {
      flush();
      continue;
    }
    long long wait = resourcesChanged_ ? 0
                     : windowState_.visible ? std::max(0LL, deadline - monotonicMicros())
                                            : -1;
    if (fleet_) {
      hostFds.clear();
      fleet_->poller().addPollFds(hostFds);
      long long fleetWait = fleet_->poller().waitMicros(vk::monotonicMicrosNow());
      if (fleetWait >= 0 && (wait < 0 || fleetWait < wait))
        wait = fleetWait;
      waitForEvents(wait, &hostFds);
      pollFleet(hostFds);
      continue;
    }
    if (!host() && !reloadHost_) {
      waitForEvents(wait);
      continue;
    }
    long long until = wait > 0 ? quietUntil(deadline, period) : -1;
    if (until > deadline) {
      quiet_ = true;
      wait = until == LLONG_MAX ? -1 : std::max(0LL, until - monotonicMicros());
    }
    waitForHosts(wait, hostFds);
  }
}

// Another machine's readings change only when it answers.  Until then a
// tick would only move the meters' counts on, so the loop sleeps until the
// first of: the poller's next work (it adds its own wait), the turn of a
// meter that has yet to take the last answer, and a meter's reading growing
// old enough to be drawn stale.
long long Vorkell::quietUntil(long long deadline, long long period) {
  HostSource *remote = host();
  if (!remote || reloadHost_ || !windowState_.visible ||
      remote->poller().generation() != sampledAnswer_)
    return -1;
  long long until = LLONG_MAX;
  const double answers = remote->poller().periodSeconds();
  for (size_t i = 0; i < meters_.size(); i++) {
    const Meter &m = *meters_[i];
    if (turns_[i].seen != sampledSerial_) {
      int p = std::max(1, m.priority());
      until = std::min(until, deadline + (long long)((p - m.counter() % p) % p) * period);
    }
    double staleAt = m.staleAt(staleAfter(m, answers));
    if (staleAt < 0)
      return -1;
    // A millisecond past it, so that the age is over the limit when looked at.
    if (std::isfinite(staleAt))
      until = std::min(until, (long long)(staleAt * 1e6) + 1000);
  }
  return until;
}

// Another machine's request waits beside the X connection, and wakes the
// loop even while the window is hidden; so does a reload's first fetch,
// whose end makes the reload.
void Vorkell::waitForHosts(long long wait, std::vector<pollfd> &fds) {
  HostSource *remote = host();
  fds.clear();
  for (HostSource *h : {remote, reloadHost_.get()}) {
    if (!h)
      continue;
    h->poller().addPollFds(fds);
    long long hostWait = h->poller().waitMicros(vk::monotonicMicrosNow());
    if (hostWait >= 0 && (wait < 0 || hostWait < wait))
      wait = hostWait;
  }
  waitForEvents(wait, &fds);
  if (remote)
    pollHost(*remote, fds);
  if (!reloadHost_)
    return;
  reloadHost_->poller().advance(fds.data(), fds.size(), vk::monotonicMicrosNow());
  if (reloadHost_->poller().ended())
    finishHostReload();
}

// A host that stops answering keeps the meters' last picture and says so
// in the title until it answers again.
void Vorkell::pollHost(HostSource &remote, std::vector<pollfd> &fds) {
  if (!remote.poller().advance(fds.data(), fds.size(), vk::monotonicMicrosNow()))
    return;
  bool answering = remote.poller().answering();
  if (answering != hostAnswering_) {
    hostAnswering_ = answering;
    showTitle();
  }
}

void Vorkell::tick() {
  sample();
  sendRequests();
}

void Vorkell::sample(long ticks) {
  checkevent();
  // Drawing may wait for a reply, and the events read with it.
  mayHaveRead();
  if (windowState_.visible)
    sampleMeters(ticks);
}

double Vorkell::staleAfter(const Meter &m, double sourcePeriod) const {
  double period = std::max(1, m.priority()) * (sleepSec_ + sleepUsec_ / 1e6);
  return 3 * std::max(period, sourcePeriod);
}

void Vorkell::hidden() {
  if (hiddenAt_ < 0)
    hiddenAt_ = monotonicSeconds();
}

void Vorkell::sampleMeters(long ticks) {
  SourceTick files(*source_); // meters due in this tick share each file's text
  const double now = monotonicSeconds();
  if (hiddenAt_ >= 0) {
    for (auto &m : meters_)
      m->postponeAge(now - hiddenAt_);
    hiddenAt_ = -1;
  }
  // A meter whose turn comes while the readings are those it took last
  // (another machine's, between two fetches) keeps its picture and takes
  // the next new ones as soon as they come.
  unsigned long readings = source_->readingsSerial();
  sampledSerial_ = readings;
  HostSource *remote = host();
  if (remote)
    sampledAnswer_ = remote->poller().generation();
  const double period = remote ? remote->poller().periodSeconds() : 0;
  for (size_t i = 0; i < meters_.size(); i++) {
    Turn &turn = turns_[i];
    Meter *m = meters_[i].get();
    if (m->dueWithin(ticks))
      turn.owed = true;
    if (turn.owed && turn.seen != readings) {
      turn.owed = false;
      turn.seen = readings;
      m->beginTurn();
      source_->tookKept(); // what others took before is no affair of this meter
      m->checkevent();
      // A reading the host's last answer lacked is handed out as it was:
      // no new reading for the meter, which goes stale as if none came.
      if (source_->tookKept())
        m->readingMissing();
      if (m->tookReading())
        m->markFresh(now);
    }
    m->checkAge(now, staleAfter(*m, period));
  }
}

void Vorkell::fullRedraw() {
  clear();
  if (fleet_)
    fleet_->draw();
  for (std::unique_ptr<Meter> &meter : meters_)
    meter->draw();
  XFlush(display_);
  windowState_.exposeCount = 0;
}

void Vorkell::draw() {
  if (windowState_.exposedOnce && windowState_.visible)
    fullRedraw();
}

void Vorkell::reallydraw() { fullRedraw(); }

// ---- event handlers --------------------------------------------------------

void Vorkell::resizeEvent(XEvent &) {
  // configureEvent, registered earlier, has already taken the new size.
  resize();
  windowState_.exposeCount++;
  draw();
}

void Vorkell::exposeEvent(XEvent &event) {
  windowState_.visible = true;
  if (event.xexpose.count == 0) {
    windowState_.exposeCount++;
    draw();
  }
  if (!windowState_.exposedOnce) {
    windowState_.exposedOnce = 1;
    draw();
  }
}

void Vorkell::keyPressEvent(XEvent &event) {
  char c[2] = {'\0', '\0'};
  KeySym keysym;
  XLookupString(&event.xkey, c, 1, &keysym, nullptr);
  if (c[0] == 'q' || c[0] == 'Q')
    done_ = 1;
}

void Vorkell::visibilityEvent(XEvent &event) {
  windowState_.partlyObscured = event.xvisibility.state == VisibilityPartiallyObscured;
  windowState_.visible = event.xvisibility.state != VisibilityFullyObscured;
  if (!windowState_.visible)
    hidden();
}

void Vorkell::unmapEvent(XEvent &) {
  windowState_.visible = false;
  hidden();
}

// ---- layout ----------------------------------------------------------------

static const char TITLE_TEMPLATE[] = "XXXXXM";
static const char TITLE_USED_TEMPLATE[] = "XXXXXXXXXXX";
static const char WIDTH_TEMPLATE[] = "XXXXXXXXXXXXXXXXXXXXXXXX";
static const char WIDTH_USED_TEMPLATE[] = "XXXXXXXXXXXXXXXXXXXXXXXXXXXXX";

int Vorkell::findx() const {
  if (!showLabels_)
    return 80;
  return textWidth(showUsedLabels_ ? WIDTH_USED_TEMPLATE : WIDTH_TEMPLATE);
}

int Vorkell::naturalWidth() const {
  int width = findx();
  if (showLabels_ && showCaptions_)
    for (const std::unique_ptr<Meter> &m : meters_)
      width = std::max(width, xOffset_ + m->legendWidth() + hMargin_);
  return std::min(width, DisplayWidth(display_, DefaultScreen(display_)) - 2);
}

bool Vorkell::namedSize(unsigned int &width, unsigned int &height) const {
  const char *geometry = xrm_->getUserResource("geometry");
  if (!geometry)
    return false;
  int x = 0, y = 0;
  width = winWidth_;
  height = winHeight_;
  int bits = XParseGeometry(geometry, &x, &y, &width, &height);
  if (!(bits & (WidthValue | HeightValue)))
    return false;
  width = std::min(std::max(width, 1u), 32767u);
  height = std::min(std::max(height, 1u), 32767u);
  return true;
}

// The window's border, on each side, as the frame's height counts it.
static const int BORDER = 1;

int Vorkell::selectionHeight() const {
  unsigned int width, height;
  if (refolding_)
    return winHeight_ + 2 * BORDER;
  if (namedSize(width, height))
    return (int)height + 2 * BORDER;
  return DisplayHeight(display_, DefaultScreen(display_));
}

RowMetrics Vorkell::rowMetrics() const {
  RowMetrics m;
  m.textHeight = textHeight();
  m.labels = showLabels_;
  m.captions = showCaptions_;
  m.vMargin = vMargin_;
  m.vSpacing = vSpacing_;
  return m;
}

int Vorkell::findy() const {
  return heightOnScreen(naturalHeight(meterCount(), rowMetrics()),
                        DisplayHeight(display_, DefaultScreen(display_)));
}

void Vorkell::figureSize() {
  static bool firsttime = true;
  if (fleet_) {
    if (firsttime) {
      firsttime = false;
      fleet_->naturalSize(DisplayWidth(display_, DefaultScreen(display_)),
                          DisplayHeight(display_, DefaultScreen(display_)), winWidth_,
                          winHeight_);
    }
    return;
  }
  if (showLabels_) {
    xOffset_ = textWidth(showUsedLabels_ ? TITLE_USED_TEMPLATE : TITLE_TEMPLATE);
    yOffset_ = legendLine(rowMetrics());
  }
  if (firsttime) {
    firsttime = false;
    winWidth_ = naturalWidth();
    winHeight_ = findy();
  }
}

// Every row inside the window, whatever its size: see layoutRows.  A
// height for which "auto" would choose other rows has them made anew.
void Vorkell::resize() {
  if (fleet_) {
    fleet_->layout(winWidth_, winHeight_);
    return;
  }
  RowMetrics m = rowMetrics();
  m.minBar = defaultFontBar(dpiScale());
  RowLayout rows = layoutRows(meterCount(), m, winHeight_, textAscent());
  for (int i = 0; i < meterCount(); i++) {
    meters_[i]->docaptions(showCaptions_ && rows.legends);
    meters_[i]->resize(xOffset_, rows.barTop(i), winWidth_ - xOffset_ - hMargin_, rows.bar);
  }
  if (!rowPlan_.choices.empty() && rowPlan_.changesAt(m, winHeight_ + 2 * BORDER))
    refoldPending_ = true;
}

void Vorkell::addmeter(std::unique_ptr<Meter> meter) {
  meter->watch(&windowState_);
  meters_.push_back(std::move(meter));
  turns_.emplace_back();
}

Meter *Vorkell::meter(int n) const {
  return n >= 1 && n <= meterCount() ? meters_[n - 1].get() : nullptr;
}

// A margin the user did not name grows with the text on a dense screen.
void Vorkell::scaleMargins() {
  double scale = dpiScale();
  if (scale == 1.0)
    return;
  struct { int *value; const char *resource; } margins[] = {
    {&hMargin_, "horizontalMargin"}, {&vMargin_, "verticalMargin"},
    {&vSpacing_, "verticalSpacing"}};
  for (auto &m : margins)
    if (!xrm_->getUserResource(m.resource))
      *m.value = std::min((int)(*m.value * scale + 0.5), 32767);
  xOffset_ = hMargin_;
}

void Vorkell::checkOverallResources() {
  showCaptions_ = showLabels_ = showUsedLabels_ = 0;
  setFont();
  scaleMargins();
  if (isTrue("captions"))
    showCaptions_ = 1;
  if (isTrue("labels"))
    showLabels_ = 1;
  if (isTrue("usedlabels"))
    showUsedLabels_ = 1;
}

void Vorkell::checkMeterResources() {
  for (std::unique_ptr<Meter> &meter : meters_)
    meter->checkResources();
}

void Vorkell::dolegends() {
  for (std::unique_ptr<Meter> &meter : meters_) {
    meter->docaptions(showCaptions_);
    meter->dolegends(showLabels_);
    meter->dousedlegends(showUsedLabels_);
  }
}
