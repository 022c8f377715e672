#pragma once
// The exit statuses of duovex-cli, part of its contract with scripts.

namespace duovex::cli {

inline constexpr int kExitDone = 0;       // the command did its work (pairs found or not)
inline constexpr int kExitError = 1;      // an error, reported on standard error
inline constexpr int kExitUsage = 2;      // the command line was wrong
inline constexpr int kExitStopped = 130;  // Ctrl-C: 128 + SIGINT, as shells report it

}  // namespace duovex::cli
