// vrnolt-cli purge / count (recount) / mark-duplicates / age-threads / rebuild: the maintenance
// runs of maint/maint_process.h on one database or on all of them, with
// progress on stderr and the figures of each database on stdout. Exit code
// 0 when every run completed, 1 when one failed or was cancelled.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_channel.h"
#include "maint/maint_process.h"
#include "maint/rebuild.h"

namespace vn::cli {
namespace {

/// Progress on stderr: a live line on a terminal, one line per pass otherwise.
class StderrProgress : public maint::MaintListener {
 public:
  StderrProgress() : tty_(::isatty(2) == 1) {}
  ~StderrProgress() override {
    if (tty_ && drawn_) std::fputs("\r\033[K", stderr);
  }
  void progress(const maint::MaintProgress& p) override {
    if (tty_) {
      if (++steps_ % 16 != 0 && p.line == last_) return;
      std::fprintf(stderr, "\r\033[K%s: %s %llu/%llu", p.database.c_str(), p.line.c_str(),
                   static_cast<unsigned long long>(p.done), static_cast<unsigned long long>(p.total));
      drawn_ = true;
    } else if (p.line != last_) {
      std::fprintf(stderr, "%s: %s\n", p.database.c_str(), p.line.c_str());
    }
    last_ = p.line;
  }

