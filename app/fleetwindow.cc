/*
 * Shows the machines of a fleet as rows of small bars and opens a window for a single machine on
 * request. takePicture() turns the poller's latest picture into sorted rows, choose() finds a
 * geometry that holds them, and the drawing methods paint by that geometry. drawn_ remembers what
 * each place shows, so refreshed() repaints only the rows that differ. The constructor takes the
 * first picture; layout() must follow before anything is drawn, since it sets the window's size
 * and the geometry.
 */
#include "app/fleetwindow.h"

#include "source/fleet/fleetqueries.h"
#include "util/naturalorder.h"
#include "util/die.h"
#include "x11/xwin.h"

#include <algorithm>
#include <cstdio>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const int NAME_CHARS = 24; // the longest name shown whole
const int BAR_CHARS = 6;   // a bar at its natural width
const int MIN_BAR = 6;     // pixels: narrower is no bar
const int LABEL_CHARS = 5; // "100%", "1.2M" and a blank

} // namespace

std::vector<std::string> fleetMetersOf(const char *resource) {
  std::vector<std::string> out;
  // A null resource reads as an empty one and so ends in the default list. "cpu foo cpu" warns
  // about foo and gives just cpu.
  std::istringstream words(resource ? resource : "");
  std::string w;
  while (words >> w) {
    if (!vk::isFleetMeter(w)) {
      warn("Warning:  fleetMeters: no meter %s in a fleet row.\n", w.c_str());
      continue;
    }
    if (std::find(out.begin(), out.end(), w) == out.end())
      out.push_back(w);
  }
  if (out.empty())
    out = {"cpu", "mem", "net", "disk"};
  return out;
}

// Compares what a row paints. busy is left out because it only decides the order: a change in it
// alone needs no repainting.
bool FleetWindow::Row::operator==(const Row &o) const {
  if (instance != o.instance || name != o.name || live != o.live || bars.size() != o.bars.size())
    return false;
  for (size_t i = 0; i < bars.size(); i++) {
    const FleetBar &a = bars[i], &b = o.bars[i];
    if (a.have != b.have || a.fields != b.fields || a.total != b.total || a.used != b.used ||
        a.colorState != b.colorState)
      return false;
  }
  return true;
}

FleetWindow::FleetWindow(XWin &win, std::unique_ptr<vk::FleetPoller> poller,
                         const FleetSettings &settings)
    : win_(win), poller_(std::move(poller)), settings_(settings) {
  for (const std::string &m : settings_.meters)
    meters_.emplace_back(win_, m);
  labelColor_ = win_.allocColor(win_.colourResource("meterLabelColor"));
  usedColor_ = win_.allocColor(win_.colourResource("usedLabelColor"));
  downColor_ = win_.allocColor(win_.getResourceOrUseDefault("fleetDownColor", "grey60"));
  takePicture();
}

// The rows of the last good refresh, in the order fleetSort asks for.
void FleetWindow::takePicture() {
  const vk::FleetPicture &p = poller_->latest();
  // Scales and bars are gathered in new maps and swapped in at the end, so machines missing from
  // this picture drop out of both.
  std::map<std::string, double> scales;
  std::map<std::string, std::vector<FleetBar>> bars;
  rows_.clear();
  rows_.reserve(p.machines.size());
  for (const vk::FleetMachine &m : p.machines) {
    Row r;
    r.instance = m.instance;
    r.name = m.name;
    r.live = m.live();
    double &scale = scales[m.instance];
    auto old = scales_.find(m.instance);
    // 0 tells barFor that the machine is new. The reference stays good while the loop goes on,
    // since a std::map does not move its elements.
    scale = old == scales_.end() ? 0 : old->second;
    for (const FleetColumn &c : meters_)
      r.bars.push_back(c.barFor(m, scale));
    // A machine not answering has no figures of its own: its row keeps
    // the bars it last had.
    auto last = lastBars_.find(m.instance);
    // The test is made for each bar, so a machine that answers but lacks one meter's figures keeps
    // that old bar too. Index i fits the old list because meters_ does not change after
    // construction.
    for (size_t i = 0; i < r.bars.size(); i++)
      if (!r.bars[i].have && last != lastBars_.end())
        r.bars[i] = last->second[i];
    // Copied before the row is moved into rows_, which would leave r.bars without its contents. A
    // bar carried over is stored again here, so it lasts through any number of refreshes without
    // figures.
    bars[m.instance] = r.bars;
    rows_.push_back(std::move(r));
  }
  lastBars_.swap(bars);
  // A machine that left takes its scale with it.
  scales_.swap(scales);
  // A sortBy equal to the number of meters means sorting by name. That is also the result when
  // settings_.sort names a meter that has no column.
  size_t sortBy = meters_.size();
  for (size_t i = 0; i < meters_.size(); i++)
    if (meters_[i].meter() == settings_.sort)
      sortBy = i;
  std::stable_sort(rows_.begin(), rows_.end(), [&](const Row &a, const Row &b) {
    if (sortBy < meters_.size()) {
      // Busiest first; machines not answering after those that do.
      if (a.live != b.live)
        return a.live;
      // A bar that never had figures ranks below an idle one, whose busy is 0. Equal values fall
      // through to the name and then the instance, so rows do not change places from one refresh
      // to the next.
      double x = a.bars[sortBy].have ? a.bars[sortBy].busy : -1;
      double y = b.bars[sortBy].have ? b.bars[sortBy].busy : -1;
      if (x != y)
        return x > y;
    }
    if (a.name != b.name)
      return naturalLess(a.name, b.name);
    return naturalLess(a.instance, b.instance);
  });
}

