/*
 * Turns the text typed into the find dialog into checked search words, then finds the word-list
 * records one such word matches. readSearchWords splits the input with the query character tables
 * and handles ignore-list words. It refuses input the chosen options cannot use, telling the user
 * why through UserChannel. scanWordList takes one resulting SearchWord and either looks up its
 * exact key or scans the whole word list in chunks, appending every match to the caller's hit
 * list.
 */
#include "wordindex/query_words.h"

#include "store/engine/engine.h"
#include "wordindex/lexer.h"

namespace vn::wordindex {

namespace {

// Records of one chunk of the scan: 655,350 bytes' worth of 48-byte word
// records.
constexpr std::size_t kScanChunk = 655350 / 48;

bool hasWildcard(std::string_view w) {
  return w.find_first_of("?*") != std::string_view::npos;
}

bool onlyLetters(std::string_view w) {
  for (char c : w)
    if (c < 'A' || c > 'Z') return false;
  return true;
}

}  // namespace

bool readSearchWords(std::string_view input, const MatchOptions& options, bool phrase,
                     const CharTables& tables, const std::unordered_set<std::string>& ignoreList,
                     UserChannel& user, std::vector<SearchWord>* out) {
  out->clear();
  const CharTables query = tables.forQuery();
  std::vector<std::string> words = splitWords(query, input);
  if (words.empty()) {
    user.message("Blank Search", "Please Type a What You Want to Find or Press Cancel.");
    return false;
  }
  // Ignore-list words are only caught for a whole-word, starts-with search without soundex or
  // approximate matching; in other modes they are kept as typed, and one-character words are never
  // looked up.
  const bool exactIndexWord =
      options.wholeWord && options.startsWith && !options.soundex && !options.approximate;
  for (auto& w : words) {
    SearchWord sw;
    sw.text = w;
    if (exactIndexWord && w.size() >= 2 && ignoreList.count(w)) {
      // Outside a phrase the ignored word is dropped with a notice; inside one it stays, flagged,
      // so the phrase keeps its word order.
      if (!phrase) {
        user.message("Non-Indexed Word",
                     "The word: " + w + " is a Non-Indexed Word.|It has been removed from the search.");
        continue;
      }
      sw.ignored = true;
    }
    if ((phrase || options.soundex || options.approximate) && hasWildcard(w)) {
      user.message("Search Problem",
                   "Wildcards can not be used in|phrases, soundex or approximate searches.");
      return false;
    }
    if (options.soundex) {
      if (w.size() < 2) {
        user.message("Too Few Letters", "To use Soundex you must type at least 2 letters.");
        return false;
      }
      if (!onlyLetters(w)) {
        user.message("Only Letters Please",
                     "Soundex Search Requests May Only Contain Letters and Must be a Single Word.");
        return false;
      }
      sw.code = soundexCode(w);
      if (sw.code.empty()) {
        user.message("Soundex Error",
                     "There is no Soundex equivalent for that word.  Please choose a different search word.");
        return false;
      }
    } else if (options.approximate && w.size() < 2) {
      user.message("Too Few Letters", "To use Approximate Matching you must type at least 2 letters.");
      return false;
    }
    out->push_back(std::move(sw));
  }
  // This also fails when every word was dropped above, since an empty list has no usable word.
  bool anyUsable = false;
  for (const auto& sw : *out) anyUsable |= !sw.ignored;
  if (!anyUsable) {
    user.message("No valid searchwords",
                 "All of the words are on the stoplist (non-indexed).|Please type valid words or cancel!");
    return false;
  }
  return true;
}

int scanWordList(WordIndexFiles& files, const SearchWord& word, const MatchOptions& options,
                 UserChannel& user, std::vector<WordRecord>* hits, const ScanProgress& progress) {
  // hits may already hold earlier matches, so "No matches" is judged against this count and
  // reports only this word's own hits.
  const std::size_t before = hits->size();
  // A whole word without wildcards is one key look-up in the word list.
  if (options.wholeWord && !options.soundex && !options.approximate &&
      word.text.find_first_of("*?") == std::string::npos) {
    WordRecord rec;
    // Index words are cut at 40 characters, and so are search pieces.
    const int rc = files.findWord(std::string_view(word.text).substr(0, 40), &rec);
    // A missing key is not an error: the word simply has no hit.
    if (rc == 0) {
      hits->push_back(std::move(rec));
    } else if (rc != store::err::kRecordNotFound) {
      user.message("Search Failure", "Search Initialization Failed!");
      return rc;
    }
    // The callback's answer is ignored because the look-up is already complete.
    if (progress) progress(100);
    if (hits->size() == before) user.message("No matches", "No matches");
    return 0;
  }
  const uint64_t total = files.wordRecords();
  uint64_t seen = 0;
  WalkPosition pos = 0;
  bool done = total == 0;
  std::vector<WordRecord> chunk;
  while (!done) {
    // Each read returns at most kScanChunk records (13,653) and moves pos past the last one
    // returned; done is set once the list's end is reached.
    if (const int rc = files.readWords(&pos, kScanChunk, &chunk, &done); rc != 0) {
      user.message("Search Failure", "Search Initialization Failed!");
      return rc;
    }
    for (auto& w : chunk)
      if (wordMatches(w.word, word.text, word.code, options)) hits->push_back(std::move(w));
    seen += chunk.size();
    // Percent is taken over the count read before the scan: 13,653 of 27,306 records gives 50. A
    // false return stops the scan and keeps the hits found so far.
    if (progress && !progress(total ? static_cast<int>(seen * 100 / total) : 100)) break;
  }
  if (hits->size() == before) user.message("No matches", "No matches");
  return 0;
}

}  // namespace vn::wordindex
