/*
 * Runs the maintenance of one archive database as a state machine that advances one slice per call
 * to step(). runState() dispatches the current state to its handler, and after() picks the next
 * state from the request and from whether the database is a Mail one. Each deleting or changing
 * pass first collects its ids or planned changes in one step, then applies them kWriteQuantum at a
 * time inside the PassTransaction, and commits when the pass ends; next() then clears the per-pass
 * lists. Deletions add to wordDrops, which the before-commit hook writes to the word list, and to
 * changedFiles, which giveSpaceBack compacts at the end. Any failure goes through fail(), which
 * rolls back and calls finish(); finish() releases the index, transaction, files and index lock
 * exactly once and reports the result.
 */
#include "maint/maint_process.h"

#include <algorithm>
#include <chrono>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "base/date_serial.h"
#include "base/text_util.h"
#include "import/move_rules.h"
#include "store/access/access.h"
#include "store/access/lock_file.h"
#include "store/schema/records.h"
#include "wordindex/store_index_files.h"

namespace vn::maint {

using namespace store;
using namespace store::file;

namespace {

/// Records deleted or rewritten per step; reads are cheap and go in larger slices.
constexpr std::size_t kWriteQuantum = 200;

// Free-space minimum handed to PassTransaction for every request except Purge. Purge uses
// kMinFreeMarkedPurge instead; the choice is made where start() builds the transaction.
constexpr uint64_t kMinFree = 5'000'000;
constexpr uint64_t kMinFreeMarkedPurge = 10'000'000;

// Both codes mean "nothing there" rather than an error. Callers treat them as a normal end: walk
// stops, removeByKey succeeds without counting a change, and a failed key positioning yields an
// empty result.
bool notFound(int rc) { return rc == err::kRecordNotFound || rc == err::kNotAvailable; }

// Builds the subject part of a duplicate key. It upper-cases byte by byte and drops trailing
// spaces only, so "Re: hi  " and "RE: HI" both give "RE: HI", while a leading space still makes a
// different key. The unsigned char cast keeps negative char values away from std::toupper, where
// they would be undefined input.
std::string upperTrimmed(std::string_view s) {
  std::string u(s);
  for (char& c : u) c = char(std::toupper(static_cast<unsigned char>(c)));
  while (!u.empty() && u.back() == ' ') u.pop_back();
  return u;
}

// Progress line for a state. MarkedMessages and MarkedMails share one text, and PersonCounts
// wording depends on the Mail flag. The trailing empty return is reached only for a value outside
// the listed enumerators.
const char* lineOf(MaintState s, bool mail) {
  switch (s) {
    case MaintState::Start: return "Preparing";
    case MaintState::ObsoleteSections: return "Deleting messages in obsolete sections";
    case MaintState::ObsoleteThreads: return "Deleting messages in obsolete threads";
    case MaintState::MarkedMessages: return "Deleting marked messages";
    case MaintState::MarkedPersons: return "Deleting mails of persons marked for deletion";
    case MaintState::MarkedMails: return "Deleting marked messages";
    case MaintState::MarkDuplicates: return "Set delete status on duplicates";
    case MaintState::MarkAgedThreads: return "Setting delete status to aged threads";
    case MaintState::TopicLinks: return "Removing orphaned search indexes";
    case MaintState::CodeCounts: return "Updating key word index counts";
    case MaintState::WordList: return "Rebuilding word list";
    case MaintState::PersonLinks: return "Removing orphan duplicates";
    case MaintState::Receivers: return "Updating message receiver information";
    case MaintState::PersonCounts:
      return mail ? "Updating message counts per mailpartner" : "Updating message counts per person";
    case MaintState::ThreadCounts: return "Updating message counts per thread";
    case MaintState::SectionCounts: return "Updating message counts per section";
    case MaintState::Catalogue: return "Updating the database list";
    case MaintState::GiveSpaceBack: return "Giving free space back to the disk";
    case MaintState::Finished: return "Finished";
  }
  return "";
}

}  // namespace

// Count gets the counting title and every other request gets the purging title. For example, Count
// on "Tech" gives " Message Counting [Tech]", and the leading space is part of both titles.
std::string maintWindowTitle(MaintRequest request, const std::string& name) {
  return (request == MaintRequest::Count ? " Message Counting [" : " Message Purging [") + name + "]";
}

// Compares the stored kind byte with the Mail and Newsgroup values. Any other byte, including one
// matching no known kind, gets the Forum caption.
std::string personCountCaption(uint8_t kind) {
  if (kind == StoredKind(DatabaseKind::Mail)) return "Number of mail partners in database";
  if (kind == StoredKind(DatabaseKind::Newsgroup)) return "Number of Newsgroup participants in database";
  return "Number of Forum members in database";
}

// ===========================================================================

struct MaintProcess::Impl {
  // The start time is taken at construction, so res.seconds covers everything from creation to
  // finish, including idle time between steps.
  Impl(Archive& a, MaintJob j, MaintListener* l, MaintHooks h)
      : a(a), job(j), listener(l), hooks(std::move(h)), started(std::chrono::steady_clock::now()) {}

  Archive& a;
  MaintJob job;
  MaintListener* listener;
  MaintHooks hooks;
  std::chrono::steady_clock::time_point started;

  // Filled by start() from the catalogue. files, txn and index stay null until start() reaches
  // them, and finish() resets them.
  DatabaseInfo db;
  std::unique_ptr<DatabaseFiles> files;
  std::unique_ptr<PassTransaction> txn;
  std::unique_ptr<wordindex::StoreIndexFiles> index;
  // Held only for deleting runs on a database with a master index. indexLocked tells finish()
  // whether an unlock is owed.
  std::shared_ptr<LockFile> indexLock;
  bool indexLocked = false;

  MaintState state = MaintState::Start;
  MaintProgress prog;
  MaintResult res;
  // Guards finish() against running twice. After it is set, step() does nothing and returns false.
  bool ended = false;
  // Set by stop(). It is acted on only at the start of the next step, never in the middle of a
  // slice.
  bool stopAsked = false;

  // The work of the current pass: collected once, then done in slices.
  bool collected = false;
  // deletePass treats these four lists as one index range in this order. All messages go first,
  // then threads, sections and persons, so a thread is removed only after its messages. at is the
  // cursor into that range, or into changes for the changing passes.
  std::vector<uint32_t> messages, threads, sections, persons;  // to delete, in this order
  std::size_t at = 0;
  // One planned edit of a changing pass. id names the record, and remove asks for deletion instead
  // of a rewrite. a and b carry the new values: CodeCounts puts the link count in a, PersonCounts
  // puts sent in a and received in b, and Receivers puts the new receiver id in a and its alpha in
  // alpha.
  struct Change {
    uint32_t id;
    uint32_t a, b;  // new values (meaning per pass)
    FixedString<10> alpha;
    bool remove;
  };
  std::vector<Change> changes;

  // Counts, per word, the master-index entries removed since the last commit. writeWordDrops
  // applies the counts and empties the map just before each commit.
  std::unordered_map<uint32_t, uint32_t> wordDrops;  // word -> master-index entries removed
  // deletedAny and changedFiles decide whether giveSpaceBack compacts anything and which files.
  // Any rewrite or removal, count passes included, adds its file. spaceAt is the compaction
  // cursor.
  bool deletedAny = false;
  std::set<int> changedFiles;
  std::size_t spaceAt = 0;

