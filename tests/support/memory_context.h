#pragma once
// A reader context that keeps everything in memory, for running a reader
// without an archive: the tests, the fuzz targets and the benchmarks use it.
// Targets are looked up by upper-cased name and made on first use (newsgroup
// when asked for one, forum otherwise), like the import's target list.

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "readers/reader_step.h"
#include "readers/reader_context.h"
#include "store/schema/records.h"
#include "base/user_channel.h"

namespace vn::readers {

/// A user channel that only records the messages shown.
class RecordingUserChannel : public UserChannel {
 public:
  std::vector<std::string> shown;  // "caption: text"

 protected:
  void show(const std::string& caption, const std::string& text) override;
  Button question(const std::string&, const std::string&, const std::vector<Button>&,
                  Button defaultButton) override {
    return defaultButton;
  }
  void showHalt(const std::string& caption, const std::string& text, const std::string&) override {
    show(caption, text);
  }
};

class MemoryReaderContext : public ReaderContext {
 public:
  struct Message {
    NewHRRecord record;
    std::string text;
  };
  struct TempId {
    std::string idString;
    uint32_t msgNumber = 0;
  };
  struct CarbonCopy {
    uint32_t mailId = 0;
    std::string name, address, recipType;
  };

  ImportOptions importOptions;
  OwnerIdentity ownerIdentity;
  bool keepMessages = true;  // false: count messages and text bytes, keep nothing
  std::vector<Message> messages;
  std::vector<TempId> tempIds;
  std::vector<CarbonCopy> carbonCopies;
  std::set<std::pair<uint32_t, uint32_t>> registerEntries;  // (forum, message number) imported before
  uint32_t nextId = 250'000;
  struct Malformed {
    uint64_t offset = 0;
    std::string reason;
  };
  std::vector<Malformed> malformed;  // also counted in `skipped`
  uint32_t read = 0, skipped = 0;
  uint64_t textBytes = 0;
  RecordingUserChannel channel;

  /// Adds a target as the catalogue would have it; returns its identifier.
  uint32_t addTarget(std::string_view name, DatabaseKind kind, bool include = true);
  /// The target of this name (upper-cased lookup), or null.
  const TargetInfo* findTarget(std::string_view name) const;
  /// The identifier string tied to a number, empty when none.
  std::string tempIdOf(uint32_t number) const;

  bool hasTarget(std::string_view upperName) const override;
  TargetInfo lookupOrCreate(std::string_view name, DatabaseKind expected) override;
  uint32_t takeNext() override { return nextId++; }
  bool writeTempId(std::string_view idString, uint32_t msgNumber) override;
  bool appendNewHR(const NewHRRecord& record, std::string_view text) override;
  bool writeCarbonCopy(uint32_t mailId, std::string_view name, std::string_view address,
                       std::string_view recipType) override;
  bool wasImported(uint32_t forumId, uint32_t msgNumber) const override {
    return registerEntries.count({forumId, msgNumber}) != 0;
  }
  const ImportOptions& options() const override { return importOptions; }
  const OwnerIdentity& owner() const override { return ownerIdentity; }
  const OwnerIdentity& loadOwner(uint32_t) override { return ownerIdentity; }
  void countSkipped() override { ++skipped; }
  void countRead() override { ++read; }
  void countMalformed(uint64_t offset, std::string_view reason) override {
    malformed.push_back({offset, std::string(reason)});
    ++skipped;
  }
  UserChannel& user() override { return channel; }

 private:
  std::map<std::string, TargetInfo> targets_;  // by upper-cased name
  uint32_t nextTargetId_ = 900'000;
};

/// Calls `reader` until it has finished the file at `path`; returns the
/// number of calls.
std::size_t RunToEnd(ReaderStep& reader, ReaderContext& context, const std::string& path);

}  // namespace vn::readers
