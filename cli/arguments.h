#pragma once
// The command line of duovex-cli, parsed into one plain struct. Parsing never touches the file
// system: it checks only the shape of the arguments (known options, values that are numbers,
// the operands a command needs), so every problem it finds is a usage error.
//
// The tables of commands and options below are the one description of the command line: the
// parser, the --help texts, the manual page and the shell completion are all made from them,
// so none of them can name an option the others do not know.

#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace duovex::cli {

enum class Command {
  kScan,
  kLoad,
  kOptimizeDb,
  kFingerprint,
  kUndo,
  kDecide,
  kDecisions,
  kImport,
  kVerifyFile,
  kHelp,
  kVersion
};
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
  std::optional<bool> raw_formats;          // RawFormats
  std::optional<bool> raw_jpeg_duplicates;  // RawJpegDuplicates
  std::optional<std::int64_t> threads;
  std::optional<bool> tolerant;
  std::optional<bool> crops;           // TolerantCrops
  std::optional<bool> remote_keepers;  // RemoteKeepers
  std::optional<std::int64_t> resolution_effect;
  bool smaller_file_is_better = false;
  bool smaller_resolution_is_better = false;
  std::optional<std::string> garbage;
  bool erase = false;
  bool trash = false;  // UseSystemTrash for this run
  // The garbage folder's extras.
  bool keep_structure = false;                    // GarbageKeepStructure
  std::optional<std::int64_t> replace_with;       // ReplaceWith: 1 reflink, 2 hardlink, 3 symlink
  bool sidecars = false;                          // MoveSidecars
  std::optional<std::string> sidecar_extensions;  // SidecarExtensions
  bool sidecar_twins = false;                     // SidecarTwins
  bool across_folders = false;                    // AcrossFoldersOnly
};

struct CommandLine {
  Command command = Command::kHelp;
  bool help = false;  // --help after a command: that command's usage
  std::string home;   // empty: the executable's folder
  std::vector<std::string> new_folders;
  std::vector<std::string> scanned_folders;
  std::vector<std::string> excluded_folders;
  std::vector<std::string> protected_folders;  // added to those of the settings file
  bool no_subfolders = false;
  SettingOverrides settings;
  OutputFormat format = OutputFormat::kLines;
  std::optional<std::string> save;
  bool auto_delete = false;
  bool no_remote = false;  // scan: leave the remote records (other machines' pictures) out
  bool dry_run = false;    // --auto-delete prints its plan and removes nothing
  // The keeper rules: a file of rule names, and preferred folders (either turns the rules on).
  std::optional<std::string> keep_rules_file;
  std::vector<std::string> preferred_folders;
  // --only: the verdicts whose pairs are printed and auto deleted (names as VerdictKey gives
  // them); empty: every pair.
  std::vector<std::string> only;
  // --columns: TSV columns after the four of the plain table.
  std::vector<std::string> columns;
  bool yes = false;
  bool quiet = false;
  bool log = false;
  bool all = false;            // undo: every action still restorable; decisions forget: all
  bool not_duplicate = false;  // decide
  bool keep_all = false;       // decide
  bool show_decided = false;   // scan: decided pairs listed too, marked
  // fingerprint --bundle: the bundle to write, the root its paths are relative to, a file
  // listing the files, the shard (index of count), taking up an earlier run, both modes
  std::optional<std::string> bundle;
  std::optional<std::string> root;
  std::optional<std::string> list;
  std::uint32_t shard_index = 0;
  std::uint32_t shard_count = 1;
  bool resume = false;
  bool both_modes = false;
  std::vector<std::string> local_hosts;  // import: hosts whose files are seen here too
  // load: the results file; fingerprint: the images (with --bundle: the folder); decide: the
  // files; decisions: what to do (list, forget, export, import) and its operand; import: the
  // bundles
  std::vector<std::string> files;

  bool HasFolderLists() const {
    return !new_folders.empty() || !scanned_folders.empty() || !excluded_folders.empty();
  }
};

// Which commands accept an option: one bit per command.
enum CommandMask : unsigned {
  kOnScan = 1u << 0,
  kOnLoad = 1u << 1,
  kOnOptimize = 1u << 2,
  kOnFingerprint = 1u << 3,
  kOnUndo = 1u << 4,
  kOnDecide = 1u << 5,
  kOnDecisions = 1u << 6,
  kOnImport = 1u << 7,
  kOnVerifyFile = 1u << 8,
};
// The bit of a command; 0 for kHelp and kVersion.
unsigned MaskOf(Command command);

struct CommandSpec {
  std::string_view name;  // as typed: "optimize-db"
  Command command;
  std::string_view operands;     // "", "FILE" or "FILE..."
  std::string_view summary;      // a few words for the overview
  std::string_view description;  // one paragraph, wrapped where it is shown
  std::string_view notes;        // closing paragraph of the command's help; may be empty
};

struct OptionSpec {
  std::string_view name;        // "--home"
  std::string_view value_name;  // "DIR", "N", "lines|tsv|json"; empty for a switch
  unsigned commands;            // CommandMask bits
  std::string_view help;        // one line of help, wrapped where it is shown
  void (*apply)(CommandLine& line, std::string_view name, std::string_view value);

  bool takes_value() const { return !value_name.empty(); }
  bool AppliesTo(Command command) const { return (commands & MaskOf(command)) != 0; }
};

std::span<const CommandSpec> CommandTable();
std::span<const OptionSpec> OptionTable();

// What a value placeholder of the option table asks for, for the shell completion.
enum class ValueKind { kNone, kFolder, kFile, kNumber, kChoice };
ValueKind KindOf(std::string_view value_name);

// args excludes the program name. Throws UsageError.
CommandLine ParseCommandLine(std::span<const std::string> args);

// The --help text of a command (kHelp: the overview), made from the tables.
std::string UsageText(Command command);
// The name a command is typed as ("scan", "optimize-db", ...).
const char* CommandName(Command command);

// The one-line description of the program, shared by the overview and the manual page.
inline constexpr std::string_view kProgramSummary = "Finds duplicate and visually similar images.";
// The exit statuses, shared by every command's help and the manual page.
inline constexpr std::string_view kExitStatusText =
    "Exit status: 0 done, 1 error, 2 usage error, 130 stopped by Ctrl-C.";

}  // namespace duovex::cli
