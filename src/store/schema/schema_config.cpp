// Descriptors of the shared files of the configuration directory (<data
// root>/CFG): catalogue, control file, text store, imported-message register,
// batches and their file lists.

#include "store/schema/records.h"
#include "store/schema/schema_fields.h"

namespace vn::store::schema_detail {
namespace {

// --- 2 Forums --------------------------------------------------------------
// Field order and widths are ours where no layout fixes them: the name is as
// wide as every copy of it (NHR:FOR_DESCRIPTION, REF:DESCRIPTION, the current
// database's name: 100); the addresses match REF:MAILADDRESS/ALTADDRESS and
// the owner identity of the mail readers (60 each, ten alternatives);
// FOR:PERSONID is a long like REF:PERSONID; FOR:LASTMSGID holds the 4-byte
// saved position of the word indexer, blank when none; identifiers, counts
// and the directory number are ulongs; every flag is a byte.
constexpr FieldDesc kForFields[] = {
    VN_FIELD(ForumsRecord, id, "FOR:ID", ULong),
    VN_FIELD(ForumsRecord, description, "FOR:DESCRIPTION", String),
    VN_FIELD(ForumsRecord, type, "FOR:TYPE", Byte),
    VN_FIELD(ForumsRecord, dirNumber, "FOR:DIRNUMBER", ULong),
    VN_FIELD(ForumsRecord, msgCount, "FOR:MSGCOUNT", ULong),
    VN_FIELD(ForumsRecord, countFlag, "FOR:COUNTFLAG", Byte),
    VN_FIELD(ForumsRecord, created, "FOR:CREATED", Date),
    VN_FIELD(ForumsRecord, lowDate, "FOR:LOWDATE", Date),
    VN_FIELD(ForumsRecord, mailAddress, "FOR:MAILADDRESS", String),
    VN_FIELD(ForumsRecord, altAddress, "FOR:ALTADDRESS", String),
    VN_FIELD(ForumsRecord, personId, "FOR:PERSONID", Long),
    VN_FIELD(ForumsRecord, redirNow, "FOR:REDIRNOW", ULong),
    VN_FIELD(ForumsRecord, redirBefore, "FOR:REDIRBEFORE", ULong),
    VN_FIELD(ForumsRecord, targetNg, "FOR:TARGETNG", Byte),
    VN_FIELD(ForumsRecord, noDir, "FOR:NODIR", Byte),
    VN_FIELD(ForumsRecord, noImport, "FOR:NOIMPORT", Byte),
    VN_FIELD(ForumsRecord, wordListIndexNeedsUpdate, "FOR:WORDLISTINDEXNEEDSUPDATE", Byte),
    VN_FIELD(ForumsRecord, indexType, "FOR:INDEXTYPE", Byte),
    VN_FIELD(ForumsRecord, lastMsgId, "FOR:LASTMSGID", String),
    VN_FIELD(ForumsRecord, recsLastTime, "FOR:RECSLASTTIME", ULong),
    VN_FIELD(ForumsRecord, dummy, "FOR:DUMMY", Byte),
};
// A name may stand only once in the catalogue (renaming to a taken name is
// refused by the key). Directory numbers are handed out as the highest plus
// one, so the directory key needs no uniqueness check of its own.
constexpr KeyComponent kForForumKey[] = {asc(kForFields, "FOR:ID")};
constexpr KeyComponent kForAlphaKey[] = {asc(kForFields, "FOR:DESCRIPTION")};
constexpr KeyComponent kForDirKey[] = {asc(kForFields, "FOR:DIRNUMBER")};
constexpr KeyComponent kForTypeKey[] = {asc(kForFields, "FOR:TYPE")};
constexpr KeyDesc kForKeys[] = {
    {"FOR:ForumKey", true, kForForumKey},
    {"FOR:AlphaKey", true, kForAlphaKey},
    {"FOR:DirKey", false, kForDirKey},
    {"FOR:TypeKey", false, kForTypeKey},
};

// --- 8 Control -------------------------------------------------------------
// The settings block is raw bytes: 32-bit settings and fixed-width paths at
// places that depend on the record (store/control_block.h).
constexpr FieldDesc kCtlFields[] = {
    VN_FIELD(ControlRecord, id, "CTL:ID", Byte),
    VN_FIELD(ControlRecord, nextNumber, "CTL:NEXTNUMBER", ULong),
    VN_FIELD(ControlRecord, ctlGroup, "CTL:CTLGROUP", Byte),
};
constexpr KeyComponent kCtlIdKey[] = {asc(kCtlFields, "CTL:ID")};
constexpr KeyDesc kCtlKeys[] = {{"CTL:IdKey", true, kCtlIdKey}};

// --- 43 Neo ----------------------------------------------------------------
constexpr FieldDesc kNeoFields[] = {
    VN_FIELD(NeoRecord, id, "NEO:ID", ULong),
    VN_FIELD(NeoRecord, neoGroup, "NEO:NEOGROUP", String),
};
constexpr KeyComponent kNeoIdKey[] = {asc(kNeoFields, "NEO:ID")};
constexpr KeyDesc kNeoKeys[] = {{"NEO:IdKey", true, kNeoIdKey}};

// --- 18 imported-message register ------------------------------------------
constexpr FieldDesc kImpFields[] = {
    VN_FIELD(ImportRegRecord, forumNumber, "IMP:FORUMNUMBER", ULong),
    VN_FIELD(ImportRegRecord, msgNumber, "IMP:MSGNUMBER", ULong),
};
constexpr KeyComponent kImpIdKey[] = {asc(kImpFields, "IMP:FORUMNUMBER"), asc(kImpFields, "IMP:MSGNUMBER")};
constexpr KeyDesc kImpKeys[] = {{"IMP:IDKEY", true, kImpIdKey}};

// --- 27 file list ----------------------------------------------------------
constexpr FieldDesc kFliFields[] = {
    VN_FIELD(FileListRecord, id, "FLI:ID", ULong),
    VN_FIELD(FileListRecord, fileSpec, "FLI:FILESPEC", String),
};
constexpr KeyComponent kFliIdKey[] = {asc(kFliFields, "FLI:ID"), asc(kFliFields, "FLI:FILESPEC")};
constexpr KeyDesc kFliKeys[] = {{"FLI:IDKEY", true, kFliIdKey}};

// --- 34 Batch --------------------------------------------------------------
constexpr FieldDesc kBatFields[] = {
    VN_FIELD(BatchRecord, id, "BAT:ID", ULong),
    VN_FIELD(BatchRecord, type, "BAT:TYPE", ULong),
    VN_FIELD(BatchRecord, description, "BAT:DESCRIPTION", String),
    VN_FIELD(BatchRecord, database, "BAT:DATABASE", ULong),
    VN_FIELD(BatchRecord, fileType, "BAT:FILETYPE", Byte),
    VN_FIELD(BatchRecord, impPath, "BAT:IMPPATH", String),
    VN_FIELD(BatchRecord, selMethod, "BAT:SELMETHOD", Byte),
    VN_FIELD(BatchRecord, mailBox, "BAT:MAILBOX", ULong),
    VN_FIELD(BatchRecord, mailMsg, "BAT:MAILMSG", Byte),
    VN_FIELD(BatchRecord, forumMsg, "BAT:FORUMMSG", Byte),
    VN_FIELD(BatchRecord, newsgroupMsg, "BAT:NEWSGROUPMSG", Byte),
    VN_FIELD(BatchRecord, msgFilter, "BAT:MSGFILTER", Byte),
    VN_FIELD(BatchRecord, allowReimp, "BAT:ALLOWREIMP", Byte),
    VN_FIELD(BatchRecord, mailTopic, "BAT:MAILTOPIC", ULong),
};
constexpr KeyComponent kBatIdKey[] = {asc(kBatFields, "BAT:ID")};
constexpr KeyComponent kBatTypeKey[] = {asc(kBatFields, "BAT:TYPE")};
constexpr KeyDesc kBatKeys[] = {{"BAT:IDKEY", true, kBatIdKey}, {"BAT:TYPEKEY", false, kBatTypeKey}};

static_assert(coversRecord<ForumsRecord>(kForFields));
static_assert(coversRecord<ControlRecord>(kCtlFields));
static_assert(coversRecord<NeoRecord>(kNeoFields));
static_assert(coversRecord<ImportRegRecord>(kImpFields));
static_assert(coversRecord<FileListRecord>(kFliFields));
static_assert(coversRecord<BatchRecord>(kBatFields));

constexpr FileDesc kFiles[] = {
    {.number = file::kForums,
     .label = "Forums",
     .prefix = "FOR",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kForFields,
     .memo = nullptr,
     .keys = kForKeys,
     .password = kPassword7,
     .recordSize = sizeof(ForumsRecord)},
    {.number = file::kControl,
     .label = "Control",
     .prefix = "CTL",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kCtlFields,
     .memo = nullptr,
     .keys = kCtlKeys,
     .password = kPassword12,
     .recordSize = sizeof(ControlRecord)},
    {.number = file::kImportReg,
     .label = "ImportReg",
     .prefix = "IMP",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kImpFields,
     .memo = nullptr,
     .keys = kImpKeys,
     .password = {},
     .recordSize = sizeof(ImportRegRecord)},
    {.number = file::kFileList,
     .label = "FileList",
     .prefix = "FLI",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kFliFields,
     .memo = nullptr,
     .keys = kFliKeys,
     .password = {},
     .recordSize = sizeof(FileListRecord)},
    {.number = file::kBatch,
     .label = "Batch",
     .prefix = "BAT",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kBatFields,
     .memo = nullptr,
     .keys = kBatKeys,
     .password = {},
     .recordSize = sizeof(BatchRecord)},
    {.number = file::kNeo,
     .label = "Neo",
     .prefix = "NEO",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kNeoFields,
     .memo = nullptr,
     .keys = kNeoKeys,
     .password = kPassword12,
     .recordSize = sizeof(NeoRecord)},
};

}  // namespace

std::span<const FileDesc> configFiles() {
  return kFiles;
}

}  // namespace vn::store::schema_detail
