// The text test of the standard search: Horspool scan, letter case and the
// word test with its two sets of word characters.
#include "browse/text_search.h"

#include <gtest/gtest.h>

namespace vn::browse {
namespace {

TEST(TextSearch, FindsAndCollectsHits) {
  struct Case {
    const char* pattern;
    const char* text;
    bool matchCase;
    bool wordsOnly;
    std::vector<size_t> hits;
  } cases[] = {
      {"ana", "banana", false, false, {1, 3}},          // overlapping hits are all found
      {"ana", "banana", false, true, {}},               // inside a word
      {"ana", "ana banana ana", false, true, {0, 11}},  // start and end of the text
      {"ana", "x ana,y", false, true, {2}},             // between punctuation
      {"ANA", "Ana ana aNa", false, false, {0, 4, 8}},  // case folded
      {"Ana", "Ana ana aNa", true, false, {0}},         // matching case only
      {"42", "abc42def 142 420", false, true, {3}},     // numeric: letters are boundaries
      {"42", "x42y", false, false, {1}},
      {"ab", "2ab3 1ab", false, true, {1}},  // digits other than 1 are boundaries, 1 is not
      {"ab",
       "\x80"
       "ab \x85"
       "ab ab\x83",
       false,
       true,
       {}},  // codes 128-133 are word characters
      {"ab",
       "\x86"
       "ab \x8A"
       "ab",
       false,
       true,
       {1, 5}},                                                    // 134 and 138 are not
      {"needle  ", "haystack with a needle", false, false, {16}},  // search text is clipped
      {"", "anything", false, false, {}},
      {"long pattern", "short", false, false, {}},
      {"\xe9t\xe9", "\xc9T\xc9 and \xe9t\xe9", false, false, {0, 8}},  // accented letters fold
  };
  for (const Case& c : cases) {
    const TextSearch s(c.pattern, c.matchCase, c.wordsOnly);
    EXPECT_EQ(s.findAll(c.text), c.hits) << "'" << c.pattern << "' in '" << c.text << "'";
    const size_t first = c.hits.empty() ? TextSearch::npos : c.hits.front();
    EXPECT_EQ(s.find(c.text), first) << "'" << c.pattern << "' in '" << c.text << "'";
  }
}

TEST(TextSearch, AFailedWordTestDoesNotEndTheScan) {
  // The first two occurrences fail the word test, the third counts.
  const TextSearch s("cat", false, true);
  EXPECT_EQ(s.find("concatenate scatter cat"), 20u);
}

TEST(TextSearch, NumericTexts) {
  EXPECT_TRUE(isNumericText("42"));
  EXPECT_TRUE(isNumericText("-4.2"));
  EXPECT_FALSE(isNumericText("4.2.1"));
  EXPECT_FALSE(isNumericText("4a"));
  EXPECT_FALSE(isNumericText("."));
  EXPECT_FALSE(isNumericText(""));
}

TEST(TextSearch, AgreesWithAPlainScan) {
  // Every alphabet of two letters and every short pattern: Horspool must
  // find exactly the positions a naive scan finds.
  const std::string text = "abaababbbaabababaaab";
  for (int len = 1; len <= 4; ++len) {
    for (int bits = 0; bits < (1 << len); ++bits) {
      std::string pattern;
      for (int i = 0; i < len; ++i) pattern.push_back((bits >> i) & 1 ? 'b' : 'a');
      std::vector<size_t> naive;
      for (size_t pos = text.find(pattern); pos != std::string::npos; pos = text.find(pattern, pos + 1))
        naive.push_back(pos);
      EXPECT_EQ(TextSearch(pattern, true, false).findAll(text), naive) << pattern;
    }
  }
}

}  // namespace
}  // namespace vn::browse
