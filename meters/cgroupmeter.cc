/*
 * Draws one row per busy control group: a bar of user, system and idle time, a title cut to fit,
 * and a memory figure as the used label. makeCgroup reads the keys, asks the source for a first
 * reading and makes the rows, which share one CgroupRanking. On each checkevent the row with index
 * 0 updates that ranking, then every row copies its own entry through show and redraws. Row 0
 * therefore has to run first, or the others show the sample before.
 */
#include "meters/cgroupmeter.h"

#include "meters/descriptor.h"
#include "source/source.h"
#include "util/die.h"
#include "x11/xwin.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

static constexpr char PREFIX[] = "cgroup";
// The keys besides the colours it reads.
static constexpr char CGROUP_ROOT[] = "cgroupRoot";
static constexpr char CGROUP_KINDS[] = "cgroupKinds";
static constexpr char CGROUP_SORT[] = "cgroupSort";
static constexpr char CGROUP_ROWS[] = "cgroupRows";

static const int USER = 0, SYSTEM = 1, IDLE = 2;
// Same order as USER, SYSTEM and IDLE: checkResources takes the idle colour back out by that
// index.
static const char *const COLOR_KEYS[] = {CGROUP_USER_COLOR, CGROUP_SYSTEM_COLOR,
                                         CGROUP_IDLE_COLOR};
static const double SCALE = 100;

// The title column holds this many of the widest characters, as the
// temperature rows' does.
static const char TITLE_COLUMN[] = "XXXXX";

CgroupMeter::CgroupMeter(XWin *parent, std::shared_ptr<CgroupRanking> ranking, int index)
    : FieldMeter<double>(parent, 3, "", "USER/SYSTEM/IDLE", 0, 0, 0),
      ranking_(std::move(ranking)), index_(index) {
  // Until a group arrives the bar is wholly idle: 100 of 100.
  total_ = SCALE;
  fields_[IDLE] = SCALE;
}

CgroupMeter::~CgroupMeter() {}

void CgroupMeter::checkResources() {
  FieldMeter<double>::checkResources();
  setfieldcolors(COLOR_KEYS);
  // Kept apart because show overwrites colors_[IDLE] with either colour; it must be read after
  // setfieldcolors has filled the array.
  idleColor_ = colors_[IDLE];
  throttledColor_ = parent_->allocColor(parent_->colourResource(CGROUP_THROTTLED_COLOR));
  checkCommonResources(PREFIX, PRIORITY);
}

void CgroupMeter::checkevent() {
  if (index_ == 0)
    ranking_->update();
  if (!ranking_->current())
    readingMissing();
  else if (index_ < ranking_->rows())
    show(ranking_->row(index_));
  drawfields(0);
}

void CgroupMeter::show(const CgroupRow &row) {
  // Compared with the uncut name: a cut title would differ from a long name on every sample and be
  // redrawn each time.
  if (row.title != fullTitle_) {
    fitTitle(row.title);
    if (dolegends_)
      drawTitle();
  }
  total_ = SCALE;
  fields_[USER] = row.user * SCALE;
  fields_[SYSTEM] = row.system * SCALE;
  // Shares of 0.25 and 0.10 give fields of 25, 10 and 65. When the two shares make up the whole,
  // rounding can leave a tiny negative rest, which is raised to 0.
  fields_[IDLE] = SCALE - fields_[USER] - fields_[SYSTEM];
  if (fields_[IDLE] < 0)
    fields_[IDLE] = 0;
  colors_[IDLE] = row.held ? throttledColor_ : idleColor_;
  // Without a group or a memory reading the text stays empty, so the last group's figure does not
  // linger.
  usedText_.clear();
  if (row.shown && row.haveMemory) {
    char buf[16];
    formatAutoscale(buf, sizeof buf, row.memory);
    usedText_ = buf;
  }
  usedHeld_ = row.shown && row.held;
}

