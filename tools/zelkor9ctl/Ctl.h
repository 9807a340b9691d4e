#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace zelkor9 {

// The command-line companion of the program. `args` are the arguments after the program
// name. Writes results to `out` and diagnostics to `err`; returns the process exit code:
// 0 success, 1 the command failed, 2 a usage error.
int RunCtl(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace zelkor9
