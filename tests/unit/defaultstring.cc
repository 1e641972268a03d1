#include "app/defaultstring.h"

// gtest before Xlib: Xlib's None macro breaks gtest's headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Default {
  const char *key;
  const char *value;
  bool boundToProgramName = false; // written "vorkell*key" rather than "*key"
};

// Every key of the default text in its order, with its value.
const Default kDefaults[] = {
    {"geometry", "184x158"},
    {"captions", "True"},
    {"labels", "True"},
    {"transparent", "False"},
    {"meterLabelColor", "black"},
    {"usedlabels", "True"},
    {"usedLabelColor", "black"},
    {"borderwidth", "1"},
    {"font", "6x10"},
    {"background", "grey77"},
    {"foreground", "black"},
    {"enableStipple", "False ! Change to true to try beta stipple support."},
    {"samplesPerSec", "10    ! not yet supported"},
    {"graphNumCols", "128   ! number of samples shown in a graph"},
    {"load", "True"},
    {"loadCritColor", "red"},
    {"loadWarnColor", "orange"},
    {"loadProcColor", "blue"},
    {"loadIdleColor", "green2"},
    {"loadPriority", "20"},
    {"loadCritThreshold", "5"},
    {"loadWarnThreshold", "2"},
    {"loadDecay", "False"},
    {"loadGraph", "False"},
    {"loadUsedFormat", "float"},
    {"gfx", "True"},
    {"gfxCritColor", "red"},
    {"gfxWarnColor", "orange"},
    {"gfxSwapColor", "seagreen"},
    {"gfxIdleColor", "aquamarine"},
    {"gfxPriority", "1    ! dont change, until you know what you do"},
    {"gfxCritThreshold", "120  ! swapbuffers/s per pipe"},
    {"gfxWarnThreshold", "60   ! swapbuffers/s per pipe"},
    {"gfxDecay", "False"},
    {"gfxGraph", "False"},
    {"gfxUsedFormat", "autoscale"},
    {"cpu", "True"},
    {"cpuUserColor", "blue"},
    {"cpuNiceColor", "yellow"},
    {"cpuSystemColor", "red"},
    {"cpuInterruptColor", "red"},
    {"cpuWaitColor", "lightblue"},
    {"cpuStealColor", "orange"},
    {"cpuFreeColor", "green2"},
    {"cpuPriority", "1"},
    {"cpuDecay", "True"},
    {"cpuGraph", "False"},
    {"cpuUsedFormat", "percent"},
    {"cpuAllTimes", "False"},
    {"cpuFormat", "auto   ! single, all, auto or both"},
    {"mem", "True"},
    {"memKernelColor", "SkyBlue"},
    {"memUsedColor", "blue"},
    {"memSharedColor", "yellow"},
    {"memBufferColor", "DarkOrange"},
    {"memCacheColor", "red"},
    {"memFreeColor", "green2"},
    {"memPriority", "10"},
    {"memDecay", "False"},
    {"memGraph", "False"},
    {"memUsedFormat", "autoscale"},
    {"swap", "True"},
    {"swapUsedColor", "blue"},
    {"swapFreeColor", "green2"},
    {"swapReservedColor", "yellow"},
    {"swapPriority", "10"},
    {"swapDecay", "False"},
    {"swapGraph", "False"},
    {"swapUsedFormat", "autoscale"},
    {"page", "True"},
    {"pageBandwidth", "120"},
    {"pageInColor", "blue"},
    {"pageOutColor", "red"},
    {"pageIdleColor", "green2"},
    {"pagePriority", "5"},
    {"pageDecay", "False"},
    {"pageGraph", "False"},
    {"pageUsedFormat", "autoscale"},
    {"net", "False"},
    {"netBandwidth", "1000000   ! for 10 Mbit/s Ethernet, could be 1250000"},
    {"netInColor", "blue"},
    {"netOutColor", "red"},
    {"netBackground", "green2"},
    {"netPriority", "2"},
    {"netDecay", "True"},
    {"netGraph", "False"},
    {"netUsedFormat", "autoscale"},
    {"serial0", "False"},
    {"serial1", "False"},
    {"serial2", "False"},
    {"serial3", "False"},
    {"serial4", "False"},
    {"serial5", "False"},
    {"serial6", "False"},
    {"serial7", "False"},
    {"serial8", "False"},
    {"serial9", "False"},
    {"serialOnColor", "red"},
    {"serialOffColor", "blue"},
    {"serialPriority", "1"},
    {"interrupts", "True"},
    {"intOnColor", "red"},
    {"intOffColor", "blue"},
    {"intPriority", "1"},
    {"irqrate", "True"},
    {"irqrateUsedColor", "red"},
    {"irqrateIdleColor", "black"},
    {"irqratePriority", "1"},
    {"irqrateUsedFormat", "autoscale"},
    {"irqrateDecay", "True"},
    {"irqrateGraph", "False"},
    {"battery", "False"},
    {"batteryLeftColor", "blue"},
    {"batteryUsedColor", "red"},
    {"batteryChargeColor", "green"},
    {"batteryPriority", "50"},
    {"batteryUsedFormat", "percent"},
    {"wireless", "True", true},
    {"PoorQualityColor", "red", true},
    {"FairQualityColor", "yellow", true},
    {"GoodQualityColor", "green", true},
    {"wirelessUsedColor", "blue", true},
    {"wirelessPriority", "1", true},
    {"wirelessUsedFormat", "autoscale", true},
    {"wirelessDecay", "True", true},
    {"disk", "False"},
    {"diskUsedColor", "red"},
    {"diskIdleColor", "green2"},
    {"diskWriteColor", "yellow"},
    {"diskReadColor", "blue"},
    {"diskBandwidth", "10000000  ! bytes per second, all disks together"},
    {"diskPriority", "10"},
    {"diskDecay", "True"},
    {"diskUsedFormat", "autoscale"},
    {"diskGraph", "False"},
    {"RAID", "False"},
    {"RAIDdevicecount", "1"},
    {"RAIDdiskOnlineColor", "green2"},
    {"RAIDdiskFailureColor", "red"},
    {"RAIDresyncdoneColor", "yellow"},
    {"RAIDresynctodoColor", "red"},
    {"RAIDresynccompleteColor", "green"},
    {"RAIDPriority", "20"},
    {"RAIDUsedFormat", "percent"},
    {"horizontalMargin", "5"},
    {"verticalMargin", "5"},
    {"verticalSpacing", "5"},
    {"lmstemp", "False"},
    {"lmstempActColor", "blue"},
    {"lmstempHighColor", "red"},
    {"lmstempIdleColor", "aquamarine"},
    {"lmstemp1", "temp"},
    {"lmstemp2", "remote_temp"},
    {"lmstempLabel2", "RTMP"},
    {"lmstempPriority", "20"},
    {"lmstempUsedFormat", "autoscale"},
    {"pressure", "False"},
    {"pressureCpuColor", "blue"},
    {"pressureMemColor", "DarkOrange"},
    {"pressureIoColor", "red"},
    {"pressureIdleColor", "green2"},
    {"pressurePriority", "10"},
    {"pressureDecay", "False"},
    {"pressureGraph", "False"},
    {"pressureUsedFormat", "percent"},
};

