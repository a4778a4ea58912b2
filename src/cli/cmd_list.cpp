// vrnolt-cli list: the databases of the catalogue, one per line:
// identifier, kind, directory, message count, import on/off, name. A count
// marked out of date (an import or recount was interrupted) is followed by
// "?", and a note says how to mend it.

#include <cstdio>

#include "cli/cli_channel.h"
#include "store/catalogue/catalogue.h"

namespace vn::cli {

namespace {

const char* kindName(DatabaseKind type) {
  switch (type) {
    case DatabaseKind::Forum:
      return "forum";
    case DatabaseKind::Mail:
      return "mail";
    case DatabaseKind::Newsgroup:
      return "newsgroup";
    default:
      return "?";
  }
}

int run(const Invocation& inv) {
  if (!inv.args.empty()) {
    std::fputs("vrnolt-cli: list takes no arguments\n", stderr);
    return kBadArguments;
  }
  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  std::vector<store::DatabaseInfo> dbs;
  if (!store::listDatabases(*s.archive, &dbs)) {
    std::fputs("vrnolt-cli: the catalogue cannot be read\n", stderr);
    return kFailed;
  }
  bool stale = false;
  for (const auto& db : dbs) {
    const std::string dir = db.noDir ? "-" : "F" + std::to_string(db.dirNumber);
    const std::string count = std::to_string(db.msgCount) + (db.countsStale ? "?" : "");
    std::printf("%u\t%s\t%s\t%s\t%s\t%s\n", db.id, kindName(db.type), dir.c_str(), count.c_str(),
                db.noImport ? "import-off" : "import-on", db.description.c_str());
    stale = stale || db.countsStale;
  }
  if (stale)
    std::fputs("?: the counts are out of date after an interrupted job; run 'vrnolt-cli recount DATABASE'\n",
               stderr);
  return kOk;
}

const CommandRegistration reg{
    {"list", "list the databases: id, kind, directory, messages, import, name", run, "usage: vrnolt-cli list\n"}};

}  // namespace

}  // namespace vn::cli
