#pragma once
// Commands of vrnolt-cli. Each command lives in a file of its own and
// registers itself with a static CommandRegistration; main() dispatches by
// name.

#include <functional>
#include <string>
#include <vector>

namespace vn::cli {

/// Exit codes of every command.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kBadArguments = 2;

/// What every command gets: its own arguments and the global options.
struct Invocation {
  std::vector<std::string> args;  // after the command name
  std::string dataRoot;           // from --data, $VARNOLT_HOME or the default
  bool yes = false;               // --yes: questions answer Yes instead of their default
};

struct Command {
  std::string name;
  std::string synopsis;  // one line for the help text
  std::function<int(const Invocation&)> run;
  std::string usage;  // "usage: vrnolt-cli NAME ..." lines, shown by NAME --help
};

/// Registers a command; used through a static CommandRegistration.
void registerCommand(Command c);
const std::vector<Command>& commands();

struct CommandRegistration {
  explicit CommandRegistration(Command c) { registerCommand(std::move(c)); }
};

/// The data root when none is given: $VARNOLT_HOME, else
/// $XDG_DATA_HOME/varnolt, else ~/.local/share/varnolt.
std::string defaultDataRoot();

}  // namespace vn::cli
