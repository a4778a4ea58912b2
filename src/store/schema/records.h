#pragma once
// Typed record buffers of every record file the engine opens.
//
// One struct per file, named after the file's label, with its fields in the
// order of the record layout. Types: byte -> uint8_t, long/date/time ->
// int32_t (dates and times are serials, see store/date_serial.h), ulong ->
// uint32_t, string(n) -> vn::FixedString<n>, arrays -> std::array. Members
// keep their natural alignment, so a struct may be larger than the packed
// sum of its fields; the engine reads and writes every field at the offset
// its descriptor (store/schema.h) records, so padding never reaches a file.
// Memos are not members: they travel beside the record in a std::string.
//
// Each struct names its file number (kFile) and the indexes of its keys
// (kIdKey ...), in the order of FileDesc::keys, so callers never pass magic
// numbers to the engine.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

#include "base/database_kind.h"
#include "base/fixed_string.h"
#include "store/schema/schema.h"

namespace vn::store {

/// The file numbers of the archive (the "nnn" of IDXnnn.TPS).
namespace file {
constexpr int kCodes = 1;
constexpr int kForums = 2;
constexpr int kMsgNmbr = 3;
constexpr int kMsgText = 4;
constexpr int kPerson = 5;
constexpr int kSections = 6;
constexpr int kThreads = 7;
constexpr int kControl = 8;
constexpr int kSIndex = 9;
constexpr int kNewHR = 10;
constexpr int kClientFile11 = 11;  // client store file, read by the store readers
constexpr int kByteFile = 12;      // raw byte file (readers and exports)
constexpr int kMail = 13;
constexpr int kCCR = 17;
constexpr int kImportReg = 18;
constexpr int kCCTemp = 19;
constexpr int kClientFile20 = 20;
constexpr int kClientFile21 = 21;
constexpr int kRef = 22;
constexpr int kPLINK = 23;
constexpr int kTempID = 24;
constexpr int kMsgString = 25;
constexpr int kTasks = 26;
constexpr int kFileList = 27;
constexpr int kWordList = 28;
constexpr int kMasIdx = 29;
constexpr int kStopWords = 30;
constexpr int kTocFile = 31;  // table of contents written by the message export
constexpr int kSearch = 32;
constexpr int kPurgeList = 33;
constexpr int kBatch = 34;
constexpr int kTaskItems = 35;
constexpr int kWordDelim = 39;
constexpr int kClientFile40 = 40;
constexpr int kTaskLog = 41;
constexpr int kTaskLogItems = 42;
constexpr int kNeo = 43;
constexpr int kExportDbf44 = 44;  // dBase files written by the exports
constexpr int kExportDbf45 = 45;
constexpr int kExportDbf46 = 46;
constexpr int kExportDbf47 = 47;
constexpr int kLineFile = 48;  // line file (readers and exports)
}  // namespace file

/// Database kinds (FOR:TYPE, REF:TYPE).
/// The user's status marks kept in the DUMMY fields.
namespace mark {
constexpr uint8_t kNormal = 0;
constexpr uint8_t kKeep = 1;
constexpr uint8_t kDelete = 2;
}  // namespace mark

// ===========================================================================
// Per-database files
// ===========================================================================

/// File 1, Codes (COD): the database's key words and topics.
struct CodesRecord {
  static constexpr int kFile = file::kCodes;
  static constexpr int kClassKey = 0;  // COD:ClassKey unique (TYPE, INDEX)

