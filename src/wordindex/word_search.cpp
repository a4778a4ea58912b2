/*
 * Runs the three steps of a word search over the index files. `findWords` fills the hit list from
 * typed words. The list edits move hits into the AND and OR lists of the shared
 * `SearchEvaluation`. `getMessages` and `nextBlock` let that evaluation fetch message numbers,
 * which `collectResults` filters, sorts and dedupes. Every list edit and every new find clears
 * `started_`, so the next "Next Block" starts over. `findIndexWords` wraps the word-list scan in a
 * channel that holds its messages back, so a word of the ignore list is explained rather than
 * reported as having no matches.
 */
#include "wordindex/word_search.h"

#include <algorithm>

namespace vn::wordindex {

namespace {

/// Holds back what the word-list scan says, so that its "No matches" for a
/// word of the ignore list can be replaced by the reason.
class HeldChannel : public UserChannel {
 public:
  // Copies the unattended setting so the scan behaves as it would on the real channel.
  explicit HeldChannel(UserChannel& to) : to_(to) { setUnattended(to.unattended()); }
  // Forwards held messages in their order and empties the buffer, so a second call sends nothing.
  void release(bool dropNoMatches) {
    for (const auto& [caption, text] : held_)
      if (!(dropNoMatches && caption == "No matches")) to_.message(caption, text);
    held_.clear();
  }

 protected:
  // Only plain messages are held; questions and halts below go through at once and so reach the
  // user before any held message.
  void show(const std::string& caption, const std::string& text) override { held_.emplace_back(caption, text); }
  Button question(const std::string& caption, const std::string& text, const std::vector<Button>& buttons,
                  Button defaultButton) override {
    return to_.ask(caption, text, buttons, defaultButton);
  }
  void showHalt(const std::string& caption, const std::string& text, const std::string& closingLine) override {
    to_.halt(caption, text, closingLine);
  }