// The longest start of the name that the title column holds in the
// window's face.
void CgroupMeter::fitTitle(const std::string &name) {
  fullTitle_ = name;
  int room = parent_->textWidth(TITLE_COLUMN);
  size_t n = name.size();
  while (n > 0 && parent_->textWidth(name.c_str(), (int)n) > room)
    n--;
  title(name.substr(0, n).c_str());
}

// The title's place, as the field meter draws it, cleared and drawn anew.
void CgroupMeter::drawTitle() {
  int t = parent_->textWidth(dousedlegends_ ? "XXXXXXXXXXX" : "XXXXXM");
  // With used labels on, the title sits further left and the cleared strip is narrower by the
  // label's width, so the figure beside it is not wiped.
  int room = dousedlegends_ ? t - parent_->textWidth("XXXXXM") : t - 2;
  // Descenders (the p of "spotify") reach below the baseline.
  int ascent = parent_->textAscent(), descent = parent_->textHeight() - ascent;
  parent_->clear(x_ - t + 1, y_ + height_ - ascent, room, ascent + descent + 1);
  parent_->setForeground(labelcolor_);
  parent_->drawString(x_ - t + 1, y_ + height_, title_);
}

// The legend keeps the idle colour; the bar shows the throttled one.
void CgroupMeter::draw() {
  // The base class draws with the plain idle colour, then the row's own colour is put back and the
  // bar alone is drawn again over it.
  unsigned long now = colors_[IDLE];
  colors_[IDLE] = idleColor_;
  FieldMeter<double>::draw();
  colors_[IDLE] = now;
  if (now != idleColor_ && !stale_) {
    drawfields(1);
    drawStaleCover();
  }
}

// The used label is the meter's own text, not a number of the field meter.
void CgroupMeter::drawfields(int mandatory) {
  if (stale_ && !mandatory)
    return;
  int used = dousedlegends_;
  // Switched off only for the base call, which would otherwise draw its own number, and restored
  // for later draws.
  dousedlegends_ = 0;
  FieldMeter<double>::drawfields(mandatory);
  dousedlegends_ = used;
  if (used)
    drawUsedText(mandatory);
}

void CgroupMeter::drawUsedText(int mandatory) {
  // Skips the label when neither text nor colour has changed. usedDrawn_ lets the first one
  // through, as an empty text equals the empty initial shownUsed_.
  if (!mandatory && usedDrawn_ && usedText_ == shownUsed_ && usedHeld_ == shownHeld_)
    return;
  usedShownStale_ = stale_;
  parent_->setStipple(0);
  int onechar = parent_->textWidth("X");
  int xoffset = parent_->textWidth("XXXXXM");
  drawUsedLabel(parent_, *this, onechar, xoffset,
                usedHeld_ && !stale_ ? throttledColor_ : usedlabelcolor_,
                stale_ ? STALE_USED : usedText_.c_str());
  shownUsed_ = usedText_;
  shownHeld_ = usedHeld_;
  usedDrawn_ = true;
}

// The first word of value up to a '!' remark, and where it ends.
static size_t wordAt(const char *value, size_t &p) {
  // Moves p past the blanks, so the caller finds the word at value + p. A length of 0 means the
  // end, a remark or a line break.
  p += strspn(value + p, " \t");
  return strcspn(value + p, " \t!\n");
}

bool CgroupMeter::readKinds(const char *value, unsigned &kinds, std::string &bad) {
  static const struct {
    const char *word;
    unsigned bits;
  } words[] = {{"apps", CGROUP_APPS},
               {"services", CGROUP_SERVICES},
               {"containers", CGROUP_CONTAINERS},
               {"all", CGROUP_ALL_LEAVES}};
  const char *v = value ? value : "";
  kinds = 0;
  bad.clear();
  for (size_t p = 0, n; (n = wordAt(v, p)) > 0; p += n) {
    bool known = false;
    // The length must match too, or "app" would pass as the start of "apps". For "apps foo
    // services" both known bits are set and bad is "foo".
    for (const auto &w : words)
      if (n == strlen(w.word) && strncasecmp(v + p, w.word, n) == 0) {
        kinds |= w.bits;
        known = true;
      }
    if (!known && bad.empty())
      bad.assign(v + p, n);
  }
  return bad.empty();
}

