#pragma once
// A small strict JSON reader, so the tests check what any JSON consumer would see.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace duovex::test {

struct JsonValue;
using JsonArray = std::vector<JsonValue>;
using JsonObject = std::map<std::string, JsonValue>;

struct JsonValue {
  // null, boolean, number (kept as its text so floats can be read back exactly), string,
  // array, object.
  std::variant<std::nullptr_t, bool, std::string, std::string, std::shared_ptr<JsonArray>,
               std::shared_ptr<JsonObject>>
      value;

  bool IsNumber() const { return value.index() == 2; }
  const std::string& NumberText() const { return std::get<2>(value); }
  long long Integer() const;
  float Float() const;
  const std::string& String() const { return std::get<3>(value); }
  const JsonArray& Array() const { return *std::get<4>(value); }
  const JsonObject& Object() const { return *std::get<5>(value); }
  const JsonValue& operator[](const std::string& key) const { return Object().at(key); }
  bool Has(const std::string& key) const { return Object().count(key) != 0; }
};

// Throws std::runtime_error on anything that is not exactly one JSON value (with white space
// around it). \uXXXX escapes are turned into UTF-8; a lone \udc80..\udcff gives back its byte.
JsonValue ParseJson(std::string_view text);

}  // namespace duovex::test
