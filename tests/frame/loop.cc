// The sampling loop and the window events, through a real window.

#include "frame.h"

#include <X11/Xatom.h>

using namespace vk;

namespace {

// The 30/70 split is set at once, so draws before the first sample already have fields to show.
TestFieldMeter *meterWithPriority(Vorkell *app, int priority) {
  TestStyle s;
  s.colors = {"red", "green"};
  s.priority = priority;
  TestFieldMeter *m = new TestFieldMeter(app, 2, s);
  m->setValues({30, 70}, 100);
  return m;
}

} // namespace

// A meter samples when its counter stands at 0 and then counts up, wrapping at its priority. The
// counters start at 0, so the first tick samples all three meters whatever their priority.
TEST(Loop, EachMeterIsSampledOnEveryPriorityTick) {
  TestFieldMeter *p1 = nullptr, *p5 = nullptr, *p20 = nullptr;
  TestApp t({}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(p1 = meterWithPriority(app, 1));
    mm.push(p5 = meterWithPriority(app, 5));
    mm.push(p20 = meterWithPriority(app, 20));
  });
  ASSERT_TRUE(t.waitExposed());
  t->tick();
  EXPECT_EQ(p1->samples, 1);
  EXPECT_EQ(p5->samples, 1);
  EXPECT_EQ(p20->samples, 1);
  for (int i = 1; i < 41; i++)
    t->tick();
  // Ticks 0 to 40: every one, 0, 5, ..., 40, and 0, 20, 40.
  EXPECT_EQ(p1->samples, 41);
  EXPECT_EQ(p5->samples, 9);
  EXPECT_EQ(p20->samples, 3);
  // 41 ticks leave a remainder of 1 for both periods: 41 = 8 * 5 + 1 = 2 * 20 + 1.
  EXPECT_EQ(p5->counter(), 1);
  EXPECT_EQ(p20->counter(), 1);
}

TEST(Loop, UnmappedWindowIsNotSampledAndCountersWait) {
  TestFieldMeter *p5 = nullptr;
  TestApp t({}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(p5 = meterWithPriority(app, 5));
  });
  ASSERT_TRUE(t.waitExposed());
  for (int i = 0; i < 3; i++)
    t->tick();
  ASSERT_EQ(p5->samples, 1);
  ASSERT_EQ(p5->counter(), 3);

  Display *other = openTestDisplay();
  XUnmapWindow(other, t.window());
  XSync(other, False);
  // The unmap reaches the application as an event some time later, so the test polls. It polls
  // with checkevent, because a tick while the window still counts as visible would move the
  // counter on from 3.
  ASSERT_TRUE(waitUntil([&] {
    t->checkevent();
    return !t->visible();
  }));
  // Ten ticks are two full rounds of five, so a running counter would be back at 3 as well; it is
  // the sample count, which would then be 3, that tells the two apart.
  for (int i = 0; i < 10; i++)
    t->tick();
  EXPECT_EQ(p5->samples, 1);
  EXPECT_EQ(p5->counter(), 3);

  XMapWindow(other, t.window());
  XSync(other, False);
  ASSERT_TRUE(waitUntil([&] {
    t->checkevent();
    return t->visible();
  }));
  // Resumes at 3: ticks with 3 and 4 pass, the one with 0 samples.
  t->tick();
  t->tick();
  EXPECT_EQ(p5->samples, 1);
  t->tick();
  EXPECT_EQ(p5->samples, 2);
  XCloseDisplay(other);
}

TEST(Loop, FirstExposeRedrawsOnceWhateverItsCountLaterOnlyAtCountZero) {
  TestFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = meterWithPriority(app, 1));
  });
  // The server's own Expose of the mapping (count 0) is queued now; put a
  // first one with count 2 before it.
  XSync(t.display(), False);
  XEvent first;
  memset(&first, 0, sizeof first);
  first.xexpose.type = Expose;
  first.xexpose.display = t.display();
  first.xexpose.window = t.window();
  first.xexpose.count = 2;
  // XPutBackEvent puts the event at the head of this connection's local queue without a trip to
  // the server, so it is handled ahead of the Expose already there.
  XPutBackEvent(t.display(), &first);
  t->checkevent();
  EXPECT_TRUE(t->exposedOnce());
  EXPECT_EQ(m->draws, 2); // the first (count 2), then the server's (count 0)

  t.drain();
  const int before = m->draws;
  t.paint("yellow", 66, 17, 101, 21);
  Display *other = openTestDisplay();
  sendExpose(other, t.window(), 2);
  sendExpose(other, t.window(), 1);
  sendExpose(other, t.window(), 0);
  XSync(other, False);
  ASSERT_TRUE(waitUntil([&] {
    t->checkevent();
    return m->draws > before;
  }));
  // The wait ends at the first new draw; draining the rest lets a surplus draw show up before the
  // count is compared.
  t.drain();
  EXPECT_EQ(m->draws, before + 1);
  EXPECT_EQ(t->exposeCount(), 0);
  Snapshot s(t);
  EXPECT_EQ(s.count(66, 17, 101, 21, 'y'), 0);
  XCloseDisplay(other);
}

