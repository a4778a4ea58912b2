/*
 * Implements the word-index administration logic behind the header's interfaces: loading the word
 * list with its deletion marks and writing the marks back to the purge list, validated edits of
 * the ignore list, the search-pause correction, and conversion between character tables and
 * per-character rules. Every user-facing refusal goes through UserChannel messages, while the file
 * interfaces return engine error codes.
 */
#include "wordindex/index_admin.h"

#include <algorithm>
#include <charconv>

#include "store/engine/engine.h"
#include "wordindex/lexer.h"

namespace vn::wordindex {

namespace err = store::err;

// --- word list ----------------------------------------------------------------

int WordListMarks::load(WordIndexFiles& files) {
  // Both are cleared so a reload never keeps words or marks from an earlier load.
  words_.clear();
  marked_.clear();
  WalkPosition pos = 0;
  // An empty word list starts as done, so readWords is never called on it.
  bool done = files.wordRecords() == 0;
  std::vector<WordRecord> chunk;
  while (!done) {
    if (int rc = files.readWords(&pos, 4096, &chunk, &done)) return rc;
    for (auto& w : chunk) words_.push_back(std::move(w));
  }
  // words_ is kept alphabetical here; words() relies on this for the Alphabetical order.
  std::sort(words_.begin(), words_.end(), [](const WordRecord& x, const WordRecord& y) { return x.word < y.word; });
  pos = 0;
  done = files.purgeRecords() == 0;
  std::vector<IndexPair> purge;
  std::set<uint32_t> known;
  // Purge marks naming a word no longer in the word list are dropped instead of being loaded.
  for (const auto& w : words_) known.insert(w.id);
  while (!done) {
    if (int rc = files.readPurge(&pos, 4096, &purge, &done)) return rc;
    for (const IndexPair& p : purge)
      if (p.message == 0 && known.count(p.word)) marked_.insert(p.word);
  }
  return 0;
}

std::vector<WordRecord> WordListMarks::words(WordOrder order) const {
  std::vector<WordRecord> out = words_;
  if (order == WordOrder::ByCount)
    std::stable_sort(out.begin(), out.end(), [](const WordRecord& x, const WordRecord& y) {
      // Ties on count fall back to the word id, so the order is fully determined. E.g. C(count 1,
      // id 3), B(2, id 5), A(2, id 9) sorts as C, B, A.
      return x.count != y.count ? x.count < y.count : x.id < y.id;
    });
  return out;
}

void WordListMarks::toggle(uint32_t id) {
  // erase returns 0 when the id was not marked, which then marks it.
  if (!marked_.erase(id)) marked_.insert(id);
}

int WordListMarks::save(WordIndexFiles& files) const {
  // The purge list is emptied first; the first failing append stops the save and returns its code
  // without flushing.
  if (int rc = files.emptyPurge()) return rc;
  for (uint32_t id : marked_)
    if (int rc = files.appendPurge({0, id})) return rc;
  return files.flushAll();
}

// --- ignore-word list ---------------------------------------------------------------

int MemoryIgnoreList::list(std::vector<std::string>* out) {
  out->assign(words.begin(), words.end());
  return 0;
}

int MemoryIgnoreList::add(std::string_view word) {
  // The set's uniqueness gives the duplicate error; e.g. adding "CAT" twice returns kDuplicateKey
  // the second time.
  return words.insert(std::string(word)).second ? 0 : err::kDuplicateKey;
}

int MemoryIgnoreList::remove(std::string_view word) {
  return words.erase(std::string(word)) ? 0 : err::kRecordNotFound;
}

namespace {

/// The word as stored: upper-cased, outer blanks dropped. False (with a
/// message) when it is blank or too long.
bool storedForm(std::string_view typed, UserChannel& user, std::string* out) {
  while (!typed.empty() && (typed.front() == ' ' || typed.front() == '\t')) typed.remove_prefix(1);
  while (!typed.empty() && (typed.back() == ' ' || typed.back() == '\t')) typed.remove_suffix(1);
  if (typed.empty()) {
    user.message("Non Index Word", "A blank word cannot be stored.|Please type the word or cancel.");
    return false;
  }
  // The 40-character limit applies to the trimmed text; e.g. "  cat\t" passes as "cat" and is
  // stored as "CAT".
  if (typed.size() > 40) {
    user.message("Non Index Word", "A non index word has at most 40 characters.");
    return false;
  }
  upperWord(typed, out);
  return true;
}

void reportFailure(UserChannel& user, const char* what, const std::string& word, int rc) {
  // Duplicate and not-found codes get their own wording; any other code is shown by number with
  // `what`.
  if (rc == err::kDuplicateKey)
    user.message("Warning!", "The word: " + word + " is on the list already.|Duplicate entries are not allowed.");
  else if (rc == err::kRecordNotFound)
    user.message("Warning!", "The word: " + word + " is not on the list.");
  else
    user.message("Warning!", std::string(what) + " " + word + "|Error " + std::to_string(rc) +
                                 " writing the list of non-indexed words.");
}

}  // namespace

bool addIgnoreWord(IgnoreListFile& file, std::string_view word, UserChannel& user) {
  std::string w;
  if (!storedForm(word, user, &w)) return false;
  if (int rc = file.add(w)) return reportFailure(user, "Could not add", w, rc), false;
  return true;
}

bool updateIgnoreWord(IgnoreListFile& file, std::string_view oldWord, std::string_view newWord, UserChannel& user) {
  std::string from, to;
  if (!storedForm(oldWord, user, &from) || !storedForm(newWord, user, &to)) return false;
  // Words equal after upper-casing, e.g. "cat" and "CAT", count as no change and return false
  // without a message.
  if (from == to) return false;
  // The new word first: when it is refused the old one stays.
  if (int rc = file.add(to)) return reportFailure(user, "Could not add", to, rc), false;
  if (int rc = file.remove(from)) {
    // Undoes the add when the old word cannot be removed, so the list ends up as it was before.
    file.remove(to);
    return reportFailure(user, "Could not remove", from, rc), false;
  }
  return true;
}

bool deleteIgnoreWord(IgnoreListFile& file, std::string_view word, UserChannel& user) {
  std::string w;
  if (!storedForm(word, user, &w)) return false;
  if (int rc = file.remove(w)) return reportFailure(user, "Could not remove", w, rc), false;
  return true;
}

// --- search pause -------------------------------------------------------------------

int32_t correctSearchPause(std::string_view typed, int32_t previous) {
  while (!typed.empty() && typed.front() == ' ') typed.remove_prefix(1);
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(typed.data(), typed.data() + typed.size(), v);
  // Empty text, a non-number or trailing characters keep the previous value raised to at least
  // 1000; e.g. "12x" with previous 200 gives 1000.
  if (typed.empty() || ec == std::errc::invalid_argument || end != typed.data() + typed.size())
    return std::max<int32_t>(previous, 1000);
  // Values above the int32 range are capped; e.g. "3000000000" gives INT32_MAX. Below, "500"
  // becomes 1000 and "-5" becomes 1000.
  if (ec == std::errc::result_out_of_range || v > INT32_MAX) return INT32_MAX;
  return static_cast<int32_t>(std::max<int64_t>(v, 1000));
}

// --- rules for forming words -------------------------------------------------------

CharRules rulesOf(const CharTables& tables) {
  CharRules r;
  for (int c = 0; c < 256; ++c)
    r[c] = {tables.startWord[c] == 0, tables.inWord[c] == 0, tables.endWord[c] == 0};
  return r;
}

CharTables tablesOf(const CharRules& rules, const CharTables& base) {
  // Copying `base` keeps every field other than the three tables. A "no" is written as 1, so a
  // nonzero entry other than 1 does not survive a round trip.
  CharTables t = base;
  for (int c = 0; c < 256; ++c) {
    t.startWord[c] = rules[c].start ? 0 : 1;
    t.inWord[c] = rules[c].inside ? 0 : 1;
    t.endWord[c] = rules[c].end ? 0 : 1;
  }
  return t;
}

int MemoryCharSets::names(std::vector<std::string>* out) {
  out->clear();
  for (const auto& [name, rows] : sets) out->push_back(name);
  return 0;
}

int MemoryCharSets::load(std::string_view name, CharRules* rules, std::array<bool, 256>* present) {
  present->fill(false);
  auto it = sets.find(std::string(name));
  // An unknown set returns success with nothing present, which chooseCharSet treats as incomplete.
  if (it == sets.end()) return 0;
  for (const auto& [c, rule] : it->second) {
    (*rules)[c] = rule;
    (*present)[c] = true;
  }
  return 0;
}

int MemoryCharSets::save(std::string_view name, const CharRules& rules) {
  auto& rows = sets[std::string(name)];
  rows.clear();
  // Each save writes all 256 rows, so a set saved here always loads as complete.
  for (int c = 0; c < 256; ++c) rows[c] = rules[c];
  return 0;
}

CharRules chooseCharSet(CharSetFile& file, std::string_view name, const CharRules& current) {
  CharRules rules = current;
  std::array<bool, 256> present{};
  if (file.load(name, &rules, &present) != 0) return current;
  // A set missing even one character is rejected as a whole; starting from `current` means partial
  // loads never leak into the result.
  if (!std::all_of(present.begin(), present.end(), [](bool p) { return p; })) return current;
  return rules;
}

SaveRulesOutcome askSaveRules(const CharRules& rules, const CharRules& stored, const std::string& setName,
                              std::size_t indexedDatabases, UserChannel& user) {
  if (rules == stored) {
    user.message("No Changes", "Nothing has changed!|No save needed.");
    return SaveRulesOutcome::NoChanges;
  }
  // Both questions default to No, and any answer other than Yes cancels the save.
  if (user.ask("Save Word Definition",
               "This will save the set: |" + setName + "|as your current word definition.|Is that what you want to do?",
               {Button::Yes, Button::No}, Button::No) != Button::Yes)
    return SaveRulesOutcome::Cancelled;
  // With no indexed database there is nothing to reindex, so the second question is skipped.
  if (indexedDatabases == 0) return SaveRulesOutcome::Save;
  if (user.ask("Save and Reindex",
               "Are you SURE you want to save and REINDEX?|It may take hours!|Searching will not work until you "
               "reindex.",
               {Button::Yes, Button::No}, Button::No) != Button::Yes)
    return SaveRulesOutcome::Cancelled;
  return SaveRulesOutcome::SaveAndEmptyIndexes;
}

}  // namespace vn::wordindex
