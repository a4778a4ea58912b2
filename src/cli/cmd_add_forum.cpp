// vrnolt-cli add-forum NAME: registers a Forum database.

#include <cstdio>

#include "cli/cli_channel.h"
#include "store/catalogue/catalogue.h"

namespace vn::cli {

namespace {

// Exactly one argument is required, with at least one non-space character. The archive must
// already exist. A returned id of 0 means registration failed; otherwise the id and the archive's
// dirName are printed, separated by a tab.
int run(const Invocation& inv) {
  if (inv.args.size() != 1 || inv.args[0].find_first_not_of(' ') == std::string::npos) {
    std::fputs("vrnolt-cli: usage: add-forum NAME\n", stderr);
    return kBadArguments;
  }
  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  store::NewDatabase db;
  db.type = DatabaseKind::Forum;
  db.description = inv.args[0];
  const uint32_t id = store::registerDatabase(*s.archive, db);
  if (id == 0) return kFailed;
  std::printf("%u\t%s\n", id, s.archive->dirName.c_str());
  return kOk;
}

const CommandRegistration reg{{"add-forum", "NAME: register a forum database", run, "usage: vrnolt-cli add-forum NAME\n"}};

}  // namespace

}  // namespace vn::cli
