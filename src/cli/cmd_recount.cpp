// vrnolt-cli recount DATABASE: counts the messages of a database again (sent
// and received per person, per thread, per section and in the catalogue)
// and clears its "counts out of date" mark.

#include <cstdio>

#include "cli/cli_channel.h"
#include "store/access/archive_check.h"

namespace vn::cli {
namespace {

int run(const Invocation& inv) {
  if (inv.args.size() != 1 || inv.args[0].empty() || inv.args[0][0] == '-') {
    std::fputs("usage: vrnolt-cli recount DATABASE\n", stderr);
    return kBadArguments;
  }
  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  store::DatabaseInfo db;
  if (!findDatabaseArgument(*s.archive, inv.args[0], &db)) {
    std::fprintf(stderr, "vrnolt-cli recount: no database '%s' (see 'vrnolt-cli list')\n", inv.args[0].c_str());
    return kFailed;
  }
  std::string error;
  if (!store::recountDatabase(*s.archive, db, &error)) {
    std::fprintf(stderr,
                 "vrnolt-cli recount: the counts of \"%s\" could not be written: %s\n"
                 "They stay marked out of date; mend the cause and run the recount again.\n",
                 db.description.c_str(), error.c_str());
    return kFailed;
  }
  store::DatabaseInfo after;
  store::findDatabase(*s.archive, db.id, &after);
  std::printf("%s: %u messages counted\n", db.description.c_str(), after.msgCount);
  return kOk;
}

const CommandRegistration reg{{"recount", "count the messages of a database again (mends stale counts)", run,
                                  "usage: vrnolt-cli recount DATABASE\n"}};

}  // namespace
}  // namespace vn::cli