  bool mail() const { return db.type == DatabaseKind::Mail; }
  // The message header file is kMail in a Mail database and kMsgNmbr otherwise. start() reads its
  // record count and creates it when it is missing.
  int headerFile() const { return mail() ? kMail : kMsgNmbr; }
  // True for every request other than Count and MarkDuplicates. Only those runs lock the word
  // index, record byte sizes and set the count flag.
  bool deleting() const { return job.request != MaintRequest::Count && job.request != MaintRequest::MarkDuplicates; }

  // --- driving -------------------------------------------------------------------

  bool step() {
    // Once finish() has run, step() keeps returning false, which is what ends the loop in
    // runToEnd.
    if (ended) return false;
    // A stop request commits what the open transaction holds rather than rolling it back, so work
    // already done stays. The run then ends as Cancelled.
    if (stopAsked) {
      if (txn) (void)txn->commit();
      finish(MaintOutcome::Cancelled, {});
      return false;
    }
    bool ok = true;
    // An exception from a handler becomes a Failed outcome through fail(), with the open
    // transaction rolled back.
    try {
      ok = runState();
    } catch (const std::exception& e) {
      ok = fail(std::string("unexpected failure: ") + e.what());
    }
    // A false return from a handler comes after fail() or finish(), so the result has already been
    // reported.
    if (!ok) return false;
    // Progress is reported with the state the step left behind. That may already be the next pass
    // after next(), with done and total reset to 0.
    prog.state = state;
    prog.line = lineOf(state, mail());
    if (listener) listener->progress(prog);
    // Finished is reached through after() or through start()'s noDir shortcut. The step that
    // reaches it reports progress once more and then completes the run.
    if (state == MaintState::Finished) {
      finish(MaintOutcome::Completed, {});
      return false;
    }
    return true;
  }

  bool runState() {
    switch (state) {
      case MaintState::Start: return start();
      case MaintState::ObsoleteSections: return deletePass(&Impl::collectObsoleteSections);
      case MaintState::ObsoleteThreads: return deletePass(&Impl::collectObsoleteThreads);
      case MaintState::MarkedMessages: return deletePass(&Impl::collectMarkedMessages);
      case MaintState::MarkedPersons: return deletePass(&Impl::collectMarkedPersons);
      case MaintState::MarkedMails: return deletePass(&Impl::collectMarkedMails);
      case MaintState::MarkDuplicates: return changePass(&Impl::collectDuplicates, &Impl::applyMark);
      case MaintState::MarkAgedThreads: return changePass(&Impl::collectAgedThreads, &Impl::applyMark);
      case MaintState::TopicLinks: return changePass(&Impl::collectTopicOrphans, &Impl::applyTopicOrphan);
      case MaintState::CodeCounts: return changePass(&Impl::collectCodeCounts, &Impl::applyCodeCount);
      case MaintState::WordList: return rebuildWordList();
      case MaintState::PersonLinks: return changePass(&Impl::collectPersonLinks, &Impl::applyPersonLink);
      case MaintState::Receivers: return changePass(&Impl::collectReceivers, &Impl::applyReceiver);
      case MaintState::PersonCounts: return changePass(&Impl::collectPersonCounts, &Impl::applyPersonCount);
      case MaintState::ThreadCounts: return changePass(&Impl::collectThreadCounts, &Impl::applyThreadCount);
      case MaintState::SectionCounts: return changePass(&Impl::collectSectionCounts, &Impl::applySectionCount);
      case MaintState::Catalogue: return writeCatalogue();
      case MaintState::GiveSpaceBack: return giveSpaceBack();
      // Nothing to do here, because step() completes the run as soon as this state is reached.
      case MaintState::Finished: return true;
    }
    return true;
  }

  /// The state after `s` for this request and database kind.
  MaintState after(MaintState s) const {
    using S = MaintState;
    const bool m = mail();
    // Worked sequences. A Forum Purge runs ObsoleteSections, ObsoleteThreads, MarkedMessages,
    // TopicLinks, CodeCounts, WordList, PersonLinks, Receivers, PersonCounts, ThreadCounts,
    // SectionCounts, Catalogue, GiveSpaceBack. A Mail Purge runs MarkedPersons, MarkedMails, then
    // TopicLinks through PersonLinks, then PersonCounts, Catalogue, GiveSpaceBack. A Mail Count
    // runs only PersonCounts and Catalogue. AgeThreads marks threads, then passes through
    // ObsoleteThreads so the new marks are deleted at once. MarkDuplicates only marks and never
    // updates the catalogue.
    switch (s) {
      case S::Start:
        switch (job.request) {
          case MaintRequest::Purge: return m ? S::MarkedPersons : S::ObsoleteSections;
          case MaintRequest::Count: return m ? S::PersonCounts : S::Receivers;
          case MaintRequest::RemoveSection: return S::ObsoleteSections;
          case MaintRequest::MarkDuplicates: return S::MarkDuplicates;
          case MaintRequest::AgeThreads: return S::MarkAgedThreads;
        }
        return S::Finished;
      case S::ObsoleteSections:
        return job.request == MaintRequest::RemoveSection ? S::TopicLinks : S::ObsoleteThreads;
      case S::ObsoleteThreads: return job.request == MaintRequest::AgeThreads ? S::TopicLinks : S::MarkedMessages;
      case S::MarkedMessages: return S::TopicLinks;
      case S::MarkedPersons: return S::MarkedMails;
      case S::MarkedMails: return S::TopicLinks;
      case S::MarkDuplicates: return S::Finished;
      case S::MarkAgedThreads: return S::ObsoleteThreads;
      case S::TopicLinks: return S::CodeCounts;
      case S::CodeCounts: return S::WordList;
      case S::WordList: return S::PersonLinks;
      case S::PersonLinks: return m ? S::PersonCounts : S::Receivers;
      case S::Receivers: return S::PersonCounts;
      case S::PersonCounts: return m ? S::Catalogue : S::ThreadCounts;
      case S::ThreadCounts: return S::SectionCounts;
      case S::SectionCounts: return S::Catalogue;
      case S::Catalogue: return job.request == MaintRequest::Count ? S::Finished : S::GiveSpaceBack;
      case S::GiveSpaceBack: return S::Finished;
      case S::Finished: return S::Finished;
    }
    return S::Finished;
  }

  // Empties the collections and cursors so the next collector starts from nothing. threadCounts is
  // left alone because SectionCounts reads what ThreadCounts built. spaceAt is not reset here
  // either.
  void next() {
    state = after(state);
    collected = false;
    messages.clear();
    threads.clear();
    sections.clear();
    persons.clear();
    changes.clear();
    at = 0;
    prog.done = prog.total = 0;
  }

  // Always returns false, so callers can write return fail(...). When the transaction's free-space
  // question was answered with Cancel, the run ends as Cancelled with no warning box. Otherwise
  // the user sees the warning and the outcome is Failed.
  bool fail(const std::string& cause) {
    if (txn) txn->rollback();
    const std::string text = "\"" + db.description + "\": " + cause;
    if (txn && txn->cancelled()) {
      finish(MaintOutcome::Cancelled, text);
      return false;
    }
    a.channel().message("Warning!", "Maintenance of the database " + db.description + " stopped.\r\n" + cause);
    finish(MaintOutcome::Failed, text);
    return false;
  }

