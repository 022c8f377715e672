#pragma once
// What the decide and decisions commands share: the Data folder they work in, and how the
// decisions file's warnings reach the terminal.

#include <string>
#include <vector>

#include "cli/arguments.h"

namespace duovex {
class Application;
class ProgressLine;
}  // namespace duovex

namespace duovex::cli {

// The Data folder of --home (app/data_home.h), created as a session's start would.
std::string DecisionsDataFolder(const CommandLine& line);
// Each on standard error, after the program's name.
void ReportDecisionWarnings(const std::vector<std::string>& warnings);
// After a scan or a load: the decisions file's warnings, and how many pairs the decisions hid
// (said only when some were, so a list without decisions prints as before).
void ReportRunDecisions(const Application& app, ProgressLine& progress);

}  // namespace duovex::cli