  uint8_t type = 0;       // class of the entry: key word or topic
  FixedString<40> index;  // the key word's search string, or the topic's name
  uint32_t id = 0;        // entry identifier
  uint32_t count = 0;     // messages the entry is attached to
  int32_t date = 0;       // date last updated
  int32_t time = 0;       // time last updated
  uint8_t charCase = 0;   // key words: 1 = match letter case
  uint8_t wordOnly = 0;   // key words: 1 = whole words only
};

/// File 3, MsgNmbr (MSG): one record per forum or newsgroup message.
struct MsgNmbrRecord {
  static constexpr int kFile = file::kMsgNmbr;
  static constexpr int kIdKey = 0;      // MSG:IdKey unique (MSGNUMBER desc)
  static constexpr int kThreadKey = 1;  // MSG:Threadkey dup (THREADALPHA, THREADNUMBER, MSGNUMBER)
  static constexpr int kSecKey = 2;     // MSG:SECkey dup (SECSYSID, THREADALPHA, THREADNUMBER, MSGNUMBER)
  static constexpr int kFromKey = 3;    // MSG:FromKey dup (FROMALPHA, FROMID, MSGNUMBER desc)
  static constexpr int kToKey = 4;      // MSG:ToKey dup (TOALPHA, TOID, MSGNUMBER desc)
  static constexpr int kDateKey = 5;    // MSG:DateKey dup (DATE desc, MSGNUMBER desc)
  static constexpr int kStatusKey = 6;  // MSG:StatusKey dup (DUMMY)

  uint32_t msgNumber = 0;       // forum: the forum's number; newsgroup: from the generator
  uint32_t secSysId = 0;        // section of the message
  uint32_t refNumber = 0;       // message this one answers, 0 if none
  uint32_t threadNumber = 0;    // thread of the message
  FixedString<10> threadAlpha;  // copy of THR:ALPHA, so the thread key sorts by heading
  uint32_t fromId = 0;          // sender
  FixedString<10> fromAlpha;    // first 10 characters of the sender's last name
  uint32_t toId = 0;            // addressee, 0 if none
  FixedString<10> toAlpha;      // first 10 characters of the addressee's last name
  int32_t date = 0;             // date written
  uint8_t dummy = 0;            // status mark (mark::)
  uint8_t fg = 0;               // flag byte
};

/// File 4, MsgText (TXT): the text of every message and mail. The text
/// itself is the memo TXT:MsgText.
struct MsgTextRecord {
  static constexpr int kFile = file::kMsgText;
  static constexpr int kIdKey = 0;    // TXT:IdKey unique (MSGNUMBER)
  static constexpr int kDateKey = 1;  // TXT:DateKey dup (DATE)

  uint32_t msgNumber = 0;  // MSG:MSGNUMBER or MAI:MAILID of the owner
  int32_t date = 0;        // date of the import run that stored it
  int32_t time = 0;        // time of the import run that stored it
};

/// File 5, Person (PER): every sender and receiver of a database.
struct PersonRecord {
  static constexpr int kFile = file::kPerson;
  static constexpr int kPersonKey = 0;   // PER:PersonKey unique (PERSONID)
  static constexpr int kStringKey = 1;   // PER:StringKey unique (PERSONSTRING)
  static constexpr int kAddressKey = 2;  // PER:AddressKey dup (ADDRESS)
  static constexpr int kNameKey = 3;     // PER:NameKey dup (LASTNAME, FIRSTNAME)

  uint32_t personId = 0;          // person identifier
  FixedString<100> personString;  // upper-cased name, one blank, address
  FixedString<25> lastName;       // last name parsed from the name
  FixedString<25> firstName;      // first name(s)
  FixedString<60> address;        // address as imported
  uint32_t fromCount = 0;         // messages sent
  uint32_t toCount = 0;           // messages received
  int32_t lastDate = 0;           // date of the latest message
  uint8_t dummy = 0;              // status mark (mark::)
};

/// File 6, Sections (SEC): sections of a forum, newsgroups of a Newsgroup
/// database.
struct SectionsRecord {
  static constexpr int kFile = file::kSections;
  static constexpr int kSysIdKey = 0;    // SEC:SysIdKey unique (SECSYSID)
  static constexpr int kSectionKey = 1;  // SEC:SectionKey dup (SECTIONNUMBER)
  static constexpr int kDescKey = 2;     // SEC:DescKey dup (DESCRIPTION)

