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
