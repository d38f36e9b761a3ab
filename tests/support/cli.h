// Runs vodeza-cli (the path the build gives as VODEZA_CLI) from a test.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace vodeza::testing {

inline std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

// The exit status of `vodeza-cli ARGUMENTS`, its standard output dropped and
// its standard error written to `errors`; `environment` (NAME=VALUE ...) is
// added to its environment.
inline int RunCli(const std::string& arguments, const std::filesystem::path& errors = "/dev/null",
                  const std::string& environment = "") {
  const std::string command = (environment.empty() ? "" : "env " + environment + " ") +
                              Quoted(VODEZA_CLI) + " " + arguments + " >/dev/null 2>" +
                              Quoted(errors);
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace vodeza::testing