  // The release order matters. index and txn hold references to tables and to *files, so both go
  // before files is reset; the index lock is released last.
  void finish(MaintOutcome outcome, const std::string& error) {
    if (ended) return;
    ended = true;
    if (txn) txn->rollback();
    index.reset();
    txn.reset();
    files.reset();
    if (indexLocked) indexLock->unlock(LockFile::kFileLockByte, this);
    indexLocked = false;
    res.outcome = outcome;
    res.error = error;
    // Whole seconds, truncated: a run of 2.9 seconds reports 2.
    res.seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - started).count();
    res.status = "The time for completion was: " + std::to_string(res.seconds) + " seconds";
    prog.state = MaintState::Finished;
    if (listener) listener->finished(res);
  }

  // --- start -------------------------------------------------------------------

  uint64_t databaseBytes() {
    // Sums the on-disk sizes of the database's record files through the engine. A file whose size
    // query returns nonzero, for example one that does not exist, adds nothing. This gives
    // bytesBefore and, after compaction, bytesAfter.
    uint64_t total = 0;
    for (int n : {kMsgNmbr, kMsgText, kPerson, kSections, kThreads, kSIndex, kMail, kCCR, kPLINK, kMsgString,
                  kCodes, kWordList, kMasIdx}) {
      uint64_t bytes = 0;
      if (files->engine().size(files->path(n), &bytes) == 0) total += bytes;
    }
    return total;
  }

  bool start() {
    // The database is looked up by its catalogue identifier, never by the archive's current
    // database.
    if (!findDatabase(a, job.databaseId, &db)) {
      finish(MaintOutcome::Failed, "there is no database with the identifier " + std::to_string(job.databaseId));
      return false;
    }
    prog.database = db.description;
    // Such an entry has no files of its own, so the run completes at once without opening anything
    // or touching any counts.
    if (db.noDir) {  // a newsgroup entry that lives in its target database
      state = MaintState::Finished;
      return true;
    }
    // Request and database kind are checked before any file is opened, so a mismatch leaves
    // nothing open to release.
    if (job.request == MaintRequest::MarkDuplicates && !mail()) return fail("duplicates are marked in Mail databases only");
    if (job.request == MaintRequest::AgeThreads && mail()) return fail("Mail databases have no threads to age");
    if (job.request == MaintRequest::RemoveSection && mail()) return fail("Mail databases have no sections");
    files = std::make_unique<DatabaseFiles>(a, db);
    std::string error;
    // Opening without create leaves missing files null, which is expected, since a Mail database
    // has no threads file. Only a file that exists but cannot be opened is an error.
    const bool ok = mail() ? files->open({kMail, kMsgText, kPerson, kCCR, kSIndex, kCodes, kPLINK, kForums}, false, &error)
                           : files->open({kMsgNmbr, kMsgText, kPerson, kSections, kThreads, kMsgString, kSIndex,
                                          kCodes, kPLINK, kForums},
                                         false, &error);
    if (!ok) return fail("a file cannot be opened: " + error);
    if (!files->file(kForums)) return fail("the database list cannot be opened");
    // When any of header, text or person file is missing, all three are created. For a non-Mail
    // database threads and sections are created as well, so every later pass finds the files it
    // reads, with no records.
    if (!files->file(headerFile()) || !files->file(kMsgText) || !files->file(kPerson)) {
      // A database that never received a message: nothing to purge, counts are 0.
      if (!files->open({headerFile(), kMsgText, kPerson}, true, &error)) return fail(error);
      if (!mail() && !files->open({kThreads, kSections}, true, &error)) return fail(error);
    }
    // The word index is touched only by deleting runs, and only when a master index exists on
    // disk. The lock lives in a separate "-use" file beside the word list. A failed tryLock stops
    // the run instead of waiting.
    if (deleting() && files->engine().exists(files->path(kMasIdx))) {
      indexLock = LockFile::forRecordFile(files->path(kWordList) + "-use");
      indexLocked = indexLock->tryLock(LockFile::kFileLockByte, true, this);
      if (!indexLocked)
        return fail("the word index is being built or searched; try again when that has finished");
      // The purge list and stop-word file are created when missing; the word list and master index
      // are opened only if present.
      if (!files->open({kWordList, kMasIdx}, false, &error) || !files->open({kPurgeList, kStopWords}, true, &error))
        return fail("a word-index file cannot be opened: " + error);
      index = std::make_unique<wordindex::StoreIndexFiles>(*files->file(kWordList), *files->file(kMasIdx),
                                                          *files->file(kPurgeList), *files->file(kStopWords));
    }
    // Purge gets the larger free-space minimum, and every other request gets kMinFree.
    txn = std::make_unique<PassTransaction>(*files, a.channel(), hooks.freeSpace,
                                            job.request == MaintRequest::Purge ? kMinFreeMarkedPurge : kMinFree);
    // Word-count drops are written just before every commit, so they are committed together with
    // the deletions that caused them.
    txn->setBeforeCommit([this] { return writeWordDrops(); });
    if (hooks.afterCommit) txn->setAfterCommit(hooks.afterCommit);
    // Both figures start at the header file's record count. deleteDependents lowers messagesAfter
    // for each deletion, and writeCatalogue sets the final figure.
    prog.messagesBefore = prog.messagesAfter = files->file(headerFile())->records();
    if (deleting()) {
      prog.bytesBefore = databaseBytes();
      if (!setCountFlag()) return false;
    }
    // Leaves Start for the first pass that after() chooses for this request and kind.
    next();
    return true;
  }

  /// Marks the counts out of date before the first deletion.
  bool setCountFlag() {
    // The flag is set to 1 and committed on its own, before any deletion. If the run stops midway,
    // the catalogue entry still shows its counts as out of date; writeCatalogue clears the flag at
    // the end. The entry is written only when the flag is not already 1.
    ForumsRecord key, entry;
    key.id = db.id;
    RecordFile* f = files->file(kForums);
    txn->setFiles({kForums});
    if (!txn->ready()) return fail(txn->error());
    if (f->get(ForumsRecord::kForumKey, &key, &entry) != 0) return fail("its catalogue entry cannot be read: " + f->errorText());
    if (entry.countFlag != 1) {
      entry.countFlag = 1;
      if (f->put(&entry) != 0) return fail(recordErrorText(RecordOp::Put, f->error(), f->errorText()));
    }
    // A commit failure is reported through fail(), which also yields false.
    return txn->commit() || fail(txn->error());
  }

  // --- deletions -----------------------------------------------------------------

  using Collect = bool (Impl::*)();

