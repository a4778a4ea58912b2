/*
 * Drives IndexRun through IndexFixture and checks the word list and master-index pairs it leaves
 * behind. The tests cover what counts as a word for each database kind, partial runs after full
 * ones, runs split into several writes, purging of marked words, automatic ignoring of frequent
 * words, rollback after write faults, cancelling, and the catalogue mark made before a full run
 * deletes an index. Faults are set on MemoryWordIndexFiles::faults and scripted answers on the
 * fixture's channel before a run. Most cases end with expectInvariants, which ties each word's
 * count to its pairs.
 */
#include "wordindex/indexer.h"

#include <gtest/gtest.h>

#include <memory>

#include "index_fixture.h"
#include "wordindex/index_fixup.h"

namespace vn::wordindex {
namespace {

using test::IndexFixture;
using Counts = std::map<std::string, int32_t>;

// Counts are per message, not per occurrence: APPLE appears five times in one text but counts 1,
// and FRUIT in two headings counts 2. Text after the "-- " line is left out unless forumFooters is
// on, so SIGNED and SOMEONE are absent from f.
TEST(IndexRun, FullRunIndexesHeadingAndTextOncePerMessage) {
  IndexFixture f;
  const uint32_t a = f.addMessage("Apple apple APPLE apple apple pie.", "Fruit");
  const uint32_t b = f.addMessage("Pie again\r\n\r\n-- \r\nSigned Someone", "Fruit");
  const IndexRunResult r = f.run(true);
  EXPECT_EQ(r.result, 1);
  EXPECT_FALSE(r.wordListNeedsKeyRebuild);
  EXPECT_EQ(r.indexedCount, 2u);
  EXPECT_EQ(f.wordCounts(), (Counts{{"AGAIN", 1}, {"APPLE", 1}, {"FRUIT", 2}, {"PIE", 2}}));
  EXPECT_EQ(f.messagesWith("PIE"), (std::set<uint32_t>{a, b}));
  EXPECT_TRUE(f.sawProgress("Indexing finished!"));
  f.expectInvariants();

  // With the footer option on, the signature is indexed too.
  IndexFixture g;
  g.options.forumFooters = true;
  g.addMessage("Pie again\r\n\r\n-- \r\nSigned Someone", "Fruit");
  g.run(true);
  EXPECT_EQ(g.wordCounts().count("SIGNED"), 1u);
}

// With numbers off, 1999, -42 and 3com give no words, while DEADBEEF and ABBA stay, and THE is
// skipped because it is ignored. With the default options, numbers are kept without the minus sign
// and 3com is stored upper-cased.
TEST(IndexRun, NumbersOptionAndIgnoreList) {
  IndexFixture f;
  f.options.indexNumbers = false;
  f.files.addIgnored("THE");
  f.addMessage("In 1999 the sum was -42 for 3com, not DEADBEEF or ABBA.");
  f.run(true);
  EXPECT_EQ(f.wordCounts(), (Counts{{"ABBA", 1},
                                    {"DEADBEEF", 1},
                                    {"FOR", 1},
                                    {"IN", 1},
                                    {"NOT", 1},
                                    {"OR", 1},
                                    {"SUM", 1},
                                    {"WAS", 1}}));

  IndexFixture g;
  g.addMessage("In 1999 -42 3com");
  g.run(true);
  EXPECT_EQ(g.wordCounts(), (Counts{{"1999", 1}, {"3COM", 1}, {"42", 1}, {"IN", 1}}));
}

// For mail, the heading is indexed along with only the text/plain body part. The header lines, the
// boundary lines and the text/html part give no words.
TEST(IndexRun, MailIndexesSubjectAndOnlyThePlainPart) {
  IndexFixture f(DatabaseKind::Mail);
  f.addMessage(
      "Message-ID: <1@x>\r\nContent-Type: multipart/alternative; boundary=\"zz\"\r\n\r\n--zz\r\n"
      "Content-Type: text/plain\r\n\r\nplain words\r\n--zz\r\nContent-Type: "
      "text/html\r\n\r\n<b>markup</b>\r\n--zz--\r\n",
      "Subject line");
  f.run(true);
  EXPECT_EQ(f.wordCounts(), (Counts{{"LINE", 1}, {"PLAIN", 1}, {"SUBJECT", 1}, {"WORDS", 1}}));
}

// Trace: the empty source needs nothing, and 30 messages at position 0 need a full run. Afterwards
// nothing is needed, and a partial run reads 0 messages. Two new messages make fixup report
// partial, and the run reads exactly those two, so indexedCount goes from 30 to 32 and ALPHA from
// 30 to 31.
TEST(IndexRun, PartialRunsIndexExactlyTheNewMessages) {
  IndexFixture f;
  EXPECT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, false), kNoIndexing);
  for (int k = 0; k < 30; ++k) f.addMessage("common word number " + std::to_string(k) + " alpha");
  EXPECT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, false), kFullIndexing);
  f.run(true, 3);
  EXPECT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, false), kNoIndexing);
  EXPECT_STREQ(adviceText(kNoIndexing), "No indexing needed!");

  // indexed starts at 99, so the check shows the run wrote 0 rather than leaving the value alone.
  uint64_t indexed = 99;
  f.run(false, 3, &indexed);
  EXPECT_EQ(indexed, 0u);
  EXPECT_EQ(f.wordCounts()["ALPHA"], 30);

  const uint32_t n1 = f.addMessage("alpha beta");
  const uint32_t n2 = f.addMessage("beta gamma");
  EXPECT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, false), kPartialIndexing);
  f.run(false, 3, &indexed);
  EXPECT_EQ(indexed, 2u);
  EXPECT_EQ(f.indexedCount, 32u);
  EXPECT_EQ(f.wordCounts()["ALPHA"], 31);
  EXPECT_EQ(f.messagesWith("BETA"), (std::set<uint32_t>{n1, n2}));
  f.expectInvariants();
}