const size_t kDefaultCount = sizeof(kDefaults) / sizeof(kDefaults[0]);

std::vector<std::string> textLines() {
  std::vector<std::string> lines;
  std::string text = defaultXResourceString;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  EXPECT_EQ(start, text.size()) << "text after the last newline";
  return lines;
}

bool isComment(const std::string &line) {
  size_t first = line.find_first_not_of(" \t");
  return first != std::string::npos && line[first] == '!';
}

struct ResourceLine {
  std::string prefix, key, value;
};

// "*key:" or "vorkell*key:", then at least one blank or tab, then the value.
bool splitLine(const std::string &line, ResourceLine &out) {
  size_t star = line.find('*');
  size_t colon = line.find(':');
  if (star == std::string::npos || colon == std::string::npos || colon < star)
    return false;
  out.prefix = line.substr(0, star + 1);
  out.key = line.substr(star + 1, colon - star - 1);
  size_t value = line.find_first_not_of(" \t", colon + 1);
  if (value == colon + 1 || value == std::string::npos)
    return false;
  out.value = line.substr(value);
  return true;
}

class DefaultDatabase : public ::testing::Test {
protected:
  void SetUp() override {
    XrmInitialize();
    db_ = XrmGetStringDatabase(defaultXResourceString);
    ASSERT_NE(db_, nullptr);
  }
  void TearDown() override { XrmDestroyDatabase(db_); }

