// The logic of the word-index administration windows: marks in the purge
// list, ignore-list edits, the search pause and the rules for forming words.
#include "wordindex/index_admin.h"

#include <gtest/gtest.h>

#include "index_fixture.h"
#include "store/engine/engine.h"

namespace vn::wordindex {
namespace {

using test::IndexFixture;

// Three messages give ALPHA a count of 3, BETA 2, and GAMMA and DELTA 1 each. Marking all four and
// then unmarking ALPHA leaves three purge records, and a fresh load shows exactly those three as
// marked.
TEST(WordListMarks, MarkedWordsBecomeExactlyThePurgeListAndAreShownMarkedAgain) {
  IndexFixture f;
  // Auto-ignore is off, so the only words that leave the word list in the final run are the marked
  // ones.
  f.options.forumAutoIgnore = false;
  f.addMessage("alpha beta gamma delta");
  f.addMessage("alpha beta");
  f.addMessage("alpha");
  f.run(true);

  WordListMarks marks;
  ASSERT_EQ(marks.load(f.files), 0);
  ASSERT_EQ(marks.size(), 4u);
  // Fewest messages first, equal counts in the order of first indexing.
  std::vector<std::string> byCount;
  for (const auto& w : marks.words(WordOrder::ByCount)) byCount.push_back(w.word);
  EXPECT_EQ(byCount, (std::vector<std::string>{"GAMMA", "DELTA", "BETA", "ALPHA"}));
  const std::vector<WordRecord> alpha = marks.words(WordOrder::Alphabetical);
  EXPECT_EQ(alpha.front().word, "ALPHA");

  // Alphabetical order is ALPHA, BETA, DELTA, GAMMA, so alpha[0] is ALPHA and alpha[1] is BETA.
  for (const auto& w : alpha) marks.toggle(w.id);
  marks.toggle(alpha[0].id);  // unmarked again
  ASSERT_EQ(marks.save(f.files), 0);
  EXPECT_EQ(f.files.purgeRecords(), 3u);

  WordListMarks again;
  ASSERT_EQ(again.load(f.files), 0);
  EXPECT_EQ(again.markedCount(), 3u);
  EXPECT_FALSE(again.marked(alpha[0].id));
  for (std::size_t k = 1; k < alpha.size(); ++k) EXPECT_TRUE(again.marked(alpha[k].id));

  // Saving replaces the marks, it does not add to them.
  again.toggle(alpha[1].id);
  ASSERT_EQ(again.save(f.files), 0);
  EXPECT_EQ(f.files.purgeRecords(), 2u);

  // The next run removes the marked words and puts them on the ignore list.
  f.run(false);
  // After BETA is unmarked, only DELTA and GAMMA stay marked. The run moves those two to the
  // ignore list and leaves ALPHA and BETA in the word list.
  std::vector<std::string> ignored;
  f.files.loadIgnoreList(&ignored);
  EXPECT_EQ(ignored.size(), 2u);
  EXPECT_EQ(f.wordCounts().size(), 2u);
}

TEST(WordListMarks, AWriteFailureIsReported) {
  IndexFixture f;
  f.addMessage("alpha");
  f.run(true);
  WordListMarks marks;
  ASSERT_EQ(marks.load(f.files), 0);
  marks.toggle(marks.words(WordOrder::Alphabetical)[0].id);
  // With the appendPurge fault set to 0, the save's purge write fails, and save must return that
  // failure as a nonzero result.
  f.files.faults.appendPurge = 0;
  EXPECT_NE(marks.save(f.files), 0);
}

// Words are trimmed and upper-cased before they are stored. Blank words, words over 40 characters
// and words already listed (compared after upper-casing) are refused with a message to the user.
TEST(IgnoreList, EditsCheckTheWordAndKeepTheListUnique) {
  MemoryIgnoreList list;
  vn::test::RecordingChannel user;
  EXPECT_TRUE(addIgnoreWord(list, "  zebra ", user));
  EXPECT_TRUE(list.words.count("ZEBRA"));

  struct Case {
    const char* word;
    const char* message;
  } refused[] = {
      {"", "A blank word cannot be stored."},
      {"   ", "A blank word cannot be stored."},
      {"ABCDEFGHIJABCDEFGHIJABCDEFGHIJABCDEFGHIJX", "at most 40 characters"},
      {"Zebra", "is on the list already"},
  };
  // The channel is cleared before each case, so the expected fragment must come from that call
  // alone. The 41-letter case is one over the limit.
  for (const auto& c : refused) {
    user.entries.clear();
    EXPECT_FALSE(addIgnoreWord(list, c.word, user)) << c.word;
    EXPECT_TRUE(user.sawText(c.message)) << c.word << user.dump();
  }
  EXPECT_EQ(list.words.size(), 1u);

  // An update to a word already listed keeps the old one.
  ASSERT_TRUE(addIgnoreWord(list, "lion", user));
  // Renaming LION to ZEBRA, which is already listed, is refused and both words are kept. Renaming
  // to TIGER, which is new, replaces LION.
  EXPECT_FALSE(updateIgnoreWord(list, "LION", "zebra", user));
  EXPECT_EQ(list.words, (std::set<std::string>{"LION", "ZEBRA"}));
  EXPECT_TRUE(updateIgnoreWord(list, "LION", "tiger", user));
  EXPECT_EQ(list.words, (std::set<std::string>{"TIGER", "ZEBRA"}));

  EXPECT_TRUE(deleteIgnoreWord(list, "tiger", user));
  user.entries.clear();
  // The lower-case "tiger" matched TIGER in the first delete. A second delete finds nothing and
  // reports it.
  EXPECT_FALSE(deleteIgnoreWord(list, "tiger", user));
  EXPECT_TRUE(user.sawText("is not on the list"));
  EXPECT_EQ(list.words, std::set<std::string>{"ZEBRA"});
}

// Values below 1000, zero, negative numbers and blank input all become 1000. Input that is not
// wholly a number, such as "abc" or "12x", keeps the previous value. A value past the int32 range
// is clamped to INT32_MAX, and spaces around a number are allowed.
TEST(SearchPause, BelowAThousandIsCorrected) {
  struct Case {
    const char* typed;
    int32_t previous;
    int32_t expected;
  } cases[] = {
      {"500", 10000, 1000},  {"999", 5000, 1000},    {"1000", 5000, 1000}, {" 25000 ", 1000, 25000},
      {"0", 5000, 1000},     {"-7", 5000, 1000},     {"abc", 5000, 5000},  {"", 200, 1000},
      {"12x", 3000, 3000},   {"99999999999", 1000, INT32_MAX},
  };
  for (const auto& c : cases)
    EXPECT_EQ(correctSearchPause(c.typed, c.previous), c.expected) << "'" << c.typed << "'";
}

// Rules are derived from the tables and back again. Flipping whether '-' may be inside a word
// changes inWord['-'] but keeps isJunk. A stored set missing any row, or a set name that does not
// exist, falls back to the rules passed in.
TEST(CharRules, TablesRoundTripAndSetsThatLackRowsAreNotUsed) {
  const CharTables defaults = CharTables::defaults();
  CharRules rules = rulesOf(defaults);
  EXPECT_TRUE(rules['A'].start && rules['A'].inside && rules['A'].end);
  EXPECT_FALSE(rules[' '].inside);
  rules['-'].inside = !rules['-'].inside;
  const CharTables changed = tablesOf(rules, defaults);
  EXPECT_EQ(rulesOf(changed), rules);
  EXPECT_EQ(changed.isJunk, defaults.isJunk);  // number classes kept
  EXPECT_NE(changed.inWord['-'], defaults.inWord['-']);

  MemoryCharSets sets;
  ASSERT_EQ(sets.save("Hyphens", rules), 0);
  EXPECT_EQ(chooseCharSet(sets, "Hyphens", rulesOf(defaults)), rules);
  // Erasing Z's row leaves 255 of the 256 rows, which is enough to reject the set.
  sets.sets["Hyphens"].erase('Z');  // a set without all 256 rows
  EXPECT_EQ(chooseCharSet(sets, "Hyphens", rulesOf(defaults)), rulesOf(defaults));
  EXPECT_EQ(chooseCharSet(sets, "Missing", rulesOf(defaults)), rulesOf(defaults));
}

// Unchanged rules give NoChanges with no question. Changed rules ask once when no database is
// indexed and twice when some are, and a No to either question cancels.
TEST(CharRules, SavingAsTheCurrentDefinitionAsksTwiceWhenDatabasesAreIndexed) {
  const CharRules stored = rulesOf(CharTables::defaults());
  CharRules changed = stored;
  changed['_'].inside = !changed['_'].inside;
  struct Case {
    const CharRules* rules;
    std::size_t indexed;
    std::vector<Button> answers;
    SaveRulesOutcome expected;
    int questions;
  } cases[] = {
      {&stored, 2, {}, SaveRulesOutcome::NoChanges, 0},
      {&changed, 0, {Button::Yes}, SaveRulesOutcome::Save, 1},
      {&changed, 0, {Button::No}, SaveRulesOutcome::Cancelled, 1},
      {&changed, 2, {Button::Yes, Button::Yes}, SaveRulesOutcome::SaveAndEmptyIndexes, 2},
      {&changed, 2, {Button::Yes, Button::No}, SaveRulesOutcome::Cancelled, 2},
  };
  for (const auto& c : cases) {
    vn::test::RecordingChannel user;
    // Answers are used front first, so the second answer in a case goes to the reindex question.
    user.answers.assign(c.answers.begin(), c.answers.end());
    EXPECT_EQ(askSaveRules(*c.rules, stored, "Mine", c.indexed, user), c.expected);
    int questions = 0;
    // Only Question entries are counted; the No Changes notice is a plain message and does not
    // count.
    for (const auto& e : user.entries) questions += e.kind == vn::test::RecordingChannel::Entry::Question;
    EXPECT_EQ(questions, c.questions);
    if (c.expected == SaveRulesOutcome::NoChanges) {
      EXPECT_TRUE(user.saw("No Changes", "Nothing has changed!|No save needed."));
    }
    if (c.questions >= 1) {
      EXPECT_TRUE(user.saw("Save Word Definition",
                           "This will save the set: |Mine|as your current word definition.|Is that what you want to do?"));
    }
    if (c.questions == 2) {
      EXPECT_TRUE(user.saw("Save and Reindex",
                           "Are you SURE you want to save and REINDEX?|It may take hours!|Searching will not work "
                           "until you reindex."));
    }
  }
}

}  // namespace
}  // namespace vn::wordindex
