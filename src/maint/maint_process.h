#pragma once
// Purge and count: removing what is marked for deletion from one database
// and repairing everything that depends on its messages, as a state machine.
//
// A run is one request on one database (named by its catalogue entry; the
// archive's current database is left alone):
//   Purge           delete obsolete sections, threads and messages marked 2
//                   (Mail: persons marked 2 with their mails, mails marked 2)
//   Count           the count passes only ("Count Messages")
//   RemoveSection   delete the messages of one obsolete section (queue task 2)
//   MarkDuplicates  give mark 2 to duplicate mails; nothing is deleted
//   AgeThreads      give mark 2 to threads whose newest message is older than
//                   the cut-off, then delete the messages of threads marked 2
// Every request that deletes runs the clean-up passes and the count passes
// afterwards, and finally gives the space of the changed files back to the
// file system. The states keep these numbers:
//
//    0 start                10 obsolete sections   11 obsolete threads
//   12 marked messages      13 marked persons      14 marked mails
//   20 mark duplicates      21 mark aged threads
//   30 orphaned topic links 31 key word counts     32 word list
//   33 orphaned person links
//   40 receivers            41 person counts       42 thread counts
//   43 section counts       44 catalogue
//   50 give space back      60 finished
//
// Invariants after every commit, so that a kill at any moment leaves a sound
// archive:
//   - a message or mail goes together with its text, identifier string,
//     carbon copies, topic links and master-index entries, in one
//     transaction, and the word counts of that transaction's deletions are
//     lowered (a word at 0 deleted) before it commits: WOR:WORDCOUNT always
//     equals the master-index records of the word;
//   - a record marked keep (1) is never deleted: a kept mail keeps its person,
//     a kept section its threads and messages;
//   - the owner person of a Mail database (FOR:PERSONID) is never deleted;
//   - FOR:COUNTFLAG is set before the first deletion and cleared only by the
//     catalogue pass, so an interrupted run leaves the counts marked out of
//     date for the next count.
// Transactions are begun with a 5-second lock wait and committed after more
// than 400 changes; after each commit the free space of the database
// directory is tested (5,000,000 bytes, 10,000,000 for a purge of marked
// messages) and Cancel ends the run with what is committed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "maint/database_files.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"

namespace vn::maint {

enum class MaintRequest : uint8_t { Purge = 1, Count = 2, RemoveSection = 3, MarkDuplicates = 4, AgeThreads = 5 };

enum class MaintState : int {
  Start = 0,
  ObsoleteSections = 10,
  ObsoleteThreads = 11,
  MarkedMessages = 12,
  MarkedPersons = 13,
  MarkedMails = 14,
  MarkDuplicates = 20,
  MarkAgedThreads = 21,
  TopicLinks = 30,
  CodeCounts = 31,
  WordList = 32,
  PersonLinks = 33,
  Receivers = 40,
  PersonCounts = 41,
  ThreadCounts = 42,
  SectionCounts = 43,
  Catalogue = 44,
  GiveSpaceBack = 50,
  Finished = 60,
};

struct MaintJob {
  MaintRequest request = MaintRequest::Count;
  uint32_t databaseId = 0;  // FOR:ID
  uint32_t sectionId = 0;   // RemoveSection: SEC:SECSYSID
  int weeks = 0;            // AgeThreads: age in weeks
  int32_t today = 0;        // AgeThreads: date serial of today (0: the clock's)
};

/// What the window shows after each step.
struct MaintProgress {
  MaintState state = MaintState::Start;
  std::string line;              // the pass ("Deleting messages in obsolete sections", ...)
  std::string database;          // name of the database
  uint64_t messagesBefore = 0;   // "Messages before purging"
  uint64_t deleted = 0;          // "Deleted during this session"
  uint64_t messagesAfter = 0;    // "Messages after purging"
  uint64_t marked = 0;           // records given mark 2 (duplicates, aged threads)
  uint64_t threads = 0;          // "Number of threads in database" (after the counts)
  uint64_t persons = 0;          // "Number of ... participants in database"
  uint64_t bytesBefore = 0;      // size of the database's files before the run
  uint64_t bytesAfter = 0;       // and after giving space back
  uint64_t done = 0, total = 0;  // progress of the current pass
};

enum class MaintOutcome : uint8_t { Completed, Cancelled, Failed };

struct MaintResult {
  MaintOutcome outcome = MaintOutcome::Completed;
  std::string error;  // the cause of a failure, naming the database
  int64_t seconds = 0;
  /// "The time for completion was: N seconds"
  std::string status;
};

class MaintListener {
 public:
  virtual ~MaintListener() = default;
  virtual void progress(const MaintProgress&) {}
  virtual void finished(const MaintResult&) {}
};

/// Hooks for tests (and the benchmark): the free-space probe, a call after
/// each commit (the fork-and-kill test uses it to die at a chosen moment).
struct MaintHooks {
  FreeSpaceProbe freeSpace;
  std::function<void()> afterCommit;
};

class MaintProcess {
 public:
  MaintProcess(store::Archive& a, MaintJob job, MaintListener* listener = nullptr, MaintHooks hooks = {});
  ~MaintProcess();
  MaintProcess(const MaintProcess&) = delete;
  MaintProcess& operator=(const MaintProcess&) = delete;

  /// One bounded slice of work. False once the run has ended.
  bool step();
  /// "End this session": ends the run after the current step with what is
  /// committed (the counts stay marked out of date when they were not done).
  void stop();
  /// Runs step() until the end.
  const MaintResult& runToEnd();

  bool done() const;
  const MaintProgress& progress() const;
  const MaintResult& result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// The title of the run's window: " Message Purging [" + name + "]" or
/// " Message Counting [" + name + "]".
std::string maintWindowTitle(MaintRequest request, const std::string& databaseName);
/// The line that names the person count of a database kind ("Number of Forum
/// members in database", "... Newsgroup participants ...", "... mail partners ...").
std::string personCountCaption(uint8_t kind);

}  // namespace vn::maint
