// vrnolt-cli check: reads every database of the archive and reports what is
// inconsistent (see store/archive_check.h). Writes nothing; exit code 0
// when the archive is sound, 1 when anything is not.

#include <cstdio>

#include "cli/cli_channel.h"
#include "maint/word_index_check.h"
#include "store/access/archive_check.h"

namespace vn::cli {
namespace {

int run(const Invocation& inv) {
  if (!inv.args.empty()) {
    std::fputs("vrnolt-cli: check takes no arguments\n", stderr);
    return kBadArguments;
  }
  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  store::CheckReport report = store::checkArchive(*s.archive);
  std::vector<store::DatabaseInfo> dbs;
  if (store::listDatabases(*s.archive, &dbs))
    for (const store::DatabaseInfo& db : dbs) maint::checkWordIndex(*s.archive, db, &report.problems);
  for (const std::string& p : report.problems) std::printf("%s\n", p.c_str());
  std::fprintf(stderr, "%u databases, %llu messages checked: %s\n", report.databases,
               static_cast<unsigned long long>(report.messages),
               report.sound() ? "no problems found"
                              : (std::to_string(report.problems.size()) + " problems found").c_str());
  if (report.staleCounts) std::fputs("Counts marked out of date are mended by 'vrnolt-cli recount DATABASE'.\n", stderr);
  return report.sound() ? kOk : kFailed;
}

const CommandRegistration reg{{"check", "report what is inconsistent in the archive (reads only)", run, "usage: vrnolt-cli check\n"}};

}  // namespace
}  // namespace vn::cli
