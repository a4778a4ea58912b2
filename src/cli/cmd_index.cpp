// vrnolt-cli index: shows the recommended indexing of a database and runs
// it (or the full or partial run asked for), with progress on a terminal;
// with --all every database of the archive in turn, in one process.

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cli/cli_channel.h"
#include "cli/command.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"
#include "wordindex/database_index.h"
#include "wordindex/index_fixup.h"
#include "wordindex/index_job.h"
#include "wordindex/indexer.h"

namespace vn::cli {
namespace {

constexpr const char* kUsage = "usage: vrnolt-cli index [--full|--partial] [--recount] DATABASE|--all\n";

enum class Choice { Recommended, Full, Partial };

/// Indexes one database as asked; prints its recommended action and, after a
/// run, what the index holds. Returns the exit code for this database.
int indexDatabase(store::Archive& a, UserChannel& channel, const store::DatabaseInfo& db, Choice choice,
                  bool recount, bool named) {
  store::loadDatabaseState(a, db);
  const wordindex::IndexUse use(a, wordindex::IndexUse::Kind::Run);
  if (!use.granted()) {
    std::fprintf(stderr,
                 "vrnolt-cli index: the word index of \"%s\" is in use by another indexing run or search; "
                 "try again when it has finished\n",
                 db.description.c_str());
    return kFailed;
  }
  wordindex::IndexState state;
  if (!wordindex::readIndexState(a, db.id, &state)) {
    channel.message("Disk Error", "The catalogue entry of the database cannot be read.");
    return kFailed;
  }

  wordindex::DatabaseIndex index(a);
  const wordindex::IndexState stored = state;
  const int advice = wordindex::indexFixup(index.files(), index.source(), &state.savedPosition,
                                           &state.indexedCount, recount);
  if (state.savedPosition != stored.savedPosition || state.indexedCount != stored.indexedCount)
    wordindex::writeIndexState(a, db.id, state);  // a catalogue commit only when the fixup changed something
  if (named)
    std::printf("Recommended Action: %s\n", wordindex::adviceText(advice));
  else
    std::printf("%s: %s\n", db.description.c_str(), wordindex::adviceText(advice));
  if (choice == Choice::Recommended && advice == wordindex::kNoIndexing) return kOk;

  const wordindex::IndexRunParams params = wordindex::indexRunParams(
      a, db, state, choice == Choice::Full || (choice == Choice::Recommended && advice == wordindex::kFullIndexing));
  wordindex::IndexRun run(index.files(), index.source(), channel, wordindex::loadIndexTables(a),
                          wordindex::loadIndexOptions(a), params);
  std::fprintf(stderr, "%s\n", run.title().c_str());
  const bool tty = ::isatty(2) == 1;
  uint64_t steps = 0;
  while (run.step()) {
    if (tty && ++steps % 64 == 0)
      std::fprintf(stderr, "\r\033[K%s %llu/%llu", run.progressText().c_str(),
                   static_cast<unsigned long long>(run.progressDone()),
                   static_cast<unsigned long long>(run.progressTotal()));
  }
  if (tty) std::fputs("\r\033[K", stderr);
  const wordindex::IndexRunResult& r = run.result();
  if (r.result == 2) return kFailed;
  state.savedPosition = r.savedPosition;
  state.indexedCount = r.indexedCount;
  state.wordListNeedsKeyRebuild = r.wordListNeedsKeyRebuild;
  const bool saved = wordindex::writeIndexState(a, db.id, state);
  if (r.result != 1) return kFailed;
  std::printf("%s\nmessages indexed: %llu, words: %llu, index entries: %llu\n", run.progressText().c_str(),
              static_cast<unsigned long long>(run.messagesIndexed()),
              static_cast<unsigned long long>(index.files().wordRecords()),
              static_cast<unsigned long long>(index.files().pairRecords()));
  return saved ? kOk : kFailed;
}

int runIndex(const Invocation& inv) {
  Choice choice = Choice::Recommended;
  bool recount = false, all = false;
  std::string name;
  for (const auto& arg : inv.args) {
    if (arg == "--full")
      choice = Choice::Full;
    else if (arg == "--partial")
      choice = Choice::Partial;
    else if (arg == "--recount")
      recount = true;
    else if (arg == "--all")
      all = true;
    else if (!arg.empty() && arg[0] == '-')
      return std::fputs(kUsage, stderr), kBadArguments;
    else if (name.empty())
      name = arg;
    else
      return std::fputs(kUsage, stderr), kBadArguments;
  }
  if (name.empty() == !all) return std::fputs(kUsage, stderr), kBadArguments;

  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  UserChannel& channel = *session.channel;
  if (!all) {
    store::DatabaseInfo db;
    if (!findDatabaseArgument(a, name, &db)) {
      std::fprintf(stderr, "vrnolt-cli index: no database '%s'\n", name.c_str());
      return kFailed;
    }
    return indexDatabase(a, channel, db, choice, recount, true);
  }
  // Every database in one process; a database that fails does not stop the
  // others, and the exit code tells that one failed.
  std::vector<store::DatabaseInfo> dbs;
  if (!store::listDatabases(a, &dbs)) {
    std::fputs("vrnolt-cli index: the catalogue cannot be read\n", stderr);
    return kFailed;
  }
  int failed = 0;
  for (const auto& db : dbs)
    if (indexDatabase(a, channel, db, choice, recount, false) != kOk) {
      std::fprintf(stderr, "vrnolt-cli index: indexing \"%s\" failed\n", db.description.c_str());
      ++failed;
    }
  if (failed) std::fprintf(stderr, "vrnolt-cli index: %d of %zu databases failed\n", failed, dbs.size());
  return failed ? kFailed : kOk;
}

const CommandRegistration kIndex{{"index", "build or update the word index of a database", runIndex, kUsage}};

}  // namespace
}  // namespace vn::cli
