// The indexer and the search on the record store: the same runs as with the
// in-memory files, through StoreIndexFiles and StoreMessageSource, with the
// database's records written directly through the engine.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "store/engine/engine.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"
#include "wordindex/index_fixup.h"
#include "wordindex/indexer.h"
#include "wordindex/search.h"
#include "wordindex/store_index_files.h"
#include "wordindex/store_message_source.h"

namespace vn::wordindex {
namespace {

using namespace vn::store;

// Builds record-store files on demand in a temporary directory. Members are destroyed in reverse
// order, so the open files close before the engine and the directory go.
struct StoreDatabase {
  vn::test::TempDir dir;
  std::unique_ptr<Engine> engine = makeSqliteEngine();
  std::map<int, std::unique_ptr<RecordFile>> files;
  // Message and thread numbers are handed out from here, rising by one per added message.
  uint32_t nextNumber = 250000;

  RecordFile& file(int number) {
    // operator[] inserts an empty pointer on first use, which marks the file as not yet created.
    auto& f = files[number];
    if (!f) {
      const FileDesc* desc = findFile(number);
      // The file's descriptor picks the .DAT or .TPS extension. The IDX prefix plus the number
      // keeps each file's path distinct.
      const std::string path =
          dir / ("IDX" + std::to_string(number) + (desc->datContainer ? ".DAT" : ".TPS"));
      std::string text;
      // create and open report failures through the text argument, which is printed with the
      // failing expectation.
      EXPECT_EQ(engine->create(*desc, path, &text), 0) << text;
      int error = 0;
      f = engine->open(*desc, path, Access::ReadWrite, Sharing::Shared, &error, &text);
      EXPECT_TRUE(f) << error << " " << text;
      f->setBuffered(true);  // one commit per flush, not per record
    }
    return *f;
  }
  /// Commits the records added so far.
  void commit() {
    // Every file opened so far is flushed. Because the files are buffered, records added since the
    // last commit are not expected to be in the store before this.
    for (auto& [n, f] : files) EXPECT_EQ(f->flush(), 0);
  }
  StoreMessageSource source() {
    // The thread file is passed by pointer while the others are passed by reference.
    return StoreMessageSource(DatabaseKind::Newsgroup, file(file::kMsgText), file(file::kMsgNmbr),
                              &file(file::kThreads), file(file::kPerson));
  }