  // The first call only collects and picks the files the transaction covers; no write happens in
  // that step. Later calls handle up to kWriteQuantum items each. For example, with 3 messages, 1
  // thread, 0 sections and 2 persons, total is 6: i 0 to 2 are messages, i 3 is thread 0, and i 4
  // and 5 are persons 0 and 1. When i reaches total, the pass commits and moves on.
  bool deletePass(Collect collect) {
    if (!collected) {
      if (!(this->*collect)()) return false;
      collected = true;
      prog.total = messages.size() + threads.size() + sections.size() + persons.size();
      // The Mail set includes person and person-link files because MarkedPersons deletes persons
      // in this pass. The other set covers threads and sections for the obsolete-section and
      // obsolete-thread passes.
      if (mail())
        txn->setFiles({kMail, kMsgText, kCCR, kSIndex, kMasIdx, kWordList, kPerson, kPLINK});
      else
        txn->setFiles({kMsgNmbr, kMsgText, kMsgString, kSIndex, kMasIdx, kWordList, kThreads, kSections});
      return true;
    }
    for (std::size_t n = 0; n < kWriteQuantum; ++n) {
      const std::size_t i = at;
      if (i >= prog.total) {
        if (!txn->commit()) return fail(txn->error());
        next();
        return true;
      }
      // Called before each item so that, after a commit made by changed(), the next item opens a
      // fresh transaction lazily.
      if (!txn->ready()) return fail(txn->error());
      uint32_t ops = 0;
      bool ok;
      if (i < messages.size())
        ok = mail() ? deleteMail(messages[i], &ops) : deleteMessage(messages[i], &ops);
      else if (i < messages.size() + threads.size())
        ok = deleteOne<ThreadsRecord>(threads[i - messages.size()], &ops);
      else if (i < messages.size() + threads.size() + sections.size())
        ok = deleteOne<SectionsRecord>(sections[i - messages.size() - threads.size()], &ops);
      else
        ok = deletePerson(persons[i - messages.size() - threads.size() - sections.size()], &ops);
      if (!ok) return false;
      ++at;
      prog.done = at;
      // An item already gone adds no operations and so counts nothing toward the commit threshold.
      if (ops && !txn->changed(ops)) return fail(txn->error());
    }
    return true;
  }

  // The store's error text plus the file name is reported through fail(), so the pass stops with
  // false.
  bool writeFailed(RecordFile* f, RecordOp op) {
    return fail(recordErrorText(op, f->error(), f->errorText()) + " (" + f->name() + ")");
  }

  /// Removes every record of `f` whose key `key` starts with the fields of
  /// `probe` and that `same` accepts.
  template <class R, class Same>
  bool removeRange(RecordFile* f, int key, const R& probe, Same same, uint32_t* ops) {
    // An absent file means nothing to remove. The cursor is placed on the first key at or after
    // probe and moves forward, removing records until same rejects one, which ends the range. A
    // failed positioning with "not found" is an empty range. Each removed record adds one
    // operation.
    if (!f) return true;
    R r;
    if (int rc = f->setByKey(key, &probe); rc != 0) return notFound(rc) || writeFailed(f, RecordOp::Delete);
    for (;;) {
      const int rc = f->next(&r);
      if (notFound(rc)) return true;
      if (rc != 0) return writeFailed(f, RecordOp::Delete);
      if (!same(r)) return true;
      if (f->remove() != 0) return writeFailed(f, RecordOp::Delete);
      changedFiles.insert(R::kFile);
      ++*ops;
    }
  }

  template <class R>
  bool removeByKey(int key, const R& probe, uint32_t* ops) {
    // A lookup that finds nothing returns true and leaves *ops unchanged. deleteMessage and
    // deleteMail compare *ops before and after to detect a header that is already gone.
    RecordFile* f = files->file(R::kFile);
    if (!f) return true;
    R r;
    const int rc = f->get(key, &probe, &r);
    if (notFound(rc)) return true;
    if (rc != 0 || f->remove() != 0) return writeFailed(f, RecordOp::Delete);
    changedFiles.insert(R::kFile);
    ++*ops;
    return true;
  }

  /// Text, topic links and master-index entries of message or mail `number`.
  bool deleteDependents(uint32_t number, uint32_t* ops) {
    // Removes the text record by id and every topic link keyed by this message number. When a word
    // index is open, the message's master-index pairs are removed too.
    MsgTextRecord t;
    t.msgNumber = number;
    if (!removeByKey(MsgTextRecord::kIdKey, t, ops)) return false;
    SIndexRecord s;
    s.msgNumber = number;
    if (!removeRange(files->file(kSIndex), SIndexRecord::kMsgKey, s,
                     [&](const SIndexRecord& r) { return r.msgNumber == number; }, ops))
      return false;
    if (index) {
      std::vector<uint32_t> words;
      // words receives the word ids whose pairs were removed. Each id adds one to wordDrops, so a
      // word shared by two deleted messages drops by 2 at the next commit.
      if (int rc = index->removePairsOfMessage(number, &words))
        return fail(recordErrorText(RecordOp::Delete, rc, files->file(kMasIdx)->errorText()) + " (master index)");
      for (uint32_t w : words) ++wordDrops[w];
      if (!words.empty()) changedFiles.insert(kMasIdx);
      // The entries of one message count as one change: a commit per few
      // messages would cost a disk sync each for no gain in safety.
      if (!words.empty()) ++*ops;
    }
    // Counted once per message whose header was removed. messagesAfter never goes below 0.
    ++prog.deleted;
    if (prog.messagesAfter) --prog.messagesAfter;
    deletedAny = true;
    return true;
  }

  bool deleteMessage(uint32_t number, uint32_t* ops) {
    MsgNmbrRecord k;
    k.msgNumber = number;
    const uint32_t before = *ops;
    if (!removeByKey(MsgNmbrRecord::kIdKey, k, ops)) return false;
    // No header removed means the message was deleted already. Its string record and dependents
    // are skipped, and it is not counted as deleted.
    if (*ops == before) return true;  // gone already
    MsgStringRecord s;
    s.msgNumber = number;
    if (!removeByKey(MsgStringRecord::kIdKey, s, ops)) return false;
    return deleteDependents(number, ops);
  }

  bool deleteMail(uint32_t id, uint32_t* ops) {
    MailRecord k;
    k.mailId = id;
    const uint32_t before = *ops;
    if (!removeByKey(MailRecord::kIdKey, k, ops)) return false;
    // Same rule as deleteMessage: a missing mail header skips the carbon-copy records and the
    // dependents.
    if (*ops == before) return true;
    CCRRecord c;
    c.mailId = id;
    if (!removeRange(files->file(kCCR), CCRRecord::kIdKey, c, [&](const CCRRecord& r) { return r.mailId == id; }, ops))
      return false;
    return deleteDependents(id, ops);
  }

  template <class R>
  bool deleteOne(uint32_t id, uint32_t* ops) {
    R k;
    if constexpr (std::is_same_v<R, ThreadsRecord>)
      k.threadNumber = id;
    else
      k.secSysId = id;
    // The lookup uses key 0 with only the id field filled: threadNumber for threads, secSysId for
    // sections.
    return removeByKey(0, k, ops);
  }

  bool deletePerson(uint32_t id, uint32_t* ops) {
    // The owner of a Mail database is never deleted, even if it is queued.
    if (mail() && id == db.personId) return true;  // the owner stays
    PersonRecord k;
    k.personId = id;
    // The person record goes first, then the range of its person-link records.
    if (!removeByKey(PersonRecord::kPersonKey, k, ops)) return false;
    PLINKRecord l;
    l.personId = id;
    return removeRange(files->file(kPLINK), PLINKRecord::kPersonKey, l,
                       [&](const PLINKRecord& r) { return r.personId == id; }, ops);
  }

  /// Lowers the word counts of the entries this transaction removed; a word
  /// left with none is deleted. Runs just before each commit.
  bool writeWordDrops() {
    // Each word's stored count is lowered by its drops. A count of 5 with 3 drops is written as 2;
    // a count of 2 with 3 drops gives -1, so the word is removed. A word no longer found is
    // skipped. Any other read or write error returns false at once, and the map is emptied only
    // after all words succeed.
    if (!index || wordDrops.empty()) return true;
    for (const auto& [word, n] : wordDrops) {
      wordindex::WordRecord w;
      const int rc = index->getWord(word, &w);
      if (notFound(rc)) continue;
      if (rc != 0) return false;
      const int32_t left = w.count - int32_t(n);
      if ((left <= 0 ? index->removeWord(word) : index->putWordCount(word, left)) != 0) return false;
    }
    wordDrops.clear();
    changedFiles.insert(kWordList);
    return true;
  }

