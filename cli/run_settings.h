#pragma once
// Turns the command line's folder and setting options into the application's folder lists and
// settings for one run.

#include <string>

#include "app/application.h"
#include "cli/arguments.h"

namespace duovex::cli {

// Sets the overridden settings, then applies the settings file's corrections to them, so that
// --difference 500 runs with 200 as Options.ini's Difference=500 would. Values beyond 32 bits
// are first pinned to the 32-bit range. Throws Error when --garbage names no existing folder.
void ApplySettingOverrides(const SettingOverrides& overrides, Settings& settings);

// With folder options: the three lists hold exactly the given folders (checked unless
// --no-subfolders). Without: the lists stored in Data/Options.ini. The protected folders are
// always those stored, and the --protect folders (with their subfolders) besides. Throws Error when
// a given folder does not exist or is not a folder, before anything is scanned.
void SetFolderLists(const CommandLine& line, Application& app);

// The keeper rules of the run: the preferred folders stored in Data/Options.ini, or the --prefer
// ones instead; the rules of Options.ini, or those of --keep-rules. --prefer or --keep-rules turn
// the rules on. Throws Error naming an unknown rule, a preferred folder that does not exist or
// a rules file that cannot be read, before anything is scanned or removed.
void SetKeeperRules(const CommandLine& line, Application& app);

// An absolute, normalised folder path without a trailing separator ("/" stays "/"), the form
// the folder lists hold. Throws Error when it names nothing, or something else than a folder.
std::string ExistingFolder(const std::string& folder);

}  // namespace duovex::cli
