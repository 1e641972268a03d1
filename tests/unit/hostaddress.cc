// The host resource as the address fetched, the name in the title and the
// text a message shows: never a password.

#include <gtest/gtest.h>

#include "source/host/hostaddress.h"

namespace {

struct Case {
  const char *resource;
  bool ok;
  const char *url;   // fetched (ok) or shown in the message (not ok)
  const char *name = "";
  const char *user = "";
  const char *password = "";
};

TEST(HostAddress, EachForm) {
  const Case cases[] = {
      {"box", true, "http://box:9100/metrics", "box"},
      {"  box.example.org \n", true, "http://box.example.org:9100/metrics", "box.example.org"},
      {"box:9200", true, "http://box:9200/metrics", "box"},
      {"10.0.0.7", true, "http://10.0.0.7:9100/metrics", "10.0.0.7"},
      {"[::1]", true, "http://[::1]:9100/metrics", "::1"},
      {"[fe80::1]:9300", true, "http://[fe80::1]:9300/metrics", "fe80::1"},
      {"::1", true, "http://[::1]:9100/metrics", "::1"},
      {"http://box:9100/metrics", true, "http://box:9100/metrics", "box"},
      {"https://box.example/node/metrics?x=1", true, "https://box.example/node/metrics?x=1",
       "box.example"},
      {"HTTP://Box", true, "HTTP://Box/metrics", "Box"},
      // Without a path, the exporter's.
      {"http://box:9100", true, "http://box:9100/metrics", "box"},
      {"http://box:9100?x=1", true, "http://box:9100/metrics?x=1", "box"},
      {"http://box:9100/", true, "http://box:9100/", "box"},
      // A user part before a bare host is taken out too.
      {"alice:secret@127.0.0.1:9100", true, "http://127.0.0.1:9100/metrics", "127.0.0.1",
       "alice", "secret"},
      {"alice:secret@box", true, "http://box:9100/metrics", "box", "alice", "secret"},
      {"http://box:9100/a@b", true, "http://box:9100/a@b", "box"},
      {"http://[::1]:9100/metrics", true, "http://[::1]:9100/metrics", "::1"},
      {"https://alice:s%40cret@box:8443/metrics", true, "https://box:8443/metrics", "box",
       "alice", "s@cret"},
      {"http://alice@box/metrics", true, "http://box/metrics", "box", "alice", ""},
      {"http://a:b@c@box/m", true, "http://box/m", "box", "a", "b@c"},
      {"http://box/a@b", true, "http://box/a@b", "box"}, // an @ in the path is no user
      // refused, and the message shows no password
      {"file:///etc/passwd", false, "file:///etc/passwd"},
      {"ftp://u:secret@box/metrics", false, "ftp://box/metrics"},
      {"gopher://box", false, "gopher://box"},
      {"file:/etc/passwd", false, "file:/etc/passwd"},
      {"http:///metrics", false, "http:///metrics"},
      {"http://u:secret@/metrics", false, "http:///metrics"},
      {"box:", false, "box:"},
      {"box:0", false, "box:0"},
      {"box:65536", false, "box:65536"},
      {"box:http", false, "box:http"},
      {"box:9100/metrics", false, "box:9100/metrics"},
      {"", false, ""},
      {"two words", false, "two words"},
      {"[::1", false, "[::1"},
      {"[::1]x", false, "[::1]x"},
      {"[box]", false, "[box]"},
      // A '/' in a password, which the address would take for its path.
      {"http://alice:sec/ret@127.0.0.1:1/metrics", false, "http://127.0.0.1:1/metrics"},
      {"https://alice:sec/ret@box", false, "https://box/metrics"},
      {"alice:sec/ret@127.0.0.1:9100", false, "127.0.0.1:9100"},
      {"alice:secret@box:99999", false, "box:99999"},
      {"alice:secret@box/metrics", false, "box/metrics"},
      {"ftp://alice:secret@box/", false, "ftp://box/"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.resource);
    vk::HostAddress a;
    std::string shown;
    ASSERT_EQ(vk::parseHostAddress(c.resource, a, shown), c.ok);
    if (c.ok) {
      EXPECT_EQ(a.url, c.url);
      EXPECT_EQ(shown, c.url);
      EXPECT_EQ(a.name, c.name);
      EXPECT_EQ(a.user, c.user);
      EXPECT_EQ(a.password, c.password);
      EXPECT_EQ(a.hasCredentials, *c.user != '\0');
    } else {
      EXPECT_EQ(shown, c.url);
    }
    EXPECT_EQ(shown.find("secret"), std::string::npos);
  }
}

TEST(HostAddress, Message) {
  EXPECT_EQ(vk::notHttpMessage("file:///etc/passwd"),
            "vorkell: the host must be an http or https address: file:///etc/passwd");
}

// What is wrong, where more can be said than that it is no address.
TEST(HostAddress, SaysWhatIsWrong) {
  const struct {
    const char *resource, *why;
  } cases[] = {
      {"box:99999", "the port must be a number from 1 to 65535"},
      {"box:0", "the port must be a number from 1 to 65535"},
      {"box:9100/foo", "a path needs the whole address, as http://box:9100/foo"},
      {"http://alice:sec/ret@box/metrics", "a / in the password must be written %2F"},
      {"box:http", ""},
      {"gopher://box", ""},
  };
  for (const auto &c : cases) {
    vk::HostAddress a;
    std::string shown, why;
    EXPECT_FALSE(vk::parseHostAddress(c.resource, a, shown, &why)) << c.resource;
    EXPECT_EQ(why, c.why) << c.resource;
  }
}

} // namespace