 private:
  UserChannel& to_;
  std::vector<std::pair<std::string, std::string>> held_;
};

}  // namespace

std::string ignoredWordText(const std::string& word) {
  return "The word: " + word +
         " is on the list of non-indexed words:|it is too common to be indexed, so the word index cannot find "
         "it.|Search for it in a phrase together with other words, or use the Standard Search of the browse.";
}

bool isIgnoredWord(const std::unordered_set<std::string>& ignoreList, const SearchWord& word,
                   const MatchOptions& options) {
  // Soundex, approximate and wildcard searches can match other words, so finding nothing for them
  // says nothing about the ignore list.
  if (options.soundex || options.approximate) return false;
  if (word.text.find_first_of("?*") != std::string::npos) return false;
  return ignoreList.count(word.text) > 0;
}

int findIndexWords(WordIndexFiles& files, const SearchWord& word, const MatchOptions& options,
                   const std::unordered_set<std::string>& ignoreList, UserChannel& user,
                   std::vector<WordRecord>* hits, bool* ignored, const ScanProgress& progress) {
  *ignored = false;
  // Only hits added by this word count, since `hits` may already hold those of earlier words.
  const std::size_t before = hits->size();
  HeldChannel held(user);
  if (int rc = scanWordList(files, word, options, held, hits, progress); rc != 0) {
    // On a scan error every held message goes out, "No matches" included.
    held.release(false);
    return rc;
  }
  *ignored = hits->size() == before && isIgnoredWord(ignoreList, word, options);
  held.release(*ignored);
  // Sent after the held messages, in place of the dropped "No matches".
  if (*ignored) user.message(kIgnoredWordCaption, ignoredWordText(word.text));
  return 0;
}

WordSearch::WordSearch(WordIndexFiles& files, MessageSource& source, UserChannel& user, const CharTables& tables,
                       int32_t matchLimit, std::unordered_set<std::string> ignoreList)
    : files_(files),
      source_(source),
      user_(user),
      tables_(tables),
      ignore_(std::move(ignoreList)),
      eval_(files, source, user, tables, matchLimit) {}

bool WordSearch::findWords(std::string_view input, const FindOptions& options, const ScanProgress& progress) {
  hits_.clear();
  metIgnored_ = false;
  started_ = false;  // a new find: the next "Get Msgs" starts from the beginning
  searchMemos_ = options.searchMemos;
  if (options.phrase) return findPhrase(input, options);
  std::vector<SearchWord> words;
  if (!readSearchWords(input, options.match, false, tables_, ignore_, user_, &words)) return false;
  for (const SearchWord& w : words) {
    bool ignored = false;
    // An error stops the find at this word and leaves the hits of the earlier words in hits_.
    if (findIndexWords(files_, w, options.match, ignore_, user_, &hits_, &ignored, progress) != 0) return false;
    metIgnored_ |= ignored;
  }
  // Several search words may find the same index word.
  std::vector<WordRecord> unique;
  std::unordered_set<uint32_t> seen;
  // Keeps the first record of each ID, in hit order.
  for (auto& h : hits_)
    if (seen.insert(h.id).second) unique.push_back(std::move(h));
  hits_ = std::move(unique);
  return !hits_.empty();
}

bool WordSearch::findPhrase(std::string_view input, const FindOptions& options) {
  // The phrase's words are looked up exactly; a word of the ignore list
  // stays in the phrase but cannot be looked up in the index.
  MatchOptions exact = options.match;
  exact.wholeWord = exact.startsWith = true;
  exact.soundex = exact.approximate = false;
  std::vector<SearchWord> words;
  if (!readSearchWords(input, exact, true, tables_, ignore_, user_, &words)) return false;
  std::vector<QueryEntry> entries;
  std::vector<std::string> phrase;
  for (const SearchWord& w : words) {
    phrase.push_back(w.text);
    if (w.ignored) continue;
    WordRecord rec;
    // One phrase word missing from the index refuses the whole phrase; hits_ keeps the words
    // looked up before it.
    if (files_.findWord(w.text, &rec) != 0) {
      user_.message("Try again", "No documents contain the phrase. Sorry!");
      return false;
    }
    // hits_ takes every looked-up word, repeats included, while the AND list takes each ID once.
    hits_.push_back(rec);
    if (std::none_of(entries.begin(), entries.end(), [&](const QueryEntry& e) { return e.id == rec.id; }))
      entries.push_back({false, rec.word, rec.id, rec.count});
  }
  // The AND list is replaced and the OR list cleared: a phrase is a query of its own.
  eval_.andList = std::move(entries);
  eval_.orList.clear();
  eval_.phraseMode = true;
  eval_.phraseWords = std::move(phrase);
  return true;
}

bool WordSearch::addHits(QueryList list, const std::vector<int>& rows) {
  std::vector<QueryEntry>& l = listOf(list);
  bool any = false;
  for (int r : rows) {
    // Rows outside the hit list are skipped quietly, and `any` counts a valid row even when its
    // word is already listed. Example: rows {-1, 7} with three hits end in "No Search Words".
    if (r < 0 || r >= static_cast<int>(hits_.size())) continue;
    any = true;
    const WordRecord& h = hits_[r];
    if (std::any_of(l.begin(), l.end(), [&](const QueryEntry& e) { return e.id == h.id; })) continue;
    l.push_back({false, h.word, h.id, h.count});
  }
  if (!any) {
    user_.message("No Search Words", "Please use the Insert Button to Locate words of Interest!|Then Try Again.");
    return false;
  }
  // Lists edited by hand are no phrase any more.
  eval_.phraseMode = false;
  eval_.phraseWords.clear();
  started_ = false;
  return true;
}

bool WordSearch::toggleNot(QueryList list, int row) {
  std::vector<QueryEntry>& l = listOf(list);
  if (row < 0 || row >= static_cast<int>(l.size())) {
    user_.message("Nothing Selected", "Please Click on a Search Word in one of the Lists Above to NOT and Try Again.");
    return false;
  }
  l[row].negated = !l[row].negated;
  started_ = false;
  return true;
}

bool WordSearch::remove(QueryList list, int row) {
  std::vector<QueryEntry>& l = listOf(list);
  if (row < 0 || row >= static_cast<int>(l.size())) {
    user_.message("Pick One First", "Please Pick an Entry in one of the Lists Above to Delete and Try Again.");
    return false;
  }
  l.erase(l.begin() + row);
  started_ = false;
  return true;
}

void WordSearch::removeAll() {
  eval_.andList.clear();
  eval_.orList.clear();
  eval_.phraseMode = false;
  eval_.phraseWords.clear();
  started_ = false;
}

bool WordSearch::getMessages() {
  // Phrase mode counts as a query even with both lists empty, as when every phrase word is on the
  // ignore list.
  if (eval_.andList.empty() && eval_.orList.empty() && !eval_.phraseMode) {
    user_.message("No Search Words", "Please use the Insert Button to Locate words of Interest!|Then Try Again.");
    return false;
  }
  started_ = true;
  eval_.getMessages();
  collectResults();
  return !results_.empty();
}

bool WordSearch::nextBlock() {
  // Without a started search, "Next Block" acts as "Get Msgs".
  if (!started_) return getMessages();
  eval_.nextBlock();
  collectResults();
  return !results_.empty();
}

void WordSearch::collectResults() {
  // Whatever order the evaluation returns, the sort and unique below keep results() ordered and
  // free of repeats.
  results_ = eval_.results();
  if (eval_.phraseMode && !searchMemos_) {
    // Without the memos the phrase must stand in the subject itself.
    SourceMessage msg;
    std::erase_if(results_, [&](uint32_t m) {
      // A message that cannot be read is dropped; `msg` is reused for every message, and read also
      // loads its text, which this check does not use.
      return source_.read(m, &msg) != 0 || !hasPhrase(tables_.forIndexing(), msg.heading, {}, eval_.phraseWords);
    });
  }
  std::sort(results_.begin(), results_.end());
  results_.erase(std::unique(results_.begin(), results_.end()), results_.end());
}

}  // namespace vn::wordindex