  const char *lookup(const char *instance, const char *key) {
    std::string name = std::string(instance) + "." + key;
    std::string cls = std::string("Vorkell.") + key;
    char *type = nullptr;
    XrmValue value;
    if (!XrmGetResource(db_, name.c_str(), cls.c_str(), &type, &value))
      return nullptr;
    return value.addr;
  }

  XrmDatabase db_ = nullptr;
};

TEST(DefaultText, HasOneCommentAndOneLinePerKeyInOrder) {
  std::vector<std::string> lines = textLines();
  ASSERT_EQ(lines.size(), 166u);
  ASSERT_EQ(kDefaultCount, 165u);

  size_t next = 0;
  std::string previousKey;
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string &line = lines[i];
    if (isComment(line)) {
      EXPECT_EQ(previousKey, "diskBandwidth") << "comment on line " << i + 1;
      EXPECT_NE(line.find_first_not_of(" \t"), 0u) << "starts with blanks";
      EXPECT_EQ(line.substr(line.find('!')), "! both IDE and SCSI");
      continue;
    }
    ResourceLine r;
    ASSERT_TRUE(splitLine(line, r)) << "line " << i + 1 << ": " << line;
    ASSERT_LT(next, kDefaultCount) << "line " << i + 1;
    const Default &d = kDefaults[next++];
    EXPECT_EQ(r.key, d.key) << "line " << i + 1;
    EXPECT_EQ(r.prefix, d.boundToProgramName ? "vorkell*" : "*") << "line " << i + 1;
    EXPECT_EQ(r.value, d.value) << "line " << i + 1;
    EXPECT_EQ(line.find_last_not_of(" \t"), line.size() - 1)
        << "trailing blanks would become part of the value, line " << i + 1;
    previousKey = r.key;
  }
  EXPECT_EQ(next, kDefaultCount);
}

TEST(DefaultText, KeysAreDistinct) {
  std::set<std::string> seen;
  for (const std::string &line : textLines()) {
    ResourceLine r;
    if (!isComment(line) && splitLine(line, r)) {
      EXPECT_TRUE(seen.insert(r.key).second) << "duplicate key " << r.key;
    }
  }
  EXPECT_EQ(seen.size(), 165u);
}

Bool countEntry(XrmDatabase *, XrmBindingList, XrmQuarkList, XrmRepresentation *, XrmValue *,
                XPointer closure) {
  ++*(int *)closure;
  return False;
}

TEST_F(DefaultDatabase, HoldsExactlyTheResourceLines) {
  int entries = 0;
  XrmQuark empty[] = {NULLQUARK};
  XrmEnumerateDatabase(db_, empty, empty, XrmEnumAllLevels, countEntry, (XPointer)&entries);
  EXPECT_EQ(entries, 165) << "the comment line must not become a resource";
}

TEST_F(DefaultDatabase, EveryKeyHasItsDefaultUnderTheProgramName) {
  for (const Default &d : kDefaults) {
    const char *value = lookup("vorkell", d.key);
    ASSERT_NE(value, nullptr) << d.key;
    EXPECT_STREQ(value, d.value) << d.key;
  }
}

TEST_F(DefaultDatabase, WirelessKeysApplyOnlyToTheProgramName) {
  for (const Default &d : kDefaults) {
    const char *value = lookup("othername", d.key);
    if (d.boundToProgramName)
      EXPECT_EQ(value, nullptr) << d.key;
    else
      EXPECT_NE(value, nullptr) << d.key;
  }
}

// The remarks after "!" stay in the values; the readers take a leading
// number or the whole word, so the remarks must not change what they get.
TEST_F(DefaultDatabase, RemarksLeaveTheLeadingValueReadable) {
  struct Numeric {
    const char *key;
    double value;
  } numbers[] = {{"samplesPerSec", 10},        {"graphNumCols", 128},
                 {"netBandwidth", 1000000},    {"diskBandwidth", 10000000},
                 {"pageBandwidth", 120},       {"horizontalMargin", 5}};
  for (const Numeric &n : numbers) {
    const char *text = lookup("vorkell", n.key);
    ASSERT_NE(text, nullptr) << n.key;
    EXPECT_EQ(strtod(text, nullptr), n.value) << n.key;
    EXPECT_EQ(strtol(text, nullptr, 10), (long)n.value) << n.key;
  }
  EXPECT_EQ(strncmp(lookup("vorkell", "enableStipple"), "False ", 6), 0);
}

} // namespace
