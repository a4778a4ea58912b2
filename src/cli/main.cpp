// vrnolt-cli: the archive's jobs without windows. Progress goes to stderr,
// results to stdout; exit code 0 success, 1 failure, 2 bad arguments.

#include <cstdio>
#include <cstring>
#include <string>

namespace {

const char* const kUsage =
    "Usage: vrnolt-cli [--data DIR] COMMAND [ARGS]\n"
    "\n"
    "Options:\n"
    "  --help       show this help\n"
    "  --version    show the program version\n";

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  const std::string cmd = argv[1];
  if (cmd == "--help" || cmd == "-h") {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (cmd == "--version") {
    std::printf("vrnolt-cli %s\n", VN_VERSION);
    return 0;
  }
  std::fprintf(stderr, "vrnolt-cli: unknown command '%s'\n\n%s", cmd.c_str(), kUsage);
  return 2;
}