TEST(IndexRun, RunSplitIntoSeveralWritesEqualsOneWrite) {
  // A run holds its pairs until the pair list passes its bound; a small
  // bound splits the run into many writes, which must add up to the index
  // one write builds, for a full run and for a partial one after it.
  auto build = [](std::size_t bound) {
    auto f = std::make_unique<IndexFixture>();
    f->pairsBeforeWrite = bound;
    // SHARED is in all 300 messages, w(k%37) repeats across messages, u(k) is unique to each one,
    // and THIRD is in the messages where k%3 is nonzero. The 80 later messages add SHARED again,
    // which gives the total of 380.
    for (int k = 0; k < 300; ++k)
      f->addMessage("shared w" + std::to_string(k % 37) + " u" + std::to_string(k) + (k % 3 ? " third" : ""));
    EXPECT_EQ(f->run(true, 2).result, 1);
    for (int k = 0; k < 80; ++k) f->addMessage("shared late" + std::to_string(k % 5));
    EXPECT_EQ(f->run(false, 2).result, 1);
    return f;
  };
  // A bound of 0 keeps the run's default; 25 forces many writes during both runs.
  auto once = build(0), split = build(25);
  EXPECT_EQ(split->wordCounts(), once->wordCounts());
  EXPECT_EQ(split->wordCounts().at("SHARED"), 380);
  for (const char* w : {"W5", "THIRD", "LATE3"}) EXPECT_EQ(split->messagesWith(w), once->messagesWith(w)) << w;
  EXPECT_EQ(split->indexedCount, 380u);
  split->expectInvariants();
}