  // --- what each deleting pass collects -------------------------------------------

  template <class R, class F>
  bool walk(int n, int key, F&& f) {
    // An absent file has nothing to visit. Records are read in the order of key, and the callback
    // returning false ends the walk early with success. A read error is reported through fail().
    RecordFile* file = files->file(n);
    if (!file) return true;
    if (int rc = file->setStart(key); rc != 0) return notFound(rc) || fail("cannot read " + file->name());
    R r;
    for (;;) {
      const int rc = file->next(&r);
      if (notFound(rc)) return true;
      if (rc != 0) return fail("cannot read " + file->name() + ": " + file->errorText());
      if (!f(r)) return true;
    }
  }

  /// The messages of the threads `threadIds` (unless marked keep); threads
  /// with a kept message stay.
  bool collectThreadMessages(const std::unordered_set<uint32_t>& threadIds, std::vector<uint32_t>* keepThreads) {
    // One scan of the headers. A message in a chosen thread is queued unless it is marked keep. A
    // thread with at least one kept message goes to keepThreads, and the rest go to threads. For
    // example, thread 7 holding message 1 (normal) and message 2 (keep) queues message 1 and keeps
    // thread 7.
    std::unordered_set<uint32_t> kept;
    if (!walk<MsgNmbrRecord>(kMsgNmbr, kPhysicalOrder, [&](const MsgNmbrRecord& m) {
          if (threadIds.contains(m.threadNumber)) {
            if (m.dummy == mark::kKeep)
              kept.insert(m.threadNumber);
            else
              messages.push_back(m.msgNumber);
          }
          return true;
        }))
      return false;
    for (uint32_t t : threadIds) (kept.contains(t) ? *keepThreads : threads).push_back(t);
    return true;
  }

  bool collectObsoleteSections() {
    std::unordered_set<uint32_t> chosen;
    if (!walk<SectionsRecord>(kSections, kPhysicalOrder, [&](const SectionsRecord& s) {
          // RemoveSection takes only the named section. A purge takes sections marked delete, plus
          // every section not marked keep when the whole database entry is marked delete.
          const bool take = job.request == MaintRequest::RemoveSection
                                ? s.secSysId == job.sectionId
                                : s.dummy == mark::kDelete || (db.status == mark::kDelete && s.dummy != mark::kKeep);
          if (take) chosen.insert(s.secSysId);
          return true;
        }))
      return false;
    if (chosen.empty()) return true;
    std::unordered_set<uint32_t> threadIds;
    std::unordered_set<uint32_t> keptSections;
    // A kept thread keeps its section, and the other threads of chosen sections are collected for
    // deletion.
    if (!walk<ThreadsRecord>(kThreads, kPhysicalOrder, [&](const ThreadsRecord& t) {
          if (chosen.contains(t.secSysId)) {
            if (t.dummy == mark::kKeep)
              keptSections.insert(t.secSysId);
            else
              threadIds.insert(t.threadNumber);
          }
          return true;
        }))
      return false;
    std::vector<uint32_t> keptThreads;
    if (!collectThreadMessages(threadIds, &keptThreads)) return false;
    // Messages of the sections that no live thread names go too.
    std::unordered_set<uint32_t> queued(messages.begin(), messages.end());
    // A message of a chosen section that was not queued keeps its section when it is marked keep
    // or its thread is not among those being deleted.
    if (!walk<MsgNmbrRecord>(kMsgNmbr, kPhysicalOrder, [&](const MsgNmbrRecord& m) {
          if (chosen.contains(m.secSysId) && !queued.contains(m.msgNumber)) {
            if (m.dummy == mark::kKeep || !threadIds.contains(m.threadNumber))
              keptSections.insert(m.secSysId);
          }
          return true;
        }))
      return false;
    // The section of a thread kept for a kept message also stays. A thread whose lookup fails adds
    // nothing.
    for (uint32_t t : keptThreads) {
      ThreadsRecord k, r;
      k.threadNumber = t;
      if (files->file(kThreads)->get(ThreadsRecord::kThreadKey, &k, &r) == 0) keptSections.insert(r.secSysId);
    }
    // Only chosen sections that nothing kept are deleted. Because deletePass orders the lists,
    // they go after their threads and messages.
    for (uint32_t s : chosen)
      if (!keptSections.contains(s)) sections.push_back(s);
    return true;
  }

  bool collectObsoleteThreads() {
    std::unordered_set<uint32_t> threadIds;
    ThreadsRecord probe;
    probe.dummy = mark::kDelete;
    RecordFile* f = files->file(kThreads);
    if (!f) return true;
    // Positioned on the status key at the delete mark. The list ends at the first record with
    // another mark or at the first nonzero read result.
    if (int rc = f->setByKey(ThreadsRecord::kStatusKey, &probe); rc != 0 && !notFound(rc))
      return fail("cannot read " + f->name());
    ThreadsRecord r;
    while (f->next(&r) == 0 && r.dummy == mark::kDelete) threadIds.insert(r.threadNumber);
    if (threadIds.empty()) return true;
    std::vector<uint32_t> kept;
    // Threads holding a kept message are left out of deletion; the kept list itself is not used
    // further.
    return collectThreadMessages(threadIds, &kept);
  }

  bool collectMarkedMessages() {
    RecordFile* f = files->file(kMsgNmbr);
    MsgNmbrRecord probe, r;
    probe.dummy = mark::kDelete;
    // Same status-key scan as for threads, this time over the message headers.
    if (int rc = f->setByKey(MsgNmbrRecord::kStatusKey, &probe); rc != 0 && !notFound(rc))
      return fail("cannot read " + f->name());
    while (f->next(&r) == 0 && r.dummy == mark::kDelete) messages.push_back(r.msgNumber);
    return true;
  }

  bool collectMarkedPersons() {
    std::unordered_set<uint32_t> marked;
    if (!walk<PersonRecord>(kPerson, kPhysicalOrder, [&](const PersonRecord& p) {
          // The Mail database owner is never collected, even when marked delete.
          if (p.dummy == mark::kDelete && p.personId != db.personId) marked.insert(p.personId);
          return true;
        }))
      return false;
    if (marked.empty()) return true;
    std::unordered_set<uint32_t> kept;
    if (!walk<MailRecord>(kMail, kPhysicalOrder, [&](const MailRecord& m) {
          // Mails are matched to the marked persons through pairId. A kept mail keeps its person,
          // while the person's other mails are still deleted.
          if (marked.contains(m.pairId)) {
            if (m.dummy == mark::kKeep)
              kept.insert(m.pairId);
            else
              messages.push_back(m.mailId);
          }
          return true;
        }))
      return false;
    for (uint32_t p : marked)
      if (!kept.contains(p)) persons.push_back(p);
    return true;
  }

  bool collectMarkedMails() {
    RecordFile* f = files->file(kMail);
    MailRecord probe, r;
    probe.dummy = mark::kDelete;
    // Status-key scan over mails marked delete, ending like the other marked-record scans.
    if (int rc = f->setByKey(MailRecord::kStatusKey, &probe); rc != 0 && !notFound(rc))
      return fail("cannot read " + f->name());
    while (f->next(&r) == 0 && r.dummy == mark::kDelete) messages.push_back(r.mailId);
    return true;
  }

