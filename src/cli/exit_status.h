// The exit statuses of ustconv.
#pragma once

namespace ustconv {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;  // a conversion failed, or a file could not be read
inline constexpr int kExitUsage = 2;    // the command line itself is wrong

}  // namespace ustconv
