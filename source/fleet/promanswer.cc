/*
 * Reads the JSON of an instant query into samples, checking each member's type before using it. A
 * fault in the envelope (status, data, result type) fails the whole answer, while a fault in one
 * sample drops that sample. Failed fetches pass through the same parser, so that an error the
 * server put in the body can replace the plainer reason of the fetch.
 */
#include "source/fleet/promanswer.h"

#include <rapidjson/document.h>

#include <cstdlib>

namespace vk {

const std::string *PromSample::label(const std::string &name) const {
  for (const auto &l : labels)
    if (l.first == name)
      return &l.second;
  return nullptr;
}

namespace {

using rapidjson::Value;

// Go's float text, as the server writes it: NaN, +Inf, -Inf or a decimal.
bool numberOf(const Value &v, double &out) {
  if (!v.IsString())
    return false;
  const char *text = v.GetString();
  char *end = nullptr;
  out = std::strtod(text, &end);
  // The whole text must be a number: "0.25" passes, while "" (nothing read) and "0.25x" (text left
  // over) fail.
  return end != text && *end == '\0';
}

void readSample(const Value &item, std::vector<PromSample> &out) {
  if (!item.IsObject())
    return;
  auto metric = item.FindMember("metric");
  auto value = item.FindMember("value");
  // The order matters: a missing member is the end iterator, which must not be dereferenced, and
  // Size() needs a value known to be an array.
  if (metric == item.MemberEnd() || !metric->value.IsObject() || value == item.MemberEnd() ||
      !value->value.IsArray() || value->value.Size() != 2)
    return;
  PromSample s;
  if (!numberOf(value->value[1], s.value))
    return;
  for (auto m = metric->value.MemberBegin(); m != metric->value.MemberEnd(); ++m)
    if (m->value.IsString())
      s.labels.emplace_back(std::string(m->name.GetString(), m->name.GetStringLength()),
                            std::string(m->value.GetString(), m->value.GetStringLength()));
  out.push_back(std::move(s));
}

} // namespace

PromAnswer parsePromAnswer(const std::string &body) {
  PromAnswer a;
  rapidjson::Document d;
  d.Parse(body.data(), body.size());
  if (d.HasParseError() || !d.IsObject()) {
    a.error = "the answer is not JSON";
    return a;
  }
  auto status = d.FindMember("status");
  if (status == d.MemberEnd() || !status->value.IsString()) {
    a.error = "the answer has no status";
    return a;
  }
  if (std::string(status->value.GetString()) != "success") {
    auto error = d.FindMember("error");
    a.error = error != d.MemberEnd() && error->value.IsString() ? error->value.GetString()
                                                                : "the server answers an error";
    return a;
  }
  auto data = d.FindMember("data");
  if (data == d.MemberEnd() || !data->value.IsObject()) {
    a.error = "the answer has no data";
    return a;
  }
  auto type = data->value.FindMember("resultType");
  auto result = data->value.FindMember("result");
  if (type == data->value.MemberEnd() || !type->value.IsString() ||
      std::string(type->value.GetString()) != "vector" || result == data->value.MemberEnd() ||
      !result->value.IsArray()) {
    a.error = "the answer is not an instant vector";
    return a;
  }
  a.samples.reserve(result->value.Size());
  for (const Value &item : result->value.GetArray()) {
    readSample(item, a.samples);
    // The time comes from the first sample with a numeric timestamp, even one readSample skipped.
    // An empty result leaves it 0 and is still a good answer.
    if (a.time == 0 && item.IsObject()) {
      auto v = item.FindMember("value");
      if (v != item.MemberEnd() && v->value.IsArray() && v->value.Size() == 2 &&
          v->value[0].IsNumber())
        a.time = v->value[0].GetDouble();
    }
  }
  a.ok = true;
  return a;
}

PromAnswer promAnswerOf(const FetchResult &result) {
  if (result.ok)
    return parsePromAnswer(result.body);
  PromAnswer a;
  // A 4xx or 5xx from the server itself carries its JSON error.
  if (result.status != 0 && !result.body.empty()) {
    PromAnswer said = parsePromAnswer(result.body);
    // These two errors mean the body is not the API's own, for example a proxy's HTML page, so the
    // fetch's reason tells more. They are matched by their text: rewording them in parsePromAnswer
    // without changing them here would let them hide that reason.
    if (!said.ok && said.error != "the answer is not JSON" &&
        said.error != "the answer has no status") {
      a.error = said.error;
      return a;
    }
  }
  a.error = result.reason;
  return a;
}

} // namespace vk
