// Rows of cells: the bit meter and the bit-field meter with its bar.

#include "frame.h"

using namespace vk;

namespace {

const int X = 66;

// The colour of every cell of a row whose cells are parted by frame columns.
std::string cellsOf(const std::string &row) {
  std::string cells;
  for (size_t i = 0; i < row.size();) {
    while (i < row.size() && row[i] == 'k')
      i++;
    if (i < row.size())
      cells += row[i];
    while (i < row.size() && row[i] != 'k')
      i++;
  }
  return cells;
}

TestStyle onOff() {
  TestStyle s;
  s.colors = {"red", "green"};
  s.bitColors = {"green", "red"};
  return s;
}

} // namespace

TEST(BitMeter, CellsArePartedByFrameColumns) {
  TestBitMeter *ten = nullptr, *sixteen = nullptr, *one = nullptr,
               *none = nullptr;
  // Four rows of 20: 156 = 4 * 20 + 3 * 6 + 4 * 12 + 10.
  TestApp t({"-geometry", "171x156"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(ten = new TestBitMeter(app, 10, onOff()));
    mm.push(sixteen = new TestBitMeter(app, 16, onOff()));
    mm.push(one = new TestBitMeter(app, 1, onOff()));
    mm.push(none = new TestBitMeter(app, 0, onOff()));
  });
  ASSERT_TRUE(t.waitExposed());
  ASSERT_EQ(ten->width(), 100);
  for (int i = 0; i < 10; i += 2)
    ten->setBit(i, true);
  sixteen->setBits(0, 0xff);
  sixteen->setBits(8, 5);
  one->setBit(0, true);
  t->tick();

  Snapshot s(t);
  const int y1 = ten->y() + 10, y2 = sixteen->y() + 10, y3 = one->y() + 10,
            y4 = none->y() + 10;
  EXPECT_EQ(runs(s.row(y1, X - 1, X + 101)),
            "k1 g10 k1 r9 k1 g9 k1 r9 k1 g9 k1 r9 k1 g9 k1 r9 k1 g9 k1 r10 k1");
  // setBits(8, 5): bits 8 and 10 on, 9 and 11 to 15 off, 0 to 7 untouched.
  EXPECT_EQ(cellsOf(s.row(y2, X - 1, X + 101)), "gggggggggrgrrrrr");
  EXPECT_TRUE(sixteen->bit(8) && sixteen->bit(10) && !sixteen->bit(9));
  EXPECT_EQ(runs(s.row(y3, X - 1, X + 101)), "k1 g101 k1");
  EXPECT_EQ(runs(s.row(y4, X - 1, X + 101)), "k103"); // frame area only
}

TEST(BitMeter, OnlyChangedCellsAreRepaintedAndDisabledIsGray) {
  TestBitMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestBitMeter(app, 10, onOff()));
  });
  ASSERT_TRUE(t.waitExposed());
  const int y = m->y() + 10;
  t->tick();
  t.paint("yellow", X, m->y(), 101, 21);
  t->tick(); // nothing changed
  {
    Snapshot s(t);
    EXPECT_EQ(runs(s.row(y, X, X + 100)), "y101");
  }
  m->setBit(1, true);
  t->tick();
  {
    Snapshot s(t);
    EXPECT_EQ(runs(s.row(y, X, X + 100)), "y11 g9 y81");
  }
  m->disableMeter();
  t->draw();
  Snapshot s(t);
  EXPECT_STREQ(m->legend(), "Disabled");
  EXPECT_EQ(cellsOf(s.row(y, X - 1, X + 101)), "eeeeeeeeee");
}

TEST(BitFieldMeter, CellsInTheLeftHalfBarInTheRight) {
  TestBitFieldMeter *m = nullptr, *off = nullptr;
  TestApp t({"-geometry", "171x80"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestBitFieldMeter(app, 2, 2, onOff()));
    mm.push(off = new TestBitFieldMeter(app, 4, 2, onOff()));
  });
  ASSERT_TRUE(t.waitExposed());
  ASSERT_EQ(m->width(), 100);
  m->setBit(0, true);
  m->setValues({47, 47}, 94);
  off->setValues({10, 20}, 30);
  t->tick();
  off->disableMeter();
  t->draw();

  Snapshot s(t);
  const int y = m->y();
  // Cells 24 wide, the frame under them to x + 51, then the bar's outline
  // from x + 53 to x + 101 around fields from x + 54.
  EXPECT_EQ(runs(s.row(y + 10, X - 1, X + 102)),
            "k1 g24 k1 r24 k3 .1 k1 r23 g24 k1 .1");
  EXPECT_EQ(runs(s.row(y - 1, X - 1, X + 102)), "k53 .1 k49 .1");
  // With used labels on the title starts nine cells left of the row.
  EXPECT_GT(s.count(X - 53, y + 10, 18, 11, 'k'), 0);
  EXPECT_EQ(s.count(X - 65, y + 10, 12, 11, 'k'), 0);

  EXPECT_EQ(off->numbits(), 1);
  EXPECT_STREQ(off->fieldlegend(), "Disabled");
  EXPECT_EQ(runs(s.row(off->y() + 10, X - 1, X + 102)),
            "k1 e49 k3 .1 k1 e47 k1 .1");
}

// A bar too narrow for its outline draws none: X would take the negative
// width for one of some 65000 pixels, a line across the whole window.
TEST(BitFieldMeter, ANarrowMeterDrawsNoOutlineBeyondItself) {
  TestBitFieldMeter *m = nullptr;
  TestApp t({"-geometry", "171x42"}, [&](Vorkell *app, MeterMaker &mm) {
    mm.push(m = new TestBitFieldMeter(app, 2, 2, onOff()));
  });
  ASSERT_TRUE(t.waitExposed());
  const int y = m->y();
  t.paint("yellow", X - 1, y - 1, 104, 23);
  m->resize(X, y, 3, 20); // half of it 1: an outline 1 - 2 wide
  m->setValues({1, 1}, 2);
  m->draw();
  Snapshot s(t);
  // The cells' frame, then nothing up to the end of the old bar.
  EXPECT_EQ(runs(s.row(y - 1, X - 1, X + 102)), "k4 y100");
  EXPECT_EQ(runs(s.row(y + 21, X - 1, X + 102)), "k4 y100");
}