  uint32_t sectionNumber = 0;    // number the source gives (newsgroup: = secSysId)
  uint32_t secSysId = 0;         // section identifier
  FixedString<100> description;  // section name
  uint32_t msgCount = 0;         // number of messages
  uint8_t dummy = 0;             // status mark (mark::)
};

/// File 7, Threads (THR). The heading THR:HEADING is the group ALPHA + BETA.
struct ThreadsRecord {
  static constexpr int kFile = file::kThreads;
  static constexpr int kThreadKey = 0;  // THR:ThreadKey unique (THREADNUMBER)
  static constexpr int kSecKey = 1;     // THR:SecKey dup (SECSYSID, ALPHA)
  static constexpr int kAlphaKey = 2;   // THR:AlphaKey dup (ALPHA)
  static constexpr int kStatusKey = 3;  // THR:StatusKey dup (DUMMY)

  uint32_t threadNumber = 0;  // thread identifier
  uint32_t secSysId = 0;      // section of the thread
  FixedString<10> alpha;      // first 10 characters of the heading
  FixedString<90> beta;       // remaining 90 characters of the heading
  uint32_t msgCount = 0;      // number of messages
  uint8_t dummy = 0;          // status mark (mark::)

  /// The whole heading (100 characters) without trailing blanks.
  std::string heading() const {
    std::string h(alpha.bytes.data(), alpha.bytes.size());
    h.append(beta.bytes.data(), beta.bytes.size());
    while (!h.empty() && h.back() == ' ') h.pop_back();
    return h;
  }
  /// Splits a heading into ALPHA and BETA, cut to 100 characters.
  void setHeading(std::string_view h) {
    alpha.clear();
    beta.clear();
    if (!h.empty()) alpha.assign(h.substr(0, 10));
    if (h.size() > 10) beta.assign(h.substr(10));
  }
};

/// File 9, SIndex (SIN): which messages carry which key word or topic.
struct SIndexRecord {
  static constexpr int kFile = file::kSIndex;
  static constexpr int kIdKey = 0;   // SIN:IdKey unique (ID, MSGNUMBER desc)
  static constexpr int kMsgKey = 1;  // SIN:MsgKey dup (MSGNUMBER)

  uint32_t id = 0;         // COD:ID of the key word or topic
  uint32_t msgNumber = 0;  // message or mail identifier
};

/// File 13, Mail (MAI): one record per mail of a Mail database.
struct MailRecord {
  static constexpr int kFile = file::kMail;
  static constexpr int kIdKey = 0;       // MAI:IdKey unique (MAILID desc)
  static constexpr int kDateKey = 1;     // MAI:DateKey dup (DATE desc, TIME desc, MAILID desc)
  static constexpr int kPairKey = 2;     // MAI:PairKey dup (PAIRALPHA, PAIRID, DATE/TIME/MAILID desc)
  static constexpr int kFromKey = 3;     // MAI:FromKey dup (FROMALPHA, FROMID, DATE/TIME/MAILID desc)
  static constexpr int kToKey = 4;       // MAI:ToKey dup (TOALPHA, TOID, DATE/TIME/MAILID desc)
  static constexpr int kSubjectKey = 5;  // MAI:SubjectKey dup (SUBJECT, DATE/TIME/MAILID desc)
  static constexpr int kStatusKey = 6;   // MAI:StatusKey dup (DUMMY)

  int32_t date = 0;           // date sent
  int32_t time = 0;           // time sent
  FixedString<50> subject;    // subject
  uint32_t mailId = 0;        // mail identifier
  uint32_t fromId = 0;        // sender
  FixedString<10> fromAlpha;  // first 10 characters of the sender's last name
  uint32_t toId = 0;          // main receiver
  FixedString<10> toAlpha;    // first 10 characters of the receiver's last name
  uint32_t pairId = 0;        // the other party (sender of in-box, receiver of out-box mail)
  FixedString<25> pairAlpha;  // the other party's last name
  FixedString<2> recipType;   // kind of the main receiver, "TO"
  uint8_t ccr = 0;            // 1 when CCR records exist for this mail
  uint8_t dummy = 0;          // status mark (mark::)
  uint8_t fg = 0;             // flag byte
};

/// File 17, CCR: further receivers (carbon copies) of a mail.
struct CCRRecord {
  static constexpr int kFile = file::kCCR;
  static constexpr int kIdKey = 0;  // CCR:IdKey unique (MAILID, RECIPTYPE, R_NAME)

