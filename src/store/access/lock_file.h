#pragma once
// Advisory locks between processes for one record file.
//
// The locks lie on a separate file beside the record file ("<name>.lck"),
// never on the SQLite file itself: POSIX fcntl locks belong to the process
// and vanish when any descriptor of the file is closed, which SQLite does on
// its own schedule. Each lock file is opened once per process (a process-wide
// registry) and kept open while anyone in the process uses it.
//
// Byte map of a lock file:
//   0         whole-file lock (RecordFile::lock)
//   1         open sharing: shared opens take a read lock, exclusive a write lock
//   2 + pos   hold on the record at position pos
//
// fcntl cannot tell two users inside one process apart, so the registry also
// records which in-process owner (an opaque pointer) has which byte.

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

namespace vn::store {

class LockFile {
 public:
  static constexpr off_t kFileLockByte = 0;
  static constexpr off_t kSharingByte = 1;
  static off_t holdByte(int64_t position) { return 2 + position; }

  /// The process's lock file of the record file at `recordPath` (created when
  /// missing). Never null: where the lock file cannot be opened at all (a
  /// read-only medium) locks work inside this process only.
  static std::shared_ptr<LockFile> forRecordFile(const std::string& recordPath);

  ~LockFile();
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;

  /// Takes a read (exclusive = false) or write lock on `byte` for `owner`
  /// without waiting. False when another process or another owner in this
  /// process has a conflicting lock. Taking a lock the owner already has is
  /// success.
  bool tryLock(off_t byte, bool exclusive, const void* owner);
  /// Gives up the owner's lock on `byte` (no effect when it has none).
  void unlock(off_t byte, const void* owner);
  /// True when anyone but `owner` (another process or another owner here)
  /// has a lock on `byte`.
  bool lockedByOther(off_t byte, const void* owner);

 private:
  explicit LockFile(int fd) : fd_(fd) {}

  struct Byte {
    const void* writer = nullptr;        // owner of the write lock, if any
    std::map<const void*, int> readers;  // owners of read locks
  };
  bool setProcessLock(off_t byte, short type);

  int fd_;  // -1 when no lock file could be opened
  std::mutex mutex_;
  std::map<off_t, Byte> bytes_;
};

}  // namespace vn::store
