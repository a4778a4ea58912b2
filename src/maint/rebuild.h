#pragma once
// Check and rebuild of the catalogue from what is on disk, and the reset of
// the identifier generator, as a state machine.
//
// The catalogue (Forums, CFG/IDX002.TPS) is checked against the database
// directories below the database root: entries whose directory is gone are
// removed (after asking), entries whose files tell another kind or name are
// mended from the directory's Ref record, and every directory "F" + n (n > 0)
// that no entry names is attached as a new entry, named from its Ref record.
// Every step is written to the log CFG/TestDB.Txt, created anew by each run.
// Finally the identifier generator is set above every identifier in use.
//
// Kind of a database directory, from which of five record files exist:
//   Mail (IDX013) without MsgNmbr (IDX003)                     Mail
//   MsgString (IDX025), MsgNmbr and Threads (IDX007), no Mail  Newsgroup
//   MsgNmbr and Threads, neither Mail nor MsgString            Forum
//   Person (IDX005) alone                                      empty database
//   anything else                                              not recognisable
// A file that exists but holds no record may have been created by a stray
// open (opening a missing file creates it); when the files as found are not
// recognisable, the test is made again with such empty files left out, so a
// stray open never makes the rebuild drop a database's catalogue entry.
//
// States:  0 start   1 directory structure   2 catalogue directories
//          3 catalogue entries   4 attach   5 identifiers   9 finished

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "store/access/archive.h"

namespace vn::maint {

/// What the kind test found (FOR:TYPE values, plus an empty database).
enum class DiskKind : uint8_t { Unrecognisable = 0, Forum = 1, Mail = 2, Newsgroup = 3, Empty = 4 };

/// Which of the five files of the kind test exist.
struct KindFiles {
  bool msgNmbr = false, threads = false, mail = false, msgString = false, person = false;
};

/// The kind rule above.
DiskKind classify(const KindFiles& f);

enum class RebuildState : int {
  Start = 0,
  Directories = 1,
  CatalogueDirectories = 2,
  CatalogueEntries = 3,
  Attach = 4,
  Identifiers = 5,
  Finished = 9,
};

enum class RebuildOutcome : uint8_t { Completed, Stopped, Aborted, Failed };

struct RebuildResult {
  RebuildOutcome outcome = RebuildOutcome::Completed;
  uint32_t removed = 0;    // catalogue entries removed
  uint32_t mended = 0;     // catalogue entries changed
  uint32_t attached = 0;   // directories attached
  uint32_t nextId = 0;     // CTL:NEXTNUMBER after the reset
  std::string error;
};

class RebuildListener {
 public:
  virtual ~RebuildListener() = default;
  /// Every line written to the log, as it is written.
  virtual void logLine(const std::string&) {}
  /// The step shown in the window ("Checking the Varnolt directory structure ...").
  virtual void stepLine(const std::string&) {}
};

class Rebuild {
 public:
  /// `identifiersOnly`: the NextID action (only the identifier reset).
  Rebuild(store::Archive& a, bool identifiersOnly = false, RebuildListener* listener = nullptr);
  ~Rebuild();
  Rebuild(const Rebuild&) = delete;
  Rebuild& operator=(const Rebuild&) = delete;

  /// One step; false once the run has ended.
  bool step();
  const RebuildResult& runToEnd();
  RebuildState state() const;
  const RebuildResult& result() const;
  /// The log's full name (CFG/TestDB.Txt).
  std::string logPath() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vn::maint
