/*
 * Exercises SearchEvaluation over a shared index of 2,000 messages. It covers AND and OR lists
 * with negated entries, and the newest-first scan taken when only negated words are given. It also
 * covers the match limit that asks before going on, and phrase filtering that keeps only adjacent
 * words in order. SetUp indexes once; each test then fills andList, orList and the phrase fields,
 * calls getMessages, and may call nextBlock to continue. Answers to dialogs are queued on f.user
 * before the call that asks.
 */
#include "wordindex/search.h"

#include <gtest/gtest.h>

#include <set>

#include "index_fixture.h"

namespace vn::wordindex {
namespace {

using test::IndexFixture;
using Set = std::set<uint32_t>;

/// 2,000 messages: A in every 200th, B in every 2nd, C in every 3rd, and the
/// phrase "red apple" in a few.
struct SearchFixture : ::testing::Test {
  // Holds the in-memory index files, the message source and the recording user channel that every
  // test reads and writes.
  IndexFixture f;
  // Maps the loop index k to the message number addMessage returned, so expectations can be
  // written in terms of k.
  std::vector<uint32_t> numbers;
  void SetUp() override {
    f.options.forumAutoIgnore = false;
    for (int k = 0; k < 2000; ++k) {
      std::string text = "filler" + std::to_string(k);
      if (k % 200 == 0) text += " alpha";
      if (k % 2 == 0) text += " beta";
      if (k % 3 == 0) text += " gamma";
      // Messages 10, 20 and 30 hold both phrase words: adjacent and in order, reversed, and
      // separated by another word. Only the first passes a phrase check.
      if (k == 10) text += " red apple";
      if (k == 20) text += " apple red";
      if (k == 30) text += " red green apple";
      numbers.push_back(f.addMessage(text));
    }
    f.run(true, 50);
  }
  // Looks the word up in the built index and fails the test if it is absent. The record's id and
  // count go into the entry, and the count is what lets the search pick the rarer word to start
  // from.
  QueryEntry entry(const std::string& word, bool negated = false) {
    WordRecord w;
    EXPECT_EQ(f.files.findWord(word, &w), 0) << word;
    return {negated, w.word, w.id, w.count};
  }
  // Translates a predicate over k into the set of message numbers it picks.
  Set where(bool (*pred)(int)) {
    Set s;
    for (int k = 0; k < 2000; ++k)
      if (pred(k)) s.insert(numbers[k]);
    return s;
  }
  static Set asSet(const std::vector<uint32_t>& v) { return Set(v.begin(), v.end()); }
};

TEST_F(SearchFixture, AndOrNotLists) {
  SearchEvaluation s(f.files, f.source, f.user, CharTables::defaults(), 10000);
  s.andList = {entry("BETA"), entry("ALPHA")};  // ALPHA (10) starts, BETA filters
  s.getMessages();
  EXPECT_EQ(asSet(s.results()), where([](int k) { return k % 200 == 0; }));
  // matchedWords lists non-negated AND words in list order.
  EXPECT_EQ(s.matchedWords(), (std::vector<std::string>{"BETA", "ALPHA"}));

  s.andList = {entry("ALPHA"), entry("GAMMA", true)};
  s.getMessages();
  EXPECT_EQ(asSet(s.results()), where([](int k) { return k % 200 == 0 && k % 3 != 0; }));
  // A negated word filters but is not reported as matched.
  EXPECT_EQ(s.matchedWords(), std::vector<std::string>{"ALPHA"});

  // A filter word about as frequent as the block is walked, not tested
  // message by message: the same answer.
  s.andList = {entry("GAMMA"), entry("BETA", true)};
  s.getMessages();
  // Multiples of 3 that are odd: k = 3, 9, 15 and so on.
  EXPECT_EQ(asSet(s.results()), where([](int k) { return k % 3 == 0 && k % 2 != 0; }));

  s.andList.clear();
  s.orList = {entry("ALPHA"), entry("GAMMA")};
  s.getMessages();
  EXPECT_EQ(asSet(s.results()), where([](int k) { return k % 200 == 0 || k % 3 == 0; }));
  // A message holding both ALPHA and GAMMA (k = 0, 600, 1200, 1800) must appear only once in the
  // union.
  EXPECT_EQ(s.results().size(), asSet(s.results()).size());

  // AND list with an OR list: the rarer AND word starts, the OR list filters.
  s.andList = {entry("BETA")};
  s.orList = {entry("ALPHA"), entry("GAMMA")};
  s.getMessages();
  EXPECT_EQ(asSet(s.results()), where([](int k) { return k % 2 == 0 && (k % 200 == 0 || k % 3 == 0); }));
  // With a limit of 10,000 everything fits in one pass, so nothing is left for nextBlock.
  EXPECT_FALSE(s.moreToSearch());

  s.getMessages();
  s.nextBlock();
  // Calling nextBlock after a finished search shows a dialog instead of searching.
  EXPECT_TRUE(f.user.saw("No Search", "Nothing (More) to Search for!"));
}

TEST_F(SearchFixture, OnlyNegatedWordsScanNewestFirstInBlocks) {
  SearchEvaluation s(f.files, f.source, f.user, CharTables::defaults(), 10000);
  s.andList = {entry("BETA", true)};
  // Cancel answers the "Too Many Matches" question, so the first call returns no results.
  f.user.answers.push_back(Button::Cancel);
  s.getMessages();
  EXPECT_TRUE(s.results().empty());
  EXPECT_TRUE(
      f.user.saw("Too Many Matches",
                 "The Search you have requested has too many matches.|The 1st 1000 will be found or try a "
                 "more restrictive Search.|Would you like to Continue or Cancel the Search?"));

  f.user.answers.push_back(Button::Ok);
  s.getMessages();
  // BETA is in every even message, so its negation matches the 1,000 odd ones.
  ASSERT_EQ(s.results().size(), 1000u);  // 1,000 odd messages of 2,000: one block
  // The scan runs from the newest message back, so k = 1999 comes first and k = 1 last.
  EXPECT_EQ(s.results().front(), numbers[1999]);
  EXPECT_EQ(s.results().back(), numbers[1]);
  EXPECT_TRUE(s.moreToSearch());
  s.nextBlock();  // no question when a scan continues
  EXPECT_EQ(s.results().size(), 1000u);
  EXPECT_FALSE(s.moreToSearch());
}

TEST_F(SearchFixture, MatchLimitOffersMoreAndContinues) {
  SearchEvaluation s(f.files, f.source, f.user, CharTables::defaults(), 300);
  s.andList = {entry("BETA")};
  // The first answer lets the search go past 300 hits, and the second stops it at 600.
  f.user.answers = {Button::Yes, Button::Cancel};
  s.getMessages();
  EXPECT_EQ(s.results().size(), 600u);
  EXPECT_TRUE(
      f.user.saw("Search More?",
                 "300 search hits found!|But there are more records to search.|Would you like to search more "
                 "records now?"));
  EXPECT_TRUE(f.user.sawText("600 search hits found!"));
  EXPECT_TRUE(s.moreToSearch());
  f.user.answers = {Button::Yes, Button::Yes};
  s.nextBlock();
  // Results accumulate across calls. The two Yes answers carry the search through the remaining
  // 400 even messages to all 1,000.
  EXPECT_EQ(asSet(s.results()), where([](int k) { return k % 2 == 0; }));
  EXPECT_FALSE(s.moreToSearch());
}

TEST_F(SearchFixture, PhraseKeepsOnlyAdjacentWords) {
  SearchEvaluation s(f.files, f.source, f.user, CharTables::defaults(), 10000);
  s.andList = {entry("RED"), entry("APPLE")};
  s.phraseMode = true;
  s.phraseWords = {"RED", "APPLE"};
  s.getMessages();
  // APPLE and RED together are in k = 10, 20 and 30; the phrase keeps only k = 10.
  EXPECT_EQ(asSet(s.results()), Set{numbers[10]});

  s.phraseWords = {"APPLE", "GREEN"};
  s.getMessages();
  EXPECT_TRUE(s.results().empty());
  EXPECT_TRUE(f.user.saw("Try again", "No documents contain the phrase. Sorry!"));
  // An empty phrase result shows both the phrase dialog and the general no-match dialog.
  EXPECT_TRUE(f.user.saw("No Matches", "No Messages Match your Search Criteria. Sorry!"));
}

TEST(Phrase, RestartsAfterABrokenMatch) {
  const CharTables t = CharTables::defaults();
  // After "NEW NEW" fails to be followed by YORK, matching restarts at the second NEW, which is
  // followed by YORK.
  EXPECT_TRUE(hasPhrase(t, "", "new new york", {"NEW", "YORK"}));
  // Subject and text are read as one stream, so a phrase can span the join.
  EXPECT_TRUE(hasPhrase(t, "Big red", "apple pie", {"RED", "APPLE"}));  // subject runs into text
  EXPECT_FALSE(hasPhrase(t, "", "york new", {"NEW", "YORK"}));
}

TEST(Search, NegatedOrEntryCannotStartAndOrFilters) {
  IndexFixture f;
  const uint32_t a = f.addMessage("alpha beta");
  const uint32_t b = f.addMessage("alpha");
  f.addMessage("beta");
  f.run(true);
  WordRecord alpha, beta;
  f.files.findWord("ALPHA", &alpha);
  f.files.findWord("BETA", &beta);
  SearchEvaluation s(f.files, f.source, f.user, CharTables::defaults(), 10000);
  s.andList = {{false, "ALPHA", alpha.id, alpha.count}};
  s.orList = {{true, "BETA", beta.id, beta.count}};
  s.getMessages();
  // The AND word ALPHA starts and the negated OR entry filters, leaving only the message without
  // BETA.
  EXPECT_EQ(s.results(), std::vector<uint32_t>{b});
  s.orList = {{false, "BETA", beta.id, beta.count}};
  s.getMessages();
  // Without negation, the same OR list keeps the message that has both words.
  EXPECT_EQ(s.results(), std::vector<uint32_t>{a});
}

}  // namespace
}  // namespace vn::wordindex