bool CgroupMeter::readSort(const char *value, CgroupSort &sort) {
  const char *v = value ? value : "";
  // Only the first word counts, and an empty value is refused like an unknown one, leaving sort as
  // the caller set it.
  size_t p = 0, n = wordAt(v, p);
  if (n == 3 && strncasecmp(v + p, "cpu", 3) == 0)
    sort = CgroupSort::Cpu;
  else if (n == 6 && strncasecmp(v + p, "memory", 6) == 0)
    sort = CgroupSort::Memory;
  else
    return false;
  return true;
}

// ---- the descriptor ---------------------------------------------------------

// The busiest groups of a cgroup v2 tree, one row each, all sharing one
// ranking.  Without such a tree the meter is left out with one line.
static void makeCgroup(const MakeContext &c) {
  if (!c.on() || !c.fed(Reading::Cgroups))
    return;
  CgroupRequest request;
  request.root = c.window->getResource(CGROUP_ROOT);
  std::string bad;
  if (!CgroupMeter::readKinds(c.window->getResource(CGROUP_KINDS), request.kinds, bad))
    warn("Warning:  unknown cgroupKinds word '%s', ignored.\n", bad.c_str());
  // An empty key, or one with only unknown words, falls back to the three usual kinds instead of
  // asking for none.
  if (request.kinds == 0)
    request.kinds = CGROUP_APPS | CGROUP_SERVICES | CGROUP_CONTAINERS;
  CgroupSort sort = CgroupSort::Cpu;
  const char *sortWord = c.window->getResource(CGROUP_SORT);
  if (!CgroupMeter::readSort(sortWord, sort))
    warn("Warning:  unknown cgroupSort '%s', using cpu.\n", sortWord);
  // Set before the source is asked, so this first request matches the ones the ranking makes
  // later.
  request.memory = sort == CgroupSort::Memory;
  const CgroupReadings *readings = c.source.cgroups(request);
  if (!readings) {
    warn("Warning:  no cgroups from %s: the cgroup meter is left out.\n",
         c.source.origin(Reading::Cgroups).c_str());
    return;
  }
  if (!readings->unusable.empty()) {
    warn("Warning:  %s: the cgroup meter is left out.\n", readings->unusable.c_str());
    return;
  }
  // Held to 1 to 64 rows: 0 or text that is no number gives 1, 500 gives 64, and 2.7 is cut to 2.
  int rows = (int)std::min(64.0f, std::max(1.0f, c.number(CGROUP_ROWS)));
  // Each meter holds a share of the ranking, which lives until the last of them is gone.
  auto ranking = std::make_shared<CgroupRanking>(c.source, request, rows, sort);
  for (int i = 0; i < rows; i++)
    c.add(new CgroupMeter(c.window, ranking, i));
}

// The values for sort and kinds carry a '!' remark, which wordAt stops at when they are read back.
constexpr MeterDescriptor CGROUP_METER = {
    "cgroup", PREFIX, "*", "cgroup", "the busiest apps, services and containers", {},
    {switchKey("False"), otherKey(CGROUP_ROWS, "5"),
     otherKey(CGROUP_SORT, "cpu       ! cpu or memory"), otherKey(CGROUP_ROOT, "/sys/fs/cgroup"),
     otherKey(CGROUP_KINDS, "apps services containers ! or all"),
     colourKey(CGROUP_USER_COLOR, "blue"), colourKey(CGROUP_SYSTEM_COLOR, "red"),
     colourKey(CGROUP_IDLE_COLOR, "green2"), colourKey(CGROUP_THROTTLED_COLOR, "magenta"),
     priorityKey("10")},
    makeCgroup};
