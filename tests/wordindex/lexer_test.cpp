/*
 * Checks the character tables and the word splitter built on them. It covers the default table
 * values, their 1024-byte stored form, and how splitWords cuts and upper-cases text under the
 * default, indexing and query table variants. It also checks how buildWordPositions reports each
 * occurrence of search words as 1-based, inclusive character ranges.
 */
#include "wordindex/lexer.h"

#include <gtest/gtest.h>

#include "wordindex/char_tables.h"

namespace vn::wordindex {
namespace {

using Words = std::vector<std::string>;

TEST(CharTables, DefaultsAsListedAndStoredFormRoundTrips) {
  const CharTables t = CharTables::defaults();
  // The period can start and end a word but is not an in-word character by default; the split
  // cases below show what that does to trailing and doubled periods.
  EXPECT_EQ(t.startWord['.'], 1);
  EXPECT_EQ(t.inWord['.'], 0);
  EXPECT_EQ(t.endWord['.'], 1);
  EXPECT_EQ(t.inWord[':'], 0);
  EXPECT_EQ(t.endWord[':'], 1);
  EXPECT_EQ(t.inWord['_'], 0);
  EXPECT_EQ(t.endWord['_'], 1);
  EXPECT_EQ(t.inWord[146], 0);
  EXPECT_EQ(t.endWord[146], 1);
  EXPECT_EQ(t.startWord['^'], 0);
  // forIndexing() gives a variant of the tables, so the default table is left with the caret off.
  EXPECT_EQ(t.forIndexing().startWord['^'], 1);
  EXPECT_EQ(t.isJunk['7'], 1);
  EXPECT_EQ(t.isJunk['-'], 1);
  EXPECT_EQ(t.isJunk['H'], 3);
  EXPECT_EQ(t.isJunk['G'], 0);
  EXPECT_EQ(t.isJunk[163], 2);
  int startCount = 0;
  for (uint8_t v : t.startWord) startCount += v;
  // A sum over startWord is a count of start characters only while every entry is 0 or 1.
  EXPECT_EQ(startCount, 48 + 7 + 10 + 4 + 3);

  const std::string stored = t.serialize();
  // The stored form is 1024 bytes, with isJunk first and startWord from offset 256, as the next
  // check shows.
  ASSERT_EQ(stored.size(), 1024u);
  EXPECT_EQ(stored[256 + '!'], 1);  // startWord follows isJunk
  CharTables back;
  ASSERT_TRUE(back.deserialize(stored));
  EXPECT_EQ(back.endWord, t.endWord);
  EXPECT_EQ(back.isJunk, t.isJunk);
  // A string of the wrong length is refused.
  EXPECT_FALSE(back.deserialize(std::string(1000, '\0')));
}

TEST(WordLexer, SplitsAsTheTablesSay) {
  const CharTables def = CharTables::defaults();
  CharTables periodEnds = def;
  // Clearing endWord for the period is what keeps the trailing period in the second case below.
  periodEnds.endWord['.'] = 0;
  struct Case {
    const CharTables* tables;
    std::string text;
    Words words;
  } cases[] = {
      {&def, "I like Windows.", {"I", "LIKE", "WINDOWS"}},
      {&periodEnds, "I like Windows.", {"I", "LIKE", "WINDOWS."}},
      {&def, "edit WIN.INI now", {"EDIT", "WIN.INI", "NOW"}},
      {&def, "a well-known fact", {"A", "WELL", "KNOWN", "FACT"}},
      {&def, "first..second", {"FIRST", "SECOND"}},
      {&def, "(quoted) \"text\" [x]", {"QUOTED", "TEXT", "X"}},
      {&def, "time 12:30: ok_", {"TIME", "12:30", "OK"}},
      {&def, "  \r\n  ", {}},
      {&def, "caf\xe9 \xe0la", {"CAF\xc9", "\xc0LA"}},
      {&def, std::string(50, 'x'), {std::string(40, 'X')}},
  };
  // The last case shows a word longer than the limit cut to its first 40 characters, not split
  // into two words.
  for (const auto& c : cases) EXPECT_EQ(splitWords(*c.tables, c.text), c.words) << c.text;

  // The caret starts a word only outside indexing runs.
  EXPECT_EQ(splitWords(def, "^up"), Words{"^UP"});
  EXPECT_EQ(splitWords(def.forIndexing(), "^up"), Words{"UP"});
  // Search words keep their wildcards.
  EXPECT_EQ(splitWords(def.forQuery(), "win* ?at"), (Words{"WIN*", "?AT"}));
}

TEST(WordPositions, FindsEveryHitOneBased) {
  const CharTables t = CharTables::defaults();
  // The stale entry must be gone afterwards, so buildWordPositions replaces the output rather than
  // appending to it.
  std::vector<WordPosition> hits{{9, 9}};
  // The search word is given in lower case with trailing blanks, yet both "Hello" and "HELLO"
  // match. The split upper-cases and drops the blanks.
  buildWordPositions(t, "Hello world, HELLO again.", "hello   ", &hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].first, 1u);
  EXPECT_EQ(hits[0].last, 5u);
  // "HELLO" starts at offset 13 of the text, so its 1-based range is 14 to 18.
  EXPECT_EQ(hits[1].first, 14u);
  EXPECT_EQ(hits[1].last, 18u);

  const std::vector<std::string> list = {"WORLD", "AGAIN"};
  // The list overload takes already upper-cased words. "again" sits at offsets 19 to 23, so its
  // last position is 24.
  buildWordPositions(t, "Hello world, HELLO again.", list, &hits);
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[0].first, 7u);
  EXPECT_EQ(hits[1].last, 24u);

  // Empty text yields no hits and still clears what the previous call left.
  buildWordPositions(t, "", "x", &hits);
  EXPECT_TRUE(hits.empty());
}

}  // namespace
}  // namespace vn::wordindex
