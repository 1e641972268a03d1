// The pieces of a fleet that take text: a server's JSON answers, instance
// names, the queries built, the server's address.

#include <gtest/gtest.h>

#include "source/fleet/fleetqueries.h"
#include "source/fleet/machinenames.h"
#include "source/fleet/promanswer.h"
#include "source/fleet/promserver.h"
#include "support/harness.h"

#include <cmath>
#include <string>
#include <vector>

namespace {

std::string fixture(const char *name) {
  return vk::readFile(std::string(VORKELL_FIXTURES) + "/prometheus/" + name);
}

TEST(PromAnswer, ReadsAVectorAndTheServersError) {
  vk::PromAnswer a = vk::parsePromAnswer(fixture("mem.json"));
  ASSERT_TRUE(a.ok) << a.error;
  ASSERT_EQ(a.samples.size(), 6u);
  EXPECT_EQ(*a.samples[0].label("instance"), "box1:9100");
  EXPECT_EQ(*a.samples[0].label("vk"), "MemTotal");
  EXPECT_EQ(a.samples[0].value, 2097152000.0);
  EXPECT_EQ(a.samples[0].label("job"), nullptr);
  EXPECT_GT(a.time, 1.7e9);

  vk::PromAnswer e = vk::parsePromAnswer(fixture("error.json"));
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.error, "invalid parameter \"query\": 1:4: parse error: unexpected end of input "
                     "inside braces");
}