  // --- passes that change records ---------------------------------------------------

  using Apply = bool (Impl::*)(const Change&, uint32_t* ops);

  // Same two-step shape as deletePass, except that each collector sets the transaction's files
  // itself.
  bool changePass(Collect collect, Apply apply) {
    if (!collected) {
      if (!(this->*collect)()) return false;
      collected = true;
      prog.total = changes.size();
      return true;
    }
    for (std::size_t n = 0; n < kWriteQuantum; ++n) {
      if (at >= changes.size()) {
        if (!txn->commit()) return fail(txn->error());
        // afterPass must run before next(), because it reads changes.size() and the current state,
        // and next() clears both.
        afterPass();
        next();
        return true;
      }
      if (!txn->ready()) return fail(txn->error());
      uint32_t ops = 0;
      if (!(this->*apply)(changes[at], &ops)) return false;
      ++at;
      prog.done = at;
      if (ops && !txn->changed(ops)) return fail(txn->error());
    }
    return true;
  }

  /// Figures shown after the count passes.
  void afterPass() {
    // The threads figure is taken only when a threads file is open. The marked figure grows by the
    // number of planned marks.
    if (state == MaintState::ThreadCounts && files->file(kThreads)) prog.threads = files->file(kThreads)->records();
    if (state == MaintState::PersonCounts) prog.persons = files->file(kPerson)->records();
    if (state == MaintState::MarkDuplicates || state == MaintState::MarkAgedThreads) prog.marked += changes.size();
  }

  /// Reads the record with key 0 equal to `probe` and writes it back changed
  /// by `edit`, or removes it when `remove`.
  template <class R, class Edit>
  bool rewrite(R probe, bool remove, Edit edit, uint32_t* ops) {
    // Looks the record up by key 0. A record that is gone counts nothing. When remove is set, the
    // record is deleted and edit is never called. When edit returns false, nothing is written and
    // nothing counted; otherwise the changed record is put back.
    RecordFile* f = files->file(R::kFile);
    R r;
    const int rc = f->get(0, &probe, &r);
    if (notFound(rc)) return true;
    if (rc != 0) return writeFailed(f, RecordOp::Put);
    if (remove) {
      if (f->remove() != 0) return writeFailed(f, RecordOp::Delete);
    } else {
      if (!edit(r)) return true;
      if (f->put(&r) != 0) return writeFailed(f, RecordOp::Put);
    }
    changedFiles.insert(R::kFile);
    ++*ops;
    return true;
  }

  // Mark 2 on mails (duplicates) or threads (aged).
  bool applyMark(const Change& c, uint32_t* ops) {
    // Only a record still in the normal state gets the delete mark. Kept or already marked records
    // stay as they are, so repeating the pass writes nothing new.
    auto mark2 = [](auto& r) {
      if (r.dummy != mark::kNormal) return false;
      r.dummy = mark::kDelete;
      return true;
    };
    if (mail()) {
      MailRecord k;
      k.mailId = c.id;
      return rewrite(k, false, mark2, ops);
    }
    ThreadsRecord k;
    k.threadNumber = c.id;
    return rewrite(k, false, mark2, ops);
  }

  bool collectDuplicates() {
    // Duplicate marking writes to the mail file only.
    txn->setFiles({kMail});
    struct Entry {
      uint32_t id, from, to;
      uint8_t dummy;
    };
    // Mails are grouped by upper-cased trimmed subject, date and time.
    std::map<std::tuple<std::string, int32_t, int32_t>, std::vector<Entry>> runs;
    if (!walk<MailRecord>(kMail, kPhysicalOrder, [&](const MailRecord& m) {
          runs[{upperTrimmed(m.subject.view()), m.date, m.time}].push_back({m.mailId, m.fromId, m.toId, m.dummy});
          return true;
        }))
      return false;
    RecordFile* texts = files->file(kMsgText);
    auto text = [&](uint32_t id, std::string* out) {
      MsgTextRecord k, r;
      k.msgNumber = id;
      out->clear();
      return texts->get(MsgTextRecord::kIdKey, &k, &r, out) == 0;
    };
    std::string first, other;
    for (auto& [key, run] : runs) {
      if (run.size() < 2) continue;
      // Within a group, sorting by id makes the lowest id the reference. For example, ids 12, 5
      // and 9 become 5, 9, 12: 5 is kept as the original, and 9 and 12 are compared with it. When
      // the reference's text cannot be read, the whole group is skipped.
      std::sort(run.begin(), run.end(), [](const Entry& x, const Entry& y) { return x.id < y.id; });
      if (!text(run[0].id, &first)) continue;
      for (std::size_t i = 1; i < run.size(); ++i) {
        const Entry& e = run[i];
        // A candidate must still be normal and have the same sender and receiver ids as the
        // reference. Only then is its text compared with import::textMatch.
        if (e.dummy != mark::kNormal || e.from != run[0].from || e.to != run[0].to) continue;
        if (text(e.id, &other) && import::textMatch(first, other)) changes.push_back({e.id, 0, 0, {}, false});
      }
    }
    return true;
  }

  bool collectAgedThreads() {
    txn->setFiles({kThreads});
    // job.today, when nonzero, replaces the current date serial. The cutoff is weeks times seven
    // back from it. For example, today 45000 with weeks 4 gives a cutoff of 44972: a thread whose
    // newest message is dated 44972 is aged, and one dated 44973 is not.
    const int32_t today = job.today ? job.today : todaySerial();
    const int32_t cutoff = today - 7 * job.weeks;
    std::unordered_map<uint32_t, int32_t> newest;  // thread -> newest dated message
    if (!walk<MsgNmbrRecord>(kMsgNmbr, kPhysicalOrder, [&](const MsgNmbrRecord& m) {
          // A thread's first message starts from the map's default of 0, so the entry holds its
          // largest date.
          int32_t& d = newest[m.threadNumber];
          d = std::max(d, m.date);
          return true;
        }))
      return false;
    return walk<ThreadsRecord>(kThreads, kPhysicalOrder, [&](const ThreadsRecord& t) {
      const auto it = newest.find(t.threadNumber);
      // Only normal threads with at least one message and a nonzero newest date can be aged.
      if (t.dummy == mark::kNormal && it != newest.end() && it->second != 0 && it->second <= cutoff)
        changes.push_back({t.threadNumber, 0, 0, {}, false});
      return true;
    });
  }

  // Clean-up 1: topic links whose message or topic is gone.
  bool collectTopicOrphans() {
    // The transaction files are set before the absence check, so a later ready() still has a set
    // to use even when the topic-link file is missing.
    txn->setFiles({kSIndex});
    if (!files->file(kSIndex)) return true;
    std::unordered_set<uint32_t> codes;
    if (!walk<CodesRecord>(kCodes, kPhysicalOrder, [&](const CodesRecord& c) {
          codes.insert(c.id);
          return true;
        }))
      return false;
    RecordFile* headers = files->file(headerFile());
    std::unordered_set<uint32_t> present;
    if (mail()) {
      if (!walk<MailRecord>(kMail, kPhysicalOrder, [&](const MailRecord& m) { return present.insert(m.mailId), true; }))
        return false;
    } else if (!walk<MsgNmbrRecord>(kMsgNmbr, kPhysicalOrder,
                                    [&](const MsgNmbrRecord& m) { return present.insert(m.msgNumber), true; })) {
      return false;
    }
    (void)headers;
    return walk<SIndexRecord>(kSIndex, kPhysicalOrder, [&](const SIndexRecord& s) {
      // A link is removed when its message is gone or its code entry is gone. The change holds the
      // code id and the message number, the two fields of the link's key.
      if (!present.contains(s.msgNumber) || !codes.contains(s.id)) changes.push_back({s.id, s.msgNumber, 0, {}, true});
      return true;
    });
  }

