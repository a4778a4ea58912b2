/*
 * Indexes the messages of one database as a phase machine, with each step() doing one bounded
 * slice of work. Start asks for confirmation, marks the catalogue incomplete and removes purged
 * words. Prepare positions the source and the counters. Index lexes batches of messages into
 * IndexBuffers, Write flushes those buffers through BufferWrite, and MovedRemoval purges words
 * that were moved to the ignore list. End builds the word-count key. The position and count in
 * result_ advance only after a successful write, and each error path sets result_ and jumps to
 * Done.
 */
#include "wordindex/indexer.h"

#include <algorithm>

#include "store/engine/engine.h"
#include "wordindex/lexer.h"
#include "wordindex/message_text.h"

namespace vn::wordindex {

namespace {
constexpr uint32_t kFrequentWordThreshold = 10000;  // indexed messages before the rule applies
// A mid-run write is skipped while fewer than this many messages remain; they are left to the
// final write.
constexpr uint64_t kMessagesLeftForWrite = 50;
}  // namespace

IndexRun::IndexRun(WordIndexFiles& files, MessageSource& source, UserChannel& user, const CharTables& tables,
                   std::optional<WordIndexOptions> options, IndexRunParams params)
    : files_(files),
      source_(source),
      user_(user),
      tables_(tables.forIndexing()),
      options_(std::move(options)),
      params_(std::move(params)) {
  params_.batchSize = std::max(params_.batchSize, 1);
  // The result starts as the caller's state, so a run that ends before any write hands that state
  // back unchanged.
  result_.savedPosition = params_.savedPosition;
  result_.indexedCount = params_.indexedCount;
  result_.wordListNeedsKeyRebuild = params_.wordListNeedsKeyRebuild;
}

std::string IndexRun::title() const {
  return std::string(params_.scheduled ? "Scheduled " : "") + "Word Indexing [ " + params_.description + "]";
}

bool IndexRun::step() {
  switch (phase_) {
    case Phase::Start:
      startRun();
      break;
    case Phase::MarkedRemoval:
    case Phase::MovedRemoval: {
      progressText_ = removal_->progressText();
      const WordRemoval::Status st = removal_->step();
      if (st != WordRemoval::Status::Working) afterRemoval(st, removal_->wordCountKeyFailed());
      break;
    }
    case Phase::Prepare:
      prepare();
      break;
    case Phase::Index:
      indexBatch();
      break;
    case Phase::Write: {
      const BufferWrite::Status st = write_->step();
      if (st != BufferWrite::Status::Working) afterWrite(st);
      break;
    }
    case Phase::End:
      finish();
      break;
    case Phase::Done:
      break;
  }
  return phase_ != Phase::Done;
}

void IndexRun::startRun() {
  if (!options_) {
    user_.message("Index Problem", "Unable to read configuration file.|Indexing Skipped");
    result_.result = 2;
    phase_ = Phase::Done;
    return;
  }
  // Confirmation is asked only when a full run would destroy an existing index and a user is there
  // to answer.
  if (params_.full && params_.indexedCount != 0 && files_.pairRecords() > 0 && !user_.unattended()) {
    const Button answer =
        user_.ask("Warning",
                  "This will DELETE the current Wordlist & Master Index.|All messages in the file "
                  "will be indexed.|Are you SURE you want to continue?",
                  {Button::Yes, Button::No}, Button::No);
    if (answer != Button::Yes) {
      phase_ = Phase::Done;
      return;
    }
  }
  // A full run marks the catalogue incomplete before any purge or emptying; on failure
  // incompleteMarked has already ended the run.
  if (params_.full && !incompleteMarked()) return;
  if (files_.purgeRecords() > 0) {
    result_.wordListNeedsKeyRebuild = true;
    // Purged words are removed first, on full runs too, and the key-rebuild flag is set because
    // the word list changes.
    removal_.emplace(WordRemoval::marked(files_, params_.full));
    phase_ = Phase::MarkedRemoval;
    return;
  }
  if (params_.full) becomeFull();
  phase_ = Phase::Prepare;
}

bool IndexRun::incompleteMarked() {
  if (markedIncomplete_ || !params_.markIncomplete) return true;
  markedIncomplete_ = params_.markIncomplete();
  if (!markedIncomplete_) {
    user_.message("Index Problem",
                  "The catalogue entry of the database cannot be written, so the index is left as it is.|"
                  "Check that the archive is writable and run the indexing again.");
    result_.result = 0;
    phase_ = Phase::Done;
  }
  return markedIncomplete_;
}

void IndexRun::becomeFull() {
  if (!incompleteMarked()) return;
  params_.full = true;
  result_.wordListNeedsKeyRebuild = true;
  // The files and the in-memory buffers are emptied together, so no word ids or pairs from the
  // partial state reach the full run.
  files_.emptyWords();
  files_.emptyPairs();
  files_.emptyPurge();
  buffers_.clear();
  toRemove_.clear();
  phase_ = Phase::Prepare;
}

void IndexRun::prepare() {
  progressText_ = "Preparing for Word Indexing";
  const DatabaseKind kind = source_.kind();
  keepFooter_ = options_->keepsFooter(kind);
  autoIgnore_ = options_->autoIgnore(kind);

  std::vector<std::string> ignoreList;
  files_.loadIgnoreList(&ignoreList);
  ignored_.clear();
  for (auto& w : ignoreList) ignored_.insert(std::move(w));

  const uint64_t records = source_.textRecords();
  if (params_.full) {
    position_ = 0;
    count_ = 0;
    source_.startAfter(0);
    total_ = records;
  } else {
    position_ = params_.savedPosition;
    count_ = params_.indexedCount;
    // A non-zero return means the saved record no longer exists.
    if (source_.startAfter(position_) != 0) {
      // The saved record is gone: walk everything again; what is already
      // indexed is skipped and the count is rebuilt on the way.
      position_ = 0;
      count_ = 0;
      source_.startAfter(0);
    }
    // Example: 1200 records with 1000 indexed give a progress total of 200; a count above the
    // records gives 0.
    total_ = records > count_ ? records - count_ : 0;
  }
  done_ = 0;
  sourceEnded_ = false;
  uint32_t highest = 0;
  files_.highestWordId(&highest);
  // New word ids continue after the highest stored id, so ids stay unique across runs.
  nextWordId_ = highest + 1;
  wordListHasRecords_ = files_.wordRecords() > 0;
  result_.savedPosition = position_;
  result_.indexedCount = count_;
  progressText_ = "Indexing messages";
  phase_ = Phase::Index;
}

void IndexRun::indexBatch() {
  // A cancelled run still writes what it buffered, so the saved position covers it.
  if (cancelled_) {
    startWrite(true);
    return;
  }
  // Words just moved to the ignore list are written and purged before more messages are read.
  if (!toRemove_.empty()) {  // words moved in the last batch
    startWrite(false);
    return;
  }
  progressText_ = "Indexing messages";
  SourceMessage msg;
  for (int k = 0; k < params_.batchSize; ++k) {
    const int rc = source_.next(&msg);
    if (rc != 0) {
      // kNotAvailable is the normal end of the source; any other code is reported, and it also
      // ends reading.
      if (rc != store::err::kNotAvailable)
        user_.message("Warning!",
                      "Unexpected file error:MsgText(Next)||after Message#" + std::to_string(lastMessage_));
      sourceEnded_ = true;
      break;
    }
    if (!indexMessage(msg)) return;
  }
  if (sourceEnded_) {
    startWrite(true);
  } else if (buffers_.pairs() > params_.pairsBeforeWrite && total_ > done_ + kMessagesLeftForWrite) {
    startWrite(false);
  }
}

bool IndexRun::indexMessage(const SourceMessage& msg) {
  // Position and counters advance for every record read, skipped ones included, so the saved count
  // tracks records rather than indexed messages.
  position_ = msg.position;
  ++count_;
  ++done_;
  lastMessage_ = msg.number;
  if (!msg.hasHeader) return true;
  bool indexed = false;
  // Messages already in the master index are skipped, which lets a partial run restarted from
  // position 0 avoid duplicates; a lookup error indexes the message again.
  if (files_.messageIndexed(msg.number, &indexed) == 0 && indexed) return true;
  ++indexedNow_;
  if (!indexText(msg.heading, msg.number)) return false;
  std::string_view body = msg.text;
  if (source_.kind() == DatabaseKind::Mail)
    body = mailBodyForIndexing(body);
  else if (!keepFooter_)
    body = withoutFooter(tables_, body);
  return indexText(body, msg.number);
}

bool IndexRun::indexText(std::string_view text, uint32_t message) {
  WordLexer lexer(tables_, text);
  while (lexer.nextWord(&word_))
    if (!indexWord(word_, message)) return false;
  return true;
}

bool IndexRun::indexWord(std::string_view word, uint32_t message) {
  if (!options_->indexNumbers && tables_.isJunk[static_cast<unsigned char>(word[0])] == 1) return true;
  if (ignored_.find(word) != ignored_.end()) return true;

  int64_t slot = buffers_.find(word);
  if (slot < 0) {
    CachedWord entry;
    WordRecord stored;
    const int rc = wordListHasRecords_ ? files_.findWord(word, &stored) : store::err::kRecordNotFound;
    if (rc == 0) {
      entry.id = stored.id;
      entry.count = entry.storedCount = stored.count;
    } else if (rc == store::err::kRecordNotFound) {
      entry.id = nextWordId_++;
      entry.isNew = true;
    } else {
      user_.message("Warning!", "Unexpected file error:Wordlist(Get)||on Message#" + std::to_string(message) +
                                    "|Word=" + std::string(word));
      user_.message(
          "Corrupt Data",
          "There is unwritten data in memory.|The data set is corrupt.|Please restore from a backup.");
      // Ids already moved to the ignore list are queued in the purge file before the run ends, so
      // a later run removes their records.
      for (uint32_t id : toRemove_) files_.appendPurge({0, id});
      files_.flushAll();
      result_.result = 0;
      phase_ = Phase::Done;
      return false;
    }
    slot = buffers_.insert(word, entry);
  }

  CachedWord& w = buffers_.entry(static_cast<uint32_t>(slot));
  // Auto-ignore applies after 10,000 records, to a word whose count exceeds a quarter of them.
  // Example: count_ 12000 and w.count 3001 give 12004 > 12000. The message is not paired with the
  // word, and toRemove_ forces a write and a removal before the next batch.
  if (autoIgnore_ && count_ > kFrequentWordThreshold && int64_t{w.count} * 4 > int64_t{count_}) {
    progressText_ = "Moving Word to Stop List...";
    files_.addIgnored(word);
    ignored_.emplace(word);
    toRemove_.push_back(w.id);
    return true;
  }
  buffers_.pair(static_cast<uint32_t>(slot), message);
  return true;
}

void IndexRun::startWrite(bool final) {
  finalWrite_ = final;
  // With nothing buffered the write is skipped, but its completion path still runs, so a final
  // write still reaches End.
  if (buffers_.pairs() == 0 && buffers_.dirty().empty()) {
    afterWrite(BufferWrite::Status::Done);
    return;
  }
  progressText_ = "Flushing Buffers/Building Indexes";
  result_.wordListNeedsKeyRebuild = true;  // until WOR:by_WordCount is built again
  write_ = std::make_unique<BufferWrite>(files_, buffers_, params_.batchSize, user_, lastMessage_);
  phase_ = Phase::Write;
}

void IndexRun::afterWrite(BufferWrite::Status status) {
  write_.reset();
  // On failure the buffers are dropped and the saved position stays at the last successful write;
  // Corrupt resets it to 0 so that position is not reused.
  if (status != BufferWrite::Status::Done) {
    buffers_.clear();
    // Words moved to the ignore list still have index records from earlier
    // writes: mark them so that the next run removes them.
    for (uint32_t id : toRemove_) files_.appendPurge({0, id});
    toRemove_.clear();
    files_.flushAll();
    if (status == BufferWrite::Status::Corrupt) {
      result_.savedPosition = 0;
      result_.indexedCount = 0;
    }
    result_.result = 0;
    phase_ = Phase::Done;
    return;
  }
  // The last write of a run builds WOR:by_WordCount before its commit, so
  // the word list is committed once, keys included.
  if (finalWrite_ && toRemove_.empty()) wordCountKeyFailed_ = files_.buildWordCountKey() != 0;
  files_.flushAll();
  // Tells finish() whether the key was already built: only a final write with no removals pending
  // builds it.
  wordCountKeyBuilt_ = finalWrite_ && toRemove_.empty();
  wordListHasRecords_ = files_.wordRecords() > 0;
  result_.savedPosition = position_;
  result_.indexedCount = count_;
  if (!toRemove_.empty()) {
    removal_.emplace(WordRemoval::moved(files_, std::move(toRemove_)));
    toRemove_.clear();
    phase_ = Phase::MovedRemoval;
    return;
  }
  phase_ = finalWrite_ ? Phase::End : Phase::Index;
}

void IndexRun::afterRemoval(WordRemoval::Status status, bool wordCountKeyFailed) {
  const bool atStart = phase_ == Phase::MarkedRemoval;
  removal_.reset();
  files_.flushAll();
  if (wordCountKeyFailed) result_.wordListNeedsKeyRebuild = true;
  // A removal that needs a full run restarts as full, which marks the catalogue and empties the
  // files.
  if (status == WordRemoval::Status::FullRunNeeded) {
    becomeFull();
    return;
  }
  if (atStart) {
    if (params_.full) becomeFull();
    phase_ = Phase::Prepare;
    return;
  }
  phase_ = finalWrite_ ? Phase::End : Phase::Index;
}

void IndexRun::finish() {
  progressText_ = "Indexing finished!";
  if (wordCountKeyBuilt_) {
    result_.wordListNeedsKeyRebuild = wordCountKeyFailed_;
  } else {
    // When no final write built the key (for example, a removal followed it), the key is built
    // here.
    result_.wordListNeedsKeyRebuild = files_.buildWordCountKey() != 0;
    files_.flushAll();
  }
  result_.result = 1;
  phase_ = Phase::Done;
}

}  // namespace vn::wordindex
