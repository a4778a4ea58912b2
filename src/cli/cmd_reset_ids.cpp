// vrnolt-cli reset-ids: sets the identifier generator above the highest
// identifier in use in any database.

#include <cstdio>

#include "cli/cli_channel.h"
#include "store/catalogue/catalogue.h"

namespace vn::cli {

namespace {

int run(const Invocation& inv) {
  if (!inv.args.empty()) {
    std::fputs("vrnolt-cli: reset-ids takes no arguments\n", stderr);
    return kBadArguments;
  }
  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  std::fputs("Checking for highest existing ID\n", stderr);
  const uint32_t next = store::resetIdentifiers(*s.archive);
  if (next == 0) return kFailed;
  std::printf("%u\n", next);
  return kOk;
}

const CommandRegistration reg{
    {"reset-ids", "set the identifier generator above the highest identifier in use", run, "usage: vrnolt-cli reset-ids\n"}};

}  // namespace

}  // namespace vn::cli
