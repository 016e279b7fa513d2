#pragma once

namespace selvaro::cli {

// The exit status of selvaro-catalog, the same for every subcommand.
inline constexpr int ExitDone = 0;
inline constexpr int ExitFailed = 1;        // message on standard error
inline constexpr int ExitProblemsFound = 2; // a check found problems
inline constexpr int ExitUsage = 64;        // a wrong command line (EX_USAGE)

} // namespace selvaro::cli