// After a full run over ten texts, the last one is removed and a new one added, so the saved
// position points to a missing text. Fixup moves back to the text before it and recounts what lies
// at or before that point.
TEST(IndexFixup, SavedPositionThatWasPurgedIsRecounted) {
  IndexFixture f;
  for (int k = 0; k < 10; ++k) f.addMessage("word" + std::to_string(k));
  f.run(true);
  const uint32_t last = f.nextNumber - 1;
  f.source.remove(last);  // the saved record goes
  f.addMessage("newer text");
  EXPECT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, false), kPartialIndexing);
  uint32_t expected = 0;
  // The expected position is whatever findText reports for the message just before the removed
  // one.
  ASSERT_TRUE(f.source.findText(last - 1, &expected));
  EXPECT_EQ(f.savedPosition, expected);
  EXPECT_EQ(f.indexedCount, 9u);  // 10 texts, one of them after the position

  // A recount finds the same place again; words waiting for removal make an
  // index with nothing new to read partial.
  f.run(false);
  // A purge record for word id 1, with no new messages to read, makes fixup report
  // kPartialForRemoval when it is called with true as its last argument.
  f.files.appendPurge({0, 1});
  EXPECT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, true), kPartialForRemoval);
}

// A full run over an existing index asks first. The scripted No makes the run return 0 and leaves
// the words as they were; Yes rebuilds the same counts.
TEST(IndexRun, FullRunAsksBeforeDeletingAnIndex) {
  IndexFixture f;
  f.addMessage("keep these words");
  f.run(true);
  const Counts before = f.wordCounts();
  f.user.answers.push_back(Button::No);
  EXPECT_EQ(f.run(true).result, 0);
  EXPECT_TRUE(
      f.user.saw("Warning",
                 "This will DELETE the current Wordlist & Master Index.|All messages in the file will be "
                 "indexed.|Are you SURE you want to continue?"));
  EXPECT_EQ(f.wordCounts(), before);

  f.user.answers.push_back(Button::Yes);
  EXPECT_EQ(f.run(true).result, 1);
  EXPECT_EQ(f.wordCounts(), before);
  f.expectInvariants();
}

// Passing nullopt as the options ends the run with result 2 after the Index Problem message, and
// no word is written.
TEST(IndexRun, UnreadableOptionsSkipTheRun) {
  IndexFixture f;
  f.addMessage("text");
  IndexRunParams p;
  IndexRun r(f.files, f.source, f.user, CharTables::defaults(), std::nullopt, p);
  while (r.step()) {
  }
  EXPECT_EQ(r.result().result, 2);
  EXPECT_TRUE(f.user.saw("Index Problem", "Unable to read configuration file.|Indexing Skipped"));
  EXPECT_EQ(f.files.wordRecords(), 0u);
}

TEST(IndexRun, FrequentWordMovesToTheIgnoreList) {
  IndexFixture f;
  // 10,400 messages: "EVERY" in all of them, "RARE" in one, "SOME" in every
  // 10th (a tenth stays below a quarter).
  for (int k = 0; k < 10400; ++k)
    f.addMessage(std::string("every ") + (k % 10 == 0 ? "some " : "") +
                 (k == 5 ? "rare" : "x" + std::to_string(k)));
  // With a batch size of 50, EVERY, which is in all 10,400 messages, leaves the word list. SOME
  // keeps its 1040 and RARE its 1.
  f.run(true, 50);
  const Counts counts = f.wordCounts();
  EXPECT_EQ(counts.count("EVERY"), 0u);
  EXPECT_EQ(counts.at("SOME"), 1040);
  EXPECT_EQ(counts.at("RARE"), 1);
  std::vector<std::string> ignored;
  f.files.loadIgnoreList(&ignored);
  // The ignore list holds only EVERY, so neither SOME nor RARE was moved.
  EXPECT_EQ(ignored, std::vector<std::string>{"EVERY"});
  EXPECT_TRUE(f.sawProgress("Moving Word to Stop List..."));
  f.expectInvariants();

  // With the option off the word stays.
  IndexFixture g;
  g.options.forumAutoIgnore = false;
  for (int k = 0; k < 10050; ++k) g.addMessage("every x" + std::to_string(k));
  g.run(true, 50);
  EXPECT_EQ(g.wordCounts().at("EVERY"), 10050);
}

