#include "app/naturalsize.h"

#include <algorithm>

// The window's border, on each side.
static const int BORDER = 1;

int minimumBar(int textHeight) { return std::max(4, textHeight / 2); }

int legendLine(const RowMetrics &m) {
  if (!m.labels || !m.captions)
    return 0;
  return m.textHeight + m.textHeight / 4;
}

int naturalHeight(int rows, const RowMetrics &m) {
  int n = std::max(rows, 1);
  long plain = m.labels ? (long)m.textHeight * n * (m.captions ? 2 : 1) + 10 : 15L * n;
  int bar = m.minBar > 0 ? m.minBar : minimumBar(m.textHeight);
  long fitted = 2L * m.vMargin + (long)n * (legendLine(m) + bar) +
                (long)(n - 1) * (m.vSpacing + 1);
  // X sizes are 16 bits wide.
  return (int)std::min(std::max(plain, fitted), 32767L);
}

int heightOnScreen(int height, int screenHeight) {
  return std::max(1, std::min(height, screenHeight - 2 * BORDER));
}

bool rowsFit(int rows, const RowMetrics &m, int screenHeight) {
  return naturalHeight(rows, m) + 2 * BORDER <= screenHeight;
}

// The height of the default bitmap font, and of the face of its size at 96
// dots per inch.
static const int DEFAULT_TEXT_HEIGHT = 10;

int defaultFontBar(double scale) {
  if (!(scale >= 1 && scale < 100)) // NaN or absurd: no scale
    scale = 1;
  return minimumBar((int)(DEFAULT_TEXT_HEIGHT * scale + 0.5));
}

void chooseRows(int fixedRows, std::vector<RowChoice> &choices, const RowMetrics &m,
                int screenHeight) {
  for (size_t k = 0; k < choices.size(); k++) {
    long rows = fixedRows;
    for (size_t j = 0; j < choices.size(); j++) {
      bool each = j < k ? choices[j].perProcessor : j == k;
      rows += each ? choices[j].processorRows : choices[j].summedRows;
    }
    // Beyond the 16 bits of an X size no screen shows them.
    choices[k].perProcessor = rows <= 32767 && rowsFit((int)rows, m, screenHeight);
  }
}

bool RowPlan::changesAt(const RowMetrics &m, int screenHeight) const {
  std::vector<RowChoice> again = choices;
  chooseRows(fixedRows, again, m, screenHeight);
  for (size_t k = 0; k < again.size(); k++)
    if (again[k].perProcessor != choices[k].perProcessor)
      return true;
  return false;
}

// The bar height n rows get between top and bottom, each with its legend
// line and the spacing (plus the one pixel every row has) between them.
static int barFor(int n, int height, int legend, int spacing, int top, int bottom) {
  long room = (long)height - top - bottom - (long)n * legend - (long)(n - 1) * (spacing + 1);
  return room < 0 ? -1 : (int)(room / n);
}

RowLayout layoutRows(int rows, const RowMetrics &m, int height, int ascent) {
  const int n = std::max(rows, 1);
  const int least = m.minBar > 0 ? m.minBar : minimumBar(m.textHeight);
  RowLayout out;
  int spacing = m.vSpacing, top = m.vMargin, bottom = m.vMargin;
  int legend = legendLine(m);
  int bar = barFor(n, height, legend, spacing, top, bottom);
  if (bar < least && legend > 0) {
    legend = 0;
    out.legends = false;
  }
  if (!out.legends || legend == 0) {
    // The first title, on its bar's bottom edge, starts inside the window.
    for (int i = 0; i < 4; i++) {
      bar = barFor(n, height, 0, spacing, top, bottom);
      top = std::max(m.vMargin, ascent - std::max(bar, 1));
    }
  }
  // Then the spacing goes, down to the one line neighbouring frames share,
  // and the margins down to what the frames need: a pixel above the first
  // bar, two below the last.
  while (bar < 1 && spacing > std::min(m.vSpacing, 1))
    bar = barFor(n, height, legend, --spacing, top, bottom);
  while (bar < 1 && (top > 1 || bottom > 2)) {
    top = std::max(1, top - 1);
    bottom = std::max(2, bottom - 1);
    bar = barFor(n, height, legend, spacing, top, bottom);
  }
  out.top = top;
  out.legendLine = legend;
  out.bar = std::max(bar, 1);
  out.step = legend + out.bar + spacing + 1;
  return out;
}
