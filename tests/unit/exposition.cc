// The exporter's text format: what a line reads as, which lines are
// skipped, and a body a real exporter served.

#include <gtest/gtest.h>

#include "source/host/exposition.h"
#include "support/harness.h"

#include <cmath>
#include <string>

namespace {

using vk::Exposition;
using vk::parseExposition;

// One line each: kept as a sample (name, labels as name=value;..., value,
// time) or skipped.
struct LineCase {
  const char *what;
  // A std::string rather than a C string, since one case holds a zero byte in its text and passes
  // its length of 6 explicitly.
  std::string text;
  // When false, the fields below are not looked at; the line must leave no sample and add one to
  // the skipped count.
  bool kept;
  const char *name = "";
  const char *labels = "";
  double value = 0;
  // Because -1 stands for no time, a case can't expect a timestamp of -1; the negative one uses
  // -5.
  long long timeMs = -1; // -1: none
};

// Flattens the labels into one string in the order the sample holds them, each closed by a
// semicolon, so {cpu="0",mode="idle"} becomes "cpu=0;mode=idle;". Separators inside values are not
// escaped, so the result is for comparing, not for parsing back.
std::string labelsOf(const vk::ExpositionSample &s) {
  std::string out;
  for (const auto &l : s.labels())
    out += std::string(l.name) + "=" + std::string(l.value) + ";";
  return out;
}

// Each case is parsed as a body of its own, so the sample and skipped counts belong to that one
// line and a failure can't spill into the next case.
TEST(Exposition, EachFormOfLine) {
  const LineCase cases[] = {
      {"plain", "node_load1 0.52\n", true, "node_load1", "", 0.52},
      {"exponent", "node_memory_MemTotal_bytes 2.097152e+09\n", true,
       "node_memory_MemTotal_bytes", "", 2097152000},
      {"labels", "node_cpu_seconds_total{cpu=\"0\",mode=\"idle\"} 140\n", true,
       "node_cpu_seconds_total", "cpu=0;mode=idle;", 140},
      {"trailing comma", "m{a=\"1\",} 2\n", true, "m", "a=1;", 2},
      {"blanks inside braces", "m { a = \"1\" , b=\"2\" } 3\n", true, "m", "a=1;b=2;", 3},
      {"empty braces", "m{} 4\n", true, "m", "", 4},
      {"escapes", "m{a=\"q\\\"b\\\\s\\nn\"} 1\n", true, "m", "a=q\"b\\s\nn;", 1},
      {"braces and comma in a value", "m{a=\"}{,=\"} 1\n", true, "m", "a=}{,=;", 1},
      {"colon in name", "job:rate5m 7\n", true, "job:rate5m", "", 7},
      {"timestamp", "m 1 1700000000000\n", true, "m", "", 1, 1700000000000LL},
      {"negative timestamp", "m 1 -5\n", true, "m", "", 1, -5},
      {"tabs", "m\t\t5\t\n", true, "m", "", 5},
      {"CRLF", "m 6\r\n", true, "m", "", 6},
      {"no newline at end", "m 8", true, "m", "", 8},
      {"negative", "m -1.5\n", true, "m", "", -1.5},
      {"plus sign", "m +2\n", true, "m", "", 2},
      {"leading dot", "m .5\n", true, "m", "", 0.5},
      {"-Inf", "m -Inf\n", true, "m", "", -HUGE_VAL},
      {"+Inf", "m +Inf\n", true, "m", "", HUGE_VAL},
      {"bad escape", "m{a=\"\\t\"} 1\n", false},
      {"unclosed quote", "m{a=\"1} 1\n", false},
      {"unclosed brace", "m{a=\"1\" 1\n", false},
      {"unquoted value", "m{a=1} 1\n", false},
      {"repeated label", "m{a=\"1\",a=\"2\"} 1\n", false},
      {"colon in label name", "m{a:b=\"1\"} 1\n", false},
      {"two commas", "m{a=\"1\",,} 1\n", false},
      {"no value", "m\n", false},
      {"no value after labels", "m{a=\"1\"}\n", false},
      {"value glued to labels", "m{a=\"1\"}1\n", false},
      {"word value", "m one\n", false},
      {"hex value", "m 0x10\n", false},
      {"infinity spelt out", "m Infinity\n", false},
      {"half an exponent", "m 1e\n", false},
      {"beyond a double", "m 1e999\n", false},
      {"text after the time", "m 1 2 3\n", false},
      {"fractional time", "m 1 2.5\n", false},
      {"time beyond 64 bits", "m 1 99999999999999999999\n", false},
      {"name starting with a digit", "9m 1\n", false},
      {"NUL in the name", std::string("m\0x 1\n", 6), false},
      {"binary", "\x01\x02\xff 1\n", false},
  };
  for (const LineCase &c : cases) {
    // Adds the case's description to any failure below, which would otherwise give only the line
    // of the check shared by the whole table.
    SCOPED_TRACE(c.what);
    Exposition e = parseExposition(c.text);
    // A rejected line has no sample to inspect, so the loop must move on before the code below
    // indexes the first one.
    if (!c.kept) {
      EXPECT_TRUE(e.samples().empty());
      EXPECT_EQ(e.skippedLines(), 1u);
      continue;
    }
    ASSERT_EQ(e.samples().size(), 1u);
    const vk::ExpositionSample &s = e.samples()[0];
    EXPECT_EQ(s.name, c.name);
    EXPECT_EQ(labelsOf(s), c.labels);
    // Exact comparison works for the infinities too, as each equals itself. NaN does not, which is
    // why it has a test of its own.
    EXPECT_EQ(s.value, c.value);
    EXPECT_EQ(s.hasTime, c.timeMs != -1);
    if (c.timeMs != -1) {
      EXPECT_EQ(s.timeMs, c.timeMs);
    }
    EXPECT_EQ(e.skippedLines(), 0u);
  }
}

// NaN compares unequal even to itself, so these samples are checked with isnan instead of against
// an expected value.
TEST(Exposition, NaNInAnyCase) {
  Exposition e = parseExposition("a NaN\nb nan\nc -NaN\n");
  ASSERT_EQ(e.samples().size(), 3u);
  for (const auto &s : e.samples())
    EXPECT_TRUE(std::isnan(s.value)) << s.name;
}

TEST(Exposition, CommentsAndTypes) {
  Exposition e = parseExposition(
      "# HELP node_load1 1m load average.\n"
      "# TYPE node_load1 gauge\n"
      "#TYPE squeezed counter\n"
      "# TYPE node_vmstat_pswpin untyped\n"
      "# TYPE odd sometimes\n"
      "# HELP x has a \\\\ and a \\n in it\n"
      "   # indented comment\n"
      "\n"
      "   \n"
      "# TYPE node_load1 counter\n"
      "node_load1 0.5\n");
  ASSERT_EQ(e.samples().size(), 1u);
  // Comments, blank lines and the indented comment are not samples, yet they don't count as
  // skipped either; that count is for lines that failed to parse.
  EXPECT_EQ(e.skippedLines(), 0u);
  EXPECT_EQ(e.type("node_load1"), vk::MetricType::Gauge); // the first TYPE line counts
  EXPECT_EQ(e.type("squeezed"), vk::MetricType::Counter);
  EXPECT_EQ(e.type("node_vmstat_pswpin"), vk::MetricType::Untyped);
  // A type word the format doesn't know gives the same answer as a name with no TYPE line at all,
  // so callers can't tell the two apart.
  EXPECT_EQ(e.type("odd"), vk::MetricType::Unknown);
  EXPECT_EQ(e.type("absent"), vk::MetricType::Unknown);
}

// Lines of one name scattered among others, a bad line in between: all are
// found by name, in the order of the text, and the bad line costs only
// itself.
TEST(Exposition, LookupByNameWhateverTheOrder) {
  Exposition e = parseExposition(
      "net{device=\"eth0\"} 1\n"
      "load 0.5\n"
      "net{device=\"lo\"} 2\n"
      "net{device=\"bad} 9\n"
      "alpha 1\n"
      "net{device=\"wlan0\"} 3\n"
      "net_other 4\n");
  // The line with the unclosed quote ends at its newline: it neither swallows "alpha 1" nor adds a
  // fourth "net" sample below.
  EXPECT_EQ(e.skippedLines(), 1u);
  auto r = e.find("net");
  ASSERT_EQ(r.size(), 3u);
  const char *order[] = {"eth0", "lo", "wlan0"};
  int i = 0;
  for (const auto &s : r)
    EXPECT_EQ(*s.label("device"), order[i++]);
  // A label that is absent comes back as a null pointer, so the dereference in the loop above
  // relies on every "net" sample carrying a device.
  EXPECT_EQ(r.begin()->label("missing"), nullptr);
  // Lookup needs the whole name: "ne" finds nothing although "net" begins with it, and "net_other"
  // was not among the three samples above. Matching by beginning is left to anyWithPrefix.
  EXPECT_TRUE(e.find("ne").empty());
  EXPECT_TRUE(e.find("zzz").empty());
  ASSERT_NE(e.first("load"), nullptr);
  EXPECT_EQ(e.first("load")->value, 0.5);
  EXPECT_EQ(e.first("nothing"), nullptr);
  EXPECT_TRUE(e.anyWithPrefix("net_"));
  EXPECT_TRUE(e.anyWithPrefix("al"));
  EXPECT_FALSE(e.anyWithPrefix("node_"));
}

TEST(Exposition, LimitsHold) {
  // A line beyond the limit is skipped whole, and the next one is read.
  std::string longLine = "m{a=\"" + std::string(Exposition::MAX_LINE, 'x') + "\"} 1\n";
  // The quoted value alone fills MAX_LINE, so the text around it pushes the line over the limit.
  Exposition e = parseExposition(longLine + "after 2\n");
  EXPECT_EQ(e.skippedLines(), 1u);
  ASSERT_EQ(e.samples().size(), 1u);
  EXPECT_EQ(e.samples()[0].name, "after");

  // From here each of three lines goes one past a different limit: name length, label value length
  // and number of labels.
  std::string longName(Exposition::MAX_NAME + 1, 'n');
  std::string longValue(Exposition::MAX_LABEL_VALUE + 1, 'v');
  std::string manyLabels = "m{";
  // Running to MAX_LABELS inclusive makes one label too many. The names l0, l1 and so on differ,
  // so the line can't be rejected for a repeated label instead.
  for (size_t i = 0; i <= Exposition::MAX_LABELS; i++)
    manyLabels += "l" + std::to_string(i) + "=\"\",";
  e = parseExposition(longName + " 1\nm{a=\"" + longValue + "\"} 1\n" + manyLabels + "} 1\n");
  EXPECT_TRUE(e.samples().empty());
  EXPECT_EQ(e.skippedLines(), 3u);

  std::string many;
  // The index in the label makes every line a separate series; identical lines would collapse into
  // one sample and never reach the limit.
  for (size_t i = 0; i < Exposition::MAX_SAMPLES + 10; i++)
    many += "s{i=\"" + std::to_string(i) + "\"} 1\n";
  e = parseExposition(many);
  EXPECT_EQ(e.samples().size(), Exposition::MAX_SAMPLES);
  // Samples past the limit are dropped, and this flag is how a caller learns that the body was
  // cut.
  EXPECT_TRUE(e.truncated());

  // As many repeats of one series cost no more than reading them.
  many.clear();
  // The same number of lines without a distinguishing label: they fold into a single sample, so
  // the result stays small however often the series repeats.
  for (size_t i = 0; i < Exposition::MAX_SAMPLES; i++)
    many += "s 1\n";
  e = parseExposition(many);
  EXPECT_EQ(e.samples().size(), 1u);
}

TEST(Exposition, EmptyAndGarbageBodies) {
  EXPECT_TRUE(parseExposition("").samples().empty());
  // An HTML page, such as a web server might answer instead of metrics, yields no samples, and the
  // prefix check tells that no node metrics came.
  Exposition html = parseExposition("<html>\n<head><title>Node Exporter</title></head>\n"
                                    "<body>\n<h1>Node Exporter</h1>\n</body>\n</html>\n");
  EXPECT_TRUE(html.samples().empty());
  EXPECT_FALSE(html.anyWithPrefix("node_"));
  // A body of one long line with no newline.
  Exposition blob = parseExposition(std::string(1 << 20, 'A'));
  EXPECT_TRUE(blob.samples().empty());
  EXPECT_EQ(blob.skippedLines(), 1u);
}

// What prometheus-node-exporter 1.5.0 answered over tests/fixtures/exporter/tree.
TEST(Exposition, RealExporterBody) {
  Exposition e = parseExposition(vk::readFile(std::string(VORKELL_FIXTURES) +
                                              "/exporter/tree.metrics"));
  EXPECT_EQ(e.skippedLines(), 0u);
  EXPECT_FALSE(e.truncated());
  EXPECT_EQ(e.type("node_cpu_seconds_total"), vk::MetricType::Counter);
  EXPECT_EQ(e.type("node_load1"), vk::MetricType::Gauge);
  EXPECT_EQ(e.first("node_load1")->value, 0.52);
  EXPECT_EQ(e.first("node_memory_MemTotal_bytes")->value, 2048000.0 * 1024);
  EXPECT_EQ(e.first("node_vmstat_pswpin")->value, 1234);
  EXPECT_EQ(e.first("node_pressure_cpu_waiting_seconds_total")->value, 4.033792);
  ASSERT_NE(e.first("node_time_seconds"), nullptr);

  double idle = 0;
  int cpus = 0;
  // Sums the idle time over the processors. Each sample's mode label is dereferenced unchecked, so
  // every sample of this metric in the fixture must have one.
  for (const auto &s : e.find("node_cpu_seconds_total"))
    if (*s.label("mode") == "idle") {
      idle += s.value;
      cpus++;
    }
  EXPECT_EQ(cpus, 2);
  EXPECT_EQ(idle, 300); // (14000 + 16000) hundredths

  EXPECT_EQ(e.find("node_disk_read_bytes_total").size(), 2u); // partitions left out
  EXPECT_EQ(e.find("node_interrupts_total").size(), 12u); // six lines, two processors
  const vk::ExpositionSample *build = e.first("node_exporter_build_info");
  ASSERT_NE(build, nullptr);
  EXPECT_EQ(*build->label("version"), "1.5.0");
}

} // namespace

