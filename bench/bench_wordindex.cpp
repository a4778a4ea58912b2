// Word index benchmark: indexes a generated archive and runs a fixed set of
// queries. Prints messages/s, MB of text/s, index size, peak memory and the
// median latency of each query.
//
//   bench_wordindex [MESSAGES]   (default 100,000)
//
// The messages are generated in memory (Zipf-distributed words over a
// 60,000-word vocabulary, 40 to 400 words a message) and the word-index files
// are the in-memory backend: the figures measure the lexer, the run's caches
// and the search evaluation, not disk writes.

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "store/user_channel.h"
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

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

long peakKb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t messages = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  std::mt19937 rng(12345);
  const std::vector<std::string> vocab = makeVocabulary(rng, 60000);
  std::vector<double> cdf(vocab.size());
  double sum = 0;
  for (std::size_t k = 0; k < vocab.size(); ++k) cdf[k] = sum += 1.0 / std::pow(static_cast<double>(k + 1), 1.0);
  std::uniform_real_distribution<double> u(0, sum);
  std::uniform_int_distribution<int> words(40, 400);
  auto pick = [&]() -> const std::string& {
    return vocab[std::lower_bound(cdf.begin(), cdf.end(), u(rng)) - cdf.begin()];
  };

  MemoryMessageSource source(DatabaseKind::Newsgroup);
  uint64_t textBytes = 0;
  for (std::size_t m = 0; m < messages; ++m) {
    SourceMessage msg;
    msg.number = 250000 + static_cast<uint32_t>(m);
    msg.heading = pick() + " " + pick() + " " + pick();
    const int n = words(rng);
    for (int i = 0; i < n; ++i) {
      msg.text += pick();
      msg.text += (i % 12 == 11) ? ".\r\n" : " ";
    }
    if (m == messages / 2) msg.text += " quantum entanglement";
    textBytes += msg.text.size() + msg.heading.size();
    source.add(std::move(msg));
  }
  const long kbBeforeIndex = peakKb();

  MemoryWordIndexFiles files;
  QuietChannel user;
  WordIndexOptions options;
  IndexRunParams params;
  params.full = true;
  params.batchSize = 4;
  const auto t0 = Clock::now();
  IndexRun run(files, source, user, CharTables::defaults(), options, params);
  while (run.step()) {
  }
  const double indexSeconds = seconds(t0, Clock::now());
  std::vector<std::string> ignored;
  files.loadIgnoreList(&ignored);

  std::printf("messages            %zu (generated in memory; in-memory word-index files)\n", messages);
  std::printf("text                %.1f MB\n", static_cast<double>(textBytes) / 1e6);
  std::printf("index time          %.2f s\n", indexSeconds);
  std::printf("messages/s          %.0f\n", static_cast<double>(messages) / indexSeconds);
  std::printf("MB of text/s        %.1f\n", static_cast<double>(textBytes) / 1e6 / indexSeconds);
  std::printf("words / pairs       %llu / %llu (%zu moved to the ignore list)\n",
              static_cast<unsigned long long>(files.wordRecords()),
              static_cast<unsigned long long>(files.pairRecords()), ignored.size());
  std::printf("index size          %.1f MB of fixed-width records (keys not counted)\n",
              static_cast<double>(files.recordBytes()) / 1e6);
  std::printf("peak memory         %.1f MB (%.1f MB before indexing)\n", peakKb() / 1024.0, kbBeforeIndex / 1024.0);

  // Query words by their counts.
  std::vector<WordRecord> all;
  WalkPosition pos = 0;
  bool done = false;
  std::vector<WordRecord> chunk;
  while (!done) {
    files.readWords(&pos, 10000, &chunk, &done);
    all.insert(all.end(), chunk.begin(), chunk.end());
  }
  std::sort(all.begin(), all.end(), [](const WordRecord& a, const WordRecord& b) { return a.count > b.count; });
  auto entry = [](const WordRecord& w, bool negated = false) { return QueryEntry{negated, w.word, w.id, w.count}; };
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
  std::printf("\nquery                      hits    median latency (match limit %d, 15 runs)\n", options.matchLimit);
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
  return 0;
}