TEST(Loop, KeysQAndQuitEndTheRunOtherKeysDoNothing) {
  TestApp t({}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(meterWithPriority(app, 1));
  });
  ASSERT_TRUE(t.waitExposed());
  Display *other = openTestDisplay();
  for (const char *key : {"a", "space", "w"}) {
    sendKey(other, t.window(), key);
    XSync(other, False);
    t.drain();
    EXPECT_EQ(t->done(), 0) << key;
  }
  for (const char *key : {"q", "Q"}) {
    t->done(0);
    sendKey(other, t.window(), key);
    EXPECT_TRUE(waitUntil([&] {
      t->tick();
      return t->done() != 0;
    })) << key;
  }
  // run returns after the tick that reads the key.
  t->done(0);
  sendKey(other, t.window(), "q");
  XSync(other, False);
  t->run();
  EXPECT_EQ(t->done(), 1);
  XCloseDisplay(other);
}

TEST(Loop, WindowManagerCloseEndsTheRunOtherMessagesDoNot) {
  TestApp t({}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(meterWithPriority(app, 1));
  });
  ASSERT_TRUE(t.waitExposed());
  Display *other = openTestDisplay();
  // This message has the same type as the close request, WM_PROTOCOLS; only the protocol atom in
  // its data differs, so the type alone must not end the run.
  sendClientMessage(other, t.window(), "WM_PROTOCOLS",
                    (long)XInternAtom(other, "WM_TAKE_FOCUS", False));
  XSync(other, False);
  t.drain();
  EXPECT_EQ(t->done(), 0);
  sendDeleteWindow(other, t.window());
  EXPECT_TRUE(waitUntil([&] {
    t->checkevent();
    return t->done() != 0;
  }));
  XCloseDisplay(other);
}

TEST(Loop, ResizeLaysEveryMeterOutAgainAndRedraws) {
  TestFieldMeter *a = nullptr, *b = nullptr;
  TestApp t({}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(a = meterWithPriority(app, 1));
    mm.push(b = meterWithPriority(app, 1));
  });
  ASSERT_TRUE(t.waitExposed());
  t->tick();
  const int drawsBefore = a->draws;
  Display *other = openTestDisplay();
  XResizeWindow(other, t.window(), 250, 100);
  XSync(other, False);
  ASSERT_TRUE(waitUntil([&] {
    t->checkevent();
    return a->width() != 112;
  }));
  t.drain();
  // (100 - 6 - 2 * 12 - 10) / 2 = 30; 250 - 66 - 5 = 179, made even.
  for (TestFieldMeter *m : {a, b}) {
    EXPECT_EQ(m->width(), 178);
    EXPECT_EQ(m->height(), 30);
  }
  // Top margin 5, two legend lines of 12, then the first row's 30 pixels and 6 between the rows:
  // 65.
  EXPECT_EQ(b->y(), 5 + 24 + 36);
  EXPECT_GT(a->draws, drawsBefore);
  EXPECT_EQ(b->draws, a->draws);
  Snapshot s(t);
  // Columns 65 and 245 are the outline. The 179 between them split at 30 percent of 178, which is
  // 53.4 and cut to 53, leaving 126 for green.
  EXPECT_EQ(runs(s.row(b->y() + 15, 65, 245)), "k1 r53 g126 k1");
  XCloseDisplay(other);
}

TEST(Loop, PriorityZeroIsRepairedWithOneWarning) {
  TestFieldMeter *m = nullptr;
  TestApp t({}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = meterWithPriority(app, 0));
  });
  ASSERT_TRUE(t.waitExposed());
  // Capturing starts only after the window is up and spans all three ticks, so the exact match
  // below shows both that the warning comes from a tick and that it is not repeated.
  testing::internal::CaptureStderr();
  t->tick();
  EXPECT_EQ(m->samples, 1);
  t->tick();
  t->tick();
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "Warning:  meter TestField had an invalid priority of 0.  "
                 "Resetting to 1...\n");
  EXPECT_EQ(m->samples, 3);
  EXPECT_EQ(m->priority(), 1);
}