// The layout for this window with or without used labels and bars of this
// width: as many rows to a column as its height holds.
FleetWindow::Geometry FleetWindow::fit(int width, int height, bool labels, int barWidth) const {
  Geometry g;
  int cw = std::max(1, win_.textWidth("X"));
  g.pitch = win_.textHeight() + 2;
  g.top = settings_.vMargin + g.pitch;
  size_t longest = 1;
  for (const Row &r : rows_)
    longest = std::max(longest, r.name.size());
  g.nameWidth = cw * (int)std::min(longest, (size_t)NAME_CHARS);
  g.gap = cw;
  g.barWidth = barWidth;
  g.labelWidth = labels ? cw * LABEL_CHARS : 0;
  // Each bar takes 2 pixels more than its width for the frame. With cw 6, names of 10 characters
  // and four labelled bars of 36, a column is 60 + 6 + 4 * (36 + 2 + 30 + 6) = 362 wide.
  g.columnWidth = g.nameWidth + g.gap + (int)meters_.size() * (g.barWidth + 2 + g.labelWidth + g.gap);
  g.rows = std::max(1, (height - g.top - settings_.vMargin) / g.pitch);
  int n = std::max(1, (int)rows_.size());
  // Rounded up: 100 machines at 49 rows to a column need (100 + 48) / 49 = 3 columns.
  g.columns = (n + g.rows - 1) / g.rows;
  // The last column needs no gap after it, so one gap is added to the width before dividing: 740
  // wide with margins of 5 and a gap of 6 gives 736 / 362 = 2 columns.
  int room = std::max(1, (width - 2 * settings_.hMargin + g.gap) / std::max(1, g.columnWidth));
  if (g.columns > room) {
    g.columns = room;
    g.more = true;
  }
  // When rows are left over, the last place is kept for the count that drawMore writes: 2 columns
  // of 49 show 97 of 100 machines.
  g.shown = std::min(n, g.columns * g.rows - (g.more ? 1 : 0));
  // n is at least 1 even without machines; this brings shown back to 0 so that no row is read from
  // an empty rows_.
  g.shown = std::min(g.shown, (int)rows_.size());
  return g;
}

// The natural layout when it fits; else narrower: the used labels go
// first, then the bars shrink.
FleetWindow::Geometry FleetWindow::choose(int width, int height) const {
  int cw = std::max(1, win_.textWidth("X"));
  Geometry g = fit(width, height, true, cw * BAR_CHARS);
  if (!g.more)
    return g;
  // Tried one pixel at a time from the natural width down, so the widest bar that lets every row
  // fit is taken. If none does, the narrowest is used and drawMore counts the rest.
  for (int bar = cw * BAR_CHARS; bar >= MIN_BAR; bar--) {
    Geometry narrow = fit(width, height, false, bar);
    if (!narrow.more)
      return narrow;
  }
  return fit(width, height, false, MIN_BAR);
}

void FleetWindow::naturalSize(int screenWidth, int screenHeight, int &width, int &height) {
  Geometry g = choose(screenWidth - 2, screenHeight);
  int rows = std::min(g.rows, std::max(1, (int)rows_.size()));
  // Leaves out the gap after the last column, as fit does, so a window of this size has room for
  // the same rows and columns again.
  width = std::min(screenWidth - 2, 2 * settings_.hMargin + g.columns * g.columnWidth - g.gap);
  height = std::min(screenHeight, g.top + rows * g.pitch + settings_.vMargin);
  width = std::max(width, 1);
}

