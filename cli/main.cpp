// duovex-cli: the headless front end on the same engine as the desktop program.

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "cli/arguments.h"
#include "cli/commands.h"
#include "cli/exit_status.h"
#include "core/error.h"

namespace {

using duovex::cli::Command;
using duovex::cli::CommandLine;

int Dispatch(const CommandLine& line) {
  namespace cli = duovex::cli;
  // Tested before help, so a version command that also carries the help flag prints the version.
  if (line.command == Command::kVersion) {
    std::printf("duovex-cli %s\n", DUOVEX_VERSION);
    return cli::kExitDone;
  }
  // The help flag beside a command prints that command's usage, and the command itself does not
  // run.
  if (line.command == Command::kHelp || line.help) {
    std::fputs(cli::UsageText(line.command).c_str(), stdout);
    return cli::kExitDone;
  }
  switch (line.command) {
    case Command::kScan: return cli::RunScan(line);
    case Command::kLoad: return cli::RunLoad(line);
    case Command::kOptimizeDb: return cli::RunOptimizeDb(line);
    case Command::kFingerprint: return cli::RunFingerprint(line);
    case Command::kUndo: return cli::RunUndo(line);
    case Command::kDecide: return cli::RunDecide(line);
    case Command::kDecisions: return cli::RunDecisions(line);
    case Command::kImport: return cli::RunImport(line);
    case Command::kVerifyFile: return cli::RunVerifyFile(line);
    // Version and help have returned above, so this takes only a command without a case of its
    // own.
    default: return cli::kExitUsage;
  }
}

void ReportError(const char* text) { std::fprintf(stderr, "duovex-cli: %s\n", text); }

}  // namespace

int main(int argc, char** argv) {
  namespace cli = duovex::cli;
  // Skips the program name: argc 3 gives two arguments. With argc 0 both ends are argv and the
  // list is empty.
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  CommandLine line;
  // Parsing has its own try block because a usage error has its own exit status and a hint about
  // --help.
  try {
    line = cli::ParseCommandLine(args);
  } catch (const cli::UsageError& error) {
    std::fprintf(stderr, "duovex-cli: %s (see duovex-cli --help)\n", error.what());
    return cli::kExitUsage;
  }
  try {
    return Dispatch(line);
  } catch (const duovex::Cancelled&) {
    // A stopped run prints no error; only the exit status tells.
    return cli::kExitStopped;
  } catch (const duovex::Error& error) {
    ReportError(error.what());
  } catch (const std::bad_alloc&) {
    // Must stay ahead of std::exception, its base class, or this text would never be used.
    ReportError("Out of memory.");
  } catch (const std::exception& error) {
    // The standard library's own failures (file system queries and the like).
    ReportError(error.what());
  }
  return cli::kExitError;
}