  uint32_t mailId = 0;         // MAI:MAILID
  FixedString<40> rName;       // receiver's name
  FixedString<60> rCisAdress;  // receiver's address
  FixedString<2> recipType;    // kind of receiver
};

/// File 22, Ref (REF): the database's own copy of its catalogue entry, one
/// record, no keys.
struct RefRecord {
  static constexpr int kFile = file::kRef;

  uint8_t type = 0;                            // database kind (StoredKind of DatabaseKind)
  FixedString<100> description;                // database name
  uint8_t targetNg = 0;                        // as FOR:TARGETNG
  int32_t personId = 0;                        // as FOR:PERSONID
  FixedString<60> mailAddress;                 // as FOR:MAILADDRESS
  std::array<FixedString<60>, 10> altAddress;  // as FOR:ALTADDRESS
};

/// File 23, PLINK (PLI): further identity strings of a person.
struct PLINKRecord {
  static constexpr int kFile = file::kPLINK;
  static constexpr int kStringKey = 0;  // PLI:StringKey unique (PERSONSTRING)
  static constexpr int kPersonKey = 1;  // PLI:PersonKey dup (PERSONID)

  FixedString<100> personString;  // an identity string, built like PER:PERSONSTRING
  uint32_t personId = 0;          // the person it now belongs to
};

/// File 25, MsgString (MST): identifier strings of newsgroup messages.
struct MsgStringRecord {
  static constexpr int kFile = file::kMsgString;
  static constexpr int kIdStringKey = 0;  // MST:IDStringKey unique (IDSTRING)
  static constexpr int kIdKey = 1;        // MST:IDKey unique (MSGNUMBER)

  FixedString<60> idString;  // the message's identifier string from its header
  uint32_t msgNumber = 0;    // MSG:MSGNUMBER
};

// ===========================================================================
// Configuration directory
// ===========================================================================

/// File 2, Forums (FOR): the catalogue, one record per archive database.
struct ForumsRecord {
  static constexpr int kFile = file::kForums;
  static constexpr int kForumKey = 0;  // FOR:ForumKey unique (ID)
  static constexpr int kAlphaKey = 1;  // FOR:AlphaKey unique (DESCRIPTION)
  static constexpr int kDirKey = 2;    // FOR:DirKey dup (DIRNUMBER)
  static constexpr int kTypeKey = 3;   // FOR:TypeKey dup (TYPE)

  uint32_t id = 0;                             // database identifier
  FixedString<100> description;                // database name; unique
  uint8_t type = 0;                            // kind (StoredKind of DatabaseKind)
  uint32_t dirNumber = 0;                      // directory "F" + number; unique
  uint32_t msgCount = 0;                       // message or mail records at the last count
  uint8_t countFlag = 0;                       // 1 while the counts are out of date
  int32_t created = 0;                         // date registered
  int32_t lowDate = 0;                         // kept for the database windows
  FixedString<60> mailAddress;                 // Mail: the owner's default address
  std::array<FixedString<60>, 10> altAddress;  // Mail: the owner's alternative addresses
  int32_t personId = 0;                        // Mail: the owner's person
  uint32_t redirNow = 0;                       // FOR:ID of the redirect target, 0 for none
  uint32_t redirBefore = 0;                    // FOR:ID of the previous redirect target
  uint8_t targetNg = 0;                        // 1 for a target newsgroup database
  uint8_t noDir = 0;                           // 1 for a newsgroup entry without directory
  uint8_t noImport = 0;                        // 1 when imports into it are switched off
  uint8_t wordListIndexNeedsUpdate = 0;        // 1 while WOR:by_WordCount needs rebuilding
  uint8_t indexType = 0;                       // 1 for automatic word indexing
  FixedString<4> lastMsgId;                    // saved position of the last indexed text
  uint32_t recsLastTime = 0;                   // texts indexed up to that position
  uint8_t dummy = 0;                           // status mark; 2 = remove (rebuild)
};

/// File 8, Control (CTL): identifier generator and settings, keyed by id.
/// The block's layout depends on the record (store/control_block.h).
struct ControlRecord {
  static constexpr int kFile = file::kControl;
  static constexpr int kIdKey = 0;  // CTL:IdKey unique (ID)
  static constexpr std::size_t kBlockSize = 257;

