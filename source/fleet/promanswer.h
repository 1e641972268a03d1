#ifndef VORKELL_PROMANSWER_H
#define VORKELL_PROMANSWER_H

// The answer of a Prometheus server's instant query (/api/v1/query), read
// with RapidJSON into plain samples:
//   {"status":"success","data":{"resultType":"vector","result":[
//     {"metric":{"instance":"box1:9100",...},"value":[1735690000.123,"0.25"]}]}}
// The values come as strings ("NaN" and "+Inf" among them); a sample whose
// value is no number, or whose parts are not of those types, is skipped.
// An error answer ("status":"error", or an HTTP status outside 2xx) gives
// the server's own words.

#include "source/host/fetcher.h"

#include <string>
#include <utility>
#include <vector>

namespace vk {

struct PromSample {
  std::vector<std::pair<std::string, std::string>> labels;
  double value = 0;
  // The value of a label, or null when the sample has none of that name.
  const std::string *label(const std::string &name) const;
};

struct PromAnswer {
  bool ok = false;
  // Why not: the server's error text, or the fetch's reason.
  std::string error;
  double time = 0; // the evaluation time, seconds since the epoch
  std::vector<PromSample> samples;
};

// An answer from the body the server sent.
PromAnswer parsePromAnswer(const std::string &body);
// An answer from a whole fetch: its failure, or the body read.
PromAnswer promAnswerOf(const FetchResult &result);

} // namespace vk

#endif
