#pragma once
// The address export: writes the persons of the current database (senders
// and receivers, with their addresses) to an address book of another
// program, in slices so that its window stays live and can be stopped.
//
// States of one run (step() does a bounded slice of the state it is in):
//
//   Range     with the date filter: reads the messages of the date range
//             through the date key and keeps their senders and receivers
//   Topic     with the topic filter: reads the messages linked to the
//             topic and keeps their senders and receivers; with both
//             filters only persons found by both stay
//   Persons   reads the Person file in file order and writes every person
//             that passed the filters (all of them without a filter) to
//             the file, each once; persons without an address are passed
//             over (an address book has no use for them)
//   Done      the file is complete; " Address export" / n + " addresses
//             written to file." has been shown
//   Empty     the filters left no person: " Warning!" / "No addresses
//             passed filter." has been shown; no file was touched
//   Aborted   stopped by the user: " Warning" / "Address export
//             aborted."; what was written stays and is a valid file
//   Failed    a read or write failed; the cause has been shown
//
// The output file is opened before the first person is written, so a run
// that finds nobody leaves an existing file alone. A dBase table's header
// carries the record count of what is written after every slice, so the
// table is whole whenever the run stops.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/user_channel.h"
#include "export/address_format.h"

namespace vn::exporting {

/// Sender and receiver of one message, with its date.
struct MessageParties {
  uint32_t from = 0;
  uint32_t to = 0;
  int32_t date = 0;
};

/// Where the address export reads from: the Person file and the messages
/// (MsgNmbr, or Mail in a Mail database) and topic links of the current
/// database. Every call returns an engine error code (0 on success).
class AddressSource {
 public:
  virtual ~AddressSource() = default;
  /// The number of persons (for progress).
  virtual uint64_t personCount() = 0;
  /// Up to `max` persons in file order from *pos on (0: the first); *done
  /// at the end of the file. *pos is opaque to callers.
  virtual int readPersons(int64_t* pos, std::size_t max, std::vector<AddressPerson>* out, bool* done) = 0;
  /// Up to `max` messages dated from..to (inclusive) in the order of the
  /// date key, from *pos on (0: the first).
  virtual int readDateRange(int32_t from, int32_t to, int64_t* pos, std::size_t max,
                            std::vector<MessageParties>* out, bool* done) = 0;
  /// The messages linked to the topic `topicId`.
  virtual int messagesOfTopic(uint32_t topicId, std::vector<uint32_t>* messages) = 0;
  /// Sender and receiver of `message`; err::kRecordNotFound when it is gone.
  virtual int partiesOf(uint32_t message, MessageParties* out) = 0;
  virtual std::string errorText() const = 0;
};

/// What to do with an output file that exists already.
enum class ExistingFile : uint8_t { Refuse, Replace, Append };

struct AddressExportOptions {
  AddressFormat format = AddressFormat::Tapcis;
  std::string fileName;   // without a path
  std::string directory;  // where the file goes (Mem:TempDir)
  ExistingFile existing = ExistingFile::Refuse;
  bool topicFilter = false;
  uint32_t topicId = 0;   // 0: none chosen
  bool dateFilter = false;
  int32_t from = 0;       // date serials; To 0 means no end
  int32_t to = 0;
};

/// The full path of the output file.
std::string addressOutputPath(const AddressExportOptions& o);

/// Checks the options as the window does before a run: a file name with a
/// path ("Filename error" / "Do not include the path, just the
/// filename!"), the topic filter without a topic ("Selection error" / "No
/// topic selected!"), the date filter without a From date ("Date range
/// filter error" / "A valid From-date must be entered to apply a date range
/// filter."), and an existing file the options do not allow to touch.
/// Shows the first failure and returns false.
bool checkAddressExport(const AddressExportOptions& o, UserChannel& user);

class AddressExport {
 public:
  enum class State { Range, Topic, Persons, Done, Empty, Aborted, Failed };

  /// Progress of the run, for its window or the command line.
  class Listener {
   public:
    virtual ~Listener() = default;
    /// `stage` is "Reading messages" or "Writing addresses"; `total` may be 0.
    virtual void progress(const char* stage, uint64_t done, uint64_t total) = 0;
  };

  AddressExport(AddressSource& source, UserChannel& user, AddressExportOptions options,
                Listener* listener = nullptr);
  ~AddressExport();
  AddressExport(const AddressExport&) = delete;
  AddressExport& operator=(const AddressExport&) = delete;

  /// Checks the options (checkAddressExport); false leaves the run Failed.
  bool start();
  /// Does one slice; returns the state after it.
  State step();
  /// Steps until the run ends.
  State run();
  /// Stops the run between two slices.
  void abort();

  State state() const { return state_; }
  bool finished() const { return state_ >= State::Done; }
  uint64_t written() const { return written_; }
  /// Persons that passed the filters but have no address.
  uint64_t skipped() const { return skipped_; }

  /// Persons per slice of the Persons state, messages per slice of the others.
  static constexpr std::size_t kPersonsPerStep = 200;
  static constexpr std::size_t kMessagesPerStep = 500;

 private:
  void stepRange();
  void stepTopic();
  void stepPersons();
  void afterFilters();
  bool openOutput();
  bool writeOut(const std::string& bytes, uint64_t records);
  void closeOutput();
  void fail(const std::string& caption, const std::string& text);
  void keep(uint32_t person, std::unordered_set<uint32_t>* set);

  AddressSource& source_;
  UserChannel& user_;
  AddressExportOptions o_;
  Listener* listener_;
  State state_ = State::Failed;
  bool started_ = false;

  int64_t pos_ = 0;
  std::unordered_set<uint32_t> inRange_, onTopic_;
  std::vector<uint32_t> topicMessages_;
  std::size_t topicIndex_ = 0;
  uint64_t messagesRead_ = 0;
  uint64_t personsRead_ = 0;
  uint64_t personTotal_ = 0;
  std::vector<AddressPerson> batch_;

  std::FILE* out_ = nullptr;
  uint32_t dbfRecords_ = 0;  // records in the dBase table
  uint64_t written_ = 0;
  uint64_t skipped_ = 0;
};

}  // namespace vn::exporting
