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

#endif