// A rare word is removed from the pairs in place ("Deleting"). A word in about a tenth of the
// messages is removed by purging and rebuilding the keys, which leaves the remaining pairs in
// their stored order. Either way the purge list is empty afterwards, and the removed words stay
// out of the index when they appear in later messages.
TEST(WordRemoval, MarkedWordsAreDeletedInPlaceOrByRebuild) {
  IndexFixture f;
  // 1,000 messages: "RARE" in one (0.03 % of the entries), "TENTH" in every
  // 10th (about 3 %).
  for (int k = 0; k < 1000; ++k)
    f.addMessage("w" + std::to_string(k) + " common " + (k % 10 == 0 ? "tenth " : "") +
                 (k == 7 ? "rare" : ""));
  f.run(true);
  f.expectInvariants();
  WordRecord rare, tenth;
  ASSERT_EQ(f.files.findWord("RARE", &rare), 0);
  ASSERT_EQ(f.files.findWord("TENTH", &tenth), 0);

  f.files.appendPurge({0, rare.id});
  f.files.appendPurge({0, 999999});  // already gone from the word list: skipped
  f.progress.clear();
  EXPECT_EQ(f.run(false).result, 1);
  EXPECT_TRUE(f.sawProgress("Deleting orphaned word indexes"));
  EXPECT_FALSE(f.sawProgress("Purging orphaned word indexes"));
  EXPECT_EQ(f.wordCounts().count("RARE"), 0u);
  EXPECT_EQ(f.files.purgeRecords(), 0u);
  f.expectInvariants();

  // The last pair's message is taken before the purge so the rebuild can be checked against it.
  const uint32_t lastMessage = f.files.pairs().back().message;
  f.files.appendPurge({0, tenth.id});
  f.progress.clear();
  EXPECT_EQ(f.run(false).result, 1);
  EXPECT_TRUE(f.sawProgress("Purging orphaned word indexes"));
  EXPECT_TRUE(f.sawProgress("Rebuilding index keys"));
  EXPECT_EQ(f.wordCounts().count("TENTH"), 0u);
  EXPECT_EQ(f.wordCounts().at("COMMON"), 1000);
  EXPECT_EQ(f.files.pairs().back().message, lastMessage);  // physical order kept
  EXPECT_EQ(f.files.purgeRecords(), 0u);
  f.expectInvariants();

  // Words removed stay out of later runs.
  f.addMessage("rare tenth new");
  f.run(false);
  EXPECT_EQ(f.wordCounts().count("RARE"), 0u);
  EXPECT_EQ(f.wordCounts().count("TENTH"), 0u);
  f.expectInvariants();
}

// HALF is in 50 of the 100 messages and is marked for purging, with the appendPurge fault at 10.
// The run still returns 1, and indexedCount comes back as all 100 messages, as a full run would
// give.
TEST(WordRemoval, FailedRebuildTurnsTheRunIntoAFullRun) {
  IndexFixture f;
  for (int k = 0; k < 100; ++k) f.addMessage("w" + std::to_string(k) + (k % 2 ? " half" : ""));
  f.run(true);
  WordRecord half;
  ASSERT_EQ(f.files.findWord("HALF", &half), 0);
  f.files.appendPurge({0, half.id});
  f.files.faults.appendPurge = 10;
  EXPECT_EQ(f.run(false).result, 1);
  EXPECT_EQ(f.indexedCount, 100u);
  EXPECT_EQ(f.wordCounts().size(), 100u);  // W0..W99, HALF now ignored
  f.expectInvariants();
}

// One fault setting, the messages expected (matched by caption and text prefix), and whether the
// data ends up corrupt.
struct RollbackCase {
  const char* name;
  MemoryWordIndexFiles::Faults faults;
  std::vector<std::pair<std::string, std::string>> messages;
  bool corrupt;
};

