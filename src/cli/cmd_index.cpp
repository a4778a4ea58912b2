// vrnolt-cli index: shows the recommended indexing of a database and runs
// it (or the full or partial run asked for), with progress on a terminal.

#include <unistd.h>

#include <cstdio>
#include <string>

#include "cli/cli_channel.h"
#include "cli/command.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"
#include "wordindex/database_index.h"
#include "wordindex/index_fixup.h"
#include "wordindex/indexer.h"

namespace vn::cli {
namespace {

constexpr const char* kUsage = "usage: vrnolt-cli index [--full|--partial] [--recount] DATABASE\n";

int runIndex(const Invocation& inv) {
  enum class Choice { Recommended, Full, Partial } choice = Choice::Recommended;
  bool recount = false;
  std::string name;
  for (const auto& arg : inv.args) {
    if (arg == "--full")
      choice = Choice::Full;
    else if (arg == "--partial")
      choice = Choice::Partial;
    else if (arg == "--recount")
      recount = true;
    else if (!arg.empty() && arg[0] == '-')
      return std::fputs(kUsage, stderr), kBadArguments;
    else if (name.empty())
      name = arg;
    else
      return std::fputs(kUsage, stderr), kBadArguments;
  }
  if (name.empty()) return std::fputs(kUsage, stderr), kBadArguments;

  Session session;
  if (!openSession(inv, true, &session)) return kFailed;
  store::Archive& a = *session.archive;
  UserChannel& channel = *session.channel;
  store::DatabaseInfo db;
  if (!findDatabaseArgument(a, name, &db)) {
    std::fprintf(stderr, "vrnolt-cli index: no database '%s'\n", name.c_str());
    return kFailed;
  }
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
  const int advice = wordindex::indexFixup(index.files(), index.source(), &state.savedPosition,
                                           &state.indexedCount, recount);
  wordindex::writeIndexState(a, db.id, state);
  std::printf("Recommended Action: %s\n", wordindex::adviceText(advice));
  if (choice == Choice::Recommended && advice == wordindex::kNoIndexing) return kOk;

  wordindex::IndexRunParams params;
  params.full =
      choice == Choice::Full || (choice == Choice::Recommended && advice == wordindex::kFullIndexing);
  const int32_t batch = store::speedValue(a, 28);
  params.batchSize = batch > 0 ? batch : 4;
  params.savedPosition = state.savedPosition;
  params.indexedCount = state.indexedCount;
  params.wordListNeedsKeyRebuild = state.wordListNeedsKeyRebuild;
  params.description = db.description;
  params.markIncomplete = [&] {
    wordindex::IndexState incomplete = state;
    incomplete.savedPosition = 0;
    incomplete.indexedCount = 0;
    incomplete.wordListNeedsKeyRebuild = true;
    return wordindex::writeIndexState(a, db.id, incomplete);
  };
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

const CommandRegistration kIndex{{"index", "build or update the word index of a database", runIndex, kUsage}};

}  // namespace
}  // namespace vn::cli
