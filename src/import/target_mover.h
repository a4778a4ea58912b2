#pragma once
// Moving the temporary records of one target database into it (the second
// half of an import), with its carbon copies and count passes.
//
// Transactions: the move pass runs in a transaction over every file it
// changes (also the control file, whose generator hands out new person,
// thread and section identifiers, PLINK, which a person match may clean up,
// and, for forums, the imported-message register), committed after more than
// 400 changes and at the end of the pass. A message's header, text, persons,
// thread, section, identifier string and register entry therefore become
// visible together, and a crash loses whole messages only, which the next
// import of the same files brings in again without duplicates. Counts are
// added in passes after the move; until they are done the catalogue entry
// carries FOR:COUNTFLAG 1, so an interrupted import leaves a visible "counts
// out of date" mark.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "import/move_rules.h"
#include "import/target_list.h"
#include "readers/reader_context.h"
#include "store/access/database.h"
#include "store/schema/records.h"

namespace vn::store {
class Archive;
}

namespace vn::import {

/// Changes after which the open transaction is committed.
constexpr uint32_t kCommitEvery = 400;

/// What a pass step reports.
enum class PassStatus { More, Done, Failed };

/// Result of moving one temporary record.
enum class MoveResult { Imported = 0, Duplicate = 1, Failed = 2 };

/// The options of the move that come from the import job.
struct MoveSettings {
  bool allowReimport = false;
  uint32_t mailTopic = 0;
  int32_t importDate = 0;  // TXT:DATE of every text stored
  int32_t importTime = 0;  // TXT:TIME
};

/// Moves the temporary records of one target at a time (open, move pass,
/// carbon copies, count passes, finish); used by ImportProcess and by any
/// other process that fills the temporary import files.
class TargetMover {
 public:
  TargetMover(store::Archive& a, const MoveSettings& settings);
  ~TargetMover();
  TargetMover(const TargetMover&) = delete;
  TargetMover& operator=(const TargetMover&) = delete;

  /// Opens a target (state 102): registers it in the catalogue when it is
  /// new, opens its files, marks its counts out of date, loads its section
  /// table and positions the temporary file on its first record. False when
  /// the target cannot be used (reported). `owner` is the owner identity of
  /// a Mail target (carbon copies to the owner's own addresses are dropped).
  bool open(TargetEntry& target, TargetList& list, const readers::OwnerIdentity& owner);

  /// One tick of the move pass: up to `quantum` temporary records. Counts
  /// imported and skipped messages into the given counters.
  PassStatus moveStep(uint32_t quantum, uint64_t* imported, uint64_t* skipped);
  /// Called for every message moveStep imports or skips as a duplicate (the
  /// import report traces it back to its file).
  using MoveObserver = std::function<void(const store::NewHRRecord&, MoveResult)>;
  void setMoveObserver(MoveObserver observer) { observer_ = std::move(observer); }
  /// True when the target is a Mail database whose carbon copies are to be
  /// added (state 22) after the move.
  bool wantsCarbonCopies();
  /// One tick of the carbon-copy pass.
  PassStatus carbonCopyStep(uint32_t quantum);
  /// One tick of a count pass (1 persons, 6 threads, 12 sections).
  PassStatus countStep(int pass, uint32_t quantum);
  /// The count passes of this target's kind, in order.
  std::vector<int> countPasses() const;

  /// After the last pass: FOR:MSGCOUNT from the message file, FOR:COUNTFLAG
  /// 0 (kept at 1 when the counts were already out of date before this
  /// import: its passes add only its own messages), then the target's files
  /// are released.
  bool finish();
  /// Commits the open transaction, if any (Stop, Cancel). A commit that
  /// fails (disk full, I/O error) is rolled back, reported with its cause,
  /// and every cache built since the last good commit is dropped; false then.
  bool commitOpen();
  /// Messages counted as imported whose transaction has not been committed
  /// yet; after a failure, those the archive does not hold.
  uint64_t uncommittedImports() const { return uncommitted_; }
  /// True when the counts of the target were out of date before it was opened.
  bool countsWereStale() const { return countsWereStale_; }
  /// Releases the target's files without updating the catalogue.
  void close();

