#pragma once
// The abstract reader context: everything a message-file reader may ask of
// the import that runs it.
//
// A reader turns one source file into records of the temporary import file
// (NewHR with its TempID and carbon-copy companions) and touches no archive
// database. It depends only on the record types of store/records.h and on the
// interfaces below; the import engine implements them over its target list,
// its in-memory identifier counter and its temporary files, and the tests,
// fuzz targets and benchmarks implement them with small fakes. The shared
// decoders take only the one or two small interfaces they need, so they can be
// used without a whole context.
//
// Strings handed across these interfaces are Windows-1252 bytes, as the
// decoders produce them.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/database_kind.h"
#include "base/fixed_string.h"

namespace vn {
namespace store {
struct NewHRRecord;  // store/records.h: one message of the temporary import file
}  // namespace store
using store::NewHRRecord;
class UserChannel;  // store/user_channel.h
}  // namespace vn

namespace vn::readers {

/// Kind of an archive database (FOR:TYPE).
/// What the target resolver answers for a message's forum, newsgroup or
/// folder name.
struct TargetInfo {
  uint32_t id = 0;                   // FOR:ID of the target database -> NHR:INTERNAL
  bool include = false;              // false: the message is skipped and counted as skipped
  DatabaseKind kind = DatabaseKind::None;
  uint32_t sectionNumber = 0;        // newsgroups: the target entry's identifier -> NHR:SECTIONNUMBER
  FixedString<100> sectionName;      // newsgroups: the newsgroup name -> NHR:SEC_DESCRIPTION
};

/// The target list's plain lookup: is a database of this name met in this
/// import or in the catalogue? Used by the newsgroup choice of the header
/// walk, which prefers a group the archive already knows.
class TargetLookup {
 public:
  virtual ~TargetLookup() = default;
  /// True when a target entry with this name exists. The name is given upper
  /// case, without trailing blanks.
  virtual bool hasTarget(std::string_view upperName) const = 0;
};

/// The target resolver as readers use it.
class TargetResolver : public TargetLookup {
 public:
  /// Looks the name up (upper-cased) and makes a new entry when it is missing:
  /// a new Newsgroup entry when `expected` is Newsgroup, a new Forum entry
  /// otherwise. Follows a redirect target where the entry has one. New entries
  /// go on the list of databases to create.
  virtual TargetInfo lookupOrCreate(std::string_view name, DatabaseKind expected) = 0;
};

/// The import's in-memory identifier counter (reading half only): numbers for
/// newsgroup and mail messages and for TempID rows.
class IdentifierCounter {
 public:
  virtual ~IdentifierCounter() = default;
  /// Returns the current value and advances the counter by 1.
  virtual uint32_t takeNext() = 0;
};

/// Writer of TempID rows: ties a newsgroup message identifier string (as the
/// header gives it, cut to 60 characters) to a number from the counter.
class TempIdWriter {
 public:
  virtual ~TempIdWriter() = default;
  /// Appends one row. A row that cannot be written has been reported through
  /// the record access layer already; the caller keeps its number.
  virtual bool writeTempId(std::string_view idString, uint32_t msgNumber) = 0;
};

/// Writers of the other two temporary import files.
class TempFileWriter : public TempIdWriter {
 public:
  /// Appends one message to NewHR (without key update). `text` is the memo
  /// NHR:MSGTEXT, at most 64,000 bytes.
  virtual bool appendNewHR(const NewHRRecord& record, std::string_view text) = 0;
  /// Appends one further receiver of a mail to the temporary carbon-copy file
  /// (CCT:MAILID = the mail's NHR:REFNUMBER; recipType "CC" or "BC").
  virtual bool writeCarbonCopy(uint32_t mailId, std::string_view name, std::string_view address,
                               std::string_view recipType) = 0;
};

/// The imported-message register (read only for readers).
class ImportRegister {
 public:
  virtual ~ImportRegister() = default;
  /// True when forum message `msgNumber` of database `forumId` was imported
  /// before.
  virtual bool wasImported(uint32_t forumId, uint32_t msgNumber) const = 0;
};

/// The owner of a Mail database: decides whether a mail was sent or received.
/// All addresses are held in lower case; alternative addresses not filled in
/// are blank (and never match an address).
struct OwnerIdentity {
  FixedString<60> mainAddress;                   // FOR:MAILADDRESS
  std::array<FixedString<60>, 10> altAddresses;  // FOR:ALTADDRESS
  FixedString<40> name;                          // first 40 characters of FOR:DESCRIPTION
  uint32_t personId = 0;                         // FOR:PERSONID
};

/// Source of owner identities (the catalogue). A database whose entry cannot
/// be read gives a blank identity.
class OwnerSource {
 public:
  virtual ~OwnerSource() = default;
  virtual OwnerIdentity loadOwner(uint32_t databaseId) = 0;
};

/// The options of the running import (import job or batch).
struct ImportOptions {
  uint8_t formatCode = 0;           // code of the source format
  FixedString<22> formatName;       // e.g. "Agent News", "Pegasus", "AOL"
  uint32_t targetForum = 0;         // target forum database chosen (FOR:ID, 0 none)
  FixedString<100> targetForumName; // its name: the forum of formats whose files name none
  uint32_t targetMail = 0;          // target Mail database (FOR:ID, 0 none)
  bool importMail = false;          // message kinds to import
  bool importForum = false;
  bool importNewsgroup = false;
  uint8_t messageFilter = 0;        // filter choice passed to the readers
  bool reimportAllowed = false;     // forum messages already in the register are imported again
  uint32_t mailTopic = 0;           // topic attached to every imported mail (0 none)
  uint32_t recordsPerStep = 50;     // import quantum: messages or records per reader call
  uint8_t compactDateOrder = 1;     // setting 66: 1 month-day-year, 5 day-month-year, 9 year-month-day
};

/// Everything a reader step may use. The import engine implements it; the
/// reader step itself gets this context, its phase byte, the source path and
/// a progress value (bytes or records done).
class ReaderContext : public TargetResolver, public IdentifierCounter, public TempFileWriter,
                      public ImportRegister {
 public:
  /// The options of this import.
  virtual const ImportOptions& options() const = 0;
  /// The owner of the Mail database that mail of this import goes to
  /// (loaded at the start, reloaded per Mail database).
  virtual const OwnerIdentity& owner() const = 0;
  /// Loads the owner identity of another Mail database and makes it current.
  virtual const OwnerIdentity& loadOwner(uint32_t databaseId) = 0;
  /// Adds one to the count of messages skipped (wrong kind, excluded target,
  /// already imported, filtered out, malformed).
  virtual void countSkipped() = 0;
  /// Adds one to the count of messages written to NewHR.
  virtual void countRead() = 0;
  /// A message skipped because the archive holds it already (the import
  /// register): counted as skipped, and reported as a duplicate.
  virtual void countDuplicate() { countSkipped(); }
  /// A message that cannot be read as one (no usable header, no newsgroup
  /// in a news file), or a whole file that holds no message at all: counted
  /// as skipped and, where the import keeps a log, listed with the byte
  /// offset where it begins and the reason ("not a mail file", "no header").
  virtual void countMalformed(uint64_t offset, std::string_view reason) {
    (void)offset;
    (void)reason;
    countSkipped();
  }
  /// Where a reader reports an unreadable file ("Warning!" boxes).
  virtual UserChannel& user() = 0;
};

}  // namespace vn::readers
