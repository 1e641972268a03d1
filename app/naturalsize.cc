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
