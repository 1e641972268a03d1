#ifndef VORKELL_TEST_FRAME_H
#define VORKELL_TEST_FRAME_H

// What the frame tests share: the application built in this process on the
// test display with the test meters, and the window's picture read back.

// gtest first: Xlib's macro None would break its templates.
#include <gtest/gtest.h>

#include "app/vorkell.h"
#include "support/harness.h"
#include "support/inprocess.h"
#include "support/testmeters.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vk {

// Vorkell("vorkell", {"vorkell", "-display", D, options...}) with the meters
// that make() pushes.  Construct at most one per test process.
class TestApp {
public:
  TestApp(const std::vector<std::string> &options,
          std::function<void(Vorkell *, MeterMaker &)> make) {
    isolateEnvironment();
    testMeterFactory = std::move(make);
    app_.reset(newInProcessApp(options));
  }

  Vorkell &app() { return *app_; }
  Vorkell *operator->() { return app_.get(); }
  Display *display() { return app_->display(); }
  Window window() { return app_->window(); }

  // Handles events until the first exposure has been drawn.
  bool waitExposed() {
    return waitUntil([&] {
      app_->checkevent();
      return app_->exposedOnce() != 0;
    });
  }
  // Every request done and every event that it caused handled.
  void drain() {
    XSync(display(), False);
    app_->checkevent();
  }
  void paint(const char *colour, int x, int y, int width, int height) {
    app_->setForeground(app_->allocColor(colour));
    app_->drawFilledRectangle(x, y, width, height);
  }

private:
  std::unique_ptr<Vorkell> app_;
};

// One letter per colour the tests use; '?' for any other pixel.
inline char letterOf(unsigned long pixel) {
  static Display *dpy = openTestDisplay();
  static const struct {
    const char *name;
    char letter;
  } palette[] = {{"red", 'r'},   {"green", 'g'},  {"blue", 'b'},
                 {"yellow", 'y'}, {"black", 'k'},  {"grey77", '.'},
                 {"gray", 'e'},  {"magenta", 'm'}, {"white", 'w'}};
  static std::vector<unsigned long> pixels;
  if (pixels.empty())
    for (const auto &p : palette)
      pixels.push_back(namedPixel(dpy, p.name));
  for (size_t i = 0; i < pixels.size(); i++)
    if (pixels[i] == pixel)
      return palette[i].letter;
  return '?';
}

// The window's picture at one moment, read with one XGetImage.
class Snapshot {
public:
  explicit Snapshot(TestApp &t) {
    XSync(t.display(), False);
    XWindowAttributes a;
    XGetWindowAttributes(t.display(), t.window(), &a);
    width_ = a.width;
    height_ = a.height;
    image_ = XGetImage(t.display(), t.window(), 0, 0, width_, height_,
                       AllPlanes, ZPixmap);
  }
  ~Snapshot() {
    if (image_)
      XDestroyImage(image_);
  }
  Snapshot(const Snapshot &) = delete;
  Snapshot &operator=(const Snapshot &) = delete;

  bool ok() const { return image_ != nullptr; }
  char at(int x, int y) const {
    if (!image_ || x < 0 || y < 0 || x >= width_ || y >= height_)
      return ' ';
    return letterOf(XGetPixel(image_, x, y));
  }
  // Letters of the pixels from x0 to x1 (both included) in row y.
  std::string row(int y, int x0, int x1) const {
    std::string s;
    for (int x = x0; x <= x1; x++)
      s += at(x, y);
    return s;
  }
  std::string column(int x, int y0, int y1) const {
    std::string s;
    for (int y = y0; y <= y1; y++)
      s += at(x, y);
    return s;
  }
  int count(int x, int y, int width, int height, char letter) const {
    int n = 0;
    for (int j = y; j < y + height; j++)
      for (int i = x; i < x + width; i++)
        n += at(i, j) == letter;
    return n;
  }

private:
  XImage *image_ = nullptr;
  int width_ = 0, height_ = 0;
};

// "rrrgg" gives "r3 g2": the runs of a row, easier to read in a failure.
inline std::string runs(const std::string &s) {
  std::string out;
  for (size_t i = 0; i < s.size();) {
    size_t j = i;
    while (j < s.size() && s[j] == s[i])
      j++;
    if (!out.empty())
      out += ' ';
    out += s[i] + std::to_string(j - i);
    i = j;
  }
  return out;
}

} // namespace vk

#endif