 private:
  bool tty_;
  bool drawn_ = false;
  uint64_t steps_ = 0;
  std::string last_;
};

std::string mb(uint64_t bytes) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.1f MB", double(bytes) / 1e6);
  return buf;
}

void report(maint::MaintRequest request, const store::DatabaseInfo& db, const maint::MaintProgress& p,
            const maint::MaintResult& r) {
  switch (request) {
    case maint::MaintRequest::Count:
      std::printf("%s: %llu messages, %llu threads, %llu persons counted\n", db.description.c_str(),
                  static_cast<unsigned long long>(p.messagesAfter), static_cast<unsigned long long>(p.threads),
                  static_cast<unsigned long long>(p.persons));
      break;
    case maint::MaintRequest::MarkDuplicates:
      std::printf("%s: %llu duplicate mails marked for deletion\n", db.description.c_str(),
                  static_cast<unsigned long long>(p.marked));
      break;
    default:
      std::printf("%s: %llu messages before purging, %llu deleted, %llu after", db.description.c_str(),
                  static_cast<unsigned long long>(p.messagesBefore), static_cast<unsigned long long>(p.deleted),
                  static_cast<unsigned long long>(p.messagesAfter));
      if (request == maint::MaintRequest::AgeThreads)
        std::printf(", %llu threads marked", static_cast<unsigned long long>(p.marked));
      if (p.bytesBefore) std::printf("; files %s -> %s", mb(p.bytesBefore).c_str(), mb(p.bytesAfter).c_str());
      std::printf("\n");
  }
  std::fprintf(stderr, "%s: %s\n", db.description.c_str(), r.status.c_str());
}

int runOn(const Invocation& inv, maint::MaintRequest request, const std::string& name, const std::string& usage,
          int weeks) {
  Session s;
  if (!openSession(inv, true, &s)) return kFailed;
  std::vector<store::DatabaseInfo> dbs;
  if (name == "--all") {
    if (!store::listDatabases(*s.archive, &dbs)) {
      std::fprintf(stderr, "vrnolt-cli: the database list cannot be read\n");
      return kFailed;
    }
  } else {
    store::DatabaseInfo db;
    if (!findDatabaseArgument(*s.archive, name, &db)) {
      std::fprintf(stderr, "vrnolt-cli: no database '%s' (see 'vrnolt-cli list')\n%s", name.c_str(), usage.c_str());
      return kFailed;
    }
    dbs.push_back(db);
  }
  int exit = kOk;
  for (const store::DatabaseInfo& db : dbs) {
    if (db.noDir) continue;
    maint::MaintJob job;
    job.request = request;
    job.databaseId = db.id;
    job.weeks = weeks;
    StderrProgress progress;
    maint::MaintProcess run(*s.archive, job, &progress);
    const maint::MaintResult& r = run.runToEnd();
    if (r.outcome != maint::MaintOutcome::Completed) {
      std::fprintf(stderr, "vrnolt-cli: %s%s\n", r.error.c_str(),
                   r.outcome == maint::MaintOutcome::Cancelled ? " (cancelled; what was done is kept)" : "");
      exit = kFailed;
      continue;
    }
    report(request, db, run.progress(), r);
  }
  return exit;
}

bool oneName(const Invocation& inv, std::size_t args) {
  return inv.args.size() == args && !inv.args[0].empty() && (inv.args[0][0] != '-' || inv.args[0] == "--all");
}

constexpr const char* kPurgeUsage = "usage: vrnolt-cli purge DATABASE|--all\n";
constexpr const char* kCountUsage = "usage: vrnolt-cli count DATABASE|--all\n";
constexpr const char* kDuplicatesUsage = "usage: vrnolt-cli mark-duplicates DATABASE\n";
constexpr const char* kAgeUsage = "usage: vrnolt-cli age-threads DATABASE WEEKS\n";

int purge(const Invocation& inv) {
  if (!oneName(inv, 1)) return std::fputs(kPurgeUsage, stderr), kBadArguments;
  return runOn(inv, maint::MaintRequest::Purge, inv.args[0], kPurgeUsage, 0);
}

int count(const Invocation& inv) {
  if (!oneName(inv, 1)) return std::fputs(kCountUsage, stderr), kBadArguments;  // also "recount"
  return runOn(inv, maint::MaintRequest::Count, inv.args[0], kCountUsage, 0);
}

int markDuplicates(const Invocation& inv) {
  if (!oneName(inv, 1) || inv.args[0] == "--all") return std::fputs(kDuplicatesUsage, stderr), kBadArguments;
  return runOn(inv, maint::MaintRequest::MarkDuplicates, inv.args[0], kDuplicatesUsage, 0);
}

int ageThreads(const Invocation& inv) {
  long long weeks = 0;
  if (inv.args.size() != 2 || inv.args[0].empty() || inv.args[0][0] == '-' || !parseNumber(inv.args[1], &weeks) ||
      weeks < 0 || weeks > 100000)
    return std::fputs(kAgeUsage, stderr), kBadArguments;
  return runOn(inv, maint::MaintRequest::AgeThreads, inv.args[0], kAgeUsage, int(weeks));
}

/// The rebuild's log goes to stdout line by line, its steps to stderr.
class StdoutLog : public maint::RebuildListener {
 public:
  void logLine(const std::string& line) override { std::printf("%s\n", line.c_str()); }
  void stepLine(const std::string& line) override { std::fprintf(stderr, "%s\n", line.c_str()); }
};

constexpr const char* kRebuildUsage = "usage: vrnolt-cli rebuild [--next-id]\n";

int rebuild(const Invocation& inv) {
  bool idsOnly = false;
  for (const std::string& arg : inv.args) {
    if (arg != "--next-id") return std::fputs(kRebuildUsage, stderr), kBadArguments;
    idsOnly = true;
  }
  Session s;
  if (!openSession(inv, true, &s, true)) return kFailed;
  StdoutLog log;
  maint::Rebuild run(*s.archive, idsOnly, &log);
  const maint::RebuildResult& r = run.runToEnd();
  std::fflush(stdout);
  if (!idsOnly)
    std::fprintf(stderr, "%u entries removed, %u mended, %u directories attached; log in %s\n", r.removed, r.mended,
                 r.attached, run.logPath().c_str());
  if (r.outcome != maint::RebuildOutcome::Completed) {
    std::fprintf(stderr, "vrnolt-cli rebuild: %s\n",
                 r.outcome == maint::RebuildOutcome::Aborted ? "aborted; answer --yes to remove entries whose "
                                                               "directory is gone"
                 : r.error.empty()                           ? "stopped"
                                                             : r.error.c_str());
    return kFailed;
  }
  std::fprintf(stderr, "next identifier: %u\n", r.nextId);
  return kOk;
}

const CommandRegistration kRebuild{{"rebuild",
                                    "check the database list against the database folders, attach unlisted "
                                    "folders and reset the identifier generator",
                                    rebuild, kRebuildUsage}};
const CommandRegistration kPurge{{"purge", "delete what is marked for deletion, then clean up and count", purge,
                                  kPurgeUsage}};
const CommandRegistration kCount{{"count", "count the messages of a database again (persons, threads, sections)",
                                  count, kCountUsage}};
// The integrity check's name for the same count: it clears the "counts out of
// date" mark a stopped import or purge leaves.
const CommandRegistration kRecount{{"recount", "count the messages of a database again (mends stale counts)", count,
                                    "usage: vrnolt-cli recount DATABASE|--all\n"}};
const CommandRegistration kDuplicates{{"mark-duplicates", "mark duplicate mails of a Mail database for deletion",
                                       markDuplicates, kDuplicatesUsage}};
const CommandRegistration kAge{{"age-threads",
                                "mark threads with no message newer than WEEKS weeks for deletion and purge them",
                                ageThreads, kAgeUsage}};

}  // namespace
}  // namespace vn::cli
