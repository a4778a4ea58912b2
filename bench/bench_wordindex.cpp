// Word index benchmark: indexes a generated archive and runs a fixed set of
// queries. Prints messages/s, MB of text/s, index size, peak memory and the
// median latency of each query.
//
//   bench_wordindex [MESSAGES] [--store DIR]   (default 100,000 messages)
//
// The messages are generated (Zipf-distributed words over a 60,000-word
// vocabulary, 40 to 400 words a message). Without --store they and the
// word-index files are held in memory, so the figures measure the lexer, the
// run's caches and the search evaluation alone. With --store DIR a new
// archive is made in DIR (which must not exist yet), the messages are written
// as Threads, MsgNmbr and MsgText records of a newsgroup database "bench",
// and indexing and queries run on the record store.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "process_usage.h"
#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "base/user_channel.h"
#include "wordindex/database_index.h"
#include "wordindex/indexer.h"
#include "wordindex/memory_index_files.h"
#include "wordindex/memory_message_source.h"
#include "wordindex/search.h"

namespace {

using namespace vn::wordindex;
using Clock = std::chrono::steady_clock;

class QuietChannel : public vn::UserChannel {
 protected:
  void show(const std::string& caption, const std::string& text) override {
    std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  }
  vn::Button question(const std::string&, const std::string&, const std::vector<vn::Button>&,
                      vn::Button defaultButton) override {
    return defaultButton;
  }
  void showHalt(const std::string& caption, const std::string& text, const std::string&) override {
    show(caption, text);
  }
};

std::vector<std::string> makeVocabulary(std::mt19937& rng, std::size_t n) {
  std::uniform_int_distribution<int> len(2, 11), letter(0, 25);
  std::vector<std::string> v;
  v.reserve(n);
  for (std::size_t k = 0; k < n; ++k) {
    std::string w;
    const int l = len(rng);
    for (int i = 0; i < l; ++i) w.push_back(static_cast<char>('a' + letter(rng)));
    v.push_back(w);
  }
  return v;
}

double seconds(Clock::time_point a, Clock::time_point b) {
  return std::chrono::duration<double>(b - a).count();
}

/// Generates the messages, one at a time.
class MessageGenerator {
 public:
  MessageGenerator() : rng_(12345), vocab_(makeVocabulary(rng_, 60000)), cdf_(vocab_.size()) {
    double sum = 0;
    for (std::size_t k = 0; k < vocab_.size(); ++k) cdf_[k] = sum += 1.0 / static_cast<double>(k + 1);
    uniform_ = std::uniform_real_distribution<double>(0, sum);
  }
  SourceMessage make(std::size_t m, std::size_t total) {
    SourceMessage msg;
    msg.number = 250000 + static_cast<uint32_t>(m);
    msg.heading = pick() + " " + pick() + " " + pick();
    const int n = words_(rng_);
    for (int i = 0; i < n; ++i) {
      msg.text += pick();
      msg.text += (i % 12 == 11) ? ".\r\n" : " ";
    }
    if (m == total / 2) msg.text += " quantum entanglement";
    msg.date = 70000 + static_cast<int32_t>(m / 50);
    return msg;
  }

