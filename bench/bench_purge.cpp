// Purge and recount of a large Forum database: a database of N messages
// (default 100,000; texts of about 600 bytes, ten messages per thread, 20
// sections, 2,000 persons) is written straight into the record store, every
// tenth message is marked for deletion, and the purge runs to its end; then
// a full count. Prints the times, CPU seconds and the size of the
// database's files before and after (the purge gives the freed space back).
// With --index the database is word-indexed first, so the purge also
// removes master-index entries. Usage: bench_purge [N] [--index] [--keep DIR]

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "maint/database_files.h"
#include "maint/maint_process.h"
#include "process_usage.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "wordindex/database_index.h"
#include "wordindex/indexer.h"

namespace {

using namespace vn;
using namespace vn::store;
namespace fs = std::filesystem;

class QuietChannel : public UserChannel {
 protected:
  void show(const std::string& caption, const std::string& text) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
  Button question(const std::string&, const std::string&, const std::vector<Button>&, Button d) override {
    return d;
  }
  void showHalt(const std::string& caption, const std::string& text, const std::string&) override {
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
  }
};

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

template <class R>
void load(maint::DatabaseFiles& files, const std::vector<R>& recs, const std::vector<std::string>* memos = nullptr) {
  RecordFile* f = files.file(R::kFile);
  f->setBuffered(true);  // one durable write at the end, not one per batch
  for (std::size_t at = 0; at < recs.size(); at += 2000) {
    const std::size_t n = std::min<std::size_t>(2000, recs.size() - at);
    if (f->appendBatch(recs.data() + at, n, memos ? memos->data() + at : nullptr) != 0) {
      std::fprintf(stderr, "append failed: %s\n", f->errorText().c_str());
      std::exit(1);
    }
  }
  f->buildKeys();
  f->setBuffered(false);
}

const char* kWords[] = {"archive", "message", "forum", "thread", "section", "person", "purge", "count",
                        "record", "window", "modem", "driver", "printer", "network", "memory", "disk"};

}  // namespace

int main(int argc, char** argv) {
  uint32_t n = 100000;
  bool index = false;
  std::string keep;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--index")
      index = true;
    else if (a == "--keep" && i + 1 < argc)
      keep = argv[++i];
    else
      n = uint32_t(std::strtoul(argv[i], nullptr, 10));
  }
  const fs::path root = keep.empty() ? fs::temp_directory_path() / ("bench_purge_" + std::to_string(::getpid())) : fs::path(keep);
  fs::remove_all(root);
  QuietChannel channel;
  Archive a(channel, makeSqliteEngine, root.string());
  startArchive(a);
  NewDatabase nd;
  nd.description = "Bench Forum";
  const uint32_t id = registerDatabase(a, nd);
  DatabaseInfo db;
  findDatabase(a, id, &db);

  auto t0 = std::chrono::steady_clock::now();
  {
    maint::DatabaseFiles files(a, db);
    std::string error;
    if (!files.open({file::kMsgNmbr, file::kMsgText, file::kPerson, file::kThreads, file::kSections}, true, &error)) {
      std::fprintf(stderr, "%s\n", error.c_str());
      return 1;
    }
    std::vector<PersonRecord> persons(2000);
    for (uint32_t i = 0; i < persons.size(); ++i) {
      persons[i].personId = 300000 + i;
      persons[i].lastName = "Writer" + std::to_string(i);
      persons[i].personString = "WRITER" + std::to_string(i) + " " + std::to_string(i);
    }
    std::vector<SectionsRecord> sections(20);
    for (uint32_t i = 0; i < sections.size(); ++i) {
      sections[i].secSysId = 290000 + i;
      sections[i].sectionNumber = i + 1;
      sections[i].description = "Section " + std::to_string(i + 1);
    }
    std::vector<ThreadsRecord> threads((n + 9) / 10);
    for (uint32_t i = 0; i < threads.size(); ++i) {
      threads[i].threadNumber = 400000 + i;
      threads[i].secSysId = 290000 + i % 20;
      threads[i].setHeading("Heading " + std::to_string(i));
    }
    std::vector<MsgNmbrRecord> msgs(n);
    std::vector<MsgTextRecord> texts(n);
    std::vector<std::string> bodies(n);
    for (uint32_t i = 0; i < n; ++i) {
      MsgNmbrRecord& m = msgs[i];
      m.msgNumber = i + 1;
      m.threadNumber = 400000 + i / 10;
      m.secSysId = 290000 + (i / 10) % 20;
      m.threadAlpha = threads[i / 10].alpha.view();
      m.refNumber = i % 10 ? i : 0;
      m.fromId = 300000 + i % 2000;
      m.fromAlpha = "Writer" + std::to_string(i % 2000);
      m.date = 70000 + int32_t(i / 50);
      m.dummy = i % 10 == 5 ? mark::kDelete : mark::kNormal;
      texts[i].msgNumber = i + 1;
      std::string& b = bodies[i];
      for (int w = 0; b.size() < 600; ++w) b += std::string(kWords[(i * 7 + w * 3) % 16]) + " w" + std::to_string((i + w) % 5000) + " ";
    }
    load(files, persons);
    load(files, sections);
    load(files, threads);
    load(files, msgs);
    load(files, texts, &bodies);
  }
  std::printf("built %u messages in %.1f s\n", n, since(t0));

  if (index) {
    t0 = std::chrono::steady_clock::now();
    loadDatabaseState(a, db);
    wordindex::DatabaseIndex idx(a);
    wordindex::IndexRunParams p;
    p.full = true;
    p.batchSize = 4;
    p.description = db.description;
    wordindex::IndexRun run(idx.files(), idx.source(), channel, wordindex::loadIndexTables(a),
                            wordindex::loadIndexOptions(a), p);
    while (run.step()) {
    }
    std::printf("indexed in %.1f s: %llu words, %llu entries\n", since(t0),
                static_cast<unsigned long long>(idx.files().wordRecords()),
                static_cast<unsigned long long>(idx.files().pairRecords()));
  }

  auto runJob = [&](maint::MaintRequest r, const char* what) {
    maint::MaintJob job;
    job.request = r;
    job.databaseId = id;
    const double cpu0 = bench::cpuSeconds();
    const auto start = std::chrono::steady_clock::now();
    maint::MaintProcess p(a, job);
    const maint::MaintResult& res = p.runToEnd();
    const maint::MaintProgress& pr = p.progress();
    std::printf("%-8s %7.1f s wall, %7.1f s CPU; messages %llu -> %llu (deleted %llu)", what, since(start),
                bench::cpuSeconds() - cpu0, static_cast<unsigned long long>(pr.messagesBefore),
                static_cast<unsigned long long>(pr.messagesAfter), static_cast<unsigned long long>(pr.deleted));
    if (pr.bytesBefore)
      std::printf("; files %.1f MB -> %.1f MB", double(pr.bytesBefore) / 1e6, double(pr.bytesAfter) / 1e6);
    std::printf("%s\n", res.outcome == maint::MaintOutcome::Completed ? "" : (" FAILED: " + res.error).c_str());
  };
  runJob(maint::MaintRequest::Purge, "purge");
  runJob(maint::MaintRequest::Count, "count");
  std::printf("peak memory %ld kB\n", bench::peakKilobytes());
  if (keep.empty()) fs::remove_all(root);
  return 0;
}
