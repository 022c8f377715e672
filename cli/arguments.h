#pragma once
// The command line of duovex-cli, parsed into one plain struct. Parsing never touches the file
// system: it checks only the shape of the arguments (known options, values that are numbers,
// the operands a command needs), so every problem it finds is a usage error.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace duovex::cli {

enum class Command { kScan, kLoad, kOptimizeDb, kFingerprint, kHelp, kVersion };
enum class OutputFormat { kLines, kTsv, kJson };

// A usage error: the text says what is wrong, in one line.
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Settings for this run only; unset fields keep the value of the settings file. Integers are
// kept wide so that a value beyond 32 bits is still corrected like the settings file's.
struct SettingOverrides {
  std::optional<std::int64_t> difference;
  std::optional<double> hwmlp;
  std::optional<bool> cut_fields;
  std::optional<bool> extra_formats;
  std::optional<std::int64_t> resolution_effect;
  bool smaller_file_is_better = false;
  bool smaller_resolution_is_better = false;
  std::optional<std::string> garbage;
  bool erase = false;
};

struct CommandLine {
  Command command = Command::kHelp;
  bool help = false;  // --help after a command: that command's usage
  std::string home;   // empty: the executable's folder
  std::vector<std::string> new_folders;
  std::vector<std::string> scanned_folders;
  std::vector<std::string> excluded_folders;
  bool no_subfolders = false;
  SettingOverrides settings;
  OutputFormat format = OutputFormat::kLines;
  std::optional<std::string> save;
  bool auto_delete = false;
  bool yes = false;
  bool quiet = false;
  bool log = false;
  std::vector<std::string> files;  // load: the results file; fingerprint: the images

  bool HasFolderLists() const {
    return !new_folders.empty() || !scanned_folders.empty() || !excluded_folders.empty();
  }
};

// args excludes the program name. Throws UsageError.
CommandLine ParseCommandLine(std::span<const std::string> args);

// The --help text of a command (kHelp: the overview).
std::string UsageText(Command command);
// The name a command is typed as ("scan", "optimize-db", ...).
const char* CommandName(Command command);

}  // namespace duovex::cli