 private:
  const std::string& pick() {
    return vocab_[std::lower_bound(cdf_.begin(), cdf_.end(), uniform_(rng_)) - cdf_.begin()];
  }
  std::mt19937 rng_;
  std::vector<std::string> vocab_;
  std::vector<double> cdf_;
  std::uniform_real_distribution<double> uniform_;
  std::uniform_int_distribution<int> words_{40, 400};
};

/// Indexes everything, prints the figures of the run and the queries.
void measure(WordIndexFiles& files, MessageSource& source, vn::UserChannel& user, std::size_t messages,
             uint64_t textBytes, const std::string& backend, const std::function<uint64_t()>& indexBytes) {
  const long kbBeforeIndex = vn::bench::peakKilobytes();
  WordIndexOptions options;
  IndexRunParams params;
  params.full = true;
  params.batchSize = 4;
  const auto t0 = Clock::now();
  const double cpu0 = vn::bench::cpuSeconds();
  IndexRun run(files, source, user, CharTables::defaults(), options, params);
  while (run.step()) {
  }
  const double indexSeconds = seconds(t0, Clock::now());
  const double indexCpu = vn::bench::cpuSeconds() - cpu0;
  std::vector<std::string> ignored;
  files.loadIgnoreList(&ignored);

  std::printf("messages            %zu (generated; %s)\n", messages, backend.c_str());
  std::printf("text                %.1f MB\n", static_cast<double>(textBytes) / 1e6);
  std::printf("index time          %.2f s wall, %.2f s CPU (the machine may be shared: see both)\n",
              indexSeconds, indexCpu);
  std::printf("messages/s          %.0f wall, %.0f CPU\n", static_cast<double>(messages) / indexSeconds,
              static_cast<double>(messages) / indexCpu);
  std::printf("MB of text/s        %.2f wall, %.2f CPU\n",
              static_cast<double>(textBytes) / 1e6 / indexSeconds,
              static_cast<double>(textBytes) / 1e6 / indexCpu);
  std::printf("words / pairs       %llu / %llu (%zu moved to the ignore list)\n",
              static_cast<unsigned long long>(files.wordRecords()),
              static_cast<unsigned long long>(files.pairRecords()), ignored.size());
  std::printf("index size          %.1f MB\n", static_cast<double>(indexBytes()) / 1e6);
  std::printf("peak memory         %.1f MB (%.1f MB before indexing)\n", vn::bench::peakKilobytes() / 1024.0,
              kbBeforeIndex / 1024.0);

  // Query words by their counts.
  std::vector<WordRecord> all;
  WalkPosition pos = 0;
  bool done = false;
  std::vector<WordRecord> chunk;
  while (!done) {
    files.readWords(&pos, 10000, &chunk, &done);
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  std::sort(all.begin(), all.end(),
            [](const WordRecord& a, const WordRecord& b) { return a.count > b.count; });
  auto entry = [](const WordRecord& w, bool negated = false) {
    return QueryEntry{negated, w.word, w.id, w.count};
  };
  auto find = [&](const std::string& word) {
    WordRecord w;
    files.findWord(word, &w);
    return w;
  };
  const WordRecord& common1 = all[0];
  const WordRecord& common2 = all[1];
  const WordRecord& mid = all[all.size() / 50];
  const WordRecord rare = find("ENTANGLEMENT");

  struct Query {
    const char* name;
    std::vector<QueryEntry> andList, orList;
    std::vector<std::string> phrase;
  } queries[] = {
      {"rare word", {entry(rare)}, {}, {}},
      {"common word", {entry(common1)}, {}, {}},
      {"AND of two common words", {entry(common1), entry(common2)}, {}, {}},
      {"AND with NOT", {entry(common1), entry(common2, true)}, {}, {}},
      {"OR of two words", {}, {entry(mid), entry(common2)}, {}},
      {"phrase", {entry(find("QUANTUM")), entry(find("ENTANGLEMENT"))}, {}, {"QUANTUM", "ENTANGLEMENT"}},
  };
  std::printf("\ncommon words: %s (%d), %s (%d); OR word %s (%d)\n", common1.word.c_str(), common1.count,
              common2.word.c_str(), common2.count, mid.word.c_str(), mid.count);
  std::printf("query                      hits    median latency (match limit %d, 15 runs)\n",
              options.matchLimit);
  for (const auto& q : queries) {
    std::vector<double> times;
    std::size_t hits = 0;
    for (int r = 0; r < 15; ++r) {
      SearchEvaluation s(files, source, user, CharTables::defaults(), options.matchLimit);
      s.andList = q.andList;
      s.orList = q.orList;
      s.phraseMode = !q.phrase.empty();
      s.phraseWords = q.phrase;
      const auto a = Clock::now();
      s.getMessages();
      times.push_back(seconds(a, Clock::now()) * 1000.0);
      hits = s.results().size();
    }
    std::sort(times.begin(), times.end());
    std::printf("%-26s %6zu  %9.3f ms\n", q.name, hits, times[times.size() / 2]);
  }
}

int inMemory(std::size_t messages) {
  MessageGenerator gen;
  MemoryMessageSource source(vn::DatabaseKind::Newsgroup);
  uint64_t textBytes = 0;
  for (std::size_t m = 0; m < messages; ++m) {
    SourceMessage msg = gen.make(m, messages);
    textBytes += msg.text.size() + msg.heading.size();
    source.add(std::move(msg));
  }
  MemoryWordIndexFiles files;
  QuietChannel user;
  measure(files, source, user, messages, textBytes, "in-memory messages and word-index files",
          [&] { return files.recordBytes(); });
  return 0;
}

int onStore(std::size_t messages, const std::string& dir) {
  using namespace vn::store;
  if (std::filesystem::exists(dir)) {
    std::fprintf(stderr, "bench_wordindex: %s exists already\n", dir.c_str());
    return 1;
  }
  QuietChannel user;
  Archive a(user, makeSqliteEngine(), dir);
  startArchive(a);
  NewDatabase nd;
  nd.type = vn::DatabaseKind::Newsgroup;
  nd.description = "bench";
  const uint32_t id = registerDatabase(a, nd);
  DatabaseInfo db;
  if (id == 0 || !findDatabase(a, id, &db)) return 1;
  loadDatabaseState(a, db);

  MessageGenerator gen;
  uint64_t textBytes = 0;
  const auto w0 = Clock::now();
  opClose(a, open_mode::kShared, {file::kMsgText, file::kMsgNmbr, file::kThreads});
  RecordFile* files[] = {a.file(file::kMsgText), a.file(file::kMsgNmbr), a.file(file::kThreads)};
  for (RecordFile* f : files) f->setBuffered(true);
  for (std::size_t m = 0; m < messages; ++m) {
    const SourceMessage msg = gen.make(m, messages);
    textBytes += msg.text.size() + msg.heading.size();
    ThreadsRecord t;
    t.threadNumber = msg.number;
    t.setHeading(msg.heading);
    MsgNmbrRecord h;
    h.msgNumber = msg.number;
    h.threadNumber = msg.number;
    h.date = msg.date;
    MsgTextRecord x;
    x.msgNumber = msg.number;
    if (files[2]->add(&t) != 0 || files[1]->add(&h) != 0 || files[0]->add(&x, &msg.text) != 0) {
      std::fprintf(stderr, "bench_wordindex: writing message %zu failed: %s\n", m,
                   files[0]->errorText().c_str());
      return 1;
    }
    if (m % 5000 == 4999)
      for (RecordFile* f : files) f->flush();
  }
  for (RecordFile* f : files) f->setBuffered(false);
  opClose(a, open_mode::kRelease, {file::kMsgText, file::kMsgNmbr, file::kThreads});
  std::printf("writing the messages %.1f s\n", seconds(w0, Clock::now()));

  const std::string indexDir = a.masIdxPath + "/" + a.dirName;
  DatabaseIndex index(a);
  measure(index.files(), index.source(), user, messages, textBytes, "record store in " + dir, [&] {
    return getFSize(indexDir + "/IDX028.DAT") + getFSize(indexDir + "/IDX029.TPS") +
           getFSize(indexDir + "/IDX033.DAT");
  });
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t messages = 100000;
  std::string store;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--store" && i + 1 < argc)
      store = argv[++i];
    else
      messages = std::strtoul(arg.c_str(), nullptr, 10);
  }
  return store.empty() ? inMemory(messages) : onStore(messages, store);
}