// Each case indexes 20 messages, adds two more, sets a fault and runs a partial index, which
// returns 0. Without corruption, the word list, pairs and saved position are unchanged, and the
// next partial run indexes the two messages, taking SHARED from 20 to 22. When the rollback itself
// fails, the saved position and count come back as 0.
TEST(IndexRun, FailedWritesRollBack) {
  const std::string mas = "Unexpected file error:MASIDX||on Message#";
  const std::string wl = "Unexpected file error:Wordlist||on Message#";
  // Only the named fault fields are set; the others keep the Faults defaults.
  const RollbackCase cases[] = {
      {"append",
       {.appendPair = 3},
       {{"Warning!", mas}, {"Rollback Complete", "Rollback was sucessfull."}},
       false},
      {"keys",
       {.buildPairKeys = 0},
       {{"Warning!", mas}, {"Rollback", "Will try to rollback changes."}},
       false},
      {"new word",
       {.addWord = 1},
       {{"Warning!", wl}, {"Rollback Complete", "Rollback was sucessfull."}},
       false},
      {"count",
       {.putWordCount = 1},
       {{"Warning!", wl}, {"Rollback Complete", "Rollback was sucessfull."}},
       false},
      {"rollback fails",
       {.appendPair = 3, .removeLastPairs = 0},
       {{"Corrupt Data",
         "Unable to rollback changes.|The data set is corrupt.|Please restore from a backup."}},
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IndexFixture f;
    for (int k = 0; k < 20; ++k) f.addMessage("old" + std::to_string(k) + " shared words");
    f.run(true);
    const Counts before = f.wordCounts();
    const auto pairsBefore = f.files.pairs();
    const uint32_t position = f.savedPosition;
    const uint32_t lastOld = f.nextNumber - 1;

    f.addMessage("shared words plus fresh ones");
    f.addMessage("more fresh shared text");
    f.files.faults = c.faults;
    EXPECT_EQ(f.run(false).result, 0);
    for (const auto& [caption, text] : c.messages) {
      bool seen = false;
      // rfind(text, 0) == 0 checks that the entry text starts with the expected text, because a
      // message number follows it.
      for (const auto& e : f.user.entries) seen |= e.caption == caption && e.text.rfind(text, 0) == 0;
      EXPECT_TRUE(seen) << caption << " / " << text << "\n" << f.user.dump();
    }
    if (c.corrupt) {
      EXPECT_EQ(f.savedPosition, 0u);
      EXPECT_EQ(f.indexedCount, 0u);
      continue;
    }
    // lastOld + 2 is the second of the two new messages.
    EXPECT_TRUE(f.user.sawText(std::to_string(lastOld + 2)));  // the message number named
    EXPECT_EQ(f.savedPosition, position);
    EXPECT_EQ(f.wordCounts(), before);
    EXPECT_EQ(f.files.pairs(), pairsBefore);
    f.expectInvariants();

    // The next partial run indexes the two messages.
    uint64_t indexed = 0;
    f.run(false, 4, &indexed);
    EXPECT_EQ(indexed, 2u);
    EXPECT_EQ(f.wordCounts().at("SHARED"), 22);
    f.expectInvariants();
  }
}

// A word-list read fault during the second run names the message and the word SECOND, and reports
// unwritten data as corrupt. Even so, the index still meets its invariants, and fixup asks for a
// partial run to read the message again.
TEST(IndexRun, WordListReadErrorEndsTheRun) {
  IndexFixture f;
  f.addMessage("first text");
  f.run(true);
  const uint32_t msg = f.addMessage("second text");
  f.files.faults.readWord = 0;
  EXPECT_EQ(f.run(false).result, 0);
  EXPECT_TRUE(f.user.saw(
      "Warning!", "Unexpected file error:Wordlist(Get)||on Message#" + std::to_string(msg) + "|Word=SECOND"));
  EXPECT_TRUE(f.user.saw(
      "Corrupt Data",
      "There is unwritten data in memory.|The data set is corrupt.|Please restore from a backup."));
  f.expectInvariants();
  EXPECT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, false), kPartialIndexing);
}

}  // namespace
}  // namespace vn::wordindex

