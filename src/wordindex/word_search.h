#pragma once
// The word search as the user builds it, in three steps, without a window:
//   1. find index words for the typed search words (the hit list),
//   2. put hits into the AND list and the OR list, each entry optionally
//      negated ("NOT"),
//   3. fetch the messages block by block ("Get Msgs", "Next Block").
// The search window and `vrnolt-cli search` drive it; it owns the lists and
// the continuation state, and says every refusal through the user channel.
//
// Invariants:
//   - results() is sorted by message number and holds no number twice;
//   - a new find in step 1 forgets where the last block stopped, so the
//     next "Get Msgs" starts from the beginning;
//   - a word of the ignore list is never reported as "No matches": the user
//     is told that the word is too common to be indexed and pointed to a
//     phrase search or the standard search of the browse.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "base/user_channel.h"
#include "wordindex/char_tables.h"
#include "wordindex/index_files.h"
#include "wordindex/message_source.h"
#include "wordindex/query_words.h"
#include "wordindex/search.h"
#include "wordindex/word_match.h"

namespace vn::wordindex {

/// The options of the find dialog ("Find one or more Indexed Words").
struct FindOptions {
  MatchOptions match;       // "Whole Word Only?", "Soundex?", "Starts With...?", "Approximate Match?"
  bool phrase = false;      // "Phrase Search"
  bool searchMemos = true;  // "Search Memos?": the phrase is also looked for in the message texts
};

/// Caption and text shown when a word asked for is on the ignore list.
std::string ignoredWordText(const std::string& word);
inline constexpr const char* kIgnoredWordCaption = "Word Not Indexed";

/// True when `word` asks for exactly a word of the ignore list (no wildcard,
/// no soundex or approximate match), so that "no matches" for it really
/// means "too common to be indexed".
bool isIgnoredWord(const std::unordered_set<std::string>& ignoreList, const SearchWord& word,
                   const MatchOptions& options);

/// The word-list scan of one search word (scanWordList) that tells the user
/// why a word of the ignore list finds nothing, in place of "No matches".
/// *ignored is set when that happened. Returns an engine error code.
int findIndexWords(WordIndexFiles& files, const SearchWord& word, const MatchOptions& options,
                   const std::unordered_set<std::string>& ignoreList, UserChannel& user,
                   std::vector<WordRecord>* hits, bool* ignored, const ScanProgress& progress = {});

enum class QueryList { And, Or };

class WordSearch {
 public:
  WordSearch(WordIndexFiles& files, MessageSource& source, UserChannel& user, const CharTables& tables,
             int32_t matchLimit, std::unordered_set<std::string> ignoreList);

  // --- step 1 ---------------------------------------------------------------
  /// Reads `input` and finds the index words each search word matches; the
  /// hit list is replaced. In phrase mode the phrase's words go straight
  /// into the AND list (the words of the ignore list only into the phrase).
  /// False after a refusal or when nothing was found (the user has been
  /// told). `progress` is the word-list scan's percentage (false cancels).
  bool findWords(std::string_view input, const FindOptions& options, const ScanProgress& progress = {});
  const std::vector<WordRecord>& hits() const { return hits_; }
  /// True when the last find met a word of the ignore list.
  bool metIgnoredWord() const { return metIgnored_; }

  // --- step 2 ---------------------------------------------------------------
  /// "AND ---->" / "OR ---->": adds the hits of `rows` (indexes into hits())
  /// to a list; a word already in the list is not added twice. False with
  /// "No Search Words" when no row is given.
  bool addHits(QueryList list, const std::vector<int>& rows);
  /// The NOT toggle of an entry; "Nothing Selected" when `row` is not one.
  bool toggleNot(QueryList list, int row);
  /// "Delete"; "Pick One First" when `row` is not an entry.
  bool remove(QueryList list, int row);
  /// "DeleteAll": both lists and the phrase.
  void removeAll();
  const std::vector<QueryEntry>& andList() const { return eval_.andList; }
  const std::vector<QueryEntry>& orList() const { return eval_.orList; }
  bool phraseMode() const { return eval_.phraseMode; }
  const std::vector<std::string>& phraseWords() const { return eval_.phraseWords; }

  // --- step 3 ---------------------------------------------------------------
  /// "Get Msgs": evaluates from the beginning. "No Search Words" when both
  /// lists are empty. False when nothing was found (the user has been told).
  bool getMessages();
  /// "Next Block": continues where the last block stopped.
  bool nextBlock();
  bool moreToSearch() const { return started_ && eval_.moreToSearch(); }
  /// Matching message numbers, sorted, without duplicates.
  const std::vector<uint32_t>& results() const { return results_; }
  /// Words that contributed to a hit (for marking them in the text).
  const std::vector<std::string>& matchedWords() const { return eval_.matchedWords(); }

 private:
  std::vector<QueryEntry>& listOf(QueryList l) { return l == QueryList::And ? eval_.andList : eval_.orList; }
  bool findPhrase(std::string_view input, const FindOptions& options);
  void collectResults();

  WordIndexFiles& files_;
  MessageSource& source_;
  UserChannel& user_;
  CharTables tables_;
  std::unordered_set<std::string> ignore_;
  SearchEvaluation eval_;
  std::vector<WordRecord> hits_;
  std::vector<uint32_t> results_;
  bool metIgnored_ = false;
  bool searchMemos_ = true;
  bool started_ = false;
};

}  // namespace vn::wordindex