  uint8_t id = 0;                              // record number
  uint32_t nextNumber = 0;                     // record 1: the identifier generator
  std::array<uint8_t, kBlockSize> ctlGroup{};  // the record's settings block
};

/// File 43, Neo (NEO): the numbered texts of the text store.
struct NeoRecord {
  static constexpr int kFile = file::kNeo;
  static constexpr int kIdKey = 0;  // NEO:IdKey unique (ID)

  uint32_t id = 0;            // text number
  FixedString<100> neoGroup;  // the text
};

/// File 18, imported-message register (IMP): forum messages ever imported.
struct ImportRegRecord {
  static constexpr int kFile = file::kImportReg;
  static constexpr int kIdKey = 0;  // IMP:IDKEY unique (FORUMNUMBER, MSGNUMBER)

  uint32_t forumNumber = 0;  // FOR:ID of the database
  uint32_t msgNumber = 0;    // the forum's message number
};

/// File 27, file list (FLI): the masks or files of a batch.
struct FileListRecord {
  static constexpr int kFile = file::kFileList;
  static constexpr int kIdKey = 0;  // FLI:IDKEY unique (ID, FILESPEC)

  uint32_t id = 0;            // BAT:ID
  FixedString<254> fileSpec;  // a mask, a chosen file, or a mail-folder path
};

/// File 34, Batch (BAT): one predefined import.
struct BatchRecord {
  static constexpr int kFile = file::kBatch;
  static constexpr int kIdKey = 0;    // BAT:IDKEY unique (ID)
  static constexpr int kTypeKey = 1;  // BAT:TYPEKEY dup (TYPE)

  uint32_t id = 0;              // batch identifier
  uint32_t type = 0;            // kind of batch; 1 = import
  FixedString<50> description;  // name
  uint32_t database = 0;        // target database (FOR:ID)
  uint8_t fileType = 0;         // format code
  FixedString<254> impPath;     // top directory, directory, or directory of the files
  uint8_t selMethod = 0;        // selection method
  uint32_t mailBox = 0;         // target Mail database (FOR:ID)
  uint8_t mailMsg = 0;          // 1: import mail messages
  uint8_t forumMsg = 0;         // 1: import forum messages
  uint8_t newsgroupMsg = 0;     // 1: import newsgroup messages
  uint8_t msgFilter = 0;        // message filter choice
  uint8_t allowReimp = 0;       // 1: re-import messages already imported
  uint32_t mailTopic = 0;       // COD:ID of a topic for every imported mail, 0 for none
};

/// File 26, Tasks (TAS): one scheduled task.
struct TasksRecord {
  static constexpr int kFile = file::kTasks;
  static constexpr int kIdKey = 0;  // TAS:IdKey unique (ID)