 private:
  struct PersonRef {
    uint32_t id = 0;
    std::string lastName;
  };

  // files and transactions
  bool createCatalogueEntry(TargetEntry& target, TargetList& list);
  bool setCountFlag(uint8_t flag, bool withCount);
  bool beginMove();
  bool beginOver(std::initializer_list<int> files);
  bool commitIfDue();
  /// After a rollback: forgets every person, thread, section, count and
  /// duplicate that the rolled-back changes may have named, so nothing
  /// refers to records (or generator numbers) that were never stored.
  void dropCaches();
  void noteChange() { ++changes_; }
  template <class R>
  bool write(const R& rec, int op, std::string* memo = nullptr);

  // the move
  MoveResult moveOne(store::NewHRRecord& nhr, std::string& text);
  MoveResult moveMail(store::NewHRRecord& nhr, std::string& text);
  MoveResult moveForum(store::NewHRRecord& nhr, std::string& text, uint32_t secSysId);
  MoveResult moveNewsgroup(store::NewHRRecord& nhr, std::string& text, uint32_t secSysId);
  MoveResult writeMessage(const store::NewHRRecord& nhr, std::string& text, uint32_t msgNumber,
                          uint32_t refNumber, uint32_t secSysId, uint32_t threadNumber,
                          const std::string& threadAlpha, const PersonRef& from, const PersonRef& to,
                          bool* isNew);
  bool findSection(const store::NewHRRecord& nhr, uint32_t* secSysId);
  bool findThread(uint32_t secSysId, std::string_view heading, uint32_t* threadNumber, std::string* alpha);
  bool addPers(std::string_view name, std::string_view address, PersonRef* out);
  bool ownerPerson(std::string_view name, std::string_view address, PersonRef* out);
  bool personById(uint32_t id, PersonRef* out);
  /// The identifier of an archived mail that `mail` duplicates, 0 when none.
  uint32_t duplicateMail(const store::MailRecord& mail, const std::string& text);
  /// True when a newsgroup article of this sender, date and thread with the
  /// same text is archived (articles without an identifier string).
  bool duplicateArticle(int32_t date, uint32_t fromId, uint32_t threadNumber, const std::string& text);

  store::Archive& a_;
  MoveSettings settings_;
  readers::OwnerIdentity ownerIdentity_;
  TargetEntry target_;
  bool open_ = false;
  std::optional<store::Transaction> tx_;  // the open transaction of the pass
  int pass_ = 0;  // which files the open transaction covers: 0 move, 22, 1, 6, 12
  uint32_t changes_ = 0;
  uint64_t uncommitted_ = 0;      // imports of the open transaction
  bool countsWereStale_ = false;  // FOR:COUNTFLAG was set when the target was opened

  std::map<std::pair<uint32_t, std::string>, uint32_t> sections_;  // (number, name) -> SEC:SECSYSID
  std::unordered_map<std::string, PersonRef> persons_;             // identity string -> person
  std::unordered_map<std::string, std::pair<uint32_t, std::string>> threads_;  // section + heading -> thread
  PersonRef owner_;  // Mail: the owner's person, once known
  CountTables counts_;
  std::map<uint32_t, CountTables::PersonCounts>::iterator personIt_;
  std::map<uint32_t, uint32_t>::iterator threadIt_, sectionIt_;
  bool countStarted_ = false;
  bool ccStarted_ = false;
  // Mail skipped as a duplicate -> the archived mail it duplicates. Its
  // carbon copies go to the archived mail, so a run after an interrupted one
  // completes the copies of mails the earlier run stored.
  std::unordered_map<uint32_t, uint32_t> duplicateOf_;
  uint32_t ccMail_ = 0;       // mail identifier of the copies being added
  bool ccMailFound_ = false;  // that mail exists in this database
  MoveObserver observer_;
  std::string textBuffer_;    // reused for the texts compared in duplicate checks
};

}  // namespace vn::import
