#ifndef VORKELL_NATURALSIZE_H
#define VORKELL_NATURALSIZE_H

#include <vector>

// The height a column of meter rows needs, from the text metrics and the
// spacing alone: no window, no server.  The window opens at this height
// when the user names no size, and the meter selection can ask whether a
// number of rows fits on a screen before it chooses them.

struct RowMetrics {
  int textHeight = 0; // ascent plus descent of the window's font
  bool labels = true;   // titles at the left
  bool captions = true; // a legend line above each bar (only with labels)
  int vMargin = 0;      // above the first row and below the last
  int vSpacing = 0;     // between rows, besides the one pixel every row has
  int minBar = 0;       // the least height of a bar; 0: minimumBar(textHeight)
};

// The least bar height that reads well beside text of this height: half a
// line, and never under 4 pixels.
int minimumBar(int textHeight);

// The legend line above each bar, as the layout reserves it.
int legendLine(const RowMetrics &m);

// The height of the window for rows meters: each row gets its legend line
// and a bar of at least the least height between the margins.  Never less
// than the plain count the program has always used (a line of text per
// meter, two with legends, and 10 pixels; 15 pixels a meter without labels).
int naturalHeight(int rows, const RowMetrics &m);

// Whether rows meters at their natural height fit on a screen this tall
// (the window's border included).
bool rowsFit(int rows, const RowMetrics &m, int screenHeight);

// The natural height cut to what a screen this tall shows with the border.
int heightOnScreen(int height, int screenHeight);

// The least bar height at the default font (6x10, 10 pixels high; on a
// dense screen the face that takes its place, scale times as tall).
int defaultFontBar(double scale);

// A meter that can show either one row per processor or the rows of their
// sum, whose choice is left to the program.
struct RowChoice {
  int summedRows = 1;
  int processorRows = 0;
  bool perProcessor = false; // what was chosen
};

// Chooses for each meter in turn, first to last: one row per processor
// when rows meters at their natural height fit on a screen this tall,
// counting fixedRows, the meters chosen before as chosen and those still to
// choose at their summed rows; otherwise the summed rows.  So the first
// meter has the first claim on the screen.
void chooseRows(int fixedRows, std::vector<RowChoice> &choices, const RowMetrics &m,
                int screenHeight);

// What the "auto" choices were made from, kept to choose again for another
// height: the rows no choice changes and each choice in its order.
struct RowPlan {
  int fixedRows = 0;
  std::vector<RowChoice> choices;
  // Whether choosing for a screen this tall gives other rows than these.
  bool changesAt(const RowMetrics &m, int screenHeight) const;
};

// Where the rows go in a window this tall.  Every row keeps its bar inside
// the window: at the least bar height of m with legend lines when that
// fits, else without them, else with shorter bars, down to one pixel, and
// then less spacing and margin.  ascent is the text's above its baseline:
// without legend lines the first title still starts inside the window.
struct RowLayout {
  bool legends = true; // the legend lines above the bars are kept
  int top = 0;         // the first row's top, its legend line included
  int legendLine = 0;  // above each bar
  int bar = 0;         // the height of every bar (height + 1 pixels show)
  int step = 0;        // from one bar's top to the next
  // The top of bar i, from 0.
  int barTop(int i) const { return top + legendLine + i * step; }
};
RowLayout layoutRows(int rows, const RowMetrics &m, int height, int ascent);

#endif
