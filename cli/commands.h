#pragma once
// The commands of duovex-cli. Each returns its exit status (cli/exit_status.h); an engine
// error that ends a command escapes as duovex::Error for main to report.

#include "cli/arguments.h"

namespace duovex::cli {

int RunScan(const CommandLine& line);
int RunLoad(const CommandLine& line);
int RunOptimizeDb(const CommandLine& line);
int RunFingerprint(const CommandLine& line);
int RunUndo(const CommandLine& line);
int RunDecide(const CommandLine& line);
int RunDecisions(const CommandLine& line);
int RunImport(const CommandLine& line);
int RunVerifyFile(const CommandLine& line);

}  // namespace duovex::cli