  uint32_t id = 0;                     // task identifier
  FixedString<50> description;         // task description
  int32_t runNowDate = 0;              // one-off run requested for this date, 0 = none
  int32_t runNowTime = 0;              // time of the one-off run, 0 = none
  int32_t runNextDate = 0;             // next scheduled run, 0 = none
  int32_t runNextTime = 0;             // time of the next run and of every repeat
  int32_t lastRunDate = 0;             // last run
  int32_t lastRunTime = 0;             // last run
  std::array<uint8_t, 7> days{};       // TAS:DailyRepeat: [0] Sunday ... [6] Saturday
  std::array<uint8_t, 5> monthDays{};  // TAS:MonthlyRepeat: days of month, 0 = not set
  uint8_t doDupElim = 0;               // merge duplicate persons
  uint8_t doPurge = 0;                 // purge deleted messages
  uint8_t doCount = 0;                 // count messages, persons etc.
  uint8_t doIndex = 0;                 // index words
  uint8_t resultCode = 0;              // result of the last run: 0 not run, 1 OK, 2 error
  uint8_t active = 0;                  // 1 active, 0 deactivated
};

/// File 35, task items (TIM): the predefined imports a task runs.
struct TaskItemsRecord {
  static constexpr int kFile = file::kTaskItems;
  static constexpr int kTaskKey = 0;   // TIM:TaskKey unique (TaskID, BatchID)
  static constexpr int kBatchKey = 1;  // TIM:BatchKey dup (BatchID)

  uint32_t taskId = 0;     // TAS:ID
  uint32_t batchId = 0;    // BAT:ID of the predefined import
  int32_t eventTime = 0;   // 0 until the item has run in the current processing
  uint8_t resultCode = 0;  // 0 not run, 1 OK, 2 error
};

/// File 41, task log (TLO): one record per task run.
struct TaskLogRecord {
  static constexpr int kFile = file::kTaskLog;
  static constexpr int kIdKey = 0;   // TLO:IdKey unique (TaskLogID)
  static constexpr int kByTask = 1;  // TLO:ByTask dup (TaskID, TaskLogID)

  uint32_t taskLogId = 0;    // one more than the highest in the file
  uint32_t taskId = 0;       // TAS:ID
  int32_t dateStarted = 0;   // date serial
  int32_t dateFinished = 0;  // date serial
  int32_t timeStarted = 0;   // time serial
  int32_t timeFinished = 0;  // time serial
  uint8_t resultCode = 0;    // 0 not run, 1 OK, 2 error
};

/// File 42, task log items (TLI): the steps of one task run.
struct TaskLogItemsRecord {
  static constexpr int kFile = file::kTaskLogItems;
  static constexpr int kIdKey = 0;  // TLI:IdKey dup (TaskLogID, Type, DateStarted, TimeStarted)

  uint32_t taskLogId = 0;    // TLO:TaskLogID
  uint32_t type = 0;         // 1 import, 2 merge persons, 3 purge, 4 count, 5 word indexing
  uint32_t batchId = 0;      // the predefined import (type 1)
  int32_t dateStarted = 0;   // date serial
  int32_t dateFinished = 0;  // date serial
  int32_t timeStarted = 0;   // time serial
  int32_t timeFinished = 0;  // time serial
  uint8_t resultCode = 0;    // 0 not run, 1 OK, 2 error
};

// ===========================================================================
// Temporary files of an import or a search
// ===========================================================================

/// File 10, NewHR (NHR): one record per message to import. The text is the
/// memo NHR:MSGTEXT.
struct NewHRRecord {
  static constexpr int kFile = file::kNewHR;
  static constexpr int kMsgKey = 0;  // NHR:MSGKEY unique (INTERNAL, MSGNUMBER)

  uint32_t internal = 0;            // FOR:ID of the target database
  uint32_t msgNumber = 0;           // forum: its number; newsgroup, mail: from the counter
  uint32_t refNumber = 0;           // message answered (mail: = msgNumber)
  FixedString<100> forDescription;  // forum, newsgroup or mail folder it came from
  uint32_t sectionNumber = 0;       // forum: section; newsgroup: target entry; mail: 0
  FixedString<100> secDescription;  // forum: section name; newsgroup: its name
  FixedString<100> heading;         // subject
  FixedString<60> sCisAdress;       // sender's address
  FixedString<60> sName;            // sender's name
  FixedString<60> rCisAdress;       // receiver's address
  FixedString<60> rName;            // receiver's name
  uint8_t dummy = 0;                // status flag; readers write 0
  int32_t date = 0;                 // date written
  int32_t time = 0;                 // time written, 0 when unknown
  uint8_t mailType = 0;             // mail: 1 in-box, 2 out-box; others 0
  FixedString<2> recipType;         // mail: "TO" for the main receiver
  int32_t impDate = 0;              // date of import, where the reader sets it
  int32_t impTime = 0;              // time of import, where the reader sets it
};

/// File 19, temporary carbon-copy file (CCT): further receivers of a mail.
struct CCTempRecord {
  static constexpr int kFile = file::kCCTemp;
  static constexpr int kIdKey = 0;  // CCT:IDKEY unique (MAILID, RECIPTYPE, R_NAME)

