// vrnolt-cli: the archive's jobs without windows. Progress goes to stderr,
// results to stdout; exit code 0 success, 1 failure, 2 bad arguments.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command.h"
#include "base/user_channel.h"

namespace vn::cli {

namespace {
std::vector<Command>& registry() {
  static std::vector<Command> r;
  return r;
}
}  // namespace

void registerCommand(Command c) { registry().push_back(std::move(c)); }
const std::vector<Command>& commands() { return registry(); }

std::string defaultDataRoot() {
  if (const char* v = std::getenv("VARNOLT_HOME"); v && *v) return v;
  if (const char* x = std::getenv("XDG_DATA_HOME"); x && *x) return std::string(x) + "/varnolt";
  const char* home = std::getenv("HOME");
  return std::string(home ? home : ".") + "/.local/share/varnolt";
}

}  // namespace vn::cli

namespace {

void printUsage(std::FILE* out) {
  std::fputs(
      "Usage: vrnolt-cli [--data DIR] [--yes] COMMAND [ARGS]\n"
      "\n"
      "Options:\n"
      "  --data DIR   the archive's data root (default: $VARNOLT_HOME or ~/.local/share/varnolt);\n"
      "               postgresql://USER@HOST[:PORT]/DB keeps the archive on that PostgreSQL server\n"
      "  --yes        answer questions with Yes instead of their default\n"
      "  --help       show this help\n"
      "  --version    show the program version\n"
      "\n"
      "Commands:\n",
      out);
  for (const auto& c : vn::cli::commands()) std::fprintf(out, "  %-12s %s\n", c.name.c_str(), c.synopsis.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  vn::cli::Invocation inv;
  inv.dataRoot = vn::cli::defaultDataRoot();
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      printUsage(stdout);
      return vn::cli::kOk;
    }
    if (a == "--version") {
      std::printf("vrnolt-cli %s\n", VN_VERSION);
      return vn::cli::kOk;
    }
    if (a == "--yes") {
      inv.yes = true;
    } else if (a == "--data") {
      if (++i >= argc) {
        std::fputs("vrnolt-cli: --data needs a directory\n", stderr);
        return vn::cli::kBadArguments;
      }
      inv.dataRoot = argv[i];
    } else {
      break;
    }
  }
  if (i >= argc) {
    printUsage(stderr);
    return vn::cli::kBadArguments;
  }
  const std::string name = argv[i];
  for (const auto& c : vn::cli::commands()) {
    if (c.name != name) continue;
    inv.args.assign(argv + i + 1, argv + argc);
    if (!inv.args.empty() && (inv.args[0] == "--help" || inv.args[0] == "-h")) {
      std::printf("%s\n%s\n", c.usage.empty() ? ("usage: vrnolt-cli " + c.name + "\n").c_str() : c.usage.c_str(),
                  c.synopsis.c_str());
      return vn::cli::kOk;
    }
    try {
      return c.run(inv);
    } catch (const vn::Halt& h) {
      return vn::cli::kFailed;  // the halt message has been shown already
    }
  }
  std::fprintf(stderr, "vrnolt-cli: unknown command '%s'\n\n", name.c_str());
  printUsage(stderr);
  return vn::cli::kBadArguments;
}
