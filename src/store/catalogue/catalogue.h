#pragma once
// The catalogue of archive databases (Forums, file 2), the identifier
// generator of the control file (Control record 1) and the Ref record that
// every database directory keeps as a copy of its catalogue entry.
//
// Names of the system and the functions here:
//   NextNr    nextNr        UpdREF    updRef
//   (registering a database)          registerDatabase
//   (renaming a database)             renameDatabase
//   (UpdREF of any database)          updRefOf
//   (identifier reset)                resetIdentifiers
//   (loading a catalogue row)         selectDatabase / loadDatabaseState

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "store/access/archive.h"
#include "store/access/database.h"

namespace vn::store {

/// The lowest identifier the generator hands out once the settings are loaded.
constexpr uint32_t kFirstIdentifier = 250'000;

/// One catalogue entry as the callers outside the store see it.
struct DatabaseInfo {
  uint32_t id = 0;                           // FOR:ID
  std::string description;                   // FOR:DESCRIPTION
  uint8_t type = 0;                          // FOR:TYPE (dbkind:: of store/records.h)
  uint32_t dirNumber = 0;                    // FOR:DIRNUMBER
  uint32_t msgCount = 0;                     // FOR:MSGCOUNT
  bool countsStale = false;                  // FOR:COUNTFLAG: the counts are out of date
  bool noImport = false;                     // FOR:NOIMPORT
  bool noDir = false;                        // FOR:NODIR
  bool targetNewsgroup = false;              // FOR:TARGETNG: collects redirected newsgroups
  uint8_t status = 0;                        // FOR:DUMMY (mark:: Normal, Keep, Delete)
  int32_t created = 0;                       // FOR:CREATED
  uint32_t personId = 0;                     // FOR:PERSONID
  std::string mailAddress;                   // FOR:MAILADDRESS
  std::array<std::string, 10> altAddresses;  // FOR:ALTADDRESS
};

/// Reads every catalogue entry in FOR:ID order (the catalogue is opened and
/// released here). False when the catalogue cannot be read.
bool listDatabases(Archive& a, std::vector<DatabaseInfo>* out);
/// The entry with this FOR:ID, or with this FOR:DESCRIPTION (exact, trailing
/// blanks ignored). False when there is none.
bool findDatabase(Archive& a, uint32_t id, DatabaseInfo* out);
bool findDatabaseByName(Archive& a, const std::string& description, DatabaseInfo* out);

/// A handle on the database with FOR:ID `id` (store/access/database.h):
/// its tables lie in its own directory, whatever database is current. An
/// invalid handle (valid() false) when the catalogue has no such entry.
Database openDatabase(Archive& a, uint32_t id);
/// The properties a handle keeps, from a catalogue entry.
DatabaseProps propsOf(const DatabaseInfo& db);
/// A handle on the archive's current database (Mem:ForumNumber and the rest)
/// as it stands now; later changes of the current database leave it alone.
Database currentDatabase(Archive& a);

/// Makes `db` the current database: Mem:ForumNumber, Mem:Description,
/// Mem:ForumType, Mem:Dirnamn ("F" + directory number) and Mem:PersonID.
void loadDatabaseState(Archive& a, const DatabaseInfo& db);
/// Finds the entry by FOR:ID and makes it current. False when there is none.
bool selectDatabase(Archive& a, uint32_t id);

// --- identifiers -------------------------------------------------------------

/// NextNr: the next identifier of the installation, or 0 on failure ("Next ID
/// cannot be generated!" under "Control File Error" unless unattended). Safe
/// against other processes doing the same. While this archive holds the
/// import counter (takeIdCounter) the identifier comes from that counter.
uint32_t nextNr(Archive& a);

/// The counter of an import's reading half: reads CTL:NEXTNUMBER into
/// Archive::idCounter and locks the control file for this archive, so that
/// other processes wait for identifiers. False (and nothing taken) when the
/// record cannot be read, holds 0, or the lock is not granted within
/// `waitSeconds`. The control file stays open until releaseIdCounter().
bool takeIdCounter(Archive& a, int waitSeconds = 5);
/// The next identifier of the taken counter (0 when none is taken).
uint32_t drawId(Archive& a);
/// Writes the advanced counter back to the control record and releases the
/// lock. False when the write fails (the lock is released all the same).
bool releaseIdCounter(Archive& a);

/// The identifier reset ("Checking for highest existing ID"): opens every
/// database of the catalogue by its kind, finds the highest identifier in use
/// (texts, messages, message strings, sections, threads, codes, mails,
/// persons), refreshes FOR:MSGCOUNT, deletes entries marked 2, compares the
/// highest FOR:ID, task and batch identifiers, sets CTL:NEXTNUMBER to the
/// highest plus 1 (never below kFirstIdentifier) and setting 5 to today.
/// Returns the new CTL:NEXTNUMBER, 0 on failure.
uint32_t resetIdentifiers(Archive& a);

// --- registering databases ------------------------------------------------------

/// What a new database is registered with.
struct NewDatabase {
  uint8_t type = 1;  // FOR:TYPE (dbkind:: of store/records.h)
  std::string description;
  // Mail databases only:
  uint32_t personId = 0;
  std::string mailAddress;
  std::vector<std::string> altAddresses;  // at most ten are kept
  // When personId is 0 and ownerName is set, the owner is added to the new
  // database's Person file with ownerName and mailAddress.
  std::string ownerName;
  // Set by the import's target resolver: the word list needs building and
  // automatic indexing is on.
  bool fromImport = false;
  // A redirection target for newsgroups: registered as a Newsgroup database
  // (whatever `type` says) with FOR:TARGETNG 1, the word list to build and
  // automatic indexing on.
  bool targetNewsgroup = false;
};

/// Registers a database: FOR:ID from nextNr, the next free directory number,
/// FOR:CREATED today, the directory F + n created below Mem:FileDir, the
/// database made current and its Ref record written. Returns the new FOR:ID,
/// 0 on failure (a name already in the catalogue is a failure: "A database
/// named <name> already exists!" under "Warning!").
uint32_t registerDatabase(Archive& a, const NewDatabase& db);

/// UpdREF: writes the current database's Ref record from its catalogue entry
/// (type, description, target flag; for Mail also person, address and the
/// alternative addresses up to the first blank one). The record is written
/// only when it differs from the stored one. `mode` is the uppDat message
/// mode. False on failure.
bool updRef(Archive& a, int mode);

/// UpdREF for the database with FOR:ID `id`, current or not: that database is
/// made current for the write and the current-database state put back
/// afterwards (with the catalogue's name when `id` is the current one). An
/// entry without a directory of its own (FOR:NODIR) has no Ref record: true
/// without a write. False when there is no such entry, its directory is
/// missing, the Ref file is open for another database, or the write fails.
bool updRefOf(Archive& a, uint32_t id, int mode);

/// Gives the database with FOR:ID `id` a new name (cut and trimmed like a
/// registered name) and rewrites its Ref record, both in one transaction over
/// `Forums` and that database's `Ref`. A name another entry has is refused
/// with the registration's text ("A database named <name> already exists!"
/// under "Warning!"). The current-database state is kept (its name follows
/// when `id` is current). False on refusal or failure, nothing written.
bool renameDatabase(Archive& a, uint32_t id, const std::string& newName);

}  // namespace vn::store