// Whatever comes, an answer or a reason; a sample whose parts are not of
// their types is skipped alone.
TEST(PromAnswer, OddAnswersAreReasonsOrSkippedSamples) {
  const std::string ok = R"({"status":"success","data":{"resultType":"vector","result":[)";
  struct Case {
    const char *what;
    std::string body;
    bool ok;
    size_t samples;
    const char *error;
  } cases[] = {
      {"not JSON", "<html>", false, 0, "the answer is not JSON"},
      {"no status", "{}", false, 0, "the answer has no status"},
      {"an error without words", R"({"status":"error"})", false, 0,
       "the server answers an error"},
      {"a matrix", R"({"status":"success","data":{"resultType":"matrix","result":[]}})", false, 0,
       "the answer is not an instant vector"},
      {"empty", ok + "]}}", true, 0, ""},
      {"NaN and infinities", ok + R"({"metric":{},"value":[1,"NaN"]},{"metric":{},"value":[1,"+Inf"]}]}})",
       true, 2, ""},
      {"a value that is no number", ok + R"({"metric":{},"value":[1,"many"]}]}})", true, 0, ""},
      {"a value not a string", ok + R"({"metric":{},"value":[1,2]}]}})", true, 0, ""},
      {"a value of one part", ok + R"({"metric":{},"value":["1"]}]}})", true, 0, ""},
      {"labels not an object", ok + R"({"metric":[],"value":[1,"1"]}]}})", true, 0, ""},
      {"a label not a string", ok + R"({"metric":{"a":1,"b":"x"},"value":[1,"1"]}]}})", true, 1, ""},
      {"an item not an object", ok + R"(7,{"metric":{},"value":[1,"1"]}]}})", true, 1, ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    vk::PromAnswer a = vk::parsePromAnswer(c.body);
    EXPECT_EQ(a.ok, c.ok);
    EXPECT_EQ(a.samples.size(), c.samples);
    EXPECT_EQ(a.error, c.error);
  }
  vk::PromAnswer inf = vk::parsePromAnswer(cases[5].body);
  EXPECT_TRUE(std::isnan(inf.samples[0].value));
  EXPECT_TRUE(std::isinf(inf.samples[1].value));
  vk::PromAnswer one = vk::parsePromAnswer(cases[10].body);
  EXPECT_EQ(one.samples[0].label("a"), nullptr);
  EXPECT_EQ(*one.samples[0].label("b"), "x");
}

// An HTTP failure with the server's JSON gives its words; one without,
// the fetch's reason.
TEST(PromAnswer, AFailedFetchSaysWhy) {
  vk::FetchResult r;
  r.reason = "HTTP status 400";
  r.status = 400;
  r.body = fixture("error.json");
  EXPECT_NE(vk::promAnswerOf(r).error.find("parse error"), std::string::npos);
  r.body = "Unauthorized\n";
  r.status = 401;
  r.reason = "HTTP status 401";
  EXPECT_EQ(vk::promAnswerOf(r).error, "HTTP status 401");
  r = vk::FetchResult();
  r.reason = "Connection refused";
  EXPECT_EQ(vk::promAnswerOf(r).error, "Connection refused");
}

TEST(MachineNames, HostPartsAndTheNamesShown) {
  struct Case {
    const char *instance, *host;
  } cases[] = {{"box1:9100", "box1"}, {"box1", "box1"}, {"[::1]:9100", "::1"},
               {"fe80::1", "fe80::1"}, {"10.0.0.1:9100", "10.0.0.1"}, {"", ""}};
  for (const Case &c : cases)
    EXPECT_EQ(vk::hostPart(c.instance), c.host) << c.instance;

  std::vector<std::string> instances = {"box1:9100", "box1:9101", "box2:9100", "box3",
                                        "box3:9100"};
  EXPECT_EQ(vk::shortNames(instances),
            (std::vector<std::string>{"box1:9100", "box1:9101", "box2", "box3", "box3:9100"}));
  EXPECT_EQ(vk::instancesNamed(instances, "box2"), std::vector<std::string>{"box2:9100"});
  EXPECT_EQ(vk::instancesNamed(instances, "box1"),
            (std::vector<std::string>{"box1:9100", "box1:9101"}));
  // The instance itself wins over host parts.
  EXPECT_EQ(vk::instancesNamed(instances, "box3"), std::vector<std::string>{"box3"});
  EXPECT_TRUE(vk::instancesNamed(instances, "box9").empty());
}

// Without a selector the matchers stand alone and the machines are those
// with processor times; with one it goes first in every selector.
TEST(FleetQueries, TheSelectorGoesInEveryPart) {
  vk::FleetSelection none, job;
  job.selector = "job=\"node\"";
  job.range = "2m";
  EXPECT_EQ(vk::selected("up", ""), "up");
  EXPECT_EQ(vk::selected("up", "", "a=\"b\""), "up{a=\"b\"}");
  EXPECT_EQ(vk::selected("up", job.selector, "a=\"b\""), "up{job=\"node\",a=\"b\"}");
  std::vector<vk::FleetQueryPart> up = vk::fleetQueryParts("up", none);
  ASSERT_EQ(up.size(), 3u);
  EXPECT_EQ(up[0].promql, "max by (instance) (up) and on (instance) group by (instance) "
                          "(node_cpu_seconds_total)");
  EXPECT_EQ(vk::fleetQueryParts("up", job)[0].promql, "max by (instance) (up{job=\"node\"})");
  std::vector<vk::FleetQueryPart> net = vk::fleetQueryParts("net", job);
  ASSERT_EQ(net.size(), 2u);
  EXPECT_EQ(net[0].promql, "sum by (instance) (rate(node_network_receive_bytes_total"
                           "{job=\"node\",device!=\"lo\"}[2m]))");
  EXPECT_EQ(vk::joinedQuery({{"a", "x"}, {"b", "y"}}),
            "label_replace(x, \"vk\", \"a\", \"\", \"\") or label_replace(y, \"vk\", \"b\", \"\", \"\")");
  for (const std::string &m : vk::fleetMeterNames())
    EXPECT_FALSE(vk::fleetQueryParts(m, job).empty()) << m;
  EXPECT_TRUE(vk::fleetQueryParts("int", job).empty());
}

TEST(PromServer, TheBaseAndTheRequests) {
  struct Case {
    const char *resource, *url, *user, *password;
    bool ok;
  } cases[] = {
      {"http://prom:9090", "http://prom:9090", "", "", true},
      {" https://prom:9090/ ", "https://prom:9090", "", "", true},
      {"prom:9090", "http://prom:9090", "", "", true},
      {"http://me:pa%20ss@prom:9090/prometheus", "http://prom:9090/prometheus", "me", "pa ss", true},
      {"ftp://prom", "", "", "", false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.resource);
    vk::HostAddress a;
    std::string shown;
    EXPECT_EQ(vk::parsePromServer(c.resource, a, shown), c.ok);
    if (!c.ok)
      continue;
    EXPECT_EQ(a.url, c.url);
    EXPECT_EQ(a.user, c.user);
    EXPECT_EQ(a.password, c.password);
    EXPECT_EQ(shown.find("pa ss"), std::string::npos);
  }
  EXPECT_EQ(vk::queryURL("http://p", "up{a=\"b c\"}"),
            "http://p/api/v1/query?query=up%7Ba%3D%22b%20c%22%7D");
  EXPECT_EQ(vk::federateURL("http://p", "box1:9100"),
            "http://p/federate?match%5B%5D=%7Binstance%3D%22box1%3A9100%22%7D");
  EXPECT_EQ(vk::promQuoted("a\"b\\c\nd"), "\"a\\\"b\\\\c\\nd\"");
}

// Read again when it changes; one line, trimmed; a missing file says so.
TEST(PromServer, ATokenFileIsReadWhenItChanges) {
  std::string dir = vk::makeTempDir("token");
  vk::TokenFile token(dir + "/token");
  std::vector<std::string> headers;
  std::string why;
  EXPECT_FALSE(token.headers(headers, why));
  EXPECT_EQ(why, dir + "/token: No such file or directory");
  vk::writeFile(dir + "/token", "  abc \r\nsecond line\n");
  ASSERT_TRUE(token.headers(headers, why));
  EXPECT_EQ(headers, std::vector<std::string>{"Authorization: Bearer abc"});
  vk::writeFile(dir + "/token.new", "longer-token\n");
  rename((dir + "/token.new").c_str(), (dir + "/token").c_str());
  ASSERT_TRUE(token.headers(headers, why));
  EXPECT_EQ(headers, std::vector<std::string>{"Authorization: Bearer longer-token"});
  vk::writeFile(dir + "/token.new", "\n");
  rename((dir + "/token.new").c_str(), (dir + "/token").c_str());
  ASSERT_TRUE(token.headers(headers, why));
  EXPECT_TRUE(headers.empty());
}

} // namespace
