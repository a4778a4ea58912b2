/*
 * Evaluates an AND/OR word query against the message index one block at a time, keeping enough
 * state to resume where the last block stopped. getMessages resets the result and that state, and
 * nextBlock resumes it. Both run evaluate, which repeats blocks while the user agrees to search
 * past the match limit, then applies any phrase check. runBlock picks a starting list and narrows
 * its candidates with presence tests for the other entries. The survivors go to results_, with
 * inResults_ keeping out duplicates. When no list can start a block, scanBlock tests messages from
 * newest to oldest instead.
 */
#include "wordindex/search.h"

#include <algorithm>

#include "wordindex/lexer.h"

namespace vn::wordindex {

// A non-positive limit falls back to 10,000; the phrase check uses the indexing form of the
// character tables.
SearchEvaluation::SearchEvaluation(WordIndexFiles& files, MessageSource& source, UserChannel& user,
                                   const CharTables& tables, int32_t matchLimit)
    : files_(files),
      source_(source),
      user_(user),
      tables_(tables.forIndexing()),
      matchLimit_(matchLimit > 0 ? static_cast<std::size_t>(matchLimit) : 10000) {}

void SearchEvaluation::getMessages() {
  results_.clear();
  inResults_.clear();
  matched_.clear();
  phraseChecked_ = 0;
  started_ = true;
  // With both lists empty there is nothing to search, and runBlock will say so.
  finished_ = andList.empty() && orList.empty();
  andPos_ = orPos_ = 0;
  orEntry_ = 0;
  scanPos_ = 0;
  scanning_ = false;
  evaluate();
}

void SearchEvaluation::nextBlock() {
  if (!started_) {
    getMessages();
    return;
  }
  evaluate();
}

void SearchEvaluation::evaluate() {
  bool more = true;
  while (more) {
    bool stoppedAtLimit = false;
    if (!runBlock(&stoppedAtLimit)) return;
    more = false;
    // The count in the question is the running total over all blocks, not this block's alone.
    if (stoppedAtLimit) {
      const std::string hits = results_.empty() ? "No" : std::to_string(results_.size());
      more =
          user_.ask("Search More?",
                    hits +
                        " search hits found!|But there are more records to search.|Would you like to search "
                        "more records now?",
                    {Button::Yes, Button::Cancel}, Button::Cancel) == Button::Yes;
    }
  }
  // The phrase is checked once, after the block loop, over hits not checked before; when it
  // empties the result, both notices are shown.
  if (phraseMode) {
    checkPhrase();
    if (results_.empty()) user_.message("Try again", "No documents contain the phrase. Sorry!");
  }
  if (results_.empty()) user_.message("No Matches", "No Messages Match your Search Criteria. Sorry!");
}

bool SearchEvaluation::runBlock(bool* stoppedAtLimit) {
  if (finished_) {
    user_.message("No Search", "Nothing (More) to Search for!");
    return false;
  }
  // The rarest plain AND entry (the first of equal ones) can start a block;
  // the OR list can when none of its entries is negated.
  int64_t first = -1;
  // Worked case: AND counts 500, 200 (negated) and 300 pick the 300 entry; OR counts 100 and 150
  // sum to 250, which is lower, so the OR list starts the block.
  for (std::size_t k = 0; k < andList.size(); ++k)
    if (!andList[k].negated && (first < 0 || andList[k].count < andList[first].count))
      first = static_cast<int64_t>(k);
  int64_t orSum = 0;
  for (const auto& e : orList) {
    if (e.negated) {
      // One negated OR entry rules out the OR list as a start, because a message lacking a word is
      // not listed under that word.
      orSum = 0;
      break;
    }
    orSum += e.count;
  }

  if (first < 0 && orSum == 0) return scanBlock();

  std::vector<uint32_t> block;
  // On equal counts the AND entry starts the block.
  const bool fromAnd = first >= 0 && (orSum == 0 || andList[first].count <= orSum);
  if (fromAnd)
    startFromAnd(static_cast<std::size_t>(first), &block, stoppedAtLimit);
  else
    startFromOr(&block, stoppedAtLimit);

  // The AND filter, then the OR filter when the OR list did not start the
  // block.
  std::vector<char> present;
  for (std::size_t k = 0; k < andList.size() && !block.empty(); ++k) {
    if (fromAnd && static_cast<int64_t>(k) == first) continue;
    presence(block, andList[k], &present);
    std::size_t out = 0;
    // A plain entry keeps messages that hold its word, a negated one keeps those that do not; the
    // compaction preserves block order.
    for (std::size_t i = 0; i < block.size(); ++i)
      if ((present[i] != 0) != andList[k].negated) block[out++] = block[i];
    block.resize(out);
  }
  // A block started from the OR list already holds an OR word in every message and has no negated
  // OR entry, so only AND starts need this filter.
  if (fromAnd && !orList.empty() && !block.empty()) {
    std::vector<char> keep(block.size(), 0);
    for (const auto& e : orList) {
      presence(block, e, &present);
      for (std::size_t i = 0; i < block.size(); ++i) keep[i] |= (present[i] != 0) != e.negated;
    }
    std::size_t out = 0;
    for (std::size_t i = 0; i < block.size(); ++i)
      if (keep[i]) block[out++] = block[i];
    block.resize(out);
  }
  noteMatchedWords(block);
  addResults(block);
  return true;
}

void SearchEvaluation::startFromAnd(std::size_t first, std::vector<uint32_t>* block, bool* stoppedAtLimit) {
  bool done = false;
  std::vector<uint32_t> read;
  // At most the match limit is read from the saved position; messages already in the result are
  // left out of the block but still use up the limit.
  files_.messagesOfWord(andList[first].id, &andPos_, matchLimit_, &read, &done);
  for (uint32_t m : read)
    if (!inResults_.count(m)) block->push_back(m);
  if (done)
    finished_ = true;
  else
    *stoppedAtLimit = true;
}

void SearchEvaluation::startFromOr(std::vector<uint32_t>* block, bool* stoppedAtLimit) {
  std::unordered_set<uint32_t> inBlock;
  std::size_t budget = matchLimit_;
  std::vector<uint32_t> read;
  // The budget is shared by all OR words: with a limit of 10,000, a word with 6,000 remaining
  // messages is finished and the next word reads 4,000, its position saved for the next block.
  while (orEntry_ < orList.size() && budget > 0) {
    const QueryEntry& e = orList[orEntry_];
    if (e.negated) user_.halt("Internal Error", "Logic Error - should not have NOTS on OR list here!");
    bool done = false;
    read.clear();
    files_.messagesOfWord(e.id, &orPos_, budget, &read, &done);
    budget -= std::min(budget, read.size());
    for (uint32_t m : read)
      if (!inResults_.count(m) && inBlock.insert(m).second) block->push_back(m);
    if (done) {
      ++orEntry_;
      orPos_ = 0;
    }
  }
  if (orEntry_ >= orList.size())
    finished_ = true;
  else
    *stoppedAtLimit = true;
}

bool SearchEvaluation::scanBlock() {
  // The user is asked only before the first scanning block of an evaluation; getMessages clears
  // the flag.
  if (!scanning_) {
    const Button b = user_.ask(
        "Too Many Matches",
        "The Search you have requested has too many matches.|The 1st " + std::to_string(kScanBlockHits) +
            " will be found or try a more restrictive Search.|Would you like to Continue or "
            "Cancel the Search?",
        {Button::Ok, Button::Cancel}, Button::Ok);
    if (b != Button::Ok) return false;
    scanning_ = true;
  }
  std::vector<uint32_t> block, chunk;
  bool done = false;
  while (block.size() < kScanBlockHits && !done) {
    // Read only as far as needed so that the saved position is exact.
    const std::size_t want = std::min<std::size_t>(kScanBlockHits - block.size(), 500);
    int64_t before = scanPos_;
    if (source_.newestFirst(&scanPos_, want, &chunk, &done) != 0) {
      // A failed read leaves the position unchanged and ends the block with what it has.
      scanPos_ = before;
      break;
    }
    // A skip of -1 leaves out no AND entry; an empty OR list has to be let through here, because
    // passesOr returns false for it.
    for (uint32_t m : chunk)
      if (!inResults_.count(m) && passesAnd(m, -1) && (orList.empty() || passesOr(m))) block.push_back(m);
  }
  if (done) finished_ = true;
  noteMatchedWords(block);
  addResults(block);
  return true;
}

void SearchEvaluation::presence(const std::vector<uint32_t>& block, const QueryEntry& e,
                                std::vector<char>* out) {
  out->assign(block.size(), 0);
  // For a 1,000-message block, a word in 20,000 messages exceeds 16,000 and is tested message by
  // message, while one in 5,000 is walked. A negative count counts as zero.
  if (static_cast<uint64_t>(std::max(e.count, 0)) > block.size() * kWalkFactor) {
    for (std::size_t i = 0; i < block.size(); ++i) (*out)[i] = has(block[i], e.id);
    return;
  }
  // One walk over the word's messages, matched against the sorted block.
  std::vector<std::pair<uint32_t, uint32_t>> sorted(block.size());
  for (std::size_t i = 0; i < block.size(); ++i) sorted[i] = {block[i], static_cast<uint32_t>(i)};
  std::sort(sorted.begin(), sorted.end());
  WalkPosition pos = 0;
  bool done = false;
  std::vector<uint32_t> chunk;
  while (!done) {
    chunk.clear();
    if (files_.messagesOfWord(e.id, &pos, 4096, &chunk, &done) != 0) {
      // Fall back to one test per message.
      for (std::size_t i = 0; i < block.size(); ++i) (*out)[i] = has(block[i], e.id);
      return;
    }
    for (uint32_t m : chunk) {
      // sorted is ordered by message, so lower_bound with index 0 finds the first entry for m and
      // marks its original slot.
      auto it = std::lower_bound(sorted.begin(), sorted.end(), std::make_pair(m, uint32_t{0}));
      if (it != sorted.end() && it->first == m) (*out)[it->second] = 1;
    }
  }
}

bool SearchEvaluation::has(uint32_t message, uint32_t word) {
  bool found = false;
  // An error from hasPair leaves found false, so the word reads as absent.
  files_.hasPair(message, word, &found);
  return found;
}

bool SearchEvaluation::passesAnd(uint32_t message, int64_t skip) {
  for (std::size_t k = 0; k < andList.size(); ++k) {
    if (static_cast<int64_t>(k) == skip) continue;
    // Fails when a plain word is missing or a negated word is present.
    if (has(message, andList[k].id) == andList[k].negated) return false;
  }
  return true;
}

bool SearchEvaluation::passesOr(uint32_t message) {
  for (const auto& e : orList)
    if (has(message, e.id) != e.negated) return true;
  return false;
}

void SearchEvaluation::noteMatchedWords(const std::vector<uint32_t>& block) {
  if (block.empty()) return;
  auto note = [&](const std::string& w) {
    if (std::find(matched_.begin(), matched_.end(), w) == matched_.end()) matched_.push_back(w);
  };
  // Every hit of the block holds all plain AND words, so they are noted without testing. An OR
  // word is noted once any hit holds it, and a negated word never is.
  for (const auto& e : andList)
    if (!e.negated) note(e.word);
  for (const auto& e : orList) {
    if (e.negated || std::find(matched_.begin(), matched_.end(), e.word) != matched_.end()) continue;
    for (uint32_t m : block)
      if (has(m, e.id)) {
        note(e.word);
        break;
      }
  }
}

void SearchEvaluation::addResults(const std::vector<uint32_t>& block) {
  for (uint32_t m : block)
    if (inResults_.insert(m).second) results_.push_back(m);
}

void SearchEvaluation::checkPhrase() {
  SourceMessage msg;
  // Hits before phraseChecked_ have already passed and are kept without re-reading. Later ones are
  // compacted in place.
  std::size_t out = phraseChecked_;
  for (std::size_t k = phraseChecked_; k < results_.size(); ++k) {
    const uint32_t m = results_[k];
    // A message that cannot be read counts as failing; a dropped message also leaves inResults_,
    // keeping the set equal to the list.
    if (source_.read(m, &msg) == 0 && hasPhrase(tables_, msg.heading, msg.text, phraseWords))
      results_[out++] = m;
    else
      inResults_.erase(m);
  }
  results_.resize(out);
  phraseChecked_ = out;
}

bool hasPhrase(const CharTables& tables, std::string_view heading, std::string_view text,
               const std::vector<std::string>& words) {
  if (words.empty()) return true;
  // Heading words precede the text words in one sequence, so a phrase may run from the heading
  // into the text; an empty phrase always matches.
  std::vector<std::string> seq = splitWords(tables, heading);
  std::vector<std::string> body = splitWords(tables, text);
  seq.insert(seq.end(), std::make_move_iterator(body.begin()), std::make_move_iterator(body.end()));
  return std::search(seq.begin(), seq.end(), words.begin(), words.end()) != seq.end();
}

}  // namespace vn::wordindex