void FleetWindow::layout(int width, int height) {
  width_ = width;
  height_ = height;
  geo_ = choose(width, height);
  // A Row with an empty instance stands for an empty place. The size is one entry per place, not
  // per machine, because refreshed walks all the places.
  drawn_.assign(geo_.columns * geo_.rows, Row());
}

void FleetWindow::place(int index, int &x, int &y) const {
  // Rows run down a column before the next one starts: at 49 rows to a column, index 50 is the
  // second row of the second column. instanceAt does the reverse and must change with this.
  int column = index / geo_.rows, row = index % geo_.rows;
  x = settings_.hMargin + column * geo_.columnWidth;
  y = geo_.top + row * geo_.pitch;
}

void FleetWindow::draw() {
  drawLegends();
  drawn_.assign(geo_.columns * geo_.rows, Row());
  for (int i = 0; i < geo_.shown; i++) {
    drawRow(i, &rows_[i]);
    // Recorded as painted, so that the next refreshed compares with what is really on the window.
    drawn_[i] = rows_[i];
  }
  drawMore();
}

void FleetWindow::refreshed(bool visible) {
  // Comes before choose, which depends on the number of rows and the longest name.
  takePicture();
  Geometry g = choose(width_, height_);
  // shown is not compared: when only the number of machines changes, the loop below paints the
  // added rows and clears the places no longer used.
  bool moved = g.columns != geo_.columns || g.rows != geo_.rows || g.barWidth != geo_.barWidth ||
               g.labelWidth != geo_.labelWidth || g.nameWidth != geo_.nameWidth ||
               g.more != geo_.more || g.pitch != geo_.pitch;
  geo_ = g;
  if (!visible || moved) {
    // Drawn whole: now, or at the next exposure.
    drawn_.assign(geo_.columns * geo_.rows, Row());
    if (visible) {
      win_.clear();
      draw();
    }
    return;
  }
  for (int i = 0; i < (int)drawn_.size(); i++) {
    const Row *now = i < geo_.shown ? &rows_[i] : nullptr;
    // Skips a place that already shows its row, or that was empty and stays so. The place of the
    // "more" count is recorded as empty, so it is skipped here and left to drawMore.
    if (now ? drawn_[i] == *now : drawn_[i].instance.empty())
      continue;
    drawRow(i, now);
    drawn_[i] = now ? *now : Row();
  }
  drawMore();
}

void FleetWindow::drawLegends() {
  int ascent = win_.textAscent();
  for (int column = 0; column < geo_.columns; column++) {
    int x = settings_.hMargin + column * geo_.columnWidth + geo_.nameWidth + geo_.gap;
    int baseline = settings_.vMargin + ascent;
    for (const FleetColumn &c : meters_) {
      int room = geo_.barWidth + 2 + geo_.labelWidth;
      // The field names are drawn only when they fit whole over the bar and its label; otherwise
      // the title stands there, cut from its end down to one letter at the least.
      if (win_.textWidth(c.legend()) <= room) {
        drawFieldNames(&win_, x, baseline, c.legend(), c.colors(), c.fields());
      } else {
        std::string t = c.title();
        while (t.size() > 1 && win_.textWidth(t.c_str()) > room)
          t.pop_back();
        win_.setForeground(labelColor_);
        win_.drawString(x, baseline, t.c_str());
      }
      x += geo_.barWidth + 2 + geo_.labelWidth + geo_.gap;
    }
  }
}

// The place's row, or an empty place when row is null.
void FleetWindow::drawRow(int index, const Row *row) {
  int x, y;
  place(index, x, y);
  win_.clear(x, y, geo_.columnWidth, geo_.pitch);
  if (!row)
    return;
  std::string name = row->name;
  // A name of 25 characters becomes its first 23 and "~", which are the 24 that nameWidth has room
  // for.
  if ((int)name.size() > NAME_CHARS)
    name = name.substr(0, NAME_CHARS - 1) + "~";
  win_.setForeground(row->live ? labelColor_ : downColor_);
  win_.drawString(x, y + 1 + win_.textAscent(), name.c_str());
  // The extra pixel is for the frame, which drawBar starts one to the left of x.
  int bx = x + geo_.nameWidth + geo_.gap + 1;
  for (size_t i = 0; i < meters_.size(); i++) {
    drawBar(meters_[i], row->bars[i], row->live, bx, y);
    bx += geo_.barWidth + 2 + geo_.labelWidth + geo_.gap;
  }
}