  bool applyTopicOrphan(const Change& c, uint32_t* ops) {
    SIndexRecord k;
    k.id = c.id;
    k.msgNumber = c.a;
    // remove is set, so the edit lambda is never called.
    return rewrite(k, true, [](SIndexRecord&) { return false; }, ops);
  }

  // Clean-up 2: COD:COUNT = topic links of the entry.
  bool collectCodeCounts() {
    // Counts the topic links per code id, then plans a rewrite for each code entry whose stored
    // count differs, with a count of 0 when no link names it.
    txn->setFiles({kCodes});
    if (!files->file(kCodes)) return true;
    std::unordered_map<uint32_t, uint32_t> links;
    if (!walk<SIndexRecord>(kSIndex, kPhysicalOrder, [&](const SIndexRecord& s) { return ++links[s.id], true; }))
      return false;
    return walk<CodesRecord>(kCodes, kPhysicalOrder, [&](const CodesRecord& c) {
      const uint32_t n = links.contains(c.id) ? links[c.id] : 0;
      if (c.count != n) {
        Change ch{c.id, n, 0, {}, false};
        // Only the first 10 characters of the entry's index go into alpha. A shorter index is
        // taken whole.
        ch.alpha.assign(std::string_view(c.index.view()).substr(0, 10));
        changes.push_back(ch);
        // codeKeys grows in step with changes, so codeKeys[at] in applyCodeCount is the record of
        // changes[at].
        codeKeys.push_back(c);
      }
      return true;
    });
  }
  std::vector<CodesRecord> codeKeys;  // the records of the changes above, for their keys

  bool applyCodeCount(const Change& c, uint32_t* ops) {
    CodesRecord k = codeKeys[at];
    // The count is compared again at write time. An entry that already holds the value is not
    // rewritten and counts nothing.
    return rewrite(k, false, [&](CodesRecord& r) { return r.count != c.a ? (r.count = c.a, true) : false; }, ops);
  }

  // Clean-up 5: the word-count key of the word list.
  bool rebuildWordList() {
    if (index) {
      // Pending work is committed first, because the word-count key is built outside the pass
      // transaction. A duplicate-key error on the word list also counts as built.
      if (!txn->commit()) return fail(txn->error());
      const bool built = index->buildWordCountKey() == 0 || files->file(kWordList)->error() == err::kDuplicateKey;
      txn->setFiles({kForums});
      if (!txn->ready()) return fail(txn->error());
      ForumsRecord k;
      k.id = db.id;
      uint32_t ops = 0;
      if (!rewrite(k, false,
                   [&](ForumsRecord& r) {
                     // The catalogue flag becomes 0 when the key was built and 1 when it was not.
                     // It is written only if it changes, in its own committed transaction. Without
                     // a word index this pass does nothing.
                     const uint8_t want = built ? 0 : 1;
                     return r.wordListIndexNeedsUpdate != want ? (r.wordListIndexNeedsUpdate = want, true) : false;
                   },
                   &ops))
        return false;
      if (!txn->commit()) return fail(txn->error());
    }
    next();
    return true;
  }

  // Clean-up 6: person links whose person is gone.
  bool collectPersonLinks() {
    txn->setFiles({kPLINK});
    if (!files->file(kPLINK)) return true;
    std::unordered_set<uint32_t> present;
    if (!walk<PersonRecord>(kPerson, kPhysicalOrder, [&](const PersonRecord& p) { return present.insert(p.personId), true; }))
      return false;
    // A link is planned for removal when no person record has its personId. linkKeys holds the
    // full record at the same position, because removal needs its exact key.
    return walk<PLINKRecord>(kPLINK, kPhysicalOrder, [&](const PLINKRecord& l) {
      if (!present.contains(l.personId)) {
        changes.push_back({l.personId, 0, 0, {}, true});
        linkKeys.push_back(l);
      }
      return true;
    });
  }
  std::vector<PLINKRecord> linkKeys;

  bool applyPersonLink(const Change&, uint32_t* ops) {
    return rewrite(linkKeys[at], true, [](PLINKRecord&) { return false; }, ops);
  }

  // Count 1: the receiver of an answer is the sender of its parent.
  bool collectReceivers() {
    txn->setFiles({kMsgNmbr});
    struct Sender {
      uint32_t id;
      FixedString<10> alpha;
    };
    std::unordered_map<uint32_t, Sender> senders;
    // The sender map keeps the first header seen per message number.
    std::vector<std::tuple<uint32_t, uint32_t, uint32_t>> answers;  // message, parent, receiver
    if (!walk<MsgNmbrRecord>(kMsgNmbr, kPhysicalOrder, [&](const MsgNmbrRecord& m) {
          senders.emplace(m.msgNumber, Sender{m.fromId, m.fromAlpha});
          if (m.refNumber != 0) answers.emplace_back(m.msgNumber, m.refNumber, m.toId);
          return true;
        }))
      return false;
    for (const auto& [msg, parent, to] : answers) {
      const auto it = senders.find(parent);
      // An answer whose parent is missing is left alone. For example, message 20 answering message
      // 15 from person 3, with toId 0, gets a change setting receiver 3 and the sender's alpha.
      if (it != senders.end() && it->second.id != to) changes.push_back({msg, it->second.id, 0, it->second.alpha, false});
    }
    return true;
  }

  bool applyReceiver(const Change& c, uint32_t* ops) {
    MsgNmbrRecord k;
    k.msgNumber = c.id;
    return rewrite(k, false,
                   [&](MsgNmbrRecord& r) {
                     // The receiver id and alpha are always written; the collector queued only
                     // messages whose receiver differed.
                     r.toId = c.a;
                     r.toAlpha = c.alpha;
                     return true;
                   },
                   ops);
  }

  // Count 2: sent and received per person; a person with neither goes
  // (never the owner of a Mail database, never one marked keep).
  bool collectPersonCounts() {
    txn->setFiles({kPerson, kPLINK});
    std::unordered_map<uint32_t, std::pair<uint32_t, uint32_t>> counts;
    auto tally = [&](uint32_t from, uint32_t to) {
      // An id of 0 is not tallied on either side.
      if (from) ++counts[from].first;
      if (to) ++counts[to].second;
      return true;
    };
    if (mail()) {
      if (!walk<MailRecord>(kMail, kPhysicalOrder, [&](const MailRecord& m) { return tally(m.fromId, m.toId); }))
        return false;
    } else if (!walk<MsgNmbrRecord>(kMsgNmbr, kPhysicalOrder,
                                    [&](const MsgNmbrRecord& m) { return tally(m.fromId, m.toId); })) {
      return false;
    }
    return walk<PersonRecord>(kPerson, kPhysicalOrder, [&](const PersonRecord& p) {
      const auto it = counts.find(p.personId);
      const auto c = it == counts.end() ? std::pair<uint32_t, uint32_t>{0, 0} : it->second;
      const bool none = c.first == 0 && c.second == 0;
      // A person with no sent and no received messages is removed, unless marked keep or the owner
      // of a Mail database. Otherwise the counts are rewritten only when they differ. For example,
      // a person who sent 2 and received 0, stored as 2/1, gets a change of 2 and 0.
      const bool stays = p.dummy == mark::kKeep || (mail() && p.personId == db.personId);
      if (none && !stays)
        changes.push_back({p.personId, 0, 0, {}, true});
      else if (p.fromCount != c.first || p.toCount != c.second)
        changes.push_back({p.personId, c.first, c.second, {}, false});
      return true;
    });
  }

