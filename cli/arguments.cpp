#include "cli/arguments.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>

namespace duovex::cli {
namespace {

// Which commands accept an option.
enum CommandMask : unsigned {
  kOnScan = 1u << 0,
  kOnLoad = 1u << 1,
  kOnOptimize = 1u << 2,
  kOnFingerprint = 1u << 3,
};

unsigned MaskOf(Command command) {
  switch (command) {
    case Command::kScan: return kOnScan;
    case Command::kLoad: return kOnLoad;
    case Command::kOptimizeDb: return kOnOptimize;
    case Command::kFingerprint: return kOnFingerprint;
    default: return 0;
  }
}

// Decimal integers only, with an optional sign; a value beyond 64 bits is pinned to the nearest
// limit so that the settings corrections still see which side it lies on.
std::int64_t ParseInteger(std::string_view option, std::string_view text) {
  std::string_view digits = text;
  const bool negative = !digits.empty() && digits.front() == '-';
  if (!digits.empty() && (digits.front() == '+' || negative)) digits.remove_prefix(1);
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos) {
    throw UsageError(std::string(option) + " needs a whole number, not '" + std::string(text) +
                     "'");
  }
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), magnitude);
  constexpr std::uint64_t kLimit = std::numeric_limits<std::int64_t>::max();
  if (error != std::errc() || magnitude > kLimit) {
    return negative ? std::numeric_limits<std::int64_t>::min() : kLimit;
  }
  const auto value = static_cast<std::int64_t>(magnitude);
  return negative ? -value : value;
}

// A decimal number with '.' or ',' as the separator, like the settings file accepts.
double ParseDecimal(std::string_view option, std::string_view text) {
  std::string plain(text);
  for (char& c : plain) {
    if (c == ',') c = '.';
  }
  const bool plain_digits =
      !plain.empty() && plain.find_first_not_of("0123456789.+-eE") == std::string::npos;
  std::string_view number = plain;
  if (!number.empty() && number.front() == '+') number.remove_prefix(1);
  const bool signed_twice =
      !number.empty() && (number.front() == '+' || number.front() == '-') && plain.front() == '+';
  double value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  if (!plain_digits || signed_twice || error != std::errc() ||
      end != number.data() + number.size() || !std::isfinite(value)) {
    throw UsageError(std::string(option) + " needs a number, not '" + std::string(text) + "'");
  }
  return value;
}

OutputFormat ParseFormat(std::string_view text) {
  if (text == "lines") return OutputFormat::kLines;
  if (text == "tsv") return OutputFormat::kTsv;
  if (text == "json") return OutputFormat::kJson;
  throw UsageError("--format must be lines, tsv or json, not '" + std::string(text) + "'");
}

struct OptionSpec {
  std::string_view name;
  bool takes_value;
  unsigned commands;
  void (*apply)(CommandLine& line, std::string_view name, std::string_view value);
};

constexpr unsigned kOnHome = kOnScan | kOnLoad | kOnOptimize;
constexpr unsigned kOnRating = kOnScan | kOnLoad;

// clang-format off
constexpr OptionSpec kOptions[] = {
    {"--home", true, kOnHome,
     [](CommandLine& l, std::string_view, std::string_view v) { l.home = v; }},
    {"--new", true, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view v) { l.new_folders.emplace_back(v); }},
    {"--scanned", true, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view v) { l.scanned_folders.emplace_back(v); }},
    {"--exclude", true, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view v) { l.excluded_folders.emplace_back(v); }},
    {"--no-subfolders", false, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view) { l.no_subfolders = true; }},
    {"--difference", true, kOnScan,
     [](CommandLine& l, std::string_view n, std::string_view v) { l.settings.difference = ParseInteger(n, v); }},
    {"--hwmlp", true, kOnScan,
     [](CommandLine& l, std::string_view n, std::string_view v) { l.settings.hwmlp = ParseDecimal(n, v); }},
    {"--cut-fields", false, kOnScan | kOnFingerprint,
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.cut_fields = true; }},
    {"--no-cut-fields", false, kOnScan | kOnFingerprint,
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.cut_fields = false; }},
    {"--extra-formats", false, kOnScan | kOnFingerprint,
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.extra_formats = true; }},
    {"--no-extra-formats", false, kOnScan | kOnFingerprint,
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.extra_formats = false; }},
    {"--resolution-effect", true, kOnRating,
     [](CommandLine& l, std::string_view n, std::string_view v) { l.settings.resolution_effect = ParseInteger(n, v); }},
    {"--smaller-file-is-better", false, kOnRating,
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.smaller_file_is_better = true; }},
    {"--smaller-resolution-is-better", false, kOnRating,
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.smaller_resolution_is_better = true; }},
    {"--format", true, kOnRating,
     [](CommandLine& l, std::string_view, std::string_view v) { l.format = ParseFormat(v); }},
    {"--save", true, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view v) { l.save = std::string(v); }},
    {"--auto-delete", false, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view) { l.auto_delete = true; }},
    {"--yes", false, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view) { l.yes = true; }},
    {"--garbage", true, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view v) { l.settings.garbage = std::string(v); }},
    {"--erase", false, kOnScan,
     [](CommandLine& l, std::string_view, std::string_view) { l.settings.erase = true; }},
    {"--quiet", false, kOnHome,
     [](CommandLine& l, std::string_view, std::string_view) { l.quiet = true; }},
    {"--log", false, kOnHome,
     [](CommandLine& l, std::string_view, std::string_view) { l.log = true; }},
};
// clang-format on

