/*
 * Tests the word-matching functions used to find index words. These are soundexCode,
 * approximateMatch over a stretch of the word, and patternMatch with * and ? wildcards and
 * anchoring flags. readSearchWords is checked for its refusal dialogs and its handling of ignored
 * words. scanWordList is checked walking a MemoryWordIndexFiles word list and collecting each
 * record that matches a search word under the given MatchOptions.
 */
#include "wordindex/word_match.h"

#include <gtest/gtest.h>

#include <unordered_set>

#include "support/recording_channel.h"
#include "wordindex/memory_index_files.h"
#include "wordindex/query_words.h"

namespace vn::wordindex {
namespace {

TEST(Soundex, CodesFollowTheTable) {
  EXPECT_EQ(soundexCode("ROBERT"), "R163");
  EXPECT_EQ(soundexCode("RUPERT"), "R163");
  EXPECT_EQ(soundexCode("TYMCZAK"), "T52");             // compared with the last digit added
  EXPECT_EQ(soundexCode("ABBBBBC"), "A12");             // repeated digits once
  // The code keeps every digit the letters give, so long words give codes longer than four
  // characters.
  EXPECT_EQ(soundexCode("WASHINGTONIANS"), "W252352");  // not cut to four
  // Any non-letter makes the code empty.
  EXPECT_EQ(soundexCode("R2D2"), "");
  EXPECT_EQ(soundexCode("1A"), "");
}

TEST(ApproximateMatch, EditDistanceOverAStretch) {
  struct Case {
    const char* word;
    const char* sought;
    int degree;
    // When set, toEnd requires the matched stretch to reach the end of the word.
    bool toEnd;
    bool match;
  } cases[] = {
      {"HOUSE", "HOUSE", 1, false, true},     {"MOUSE", "HOUSE", 1, false, true},  // one changed
      {"HOUSES", "HOUSE", 1, true, true},                                          // one added at the end
      {"HOSE", "HOUSE", 1, false, false},      // shorter than the search word
      {"HOUSSE", "HOUSE", 1, false, true},     // one added inside
      {"TREEHOUSE", "HOUSE", 0, false, true},  // stretch inside the word
      {"HOUSEBOAT", "HOUSE", 0, true, false},  // must end at the end
      {"HOUSEBOAT", "HOUSE", 0, false, true}, {"MAUSER", "HOUSE", 1, false, false},
      {"MAUSER", "HOUSE", 2, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(approximateMatch(c.word, c.sought, c.degree, c.toEnd), c.match) << c.word << " ~ " << c.sought;
}

TEST(PatternMatch, WildcardsAndAnchors) {
  struct Case {
    const char* word;
    const char* pattern;
    // With whole set, the pattern must cover the entire word. With starts set, it must begin at
    // the first letter. With neither, it may match anywhere in the word.
    bool whole, starts, match;
  } cases[] = {
      {"WINDOWS", "WIN*", false, true, true},  {"WINE", "WIN*", true, false, true},
      {"TWIN", "WIN*", true, false, false},    {"TWIN", "WIN*", false, false, true},
      {"CAT", "C?T", true, false, true},       {"CUT", "C?T", true, false, true},
      {"COAT", "C?T", true, false, false},     {"SCATTER", "C?T", false, false, true},
      {"SCATTER", "C?T", false, true, false},  {"ABCDEF", "A*C*F", true, false, true},
      {"ABCDEG", "A*C*F", true, false, false}, {"AB", "A*B*", true, false, true},
      {"WORD", "WORD", true, false, true},     {"WORDS", "WORD", true, false, false},
      {"WORDS", "WORD", false, true, true},    {"SWORD", "WORD", false, false, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(patternMatch(c.word, c.pattern, c.whole, c.starts), c.match)
        << c.word << " / " << c.pattern << " whole=" << c.whole << " starts=" << c.starts;
}

TEST(SearchWords, RefusalsNameTheProblem) {
  const CharTables t = CharTables::defaults();
  const std::unordered_set<std::string> ignore = {"THE", "AND"};
  MatchOptions exact{.wholeWord = true, .startsWith = true};
  MatchOptions soundex{.soundex = true};
  MatchOptions approx{.approximate = true};
  struct Case {
    std::string input;
    MatchOptions options;
    bool phrase;
    std::string caption, text;
  } cases[] = {
      {"  ,; ", {}, false, "Blank Search", "Please Type a What You Want to Find or Press Cancel."},
      {"the and", exact, false, "No valid searchwords",
       "All of the words are on the stoplist (non-indexed).|Please type valid words or cancel!"},
      {"win*",
       {},
       true,
       "Search Problem",
       "Wildcards can not be used in|phrases, soundex or approximate searches."},
      {"r?bert", soundex, false, "Search Problem",
       "Wildcards can not be used in|phrases, soundex or approximate searches."},
      {"r", soundex, false, "Too Few Letters", "To use Soundex you must type at least 2 letters."},
      {"r2d2", soundex, false, "Only Letters Please",
       "Soundex Search Requests May Only Contain Letters and Must be a Single Word."},
      {"x", approx, false, "Too Few Letters",
       "To use Approximate Matching you must type at least 2 letters."},
  };
  for (const auto& c : cases) {
    vn::test::RecordingChannel user;
    std::vector<SearchWord> words;
    // Each refusal returns false and names its problem in a dialog; dump prints what the channel
    // received when a check fails.
    EXPECT_FALSE(readSearchWords(c.input, c.options, c.phrase, t, ignore, user, &words)) << c.input;
    EXPECT_TRUE(user.saw(c.caption, c.text)) << c.input << "\n" << user.dump();
  }

  // An ignored word is dropped with a message, or kept marked in a phrase.
  vn::test::RecordingChannel user;
  std::vector<SearchWord> words;
  ASSERT_TRUE(readSearchWords("the Cat", exact, false, t, ignore, user, &words));
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].text, "CAT");
  EXPECT_TRUE(user.saw("Non-Indexed Word",
                       "The word: THE is a Non-Indexed Word.|It has been removed from the search."));
  ASSERT_TRUE(readSearchWords("the cat", exact, true, t, ignore, user, &words));
  // In a phrase, the ignored word stays in place, marked, so word order is kept. The output vector
  // is replaced, not appended to.
  ASSERT_EQ(words.size(), 2u);
  EXPECT_TRUE(words[0].ignored);
  ASSERT_TRUE(readSearchWords("Robert", soundex, false, t, ignore, user, &words));
  // In soundex mode, each word carries its code for the word-list scan.
  EXPECT_EQ(words[0].code, "R163");
}

TEST(WordListScan, FindsEveryMatchingIndexWord) {
  MemoryWordIndexFiles files;
  uint32_t id = 1;
  for (const char* w :
       {"ROBERT", "RUPERT", "ROBOT", "WINDOW", "WINDOWS", "WINE", "TWIN", "HOUSE", "MOUSE", "HOSE"})
    files.addWord({id++, w, 1});
  auto scan = [&](const std::string& text, MatchOptions o) {
    vn::test::RecordingChannel user;
    std::vector<WordRecord> hits;
    // A soundex code is only computed when soundex matching is asked for; otherwise the code is
    // empty.
    SearchWord sw{text, o.soundex ? soundexCode(text) : ""};
    EXPECT_EQ(scanWordList(files, sw, o, user, &hits), 0);
    std::vector<std::string> out;
    for (const auto& h : hits) out.push_back(h.word);
    return out;
  };
  using V = std::vector<std::string>;
  EXPECT_EQ(scan("ROBERT", {.soundex = true}), (V{"ROBERT", "RUPERT"}));
  EXPECT_EQ(scan("WIN*", {.startsWith = true}), (V{"WINDOW", "WINDOWS", "WINE"}));
  // With no option set, the text may match anywhere in a word, so TWIN is found too.
  EXPECT_EQ(scan("WIN", {}), (V{"WINDOW", "WINDOWS", "WINE", "TWIN"}));
  // With one mismatch allowed, MOUSE matches; HOSE is shorter than HOUSE and does not.
  EXPECT_EQ(scan("HOUSE", {.approximate = true, .mismatch = 1}), (V{"HOUSE", "MOUSE"}));
  // Whole words: a key look-up without wildcards, the scan with them.
  EXPECT_EQ(scan("WINDOW", {.wholeWord = true}), (V{"WINDOW"}));
  EXPECT_EQ(scan("WIN?OW", {.wholeWord = true}), (V{"WINDOW"}));
  // A whole-word look-up needs the full word, so WIND finds nothing.
  EXPECT_EQ(scan("WIND", {.wholeWord = true}), V{});

  vn::test::RecordingChannel user;
  std::vector<WordRecord> hits;
  scanWordList(files, {"ZEBRA", ""}, {}, user, &hits);
  EXPECT_TRUE(hits.empty());
  // An empty result shows a "No matches" dialog.
  EXPECT_TRUE(user.saw("No matches", "No matches"));

  // A failing look-up is an error, not "no matches".
  files.faults.readWord = 0;
  vn::test::RecordingChannel failing;
  EXPECT_NE(scanWordList(files, {"HOUSE", ""}, {.wholeWord = true}, failing, &hits), 0);
  EXPECT_TRUE(failing.saw("Search Failure", "Search Initialization Failed!"));
}

}  // namespace
}  // namespace vn::wordindex
