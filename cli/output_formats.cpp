#include "cli/output_formats.h"

#include <charconv>

#include "cli/json_writer.h"
#include "core/error.h"
#include "core/tab_field.h"
#include "core/tolerance.h"

namespace duovex::cli {
namespace {

void CheckPairs(const WorkingSets& sets) {
  const auto files = static_cast<std::int64_t>(sets.files.size());
  const auto records = static_cast<std::int64_t>(sets.fingerprints.size());
  for (std::size_t k = 0; k < sets.pairs.size(); ++k) {
    for (const std::int32_t index : {sets.pairs[k].first, sets.pairs[k].second}) {
      if (index < 0 || index >= files || index >= records) {
        throw Error("Pair " + std::to_string(k) + " names file " + std::to_string(index) +
                    " of a run with " + std::to_string(files) + " files");
      }
    }
  }
}

void AppendFloat(std::string& out, float value) {
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, value);
  out.append(text, result.ptr);
}

std::string FormatLines(const std::vector<std::string>& list_lines) {
  std::string out;
  for (const std::string& line : list_lines) {
    out += line;
    out += '\n';
  }
  return out;
}

// The name of the decision covering a pair, as the decisions file writes it; null for none.
const char* DecidedName(std::uint8_t decided) {
  switch (decided) {
    case kDecidedNotDuplicate: return "not-duplicate";
    case kDecidedKeepAll: return "keep-all";
    default: return nullptr;
  }
}

std::string FormatTsv(const WorkingSets& sets, bool with_decided) {
  std::string out;
  for (const PairEntry& pair : sets.pairs) {
    const WorkingFile& first = sets.files[pair.first];
    const WorkingFile& second = sets.files[pair.second];
    out += TsvField(first.path);
    out += '\t';
    out += TsvField(second.path);
    out += '\t';
    AppendFloat(out, first.Rating());
    out += '\t';
    AppendFloat(out, second.Rating());
    if (with_decided) {
      const char* decided = DecidedName(pair.decided);
      out += '\t';
      out += decided != nullptr ? decided : "-";
    }
    out += '\n';
  }
  return out;
}

void AppendJsonFile(std::string& out, const WorkingSets& sets, std::int32_t index) {
  const FingerprintRecord& record = *sets.fingerprints[index];
  out += '{';
  AppendJsonKey(out, "path");
  AppendJsonString(out, sets.files[index].path);
  out += ',';
  AppendJsonKey(out, "width");
  AppendJsonInteger(out, record.Width);
  out += ',';
  AppendJsonKey(out, "height");
  AppendJsonInteger(out, record.Height);
  out += ',';
  AppendJsonKey(out, "size");
  AppendJsonInteger(out, record.FileSize);
  out += ',';
  AppendJsonKey(out, "rating");
  AppendJsonFloat(out, sets.files[index].Rating());
  out += '}';
}

// The tolerances a pair needed, as an array of their names: empty for a pair the default test
// found.
void AppendJsonTolerance(std::string& out, std::uint8_t flags) {
  out += '[';
  bool first = true;
  for (const ToleranceFlag flag : kToleranceFlags) {
    if ((flags & flag) == 0) continue;
    if (!first) out += ',';
    first = false;
    AppendJsonString(out, ToleranceName(flag));
  }
  out += ']';
}

std::string FormatJson(const WorkingSets& sets, bool with_tolerance, bool with_decided) {
  std::string out = "{";
  AppendJsonKey(out, "files");
  AppendJsonInteger(out, static_cast<std::int64_t>(sets.files.size()));
  out += ',';
  AppendJsonKey(out, "pairs");
  out += '[';
  for (std::size_t k = 0; k < sets.pairs.size(); ++k) {
    if (k > 0) out += ',';
    out += '{';
    AppendJsonKey(out, "first");
    AppendJsonFile(out, sets, sets.pairs[k].first);
    out += ',';
    AppendJsonKey(out, "second");
    AppendJsonFile(out, sets, sets.pairs[k].second);
    if (with_tolerance) {
      out += ',';
      AppendJsonKey(out, "tolerance");
      AppendJsonTolerance(out, sets.pairs[k].tolerance);
    }
    if (with_decided) {
      out += ',';
      AppendJsonKey(out, "decided");
      const char* decided = DecidedName(sets.pairs[k].decided);
      if (decided != nullptr) {
        AppendJsonString(out, decided);
      } else {
        out += "null";
      }
    }
    out += '}';
  }
  out += "]}\n";
  return out;
}

}  // namespace

std::string TsvField(const std::string& path) { return EscapeTabField(path); }

std::string FormatResults(OutputFormat format, const WorkingSets& sets, bool with_tolerance,
                          bool with_decided) {
  CheckPairs(sets);
  switch (format) {
    case OutputFormat::kTsv: return FormatTsv(sets, with_decided);
    case OutputFormat::kJson: return FormatJson(sets, with_tolerance, with_decided);
    case OutputFormat::kLines: break;
  }
  return FormatLines(sets.rows.Texts());
}

}  // namespace duovex::cli