  uint32_t mailId = 0;         // the mail's NHR:REFNUMBER
  FixedString<40> rName;       // receiver's name
  FixedString<60> rCisAdress;  // receiver's address
  FixedString<2> recipType;    // kind of receiver
};

/// File 24, TempID (TID): identifier strings of the newsgroup messages read.
struct TempIDRecord {
  static constexpr int kFile = file::kTempID;
  static constexpr int kIdKey = 0;  // TID:IDKEY unique (MSGNUMBER)

  FixedString<60> idString;  // the identifier string as the header gives it
  uint32_t msgNumber = 0;    // the number the reader tied to it
};

/// File 32, Search (SEA): a result set of the browse filter.
struct SearchRecord {
  static constexpr int kFile = file::kSearch;
  static constexpr int kSortKey = 0;  // SEA:SortKey unique (SORT)
  static constexpr int kIdKey = 1;    // SEA:IdKey unique (ID)

  uint32_t sort = 0;  // ordering number
  uint32_t id = 0;    // message number
};

// ===========================================================================
// Word index
// ===========================================================================

/// File 28, WordList (WOR): one record per distinct word of a database.
struct WordListRecord {
  static constexpr int kFile = file::kWordList;
  static constexpr int kByWordId = 0;     // WOR:by_WordId unique (WORDID)
  static constexpr int kByTheWord = 1;    // WOR:by_theWord unique (THEWORD)
  static constexpr int kByWordCount = 2;  // WOR:by_WordCount dup (WORDCOUNT), built on request

  int32_t wordId = 0;       // 1, 2, 3 ... in order of first appearance
  FixedString<40> theWord;  // the word, upper-cased
  int32_t wordCount = 0;    // messages that contain the word
};

/// File 29, MasIdx (MAS): one record per word and message.
struct MasIdxRecord {
  static constexpr int kFile = file::kMasIdx;
  static constexpr int kBySysId = 0;   // MAS:by_SysID unique (SYSID, WORDID)
  static constexpr int kByWordId = 1;  // MAS:by_WordId dup (WORDID)

  uint32_t sysId = 0;   // message number
  uint32_t wordId = 0;  // word identifier
};

/// File 30, ignore-word list (STO), shared by all databases.
struct StopWordsRecord {
  static constexpr int kFile = file::kStopWords;
  static constexpr int kByTheWord = 0;  // STO:BY_THEWORD unique (THEWORD)

  FixedString<40> theWord;  // a word that is never indexed
};

/// File 33, purge list (PUR), no keys.
struct PurgeListRecord {
  static constexpr int kFile = file::kPurgeList;

  int32_t sysId = 0;   // 0: word waiting for removal; else a message number
  int32_t wordId = 0;  // word identifier
};

/// File 39, character-definition sets (WD): one record per set and character.
struct WordDelimRecord {
  static constexpr int kFile = file::kWordDelim;
  static constexpr int kBySetName = 0;  // WD:BY_SETNAME unique (SETNAME, ID)

  FixedString<40> setName;  // name of the set
  uint8_t id = 0;           // the character (byte value)
  uint8_t startWord = 0;    // non-zero: cannot start a word
  uint8_t inWord = 0;       // non-zero: cannot stand inside a word
  uint8_t endWord = 0;      // non-zero: cannot end a word
};

/// The descriptor of a record struct's file.
template <class Record>
const FileDesc& fileDesc() {
  return *findFile(Record::kFile);
}

}  // namespace vn::store