  bool applyPersonCount(const Change& c, uint32_t* ops) {
    // Removal goes through deletePerson, so the person's links go too and the owner is protected
    // again.
    if (c.remove) return deletePerson(c.id, ops);
    PersonRecord k;
    k.personId = c.id;
    return rewrite(k, false,
                   [&](PersonRecord& r) {
                     r.fromCount = c.a;
                     r.toCount = c.b;
                     return true;
                   },
                   ops);
  }

  // Count 3: messages per thread; an empty thread goes (unless kept).
  std::unordered_map<uint32_t, uint32_t> threadCounts;  // also read by the section count

  bool collectThreadCounts() {
    txn->setFiles({kThreads});
    // Emptied first, then filled with one count per thread number across all headers. The section
    // count reads this map afterwards.
    threadCounts.clear();
    if (!walk<MsgNmbrRecord>(kMsgNmbr, kPhysicalOrder, [&](const MsgNmbrRecord& m) { return ++threadCounts[m.threadNumber], true; }))
      return false;
    return walk<ThreadsRecord>(kThreads, kPhysicalOrder, [&](const ThreadsRecord& t) {
      const auto it = threadCounts.find(t.threadNumber);
      const uint32_t n = it == threadCounts.end() ? 0 : it->second;
      // A thread with no messages is removed unless kept. A kept empty thread gets its count set
      // to 0 only when the stored count is not already 0.
      if (n == 0 && t.dummy != mark::kKeep)
        changes.push_back({t.threadNumber, 0, 0, {}, true});
      else if (t.msgCount != n)
        changes.push_back({t.threadNumber, n, 0, {}, false});
      return true;
    });
  }

  bool applyThreadCount(const Change& c, uint32_t* ops) {
    ThreadsRecord k;
    k.threadNumber = c.id;
    // With remove set the thread is deleted. Otherwise msgCount is set to the new value.
    return rewrite(k, c.remove, [&](ThreadsRecord& r) { return r.msgCount = c.a, true; }, ops);
  }

  // Count 4: messages per section, the sum over its threads; an empty
  // section goes (unless kept).
  bool collectSectionCounts() {
    txn->setFiles({kSections});
    std::unordered_map<uint32_t, uint32_t> sums;
    // Sums the thread counts per section over the thread records left after the thread pass. For
    // example, a section whose threads held 3 and 0 messages, the empty one just removed, sums to
    // 3. Messages whose thread has no record add to no section.
    if (!walk<ThreadsRecord>(kThreads, kPhysicalOrder, [&](const ThreadsRecord& t) {
          const auto it = threadCounts.find(t.threadNumber);
          sums[t.secSysId] += it == threadCounts.end() ? 0 : it->second;
          return true;
        }))
      return false;
    return walk<SectionsRecord>(kSections, kPhysicalOrder, [&](const SectionsRecord& s) {
      const auto it = sums.find(s.secSysId);
      const uint32_t n = it == sums.end() ? 0 : it->second;
      if (n == 0 && s.dummy != mark::kKeep)
        changes.push_back({s.secSysId, 0, 0, {}, true});
      else if (s.msgCount != n)
        changes.push_back({s.secSysId, n, 0, {}, false});
      return true;
    });
  }

  bool applySectionCount(const Change& c, uint32_t* ops) {
    SectionsRecord k;
    k.secSysId = c.id;
    // Same as the thread rewrite: delete when remove is set, otherwise set msgCount.
    return rewrite(k, c.remove, [&](SectionsRecord& r) { return r.msgCount = c.a, true; }, ops);
  }

  // Count 5: the catalogue entry.
  bool writeCatalogue() {
    // The previous pass is committed first. The catalogue entry is then written in its own
    // transaction from the header file's final record count.
    if (!txn->commit()) return fail(txn->error());
    txn->setFiles({kForums});
    if (!txn->ready()) return fail(txn->error());
    const uint32_t n = uint32_t(files->file(headerFile())->records());
    prog.messagesAfter = n;
    if (mail()) prog.persons = files->file(kPerson)->records();
    ForumsRecord k;
    k.id = db.id;
    RecordFile* f = files->file(kForums);
    ForumsRecord r;
    if (f->get(ForumsRecord::kForumKey, &k, &r) != 0) return fail("its catalogue entry cannot be read");
    // The entry is held while it is written and released whatever the put returns. countFlag 0
    // clears the mark set by setCountFlag, and Count requests clear it too.
    if (f->hold(1) != 0) return fail("its catalogue entry is held by another user");
    r.msgCount = n;
    r.countFlag = 0;
    const int rc = f->put(&r);
    f->release();
    if (rc != 0) return writeFailed(f, RecordOp::Put);
    if (!txn->commit()) return fail(txn->error());
    next();
    return true;
  }

  // The space the deletions freed goes back to the file system: each changed
  // file is compacted (one file per step, so the window stays live). A file
  // another program has open cannot be compacted now; it keeps its size.
  bool giveSpaceBack() {
    // Without any deletion nothing is compacted, and the byte figure after equals the one before.
    if (!txn->commit()) return fail(txn->error());
    if (!deletedAny) {
      prog.bytesAfter = prog.bytesBefore;
      next();
      return true;
    }
    // Rebuilt on each step from the ordered set, which this pass no longer changes, so spaceAt
    // always indexes the same list. One file is packed per step.
    std::vector<int> list(changedFiles.begin(), changedFiles.end());
    prog.total = list.size();
    if (spaceAt < list.size()) {
      if (RecordFile* f = files->file(list[spaceAt])) f->pack();
      prog.done = ++spaceAt;
      return true;
    }
    // Sizes are measured again only after the last file has been packed.
    prog.bytesAfter = databaseBytes();
    next();
    return true;
  }
};

// ===========================================================================

MaintProcess::MaintProcess(Archive& a, MaintJob job, MaintListener* listener, MaintHooks hooks)
    : impl_(std::make_unique<Impl>(a, job, listener, std::move(hooks))) {}
// The listener is cleared first, so finish() called here reports to no one. A run not yet ended is
// rolled back and recorded as Cancelled.
MaintProcess::~MaintProcess() {
  impl_->listener = nullptr;
  if (!impl_->ended) impl_->finish(MaintOutcome::Cancelled, {});
}

bool MaintProcess::step() { return impl_->step(); }
// Only sets the flag; the next step() commits and ends the run.
void MaintProcess::stop() { impl_->stopAsked = true; }
// Steps until the run ends, then returns the final result.
const MaintResult& MaintProcess::runToEnd() {
  while (step()) {
  }
  return impl_->res;
}
bool MaintProcess::done() const { return impl_->ended; }
const MaintProgress& MaintProcess::progress() const { return impl_->prog; }
const MaintResult& MaintProcess::result() const { return impl_->res; }

}  // namespace vn::maint