namespace {

// A series repeated in one answer counts once, the first time: labels in
// another order are the same series, another value of one label is not.
TEST(Exposition, ARepeatedSeriesCountsOnce) {
  // Going down the lines, 10 and 20 are new series, 30 is the first again with its labels swapped,
  // 40 is new because x is 2, and 50 repeats the first. That leaves 10, 20 and 40, in the order of
  // the text.
  vk::Exposition e = vk::parseExposition(
      "node_network_receive_bytes_total{device=\"eth0\",x=\"1\"} 10\n"
      "node_network_receive_bytes_total{device=\"eth1\",x=\"1\"} 20\n"
      "node_load1 1\n"
      "node_network_receive_bytes_total{x=\"1\",device=\"eth0\"} 30\n"
      "node_load1 2\n"
      "node_network_receive_bytes_total{device=\"eth0\",x=\"2\"} 40\n"
      "node_network_receive_bytes_total{device=\"eth0\",x=\"1\"} 50\n");
  std::vector<double> values;
  for (const vk::ExpositionSample &s : e.find("node_network_receive_bytes_total"))
    values.push_back(s.value);
  EXPECT_EQ(values, (std::vector<double>{10, 20, 40}));
  ASSERT_EQ(e.find("node_load1").size(), 1u);
  EXPECT_EQ(e.first("node_load1")->value, 1);
}

} // namespace

