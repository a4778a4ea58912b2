#pragma once
// The reading half of an import as the readers see it: the import engine's
// implementation of the reader context. It owns the target list, the three
// temporary import files (NewHR, the carbon-copy file, TempID), the
// in-memory identifier counter, the register lookups, the owner identity of
// the Mail database and the counters of records read and skipped.

#include <cstdint>
#include <string>

#include "import/import_job.h"
#include "import/import_report.h"
#include "import/target_list.h"
#include "readers/reader_context.h"

namespace vn::store {
class Archive;
}

namespace vn::import {

/// NewHR records written between two flushes of the temporary files.
constexpr uint64_t kFlushEvery = 400;

/// The reader context of one import (see the file comment).
class ImportSession : public readers::ReaderContext {
 public:
  ImportSession(store::Archive& a, const ImportJob& job, uint32_t recordsPerStep);
  ~ImportSession() override;
  ImportSession(const ImportSession&) = delete;
  ImportSession& operator=(const ImportSession&) = delete;

  /// Takes the installation's import lock and the identifier counter
  /// (control file locked), empties and opens the temporary files, loads the
  /// target list from the catalogue and the owner of the job's Mail database
  /// and opens the register. False, with a warning shown, when another
  /// import runs or the counter cannot be taken ("No access to Control
  /// File!...").
  bool begin();
  /// After the last file: writes the counter back (releasing the control
  /// file), flushes the temporary files and builds the keys of NewHR and
  /// TempID. False when a key build failed (reported).
  bool finishReading();
  /// Writes the counter back and releases the control file when it is still
  /// held (the import was stopped while reading).
  /// Writes the identifier counter back; false (reported) when it cannot be.
  bool releaseCounter();
  /// Closes and removes the temporary files, releases the register and the
  /// import lock.
  void closeFiles();

  TargetList& targets() { return targets_; }
  /// What happened to each file and message (see import_report.h).
  ImportReport& report() { return report_; }
  /// Records appended to NewHR.
  uint64_t readCount() const { return appended_; }
  uint64_t skippedCount() const { return skipped_; }
  void addSkipped(uint64_t n) { skipped_ += n; }

  // --- readers::ReaderContext ------------------------------------------------
  bool hasTarget(std::string_view upperName) const override;
  readers::TargetInfo lookupOrCreate(std::string_view name, DatabaseKind expected) override;
  uint32_t takeNext() override;
  bool writeTempId(std::string_view idString, uint32_t msgNumber) override;
  bool appendNewHR(const store::NewHRRecord& record, std::string_view text) override;
  bool writeCarbonCopy(uint32_t mailId, std::string_view name, std::string_view address,
                       std::string_view recipType) override;
  bool wasImported(uint32_t forumId, uint32_t msgNumber) const override;
  const readers::ImportOptions& options() const override { return options_; }
  const readers::OwnerIdentity& owner() const override { return owner_; }
  const readers::OwnerIdentity& loadOwner(uint32_t databaseId) override;
  void countSkipped() override {
    ++skipped_;
    report_.notTaken();
  }
  void countDuplicate() override {
    ++skipped_;
    report_.duplicate();
  }
  void countMalformed(uint64_t offset, std::string_view reason) override {
    ++skipped_;
    report_.malformed(offset, reason);
  }
  /// NewHR records are counted as they are appended (readCount()).
  void countRead() override {}
  UserChannel& user() override;

 private:
  void loadTargets();
  void flushIfDue();
  bool flushAll();

  store::Archive& a_;
  readers::ImportOptions options_;
  readers::OwnerIdentity owner_;
  TargetList targets_;
  ImportReport report_;
  uint64_t skipped_ = 0;
  uint64_t appended_ = 0;
  uint64_t appendedAtFlush_ = 0;
  bool counterHeld_ = false;
  bool tempOpen_ = false;
  bool registerOpen_ = false;
  int importLock_ = -1;  // descriptor holding the import lock (flock)
};

}  // namespace vn::import
