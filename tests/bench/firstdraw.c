/* Time from exec to the window mapped and its meters drawn, on the
 * display in DISPLAY.  Starts the command, waits for the first top-level
 * window to be mapped, then reads the window back every millisecond until
 * it shows at least MIN_COLOURS different pixel values (the background,
 * the labels and the fields of the meters).  Prints both times in ms.
 *
 *   firstdraw COMMAND [ARG...]          prints "mapped-ms drawn-ms colours"
 */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

enum { MIN_COLOURS = 5, LIMIT_MS = 10000 };

static double nowMs(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (double)t.tv_sec * 1e3 + (double)t.tv_nsec / 1e6;
}

static int colours(Display *dpy, Window w) {
  XWindowAttributes wa;
  if (!XGetWindowAttributes(dpy, w, &wa))
    return 0;
  XImage *img = XGetImage(dpy, w, 0, 0, (unsigned)wa.width,
                          (unsigned)wa.height, AllPlanes, ZPixmap);
  if (!img)
    return 0;
  unsigned long seen[64];
  int n = 0;
  for (int y = 0; y < wa.height && n < 64; y++)
    for (int x = 0; x < wa.width && n < 64; x++) {
      unsigned long p = XGetPixel(img, x, y);
      int known = 0;
      for (int i = 0; i < n && !known; i++)
        known = seen[i] == p;
      if (!known)
        seen[n++] = p;
    }
  XDestroyImage(img);
  return n;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "usage: firstdraw COMMAND [ARG...]\n");
    return 2;
  }
  Display *dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "firstdraw: cannot open the display\n");
    return 1;
  }
  XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
  XSync(dpy, False);
  double start = nowMs();
  pid_t pid = fork();
  if (pid == 0) {
    execvp(argv[1], argv + 1);
    _exit(127);
  }
  Window w = 0;
  double mapped = -1, drawn = -1;
  int n = 0;
  while (nowMs() - start < LIMIT_MS && drawn < 0) {
    if (!w) {
      struct pollfd p = {ConnectionNumber(dpy), POLLIN, 0};
      if (!XPending(dpy))
        poll(&p, 1, 10);
      while (XPending(dpy)) {
        XEvent e;
        XNextEvent(dpy, &e);
        if (e.type == MapNotify && !w) {
          w = e.xmap.window;
          mapped = nowMs() - start;
        }
      }
      continue;
    }
    n = colours(dpy, w);
    if (n >= MIN_COLOURS)
      drawn = nowMs() - start;
    else
      usleep(1000);
  }
  kill(pid, SIGTERM);
  waitpid(pid, NULL, 0);
  printf("%.1f %.1f %d\n", mapped, drawn, n);
  return drawn < 0;
}
