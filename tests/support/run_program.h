#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvanor::testing {

/// What a finished program left behind.
struct ProgramResult {
  int status = -1;       ///< exit status, or -1 when it did not exit normally
  std::string out;       ///< standard output
  std::string err;       ///< standard error
  long max_rss_kib = 0;  ///< its peak memory
};

/// Runs a program with arguments (no shell) and waits for it. env sets
/// variables (an empty optional unsets one); the rest of the environment is
/// inherited. cwd, when not empty, is the folder it runs in.
ProgramResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::optional<std::string>>& env = {},
                         const std::string& cwd = "");

}  // namespace kelvanor::testing
