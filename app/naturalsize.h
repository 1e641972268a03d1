#ifndef VORKELL_NATURALSIZE_H
#define VORKELL_NATURALSIZE_H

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

#endif
