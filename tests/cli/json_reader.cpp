/*
 * Parses JSON text by recursive descent into JsonValue trees and converts number text on demand.
 * ParseJson runs a Reader over the whole text; Value looks at the next character and hands over to
 * the method for that kind, and Array and Object call Value again for their contents. The methods
 * share one position that only moves forward, and the first error throws. Numbers stay text until
 * Integer or Float is called.
 */
#include "tests/cli/json_reader.h"

#include <charconv>
#include <stdexcept>

namespace duovex::test {
namespace {

class Reader {
 public:
  // Keeps a view, not a copy, so the text must outlive the reader; the values it returns own their
  // strings.
  explicit Reader(std::string_view text) : text_(text) {}

  JsonValue Document() {
    JsonValue value = Value();
    SkipSpace();
    if (pos_ != text_.size()) Fail("text after the value");
    return value;
  }

 private:
  [[noreturn]] void Fail(const std::string& what) const {
    throw std::runtime_error("JSON: " + what + " at " + std::to_string(pos_));
  }
  void SkipSpace() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\t')) {
      ++pos_;
    }
  }
  // Skips white space first and throws at the end of the text, so after a successful Peek the
  // position is on a real character.
  char Peek() {
    SkipSpace();
    if (pos_ >= text_.size()) Fail("unexpected end");
    return text_[pos_];
  }
  void Expect(char c) {
    if (Peek() != c) Fail(std::string("expected ") + c);
    ++pos_;
  }
  // The position moves only on a match, so a failed try leaves it in place for the next word.
  bool Literal(std::string_view word) {
    if (text_.substr(pos_, word.size()) != word) return false;
    pos_ += word.size();
    return true;
  }

  JsonValue Value() {
    const char c = Peek();
    if (c == '{') return Object();
    if (c == '[') return Array();
    if (c == '"') {
      JsonValue value;
      // Numbers and strings are both held as std::string, so the alternative has to be chosen by
      // its index: 3 for strings, 2 for numbers.
      value.value.emplace<3>(String());
      return value;
    }
    if (Literal("null")) return JsonValue{nullptr};
    if (Literal("true")) return JsonValue{true};
    if (Literal("false")) return JsonValue{false};
    // Whatever is left must be a number; a stray letter fails there with "digits expected".
    return Number();
  }

  JsonValue Number() {
    const std::size_t start = pos_;
    // Safe to index without a check because Value has just peeked at this character.
    if (text_[pos_] == '-') ++pos_;
    const auto digits = [&] {
      const std::size_t from = pos_;
      while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9') ++pos_;
      // At least one digit is needed in each place, so "-", "1." and "2e" all fail.
      if (pos_ == from) Fail("digits expected");
    };
    digits();
    if (pos_ < text_.size() && text_[pos_] == '.') {
      ++pos_;
      digits();
    }
    if (pos_ < text_.size() && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < text_.size() && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
      digits();
    }
    JsonValue value;
    value.value.emplace<2>(text_.substr(start, pos_ - start));
    return value;
  }

  unsigned Hex4() {
    if (pos_ + 4 > text_.size()) Fail("short \\u escape");
    unsigned code = 0;
    // from_chars takes neither a "0x" prefix nor, for an unsigned type, a minus sign. It would
    // stop early at "12g4", which the check of the end pointer catches.
    const auto [end, error] =
        std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16);
    if (error != std::errc() || end != text_.data() + pos_ + 4) Fail("bad \\u escape");
    pos_ += 4;
    return code;
  }

  // The lead byte carries the top bits and each following byte six more. U+00E9 gives 0xC0 | 3 and
  // 0x80 | 0x29, the bytes C3 A9.
  static void PutUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
      out += static_cast<char>(code);
    } else if (code < 0x800) {
      out += static_cast<char>(0xC0 | (code >> 6));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      out += static_cast<char>(0xE0 | (code >> 12));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (code >> 18));
      out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code & 0x3F));
    }
  }

  std::string String() {
    // White space is skipped before the opening quote only; after it the characters are read
    // directly, so spaces inside the string survive.
    Expect('"');
    std::string out;
    while (true) {
      if (pos_ >= text_.size()) Fail("unterminated string");
      const char c = text_[pos_++];
      if (c == '"') return out;
      // Where char is signed, bytes of UTF-8 sequences are negative and would pass for control
      // characters without the cast.
      if (static_cast<unsigned char>(c) < 0x20) Fail("raw control character");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= text_.size()) Fail("unterminated escape");
      const char e = text_[pos_++];
      switch (e) {
        case '"': out += '"'; break;
        case '\\': out += '\\'; break;
        case '/': out += '/'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'u': {
          const unsigned code = Hex4();
          if (code >= 0xDC80 && code <= 0xDCFF) {
            out += static_cast<char>(code - 0xDC00);  // an escaped raw byte
          } else if (code >= 0xD800 && code <= 0xDBFF && text_.substr(pos_, 2) == "\\u") {
            pos_ += 2;
            const unsigned low = Hex4();
            PutUtf8(out, 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00));
          } else {
            PutUtf8(out, code);
          }
          break;
        }
        default: Fail("unknown escape");
      }
    }
  }

  JsonValue Array() {
    Expect('[');
    auto array = std::make_shared<JsonArray>();
    if (Peek() == ']') {
      ++pos_;
    } else {
      while (true) {
        // After a comma a value is required, so "[1,]" fails at the bracket.
        array->push_back(Value());
        if (Peek() == ']') {
          ++pos_;
          break;
        }
        Expect(',');
      }
    }
    JsonValue value;
    value.value = array;
    return value;
  }

  JsonValue Object() {
    Expect('{');
    auto object = std::make_shared<JsonObject>();
    if (Peek() == '}') {
      ++pos_;
    } else {
      while (true) {
        if (Peek() != '"') Fail("key expected");
        std::string key = String();
        Expect(':');
        // emplace would silently keep the first of two equal keys, so a repeat is turned into an
        // error.
        if (!object->emplace(key, Value()).second) Fail("repeated key " + key);
        if (Peek() == '}') {
          ++pos_;
          break;
        }
        Expect(',');
      }
    }
    JsonValue value;
    value.value = object;
    return value;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

}  // namespace

// Accepts plain integers in range: "1.0" and "1e3" stop before the end of the text and throw, as
// does a number too large for long long. A value that is not a number throws
// std::bad_variant_access.
long long JsonValue::Integer() const {
  const std::string& text = NumberText();
  long long number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error("not an integer: " + text);
  }
  return number;
}

// Reads straight into a float; going through double could round twice and miss the exact bits.
float JsonValue::Float() const {
  const std::string& text = NumberText();
  float number = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) {
    throw std::runtime_error("not a float: " + text);
  }
  return number;
}

JsonValue ParseJson(std::string_view text) { return Reader(text).Document(); }

}  // namespace duovex::test