namespace {

// Puts the skipped count, the truncation flag, every sample and the types of four names into one
// string, so two parses can be compared in a single check that prints both on failure. Values go
// through std::to_string, so differences beyond six decimals don't show.
std::string describe(const vk::Exposition &e) {
  std::string out = "skipped " + std::to_string(e.skippedLines()) +
                    (e.truncated() ? " truncated\n" : "\n");
  for (const vk::ExpositionSample &s : e.samples()) {
    out += std::string(s.name) + "{" + labelsOf(s) + "} " + std::to_string(s.value);
    out += s.hasTime ? " @" + std::to_string(s.timeMs) + "\n" : "\n";
  }
  // Types are kept apart from samples, so they are asked for by name. "a" and "b" are the names
  // the small bodies below use, and a type left over from an earlier body would show here.
  for (const char *name : {"node_cpu_seconds_total", "node_load1", "a", "b"})
    out += std::string(name) + " " + std::to_string((int)e.type(name)) + "\n";
  return out;
}

// A host's answers are parsed one after another into the same storage:
// each reads as it would alone, whatever the one before held (more
// samples, other names, escapes written over its text, a cut).
TEST(Exposition, EachAnswerReadIntoTheLastOnesStorageReadsAsAlone) {
  std::string many;
  for (size_t i = 0; i <= Exposition::MAX_SAMPLES; i++)
    many += "a 1\n";
  // The order matters: a large body comes before small ones, the fixture returns after others have
  // used the storage, and the empty body must leave nothing behind. "b" is a gauge in the second
  // body but has no TYPE line in the last, where it must read as unknown again.
  const std::vector<std::string> bodies = {
      vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics"),
      "# TYPE b gauge\nb{x=\"q\\\"uote\\\\d\"} 2 1700000000000\nb{x=\"y\"} 3\nbad line\n",
      many,
      "a 1\n",
      vk::readFile(std::string(VORKELL_FIXTURES) + "/exporter/tree.metrics"),
      "",
      "b{x=\"1\"} 1\nb{x=\"1\"} 2\n# TYPE a counter\na 5\n",
  };
  // Declared outside the loop so that each body is parsed into what the previous one left.
  vk::Exposition reused;
  for (size_t i = 0; i < bodies.size(); i++) {
    // The text buffer is taken out of the old result, refilled and moved back in, so its storage
    // can serve again. Once it is taken, the old samples must not be read until the next parse has
    // finished.
    std::string text = reused.takeText();
    text.assign(bodies[i]);
    vk::parseExposition(std::move(text), reused);
    // The same body parsed into a fresh Exposition is the reference, so no expected output has to
    // be written by hand.
    EXPECT_EQ(describe(reused), describe(parseExposition(bodies[i]))) << "body " << i;
  }
}

} // namespace
