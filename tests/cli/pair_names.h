#pragma once
// The pairs of a scan's JSON output by name: "a and b", the two file names in name order, so a
// test does not depend on which side the better file is on.

#include <map>
#include <string>

#include "tests/cli/json_reader.h"

namespace duovex::test {

inline std::string NameOf(const std::string& path) { return path.substr(path.rfind('/') + 1); }

inline std::string PairName(const JsonValue& pair) {
  std::string a = NameOf(pair["first"]["path"].String());
  std::string b = NameOf(pair["second"]["path"].String());
  if (b < a) std::swap(a, b);
  return a + " and " + b;
}

// Pair name -> the pair's JSON object, from the whole output of `scan --format json`.
inline std::map<std::string, JsonValue> PairsByName(const std::string& json_output) {
  std::map<std::string, JsonValue> pairs;
  const JsonValue json = ParseJson(json_output);
  for (const JsonValue& pair : json["pairs"].Array()) pairs.emplace(PairName(pair), pair);
  return pairs;
}

}  // namespace duovex::test
