// vrnolt-cli init: creates (or opens) the archive at the data root.

#include <cstdio>

#include "cli/cli_channel.h"

namespace vn::cli {

namespace {

int run(const Invocation& inv) {
  if (!inv.args.empty()) {
    std::fputs("vrnolt-cli: init takes no arguments\n", stderr);
    return kBadArguments;
  }
  Session s;
  if (!openSession(inv, false, &s)) return kFailed;
  std::printf("%s\n", s.archive->net.c_str());
  return kOk;
}

const CommandRegistration reg{
    {"init", "create the archive at the data root (or check an existing one)", run, "usage: vrnolt-cli init\n"}};

}  // namespace

}  // namespace vn::cli
