// The words of windowType and windowHints, and the title as the desktop
// reads it: what cannot be made to go wrong through a window cheaply.

#include "support/harness.h"
#include "x11/wmhints.h"

#include <X11/Xutil.h>

namespace {

TEST(TitleAsUtf8, Utf8StaysAndAnythingElseIsReadAsLatin1) {
  struct Case {
    const char *in, *out;
  };
  const Case cases[] = {
      {"vorkell@host", "vorkell@host"},
      {"", ""},
      {"caf\xc3\xa9", "caf\xc3\xa9"},                    // UTF-8 already
      {"\xe2\x82\xac \xf0\x9f\x93\x88", "\xe2\x82\xac \xf0\x9f\x93\x88"},
      {"caf\xe9", "caf\xc3\xa9"},                        // Latin-1
      {"\xc3", "\xc3\x83"},                              // a cut sequence
      {"\xe2\x82", "\xc3\xa2\xc2\x82"},
      {"a\xff" "b", "a\xc3\xbf" "b"},                    // never in UTF-8
      {"\x80", "\xc2\x80"},                              // a lone continuation
  };
  for (const Case &c : cases)
    EXPECT_EQ(titleAsUtf8(c.in), c.out) << c.in;
}

TEST(WindowHintsWords, RepeatsAndEmptyWordsCountOnce) {
  WindowHints h = parseWindowHints("below,,below , sticky");
  EXPECT_EQ(h.states, (std::vector<std::string>{"_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY"}));
  EXPECT_TRUE(h.sticky);
  EXPECT_FALSE(h.undecorated);
  h = parseWindowHints(nullptr);
  EXPECT_TRUE(h.states.empty());
  EXPECT_FALSE(h.sticky || h.undecorated);
  EXPECT_STREQ(windowTypeAtomName(nullptr), "_NET_WM_WINDOW_TYPE_NORMAL");
  EXPECT_STREQ(windowTypeAtomName("  dock "), "_NET_WM_WINDOW_TYPE_DOCK");
}

TEST(GravityFromGeometry, FollowsTheSignsOfTheOffsets) {
  EXPECT_EQ(gravityFromGeometry(XValue | YValue), NorthWestGravity);
  EXPECT_EQ(gravityFromGeometry(XValue | YValue | XNegative), NorthEastGravity);
  EXPECT_EQ(gravityFromGeometry(XValue | YValue | YNegative), SouthWestGravity);
  EXPECT_EQ(gravityFromGeometry(XValue | YValue | XNegative | YNegative), SouthEastGravity);
}

} // namespace