namespace vn::wordindex {
namespace {

// Cancelled after two batches of four, the run still ends with result 1 and keeps eight messages.
// A partial run from its saved state reads the other 32, bringing COMMON to 40.
TEST(IndexRun, CancelledRunKeepsWhatItReadAndTheNextRunGoesOn) {
  test::IndexFixture f;
  for (int k = 0; k < 40; ++k) f.addMessage("msg" + std::to_string(k) + " common");
  IndexRunParams p;
  p.full = true;
  p.batchSize = 4;
  IndexRun r(f.files, f.source, f.user, CharTables::defaults(), f.options, p);
  for (int k = 0; k < 4; ++k) r.step();  // start, prepare, two batches
  r.cancel();
  while (r.step()) {
  }
  EXPECT_EQ(r.result().result, 1);
  EXPECT_EQ(r.result().indexedCount, 8u);
  EXPECT_FALSE(r.result().wordListNeedsKeyRebuild);
  EXPECT_EQ(f.wordCounts()["COMMON"], 8);
  f.expectInvariants();

  // The run was built directly rather than through f.run, so the fixture's position and count are
  // copied in by hand.
  f.savedPosition = r.result().savedPosition;
  f.indexedCount = r.result().indexedCount;
  uint64_t indexed = 0;
  f.run(false, 4, &indexed);
  EXPECT_EQ(indexed, 32u);
  EXPECT_EQ(f.wordCounts()["COMMON"], 40);
  f.expectInvariants();
}

// A full run over an indexed database that dies part way (nothing after the
// kill is saved): the catalogue was told before the first entry went, so
// the next fixup asks for a full run instead of "No indexing needed!". A
// catalogue that cannot be written stops the run with the index untouched.
TEST(IndexRun, KilledFullRunLeavesTheIndexMarkedIncomplete) {
  test::IndexFixture f;
  for (int k = 0; k < 40; ++k) f.addMessage("msg" + std::to_string(k) + " common");
  f.run(true);
  ASSERT_EQ(f.wordCounts()["COMMON"], 40);
  ASSERT_EQ(indexFixup(f.files, f.source, &f.savedPosition, &f.indexedCount, false), kNoIndexing);
  const uint64_t pairsBefore = f.files.pairRecords();

  // The first pass makes markIncomplete report failure, the second success. In each pass it must
  // be called exactly once, before any pair is removed. On failure the run stops with result 0 and
  // the pairs intact.
  for (const bool writable : {false, true}) {
    // catalogued holds the position and count that a later fixup reads; markIncomplete zeroes them
    // only in the writable pass.
    uint32_t catalogued[2] = {f.savedPosition, f.indexedCount};
    uint64_t pairsWhenMarked = 0;
    int marks = 0;
    IndexRunParams p;
    p.full = true;
    p.savedPosition = f.savedPosition;
    p.indexedCount = f.indexedCount;
    p.markIncomplete = [&] {
      ++marks;
      pairsWhenMarked = f.files.pairRecords();
      if (writable) catalogued[0] = catalogued[1] = 0;
      return writable;
    };
    f.user.answers.push_back(Button::Yes);  // "Are you SURE"
    IndexRun r(f.files, f.source, f.user, CharTables::defaults(), f.options, p);
    // Only up to four steps are taken, and then the run is abandoned, so its end-of-run state is
    // never saved.
    for (int k = 0; k < 4 && r.step(); ++k) {
    }
    EXPECT_EQ(marks, 1);
    EXPECT_EQ(pairsWhenMarked, pairsBefore);
    if (!writable) {
      EXPECT_FALSE(r.step());
      EXPECT_EQ(r.result().result, 0);
      EXPECT_EQ(f.files.pairRecords(), pairsBefore);
      EXPECT_TRUE(f.user.sawText("cannot be written")) << f.user.dump();
      continue;
    }
    ASSERT_LT(f.wordCounts()["COMMON"], 40);  // killed here: the index is half built
    // With the catalogued values zeroed, fixup asks for a full run even though some pairs remain.
    EXPECT_EQ(indexFixup(f.files, f.source, &catalogued[0], &catalogued[1], false), kFullIndexing);
  }
}

}  // namespace
}  // namespace vn::wordindex