// A bar as the field meters paint theirs: a frame, and each field
// width * field / total wide with the last reaching the end.  A machine
// not answering keeps its last bar, hatched as any stale meter's is, and
// "--" for its used figure.
void FleetWindow::drawBar(const FleetColumn &c, const FleetBar &bar, bool live, int x, int y) {
  const int top = y + 1, height = geo_.pitch - 4, width = geo_.barWidth - 1;
  win_.setForeground(win_.fgPixel());
  win_.drawRectangle(x - 1, top - 1, width + 2, height + 2);
  if (!bar.have) {
    win_.setForeground(downColor_);
    win_.drawFilledRectangle(x, top, width + 1, height + 1);
  } else {
    int at = x;
    int n = (int)bar.fields.size();
    for (int i = 0; i < n; i++) {
      int w = barSpan(width * bar.fields[i] / bar.total);
      // The last field takes whatever the rounding of the others has left: in a width of 35,
      // fields of 20, 30 and 50 out of 100 get about 7 and 10, and the last one the rest.
      if (i == n - 1)
        w = x + width - at;
      win_.setForeground(c.color(bar, i));
      win_.setStipple(i % 4);
      if (w >= 0)
        win_.drawFilledRectangle(at, top, w + 1, height + 1);
      // Set back so that the frame, the hatching and the text drawn next do not take over this
      // field's stipple.
      win_.setStipple(0);
      at += w;
    }
  }
  if (!live)
    win_.fillHatched(x, top, width + 1, height + 1, win_.bgPixel());
  if (geo_.labelWidth == 0)
    return;
  char text[16];
  if (live && bar.have)
    formatUsed(text, sizeof text, c.usedFormat(), bar.used);
  else
    std::snprintf(text, sizeof text, "--");
  win_.setForeground(usedColor_);
  win_.drawString(x + width + 4, y + 1 + win_.textAscent(), text);
}

void FleetWindow::drawMore() {
  if (!geo_.more)
    return;
  int x, y;
  // fit leaves this place out of shown, so no machine's row is overwritten.
  place(geo_.columns * geo_.rows - 1, x, y);
  win_.clear(x, y, geo_.columnWidth, geo_.pitch);
  int hidden = (int)rows_.size() - geo_.shown;
  if (hidden <= 0)
    return;
  std::string text = "+" + std::to_string(hidden) + " more";
  win_.setForeground(labelColor_);
  win_.drawString(x, y + 1 + win_.textAscent(), text.c_str());
}

std::string FleetWindow::title(const char *resource) const {
  // A resource that is set but empty still counts as given. Without one, the counts cover the rows
  // that do not fit the window too.
  if (resource)
    return resource;
  int down = 0;
  for (const Row &r : rows_)
    down += r.live ? 0 : 1;
  std::string t = "vorkell: " + std::to_string(rows_.size()) +
                  (rows_.size() == 1 ? " machine" : " machines");
  if (down)
    t += ", " + std::to_string(down) + " down";
  return t;
}

std::string FleetWindow::instanceAt(int x, int y) const {
  // Tested before dividing, because integer division rounds towards zero and would put a point
  // just outside the margin into the first column or row.
  if (x < settings_.hMargin || y < geo_.top || geo_.columnWidth <= 0)
    return "";
  int column = (x - settings_.hMargin) / geo_.columnWidth;
  int row = (y - geo_.top) / geo_.pitch;
  if (column >= geo_.columns || row >= geo_.rows)
    return "";
  int index = column * geo_.rows + row;
  // Empty places and the "more" count lie at shown or beyond and name no machine.
  return index < geo_.shown ? rows_[index].instance : "";
}

// A grandchild of its own, so that no child is left for this program to
// wait for; it keeps none of this one's descriptors but the standard three.
void FleetWindow::open(int x, int y) const {
  std::string instance = instanceAt(x, y);
  if (instance.empty())
    return;
  // The stored arguments must begin with the program itself, since args[0] is what execvp runs.
  // The additions come after the user's own arguments.
  std::vector<std::string> args = settings_.args;
  for (const char *a : {"-prometheus", settings_.server.c_str(), "-host", instance.c_str()})
    args.push_back(a);
  pid_t child = fork();
  if (child < 0) {
    warn("vorkell: cannot start a window for %s\n", instance.c_str());
    return;
  }
  if (child == 0) {
    // The first child ends at once, so the waitpid below returns without waiting for the new
    // window. _exit is used because exit would run this program's exit handlers and flush its
    // copied output buffers a second time.
    if (fork() != 0)
      _exit(0);
    setsid();
    closefrom(3);
    std::vector<char *> argv;
    // argv points into the strings of args, so args must not change from here until execvp.
    for (std::string &a : args)
      argv.push_back(&a[0]);
    argv.push_back(nullptr);
    // The program as it was started: the one this window runs.
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; without it the grandchild would go on as a second copy of
    // this program.
    _exit(127);
  }
  waitpid(child, nullptr, 0);
}
