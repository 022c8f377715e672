#pragma once
// Runs the real duovex-cli binary and collects what it printed and how it ended.

#include <functional>
#include <string>
#include <vector>

namespace duovex::test {

struct CliResult {
  int exit_code = -1;  // 128 + the signal when it was killed by one
  std::string out;
  std::string err;
};

struct CliRun {
  std::vector<std::string> args;  // without the program name
  // Standard error on a pseudo-terminal, so that the program draws its progress line.
  bool stderr_on_terminal = false;
  // Asked with all of standard error so far each time more arrives; the first true sends
  // SIGINT to the program.
  std::function<bool(const std::string& err)> interrupt_when;
  // File permissions bind the program even when the tests run as root.
  bool permission_checks_apply = false;
};

CliResult RunCli(const CliRun& run);
CliResult RunCli(std::vector<std::string> args);

}  // namespace duovex::test