  // Each message gets its own thread with the same number, a number record linking the two and a
  // text record. The heading is indexed too, which is why THREAD is counted once per message
  // below.
  uint32_t addMessage(const std::string& text, const std::string& heading = "Thread heading") {
    const uint32_t n = nextNumber++;
    ThreadsRecord t;
    t.threadNumber = n;
    t.setHeading(heading);
    EXPECT_EQ(file(file::kThreads).add(&t), 0);
    MsgNmbrRecord m;
    m.msgNumber = n;
    m.threadNumber = n;
    m.fromId = 7;
    m.date = 70000;
    EXPECT_EQ(file(file::kMsgNmbr).add(&m), 0);
    MsgTextRecord x;
    x.msgNumber = n;
    EXPECT_EQ(file(file::kMsgText).add(&x, &text), 0);
    return n;
  }
};

// Reading in chunks of 7 makes readWords resume from pos over several calls until done is set.
std::map<std::string, int32_t> counts(WordIndexFiles& files) {
  std::map<std::string, int32_t> out;
  WalkPosition pos = 0;
  bool done = false;
  std::vector<WordRecord> chunk;
  while (!done) {
    EXPECT_EQ(files.readWords(&pos, 7, &chunk, &done), 0);
    for (const auto& w : chunk) out[w.word] = w.count;
  }
  return out;
}

// Checks the index after each run. Each (message, word) pair must appear once, and each word's
// count must equal its number of pairs. No indexed word may be on the ignore list, and every
// pair's word id must have a word record; perWord ends empty only if the last holds.
void expectInvariants(WordIndexFiles& files) {
  std::map<uint32_t, int32_t> perWord;
  std::set<std::pair<uint32_t, uint32_t>> seen;
  WalkPosition pos = 0;
  bool done = false;
  std::vector<IndexPair> chunk;
  while (!done) {
    // Chunks of 5 force several resumed reads of the pair file.
    ASSERT_EQ(files.readPairs(&pos, 5, &chunk, &done), 0);
    for (const auto& p : chunk) {
      EXPECT_TRUE(seen.insert({p.message, p.word}).second);
      ++perWord[p.word];
    }
  }
  std::vector<std::string> ignored;
  files.loadIgnoreList(&ignored);
  WalkPosition wpos = 0;
  std::vector<WordRecord> words;
  done = false;
  while (!done) {
    ASSERT_EQ(files.readWords(&wpos, 5, &words, &done), 0);
    for (const auto& w : words) {
      EXPECT_EQ(w.count, perWord[w.id]) << w.word;
      EXPECT_EQ(std::count(ignored.begin(), ignored.end(), w.word), 0) << w.word;
      perWord.erase(w.id);
    }
  }
  EXPECT_TRUE(perWord.empty());
}

// Runs one index pass to the end with default tables and options. The saved position and count are
// written back, so the next indexFixup or runIndex continues from them.
IndexRunResult runIndex(WordIndexFiles& files, MessageSource& source, UserChannel& user, bool full,
                        uint32_t* position, uint32_t* count) {
  IndexRunParams p;
  p.full = full;
  p.savedPosition = *position;
  p.indexedCount = *count;
  IndexRun r(files, source, user, CharTables::defaults(), WordIndexOptions{}, p);
  // step returns false once the run is over; until then, each call does one slice of the work.
  while (r.step()) {
  }
  *position = r.result().savedPosition;
  *count = r.result().indexedCount;
  return r.result();
}

TEST(StoreIndex, RunsRemovalAndSearchOnTheRecordStore) {
  StoreDatabase db;
  StoreIndexFiles files(db.file(file::kWordList), db.file(file::kMasIdx), db.file(file::kPurgeList),
                        db.file(file::kStopWords));
  StoreMessageSource source = db.source();
  vn::test::RecordingChannel user;
  uint32_t position = 0, count = 0;
  // An empty database needs no indexing.
  EXPECT_EQ(indexFixup(files, source, &position, &count, false), kNoIndexing);

  std::vector<uint32_t> numbers;
  for (int k = 0; k < 300; ++k)
    numbers.push_back(db.addMessage("word" + std::to_string(k) + " common" + (k % 3 == 0 ? " third" : "") +
                                    (k == 5 ? " red apple" : "") + (k == 6 ? " apple red" : "")));
  db.commit();
  EXPECT_EQ(indexFixup(files, source, &position, &count, false), kFullIndexing);
  // A result of 1 is what these runs expect on success.
  EXPECT_EQ(runIndex(files, source, user, true, &position, &count).result, 1);
  EXPECT_EQ(count, 300u);
  EXPECT_EQ(indexFixup(files, source, &position, &count, false), kNoIndexing);
  auto c = counts(files);
  EXPECT_EQ(c["COMMON"], 300);
  // k % 3 == 0 holds for 100 of k = 0 to 299.
  EXPECT_EQ(c["THIRD"], 100);
  EXPECT_EQ(c["THREAD"], 300);
  expectInvariants(files);

  // Partial run over two new messages (added with keys kept: small batch).
  const uint32_t n1 = db.addMessage("fresh third");
  db.commit();
  // One new message after a full run calls for a partial run, not a full one.
  EXPECT_EQ(indexFixup(files, source, &position, &count, false), kPartialIndexing);
  EXPECT_EQ(runIndex(files, source, user, false, &position, &count).result, 1);
  // "fresh third" adds one message with THIRD: 100 + 1 = 101.
  EXPECT_EQ(counts(files)["THIRD"], 101);
  expectInvariants(files);

  // Search: AND, NOT, phrase, full scan.
  WordRecord third, red, apple;
  ASSERT_EQ(files.findWord("THIRD", &third), 0);
  ASSERT_EQ(files.findWord("RED", &red), 0);
  ASSERT_EQ(files.findWord("APPLE", &apple), 0);
  SearchEvaluation s(files, source, user, CharTables::defaults(), 40);
  s.andList = {{false, "THIRD", third.id, third.count}};
  user.answers = {Button::Yes, Button::Cancel};
  s.getMessages();
  // The limit is 40 and THIRD has 101 messages: Yes allows a second block of 40, then Cancel stops
  // at 80.
  EXPECT_EQ(s.results().size(), 80u);  // two blocks of 40, then stopped
  s.nextBlock();
  EXPECT_EQ(s.results().size(), 101u);
  // A set of the same size proves the continued blocks added no message twice.
  EXPECT_EQ(std::set<uint32_t>(s.results().begin(), s.results().end()).size(), 101u);

  s.andList = {{false, "RED", red.id, red.count}, {false, "APPLE", apple.id, apple.count}};
  s.phraseMode = true;
  s.phraseWords = {"RED", "APPLE"};
  s.getMessages();
  // k = 5 has the words in phrase order; k = 6 has them reversed.
  EXPECT_EQ(s.results(), std::vector<uint32_t>{numbers[5]});

  s.phraseMode = false;
  s.andList = {{true, "THIRD", third.id, third.count}};
  s.getMessages();
  // 301 messages minus the 101 with THIRD leaves 200 for the negated search.
  ASSERT_EQ(s.results().size(), 200u);
  // The scan runs newest first, and the newest message n1 contains THIRD, so numbers[299] leads.
  EXPECT_EQ(s.results().front(), numbers[299]);

  SourceMessage m;
  ASSERT_EQ(source.read(n1, &m), 0);
  EXPECT_EQ(m.heading, "Thread heading");
  EXPECT_EQ(m.text, "fresh third");

  // Removal by delete in place, then by rebuild.
  WordRecord word7;
  ASSERT_EQ(files.findWord("WORD7", &word7), 0);
  // A purge entry names WORD7's id; the next non-full run removes the word and its pairs.
  ASSERT_EQ(files.appendPurge({0, word7.id}), 0);
  EXPECT_EQ(runIndex(files, source, user, false, &position, &count).result, 1);
  EXPECT_EQ(counts(files).count("WORD7"), 0u);
  expectInvariants(files);
  ASSERT_EQ(files.appendPurge({0, third.id}), 0);
  EXPECT_EQ(runIndex(files, source, user, false, &position, &count).result, 1);
  EXPECT_EQ(counts(files).count("THIRD"), 0u);
  // Dropping THIRD leaves the other words' counts as they were.
  EXPECT_EQ(counts(files)["COMMON"], 300);
  // The purge list is empty once the run has handled it.
  EXPECT_EQ(files.purgeRecords(), 0u);
  expectInvariants(files);

  // A purged saved record makes the recommendation recount.
  uint32_t lastPos = position;
  MsgTextRecord key, rec;
  key.msgNumber = n1;
  RecordFile& texts = db.file(file::kMsgText);
  ASSERT_EQ(texts.get(MsgTextRecord::kIdKey, &key, &rec), 0);
  // Removing n1's text record leaves the saved position on a message that no longer exists.
  ASSERT_EQ(texts.remove(), 0);
  EXPECT_EQ(indexFixup(files, source, &position, &count, false), kNoIndexing);
  EXPECT_NE(position, lastPos);
  // The recount finds 300 messages: the 301 indexed minus the removed one.
  EXPECT_EQ(count, 300u);
}

}  // namespace
}  // namespace vn::wordindex