const OptionSpec* FindOption(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

struct CommandEntry {
  std::string_view name;
  Command command;
};
constexpr CommandEntry kCommands[] = {
    {"scan", Command::kScan},
    {"load", Command::kLoad},
    {"optimize-db", Command::kOptimizeDb},
    {"fingerprint", Command::kFingerprint},
};

void CheckOperands(const CommandLine& line) {
  const std::string name = CommandName(line.command);
  switch (line.command) {
    case Command::kLoad:
      if (line.files.size() != 1) throw UsageError("load needs exactly one results file");
      break;
    case Command::kFingerprint:
      if (line.files.empty()) throw UsageError("fingerprint needs at least one image file");
      break;
    default:
      if (!line.files.empty()) {
        throw UsageError(name + " takes no operand, found '" + line.files.front() + "'");
      }
  }
  if (line.command == Command::kScan) {
    // Refusing before anything runs is the only way to be sure nothing changes.
    if (line.auto_delete && !line.yes) {
      throw UsageError("--auto-delete removes files: add --yes to confirm");
    }
    if (line.yes && !line.auto_delete) throw UsageError("--yes only confirms --auto-delete");
    if (line.settings.garbage && line.settings.erase) {
      throw UsageError("--garbage and --erase exclude each other");
    }
    if ((line.settings.garbage || line.settings.erase) && !line.auto_delete) {
      throw UsageError("--garbage and --erase only apply to --auto-delete");
    }
  }
}

}  // namespace

const char* CommandName(Command command) {
  switch (command) {
    case Command::kScan: return "scan";
    case Command::kLoad: return "load";
    case Command::kOptimizeDb: return "optimize-db";
    case Command::kFingerprint: return "fingerprint";
    case Command::kVersion: return "--version";
    case Command::kHelp: break;
  }
  return "--help";
}

CommandLine ParseCommandLine(std::span<const std::string> args) {
  CommandLine line;
  if (args.empty()) throw UsageError("no command given");
  const std::string_view first = args.front();
  if (first == "--help" || first == "-h") {
    if (args.size() > 1) throw UsageError("--help takes nothing after it");
    return line;
  }
  if (first == "--version") {
    if (args.size() > 1) throw UsageError("--version takes nothing after it");
    line.command = Command::kVersion;
    return line;
  }
  bool known = false;
  for (const CommandEntry& entry : kCommands) {
    if (entry.name == first) {
      line.command = entry.command;
      known = true;
    }
  }
  if (!known) throw UsageError("unknown command '" + std::string(first) + "'");

  bool options_ended = false;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (options_ended || arg.size() < 2 || arg.front() != '-') {
      line.files.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      options_ended = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      line.help = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    const OptionSpec* spec = FindOption(name);
    if (spec == nullptr) throw UsageError("unknown option '" + std::string(name) + "'");
    if ((spec->commands & MaskOf(line.command)) == 0) {
      throw UsageError(std::string(name) + " does not apply to " + CommandName(line.command));
    }
    std::string_view value;
    if (spec->takes_value) {
      if (equals != std::string_view::npos) {
        value = arg.substr(equals + 1);
      } else if (i + 1 < args.size()) {
        value = args[++i];
      } else {
        throw UsageError(std::string(name) + " needs a value");
      }
      if (value.empty()) throw UsageError(std::string(name) + " needs a value");
    } else if (equals != std::string_view::npos) {
      throw UsageError(std::string(name) + " takes no value");
    }
    spec->apply(line, name, value);
  }
  if (!line.help) CheckOperands(line);
  return line;
}

}  // namespace duovex::cli
