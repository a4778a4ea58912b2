#pragma once
// The record files of one archive database, opened for a maintenance run.
//
// A maintenance run (purge, count, section removal) works on a database named
// by its catalogue entry, never on the archive's "current database", and
// names files by the database's directory number. A file that does not exist is simply not
// opened (a Forum database has no Mail file, a database never indexed has no
// master index); callers ask file() and get null for it.
//
// The files are tables of a database handle (store/access/database.h), so
// they share the archive's open files and one transaction spans them.
// Transactions follow the rule of every long process: begun with a 5-second
// lock wait over the files a pass writes, committed once more than 400
// changes were made, and after each commit the free space of the database
// directory is tested. This is the one place where maintenance reaches the
// store, so that a change of the store's API is one change here.

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/access/archive.h"
#include "store/access/database.h"
#include "store/catalogue/catalogue.h"
#include "store/engine/engine.h"

namespace vn::maint {

/// Free bytes of the file system holding a path (empty: unknown).
using FreeSpaceProbe = std::function<std::optional<uint64_t>(const std::string& path)>;

class DatabaseFiles {
 public:
  /// `access` ReadOnly opens every file for reading only (the check).
  DatabaseFiles(store::Archive& a, const store::DatabaseInfo& db, store::Access access = store::Access::ReadWrite);
  ~DatabaseFiles();
  DatabaseFiles(const DatabaseFiles&) = delete;
  DatabaseFiles& operator=(const DatabaseFiles&) = delete;

  /// Opens the files `numbers` (read-write, shared) when they exist; `create`
  /// also creates the missing ones. False (cause in *error) when an existing
  /// file cannot be opened.
  bool open(std::initializer_list<int> numbers, bool create, std::string* error);
  /// The open file `number`, or null.
  store::RecordFile* file(int number);
  /// Closes file `number` (it must take part in no open transaction).
  void close(int number);
  /// The full name of file `number` of this database.
  std::string path(int number) const;
  /// The engine, for the questions about files on disk (exists, size).
  store::Engine& engine() { return a_.engine(); }
  /// The database directory (database root + "/F" + n).
  std::string directory() const;
  /// The record count of file `number` as it is on disk, read without
  /// opening it for this database and without any repair (the rebuild's
  /// kind test). err::kFileNotFound when there is no such file.
  int probe(int number, uint64_t* records, std::string* error);

  /// A transaction over the open files `files` (5-second lock wait).
  bool begin(const std::vector<store::RecordFile*>& files, std::string* error);
  bool commit(std::string* error);
  void rollback();

 private:
  store::Archive& a_;
  store::Database db_;
  store::Access access_;
  bool inTransaction_ = false;
  std::vector<std::shared_ptr<store::TableBase>> tables_;  // by file number
};

/// The transaction of a pass: begun lazily on the first change, committed
/// after more than `every` changes and at the end. A commit is followed by
/// the free-space test (`minFree` bytes); when the user cancels there, the
/// pass ends with what is committed.
class PassTransaction {
 public:
  PassTransaction(DatabaseFiles& files, UserChannel& user, FreeSpaceProbe probe, uint64_t minFree);
  ~PassTransaction();

  /// The files the writes of this pass touch (open files only are taken).
  void setFiles(std::initializer_list<int> numbers);
  /// Before a change: begins the transaction when none is open.
  bool ready();
  /// After `n` changes that belong together: commits when more than 400
  /// changes were made.
  bool changed(uint32_t n = 1);
  /// Commits what is open (nothing to do when no change was made).
  bool commit();
  /// Rolls back what is open.
  void rollback();
  bool open() const { return open_; }
  /// The cause of the last failure; `cancelled` when the free-space question
  /// was answered with Cancel.
  const std::string& error() const { return error_; }
  bool cancelled() const { return cancelled_; }
  /// Runs `hook` just before every commit (the word counts of a batch are
  /// written there, so they land with the deletions they follow).
  void setBeforeCommit(std::function<bool()> hook) { beforeCommit_ = std::move(hook); }
  /// Test hook: called after every successful commit.
  void setAfterCommit(std::function<void()> hook) { afterCommit_ = std::move(hook); }

  static constexpr uint32_t kEvery = 400;

 private:
  bool fail(const std::string& cause);

  DatabaseFiles& files_;
  UserChannel& user_;
  FreeSpaceProbe probe_;
  uint64_t minFree_;
  std::vector<store::RecordFile*> set_;
  uint32_t changes_ = 0;
  bool open_ = false;
  bool cancelled_ = false;
  std::string error_;
  std::function<bool()> beforeCommit_;
  std::function<void()> afterCommit_;
};

}  // namespace vn::maint
