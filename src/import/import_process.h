#pragma once
// The import processing: one whole import as a state machine.
//
// First half (reading): the reader of the format is called over every
// selected file and fills the temporary import files; nothing in an archive
// database is touched, and the identifier counter is held in memory with the
// control file locked. Second half (moving): the temporary records are moved
// database by database, persons, sections and threads are found or created,
// duplicates skipped or (re-import) overwritten, carbon copies added, and the
// counts per person, thread, section and database updated.
//
// Each step() does a bounded slice of work (the quantum of speed setting 30)
// and returns; the GUI calls it from a timer, the command-line program in a
// loop, the tests until it returns false. The states keep their numbers:
//
//   105 start        104 next directory   101 next file     10 read
//   102 next target    0 move               22 carbon copies
//     1 person counts  6 thread counts      12 section counts
//    88 register       7 finished
//
// Every change to an archive database happens inside a transaction that is
// committed after more than 400 changes, at the end of each pass and before
// the import ends; a message's header, text, persons, thread, section and
// register entry always land in the same transaction.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "import/import_job.h"
#include "import/import_report.h"

namespace vn::store {
class Archive;
}

namespace vn::import {

enum class ImportState : int {
  Start = 105,
  NextDirectory = 104,
  NextFile = 101,
  Read = 10,
  NextTarget = 102,
  Move = 0,
  CarbonCopies = 22,
  PersonCounts = 1,
  ThreadCounts = 6,
  SectionCounts = 12,
  RegisterKeys = 88,
  Finished = 7,
};

/// What the window shows after each step.
struct ImportProgress {
  ImportState state = ImportState::Start;
  std::string line;    // progress line ("Importing messages", "Pre-import first pass", …)
  std::string file;    // source file being read
  std::string target;  // name of the database being filled
  uint64_t done = 0;   // progress of the current file or pass
  uint64_t total = 0;
  uint64_t imported = 0;  // messages moved into a database
  uint64_t skipped = 0;   // messages skipped by readers or as duplicates
  uint64_t read = 0;      // records written to the temporary file
};

/// How an import ended.
enum class ImportOutcome : uint8_t {
  Completed,     // every target was filled and counted
  NothingFound,  // no message was read from the files
  Cancelled,     // the user stopped it (or a free-space question was cancelled)
  Failed,        // a record could not be written, a file could not be built, …
};

struct ImportResult {
  ImportOutcome outcome = ImportOutcome::Completed;
  ImportReport report;  // per file: found, imported, duplicates, malformed
  uint64_t imported = 0;
  uint64_t skipped = 0;
  int64_t seconds = 0;  // elapsed time
  std::string status;   // "The import process has finished!" / "No messages to import!"
};

/// Notifications of a running import (the window that started it, the
/// frame's browse refresh, the task runner's log).
class ImportListener {
 public:
  virtual ~ImportListener() = default;
  /// After every step.
  virtual void progress(const ImportProgress&) {}
  /// Once, when the import has ended and its files are released.
  virtual void finished(const ImportResult&) {}
};

/// One import, driven by step() (see the file comment).
class ImportProcess {
 public:
  /// Prepares an import of `job` into the archive `a` (whose settings and
  /// paths are loaded). Nothing happens before the first step().
  ImportProcess(store::Archive& a, ImportJob job, ImportListener* listener = nullptr);
  ~ImportProcess();
  ImportProcess(const ImportProcess&) = delete;
  ImportProcess& operator=(const ImportProcess&) = delete;

  /// Does one bounded slice of work. False once the import has ended.
  bool step();
  /// The Stop button. Before the move the import ends at once; during the
  /// move and the count passes the user is asked (counts would be wrong) and
  /// "No" lets it go on. True when the import has ended.
  bool stop();

  /// Where the free space of the temporary and database directories is
  /// measured (freeBytes() unless replaced; tests give fixed figures).
  using FreeSpaceProbe = std::function<std::optional<uint64_t>(const std::string& path)>;
  void setFreeSpaceProbe(FreeSpaceProbe probe);

  bool done() const;
  ImportState state() const;
  const ImportProgress& progress() const;
  const ImportResult& result() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vn::import
