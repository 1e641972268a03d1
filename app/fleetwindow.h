#ifndef VORKELL_FLEETWINDOW_H
#define VORKELL_FLEETWINDOW_H

// The fleet window: one row per machine a Prometheus server scrapes, in
// place of the column of meters.  A row is the machine's name and one
// short bar per meter side by side; one line of legends tops each column
// of rows.  Rows are as tall as the font needs; when they do not fit the
// window's height they flow into further columns, the bars narrowing (and
// their used labels going) until the columns fit its width, and those that
// still do not fit are counted in a last row ("+312 more").

#include "app/fleetcolumn.h"
#include "source/fleet/fleetpoller.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class XWin;

struct FleetSettings {
  std::vector<std::string> meters; // fleet meter names, in row order
  std::string sort = "name";       // "name" or one of the meters
  int hMargin = 5, vMargin = 5;
  // What a new window for one machine is started with: the program's own
  // arguments, the server as the resource gave it.
  std::vector<std::string> args;
  std::string server;
};

// What fleetMeters asks for, in its order: unknown names are warned about
// and left out, repeats dropped; none known gives the default.
std::vector<std::string> fleetMetersOf(const char *resource);

class FleetWindow {
public:
  FleetWindow(XWin &win, std::unique_ptr<vk::FleetPoller> poller, const FleetSettings &settings);

  vk::FleetPoller &poller() { return *poller_; }

  // The size the rows want on a screen of this size.
  void naturalSize(int screenWidth, int screenHeight, int &width, int &height);
  // Lays the rows out in a window of this size.
  void layout(int width, int height);
  // Everything, on a cleared window.
  void draw();
  // A refresh ended: the rows take the new picture and are painted again
  // where they changed.
  void refreshed(bool visible);

  // "vorkell: 48 machines, 2 down", or the title resource when given.
  std::string title(const char *resource) const;
  // The instance of the row at a point of the window, or "".
  std::string instanceAt(int x, int y) const;
  // Starts a new window for the machine of the row at a point.
  void open(int x, int y) const;

  // What the layout chose, for the tests' sake and the benchmarks'.
  int columns() const { return geo_.columns; }
  int rowsPerColumn() const { return geo_.rows; }
  int shown() const { return geo_.shown; }

private:
  struct Row {
    std::string instance, name;
    bool live = false;
    std::vector<FleetBar> bars;
    bool operator==(const Row &o) const;
  };
  struct Geometry {
    int pitch = 12, top = 0, nameWidth = 0, barWidth = 0, labelWidth = 0, gap = 0;
    int columnWidth = 0, rows = 1, columns = 1, shown = 0;
    bool more = false;
  };

  XWin &win_;
  std::unique_ptr<vk::FleetPoller> poller_;
  FleetSettings settings_;
  std::vector<FleetColumn> meters_;
  std::vector<Row> rows_;
  std::vector<Row> drawn_; // what each place shows now
  std::map<std::string, double> scales_; // each machine's load scale
  std::map<std::string, std::vector<FleetBar>> lastBars_;
  Geometry geo_;
  unsigned long labelColor_, usedColor_, downColor_;
  int width_ = 0, height_ = 0;

  void takePicture();
  Geometry fit(int width, int height, bool labels, int barWidth) const;
  Geometry choose(int width, int height) const;
  void place(int index, int &x, int &y) const;
  void drawLegends();
  void drawRow(int index, const Row *row);
  void drawBar(const FleetColumn &c, const FleetBar &bar, bool live, int x, int y);
  void drawMore();
};

#endif
