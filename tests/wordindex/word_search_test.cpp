// The word search as the window builds it: finding index words, the two
// lists with negation and their refusals, fetching the messages, and the
// ignore-list reason in place of "No matches".
#include "wordindex/word_search.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "index_fixture.h"

namespace vn::wordindex {
namespace {

using test::IndexFixture;

struct WordSearchTest : ::testing::Test {
  IndexFixture f;
  uint32_t apple, appleRed, pear, appetite, subjectOnly;
  void SetUp() override {
    f.options.forumAutoIgnore = false;
    apple = f.addMessage("an apple a day", "Fruit");
    appleRed = f.addMessage("the red apple and the pear", "Fruit");
    pear = f.addMessage("only a pear here", "Fruit");
    appetite = f.addMessage("good appetite", "Meals");
    subjectOnly = f.addMessage("nothing to see", "red apple season");
    f.run(true);
  }
  WordSearch make(std::unordered_set<std::string> ignore = {}) {
    return WordSearch(f.files, f.source, f.user, CharTables::defaults(), 10000, std::move(ignore));
  }
  static std::vector<std::string> words(const std::vector<WordRecord>& hits) {
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.word);
    return out;
  }
};

TEST_F(WordSearchTest, FindsWordsBuildsListsAndFetchesSortedMessages) {
  WordSearch s = make();
  FindOptions o;
  o.match.startsWith = true;
  ASSERT_TRUE(s.findWords("app* pear", o));
  const std::vector<std::string> found = words(s.hits());
  EXPECT_EQ(std::set<std::string>(found.begin(), found.end()), (std::set<std::string>{"APPLE", "APPETITE", "PEAR"}));

  // AND {APPLE, NOT PEAR}: the apple messages without a pear.
  std::vector<int> appleRow, pearRow;
  for (int k = 0; k < static_cast<int>(s.hits().size()); ++k) {
    if (s.hits()[k].word == "APPLE") appleRow.push_back(k);
    if (s.hits()[k].word == "PEAR") pearRow.push_back(k);
  }
  ASSERT_TRUE(s.addHits(QueryList::And, appleRow));
  ASSERT_TRUE(s.addHits(QueryList::And, pearRow));
  ASSERT_TRUE(s.addHits(QueryList::And, appleRow));  // a word is listed once
  ASSERT_EQ(s.andList().size(), 2u);
  ASSERT_TRUE(s.toggleNot(QueryList::And, 1));
  EXPECT_TRUE(s.andList()[1].negated);
  ASSERT_TRUE(s.getMessages());
  EXPECT_EQ(s.results(), (std::vector<uint32_t>{apple, subjectOnly}));
  EXPECT_EQ(s.matchedWords(), std::vector<std::string>{"APPLE"});

  // OR {APPLE, PEAR} alone: the union, sorted by number.
  s.removeAll();
  ASSERT_TRUE(s.addHits(QueryList::Or, {appleRow[0], pearRow[0]}));
  ASSERT_TRUE(s.getMessages());
  EXPECT_EQ(s.results(), (std::vector<uint32_t>{apple, appleRed, pear, subjectOnly}));

  ASSERT_TRUE(s.remove(QueryList::Or, 0));
  EXPECT_EQ(s.orList().size(), 1u);
  EXPECT_EQ(s.orList()[0].word, "PEAR");
}

TEST_F(WordSearchTest, RefusesEditsWithoutASelection) {
  WordSearch s = make();
  struct Case {
    std::function<bool()> act;
    const char* caption;
    const char* text;
  } cases[] = {
      {[&] { return s.remove(QueryList::And, -1); }, "Pick One First",
       "Please Pick an Entry in one of the Lists Above to Delete and Try Again."},
      {[&] { return s.toggleNot(QueryList::Or, 0); }, "Nothing Selected",
       "Please Click on a Search Word in one of the Lists Above to NOT and Try Again."},
      {[&] { return s.addHits(QueryList::And, {}); }, "No Search Words",
       "Please use the Insert Button to Locate words of Interest!|Then Try Again."},
      {[&] { return s.getMessages(); }, "No Search Words",
       "Please use the Insert Button to Locate words of Interest!|Then Try Again."},
      {[&] { return s.findWords("   ", FindOptions{}); }, "Blank Search",
       "Please Type a What You Want to Find or Press Cancel."},
  };
  for (const auto& c : cases) {
    f.user.entries.clear();
    EXPECT_FALSE(c.act()) << c.caption;
    EXPECT_TRUE(f.user.saw(c.caption, c.text)) << f.user.dump();
  }
}

TEST_F(WordSearchTest, AWordOfTheIgnoreListIsExplainedNotReportedAsNoMatches) {
  WordSearch s = make({"THE", "ZEBRA"});
  FindOptions whole;
  whole.match.wholeWord = true;
  EXPECT_FALSE(s.findWords("zebra", whole));
  EXPECT_TRUE(s.metIgnoredWord());
  EXPECT_TRUE(f.user.saw(kIgnoredWordCaption, ignoredWordText("ZEBRA"))) << f.user.dump();
  EXPECT_FALSE(f.user.saw("No matches", "No matches"));

  // A word that is not on the list still gets "No matches"; so does an
  // ignored word asked for with a wildcard or by sound.
  for (const char* typed : {"kiwi", "zebr?"}) {
    f.user.entries.clear();
    EXPECT_FALSE(s.findWords(typed, whole)) << typed;
    EXPECT_FALSE(s.metIgnoredWord()) << typed;
    EXPECT_TRUE(f.user.saw("No matches", "No matches")) << typed << f.user.dump();
  }
  FindOptions soundex;
  soundex.match.soundex = true;
  f.user.entries.clear();
  EXPECT_FALSE(s.findWords("zebra", soundex));
  EXPECT_FALSE(f.user.sawText("too common"));

  // With Whole Word Only and Starts With the word is dropped before the
  // scan, with the message of the find dialog.
  FindOptions exact;
  exact.match.wholeWord = exact.match.startsWith = true;
  f.user.entries.clear();
  EXPECT_FALSE(s.findWords("zebra", exact));
  EXPECT_TRUE(f.user.saw("Non-Indexed Word", "The word: ZEBRA is a Non-Indexed Word.|It has been removed from the search."));
}

TEST_F(WordSearchTest, PhraseGoesToTheAndListAndSearchMemosDecidesWhereItIsLooked) {
  WordSearch s = make();
  FindOptions o;
  o.phrase = true;
  ASSERT_TRUE(s.findWords("red apple", o));
  EXPECT_TRUE(s.phraseMode());
  EXPECT_EQ(s.phraseWords(), (std::vector<std::string>{"RED", "APPLE"}));
  ASSERT_EQ(s.andList().size(), 2u);
  ASSERT_TRUE(s.getMessages());
  EXPECT_EQ(s.results(), (std::vector<uint32_t>{appleRed, subjectOnly}));

  o.searchMemos = false;  // subjects only
  ASSERT_TRUE(s.findWords("red apple", o));
  ASSERT_TRUE(s.getMessages());
  EXPECT_EQ(s.results(), std::vector<uint32_t>{subjectOnly});

  f.user.entries.clear();
  EXPECT_FALSE(s.findWords("red ban*", o));
  EXPECT_TRUE(f.user.saw("Search Problem", "Wildcards can not be used in|phrases, soundex or approximate searches."));
}

TEST_F(WordSearchTest, ANewFindStartsTheNextGetFromTheBeginning) {
  // A match limit of 1 message a block: "Next Block" continues, a new find
  // and "Get Msgs" start again.
  WordSearch s(f.files, f.source, f.user, CharTables::defaults(), 1, {});
  FindOptions o;
  o.match.wholeWord = true;
  ASSERT_TRUE(s.findWords("apple", o));
  ASSERT_TRUE(s.addHits(QueryList::And, {0}));
  f.user.answers = {Button::Cancel};
  ASSERT_TRUE(s.getMessages());
  EXPECT_EQ(s.results().size(), 1u);
  EXPECT_TRUE(s.moreToSearch());
  f.user.answers = {Button::Cancel};
  ASSERT_TRUE(s.nextBlock());
  EXPECT_EQ(s.results().size(), 2u);
  ASSERT_TRUE(s.findWords("apple", o));
  EXPECT_FALSE(s.moreToSearch());
  f.user.answers = {Button::Cancel};
  ASSERT_TRUE(s.nextBlock());  // no saved place any more: starts over
  EXPECT_EQ(s.results().size(), 1u);
}

}  // namespace
}  // namespace vn::wordindex
