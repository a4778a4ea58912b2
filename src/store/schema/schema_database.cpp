// Descriptors of the per-database files: the record files in each archive
// database directory ($database root/F<n>). Which of them a database holds
// depends on its kind; the descriptors do not.

#include "store/schema/records.h"
#include "store/schema/schema_fields.h"

namespace vn::store::schema_detail {
namespace {

// --- 1 Codes ---------------------------------------------------------------
constexpr FieldDesc kCodesFields[] = {
    VN_FIELD(CodesRecord, type, "COD:TYPE", Byte),
    VN_FIELD(CodesRecord, index, "COD:INDEX", String),
    VN_FIELD(CodesRecord, id, "COD:ID", ULong),
    VN_FIELD(CodesRecord, count, "COD:COUNT", ULong),
    VN_FIELD(CodesRecord, date, "COD:DATE", Date),
    VN_FIELD(CodesRecord, time, "COD:TIME", Time),
    VN_FIELD(CodesRecord, charCase, "COD:CHARCASE", Byte),
    VN_FIELD(CodesRecord, wordOnly, "COD:WORDONLY", Byte),
};
// Codes are ordered by type and then by index string. Because the key is unique, an index string
// may stand only once per type, but the same string may recur under another type.
constexpr KeyComponent kCodesClassKey[] = {asc(kCodesFields, "COD:TYPE"), asc(kCodesFields, "COD:INDEX")};
// This is the only key of the file, so every lookup of a code goes through the type and index
// pair.
constexpr KeyDesc kCodesKeys[] = {{"COD:ClassKey", true, kCodesClassKey}};

// --- 3 MsgNmbr -------------------------------------------------------------
constexpr FieldDesc kMsgFields[] = {
    VN_FIELD(MsgNmbrRecord, msgNumber, "MSG:MSGNUMBER", ULong),
    VN_FIELD(MsgNmbrRecord, secSysId, "MSG:SECSYSID", ULong),
    VN_FIELD(MsgNmbrRecord, refNumber, "MSG:REFNUMBER", ULong),
    VN_FIELD(MsgNmbrRecord, threadNumber, "MSG:THREADNUMBER", ULong),
    VN_FIELD(MsgNmbrRecord, threadAlpha, "MSG:THREADALPHA", String),
    VN_FIELD(MsgNmbrRecord, fromId, "MSG:FROMID", ULong),
    VN_FIELD(MsgNmbrRecord, fromAlpha, "MSG:FROMALPHA", String),
    VN_FIELD(MsgNmbrRecord, toId, "MSG:TOID", ULong),
    VN_FIELD(MsgNmbrRecord, toAlpha, "MSG:TOALPHA", String),
    VN_FIELD(MsgNmbrRecord, date, "MSG:DATE", Date),
    VN_FIELD(MsgNmbrRecord, dummy, "MSG:DUMMY", Byte),
    VN_FIELD(MsgNmbrRecord, fg, "MSG:FG", Byte),
};
// The key is descending, so reading MSG:IdKey from its start visits the highest message number
// first and the lowest last.
constexpr KeyComponent kMsgIdKey[] = {desc(kMsgFields, "MSG:MSGNUMBER")};
// Messages are grouped by thread text and then by thread number, so two threads with equal text
// stay apart. Within one thread they run by ascending message number. The trailing message number
// is unique through MSG:IdKey, so no two entries of this dup key ever tie.
constexpr KeyComponent kMsgThreadKey[] = {asc(kMsgFields, "MSG:THREADALPHA"),
                                          asc(kMsgFields, "MSG:THREADNUMBER"),
                                          asc(kMsgFields, "MSG:MSGNUMBER")};
// This uses the same order as MSG:Threadkey but splits it first by SECSYSID. Fixing that leading
// component walks one SECSYSID's threads alone.
constexpr KeyComponent kMsgSecKey[] = {asc(kMsgFields, "MSG:SECSYSID"), asc(kMsgFields, "MSG:THREADALPHA"),
                                       asc(kMsgFields, "MSG:THREADNUMBER"), asc(kMsgFields, "MSG:MSGNUMBER")};
// Entries are sorted by sender text and then by sender id, so senders spelt alike stay apart. The
// descending message number puts each sender's newest number first.
constexpr KeyComponent kMsgFromKey[] = {asc(kMsgFields, "MSG:FROMALPHA"), asc(kMsgFields, "MSG:FROMID"),
                                        desc(kMsgFields, "MSG:MSGNUMBER")};
// This mirrors MSG:FromKey on the recipient fields, with the highest message number first within
// each recipient.
constexpr KeyComponent kMsgToKey[] = {asc(kMsgFields, "MSG:TOALPHA"), asc(kMsgFields, "MSG:TOID"),
                                      desc(kMsgFields, "MSG:MSGNUMBER")};
// Both components are descending, so the newest date comes first and, within one date, the highest
// number. For example, messages 7 and 9 of the same date come back as 9, then 7.
constexpr KeyComponent kMsgDateKey[] = {desc(kMsgFields, "MSG:DATE"), desc(kMsgFields, "MSG:MSGNUMBER")};
// The key has a single byte component, so every message with the same MSG:DUMMY value shares one
// key value. Those messages come back in the order they were added.
constexpr KeyComponent kMsgStatusKey[] = {asc(kMsgFields, "MSG:DUMMY")};
// MSG:IdKey is the only unique key of this file. FileDesc::keyIndex matches these names by exact
// spelling, so the lower-case k of Threadkey and SECkey must be kept as it stands.
constexpr KeyDesc kMsgKeys[] = {
    {"MSG:IdKey", true, kMsgIdKey},          {"MSG:Threadkey", false, kMsgThreadKey},
    {"MSG:SECkey", false, kMsgSecKey},       {"MSG:FromKey", false, kMsgFromKey},
    {"MSG:ToKey", false, kMsgToKey},         {"MSG:DateKey", false, kMsgDateKey},
    {"MSG:StatusKey", false, kMsgStatusKey},
};

// --- 4 MsgText -------------------------------------------------------------
constexpr FieldDesc kTxtFields[] = {
    VN_FIELD(MsgTextRecord, msgNumber, "TXT:MSGNUMBER", ULong),
    VN_FIELD(MsgTextRecord, date, "TXT:DATE", Date),
    VN_FIELD(MsgTextRecord, time, "TXT:TIME", Time),
};
// The message text lives in this memo, not in the fixed fields. With a limit of 64000, a
// 70000-byte text keeps only its first 64000 bytes.
constexpr MemoDesc kTxtMemo{"TXT:MsgText", 64000};
// The key is unique, so a message number can have at most one record in this file.
constexpr KeyComponent kTxtIdKey[] = {asc(kTxtFields, "TXT:MSGNUMBER")};
// The key holds the date only, with no time or number after it, so texts of one date stand in
// insertion order.
constexpr KeyComponent kTxtDateKey[] = {asc(kTxtFields, "TXT:DATE")};
// Only TXT:IdKey refuses duplicates. TXT:DateKey accepts any number of texts per date.
constexpr KeyDesc kTxtKeys[] = {{"TXT:IdKey", true, kTxtIdKey}, {"TXT:DateKey", false, kTxtDateKey}};

// --- 5 Person --------------------------------------------------------------
constexpr FieldDesc kPerFields[] = {
    VN_FIELD(PersonRecord, personId, "PER:PERSONID", ULong),
    VN_FIELD(PersonRecord, personString, "PER:PERSONSTRING", String),
    VN_FIELD(PersonRecord, lastName, "PER:LASTNAME", String),
    VN_FIELD(PersonRecord, firstName, "PER:FIRSTNAME", String),
    VN_FIELD(PersonRecord, address, "PER:ADDRESS", String),
    VN_FIELD(PersonRecord, fromCount, "PER:FROMCOUNT", ULong),
    VN_FIELD(PersonRecord, toCount, "PER:TOCOUNT", ULong),
    VN_FIELD(PersonRecord, lastDate, "PER:LASTDATE", Date),
    VN_FIELD(PersonRecord, dummy, "PER:DUMMY", Byte),
};
// PER:PERSONID is the unique handle of a person record.
constexpr KeyComponent kPerPersonKey[] = {asc(kPerFields, "PER:PERSONID")};
// This key is also unique, so two person records can never share one person string, while
// addresses and names may repeat.
constexpr KeyComponent kPerStringKey[] = {asc(kPerFields, "PER:PERSONSTRING")};
// Several persons may give one address, so this key allows duplicates.
constexpr KeyComponent kPerAddressKey[] = {asc(kPerFields, "PER:ADDRESS")};
// Entries run by last name first, then by first name. Persons with the same full name keep their
// insertion order.
constexpr KeyComponent kPerNameKey[] = {asc(kPerFields, "PER:LASTNAME"), asc(kPerFields, "PER:FIRSTNAME")};
constexpr KeyDesc kPerKeys[] = {
    {"PER:PersonKey", true, kPerPersonKey},
    {"PER:StringKey", true, kPerStringKey},
    {"PER:AddressKey", false, kPerAddressKey},
    {"PER:NameKey", false, kPerNameKey},
};

// --- 6 Sections ------------------------------------------------------------
constexpr FieldDesc kSecFields[] = {
    VN_FIELD(SectionsRecord, sectionNumber, "SEC:SECTIONNUMBER", ULong),
    VN_FIELD(SectionsRecord, secSysId, "SEC:SECSYSID", ULong),
    VN_FIELD(SectionsRecord, description, "SEC:DESCRIPTION", String),
    VN_FIELD(SectionsRecord, msgCount, "SEC:MSGCOUNT", ULong),
    VN_FIELD(SectionsRecord, dummy, "SEC:DUMMY", Byte),
};
// Here SECSYSID, not the section number, is the unique key, so several sections may carry one
// section number.
constexpr KeyComponent kSecSysIdKey[] = {asc(kSecFields, "SEC:SECSYSID")};
constexpr KeyComponent kSecSectionKey[] = {asc(kSecFields, "SEC:SECTIONNUMBER")};
// Sections are listed alphabetically by description, and equal descriptions are allowed.
constexpr KeyComponent kSecDescKey[] = {asc(kSecFields, "SEC:DESCRIPTION")};
constexpr KeyDesc kSecKeys[] = {
    {"SEC:SysIdKey", true, kSecSysIdKey},
    {"SEC:SectionKey", false, kSecSectionKey},
    {"SEC:DescKey", false, kSecDescKey},
};

// --- 7 Threads -------------------------------------------------------------
// THR:HEADING is the group ALPHA + BETA; the group itself is no field of its
// own (ThreadsRecord::heading() joins it).
constexpr FieldDesc kThrFields[] = {
    VN_FIELD(ThreadsRecord, threadNumber, "THR:THREADNUMBER", ULong),
    VN_FIELD(ThreadsRecord, secSysId, "THR:SECSYSID", ULong),
    VN_FIELD(ThreadsRecord, alpha, "THR:ALPHA", String),
    VN_FIELD(ThreadsRecord, beta, "THR:BETA", String),
    VN_FIELD(ThreadsRecord, msgCount, "THR:MSGCOUNT", ULong),
    VN_FIELD(ThreadsRecord, dummy, "THR:DUMMY", Byte),
};
// THR:THREADNUMBER is the unique handle of a thread record.
constexpr KeyComponent kThrThreadKey[] = {asc(kThrFields, "THR:THREADNUMBER")};
// Only the ALPHA part of the heading is keyed, so threads of one SECSYSID that differ only in BETA
// sort together, in insertion order.
constexpr KeyComponent kThrSecKey[] = {asc(kThrFields, "THR:SECSYSID"), asc(kThrFields, "THR:ALPHA")};
constexpr KeyComponent kThrAlphaKey[] = {asc(kThrFields, "THR:ALPHA")};
// This has the same one-byte shape as MSG:StatusKey: all threads with one THR:DUMMY value share a
// single key value.
constexpr KeyComponent kThrStatusKey[] = {asc(kThrFields, "THR:DUMMY")};
constexpr KeyDesc kThrKeys[] = {
    {"THR:ThreadKey", true, kThrThreadKey},
    {"THR:SecKey", false, kThrSecKey},
    {"THR:AlphaKey", false, kThrAlphaKey},
    {"THR:StatusKey", false, kThrStatusKey},
};
// coversRecord tolerates up to three bytes of padding between fields, but this check forbids any
// gap: BETA must start directly after ALPHA's 10 bytes. Resizing ALPHA or moving BETA without
// keeping them adjacent fails to compile.
static_assert(offsetof(ThreadsRecord, beta) == offsetof(ThreadsRecord, alpha) + 10,
              "the heading group must be contiguous");

// --- 9 SIndex --------------------------------------------------------------
constexpr FieldDesc kSinFields[] = {
    VN_FIELD(SIndexRecord, id, "SIN:ID", ULong),
    VN_FIELD(SIndexRecord, msgNumber, "SIN:MSGNUMBER", ULong),
};
// The key is unique on the pair, so an id may list many messages, each only once. Within one id
// the highest message number comes first; for example, id 5 with messages 3 and 8 reads 8, then 3.
constexpr KeyComponent kSinIdKey[] = {asc(kSinFields, "SIN:ID"), desc(kSinFields, "SIN:MSGNUMBER")};
// This is the reverse lookup from a message number to the ids that list it. Duplicates are allowed
// because one message may appear under several ids.
constexpr KeyComponent kSinMsgKey[] = {asc(kSinFields, "SIN:MSGNUMBER")};
constexpr KeyDesc kSinKeys[] = {{"SIN:IdKey", true, kSinIdKey}, {"SIN:MsgKey", false, kSinMsgKey}};

// --- 13 Mail ---------------------------------------------------------------
constexpr FieldDesc kMaiFields[] = {
    VN_FIELD(MailRecord, date, "MAI:DATE", Date),
    VN_FIELD(MailRecord, time, "MAI:TIME", Time),
    VN_FIELD(MailRecord, subject, "MAI:SUBJECT", String),
    VN_FIELD(MailRecord, mailId, "MAI:MAILID", ULong),
    VN_FIELD(MailRecord, fromId, "MAI:FROMID", ULong),
    VN_FIELD(MailRecord, fromAlpha, "MAI:FROMALPHA", String),
    VN_FIELD(MailRecord, toId, "MAI:TOID", ULong),
    VN_FIELD(MailRecord, toAlpha, "MAI:TOALPHA", String),
    VN_FIELD(MailRecord, pairId, "MAI:PAIRID", ULong),
    VN_FIELD(MailRecord, pairAlpha, "MAI:PAIRALPHA", String),
    VN_FIELD(MailRecord, recipType, "MAI:RECIPTYPE", String),
    VN_FIELD(MailRecord, ccr, "MAI:CCR", Byte),
    VN_FIELD(MailRecord, dummy, "MAI:DUMMY", Byte),
    VN_FIELD(MailRecord, fg, "MAI:FG", Byte),
};
// The key is descending, so the highest mail id comes first.
constexpr KeyComponent kMaiIdKey[] = {desc(kMaiFields, "MAI:MAILID")};
// Mails are ordered newest first down to the time: date, time and id are all descending. Two mails
// with equal date and time are still ordered, highest id first.
constexpr KeyComponent kMaiDateKey[] = {desc(kMaiFields, "MAI:DATE"), desc(kMaiFields, "MAI:TIME"),
                                        desc(kMaiFields, "MAI:MAILID")};
// The pair fields are ascending, which groups one correspondent. After them comes the same
// newest-first tail as MAI:DateKey.
constexpr KeyComponent kMaiPairKey[] = {asc(kMaiFields, "MAI:PAIRALPHA"), asc(kMaiFields, "MAI:PAIRID"),
                                        desc(kMaiFields, "MAI:DATE"), desc(kMaiFields, "MAI:TIME"),
                                        desc(kMaiFields, "MAI:MAILID")};
// This has the same shape as MAI:PairKey, keyed on the sender text and id.
constexpr KeyComponent kMaiFromKey[] = {asc(kMaiFields, "MAI:FROMALPHA"), asc(kMaiFields, "MAI:FROMID"),
                                        desc(kMaiFields, "MAI:DATE"), desc(kMaiFields, "MAI:TIME"),
                                        desc(kMaiFields, "MAI:MAILID")};
// This has the same shape again, keyed on the recipient text and id.
constexpr KeyComponent kMaiToKey[] = {asc(kMaiFields, "MAI:TOALPHA"), asc(kMaiFields, "MAI:TOID"),
                                      desc(kMaiFields, "MAI:DATE"), desc(kMaiFields, "MAI:TIME"),
                                      desc(kMaiFields, "MAI:MAILID")};
// Mails are sorted by subject ascending, then newest first. Equal subjects are ordered by date,
// time and id.
constexpr KeyComponent kMaiSubjectKey[] = {asc(kMaiFields, "MAI:SUBJECT"), desc(kMaiFields, "MAI:DATE"),
                                           desc(kMaiFields, "MAI:TIME"), desc(kMaiFields, "MAI:MAILID")};
// All mails with one MAI:DUMMY byte value share a single key value.
constexpr KeyComponent kMaiStatusKey[] = {asc(kMaiFields, "MAI:DUMMY")};
// Only MAI:IdKey refuses duplicates; every other key ends in MAI:MAILID, so its entries never tie.
constexpr KeyDesc kMaiKeys[] = {
    {"MAI:IdKey", true, kMaiIdKey},          {"MAI:DateKey", false, kMaiDateKey},
    {"MAI:PairKey", false, kMaiPairKey},     {"MAI:FromKey", false, kMaiFromKey},
    {"MAI:ToKey", false, kMaiToKey},         {"MAI:SubjectKey", false, kMaiSubjectKey},
    {"MAI:StatusKey", false, kMaiStatusKey},
};

// --- 17 CCR ----------------------------------------------------------------
constexpr FieldDesc kCcrFields[] = {
    VN_FIELD(CCRRecord, mailId, "CCR:MAILID", ULong),
    VN_FIELD(CCRRecord, rName, "CCR:R_NAME", String),
    VN_FIELD(CCRRecord, rCisAdress, "CCR:R_CISADRESS", String),
    VN_FIELD(CCRRecord, recipType, "CCR:RECIPTYPE", String),
};
// The key is unique on the triple. One mail may carry many recipients, and one name may recur
// under different recipient types, but never twice under the same type of the same mail.
constexpr KeyComponent kCcrIdKey[] = {asc(kCcrFields, "CCR:MAILID"), asc(kCcrFields, "CCR:RECIPTYPE"),
                                      asc(kCcrFields, "CCR:R_NAME")};
constexpr KeyDesc kCcrKeys[] = {{"CCR:IdKey", true, kCcrIdKey}};

// --- 22 Ref (fixed-record container, no keys) -------------------------------
constexpr FieldDesc kRefFields[] = {
    VN_FIELD(RefRecord, type, "REF:TYPE", Byte),
    VN_FIELD(RefRecord, description, "REF:DESCRIPTION", String),
    VN_FIELD(RefRecord, targetNg, "REF:TARGETNG", Byte),
    VN_FIELD(RefRecord, personId, "REF:PERSONID", Long),
    VN_FIELD(RefRecord, mailAddress, "REF:MAILADDRESS", String),
    VN_FIELD(RefRecord, altAddress, "REF:ALTADDRESS", String),
};

// --- 23 PLINK --------------------------------------------------------------
constexpr FieldDesc kPliFields[] = {
    VN_FIELD(PLINKRecord, personString, "PLI:PERSONSTRING", String),
    VN_FIELD(PLINKRecord, personId, "PLI:PERSONID", ULong),
};
// The key is unique, so a person string maps to at most one person id.
constexpr KeyComponent kPliStringKey[] = {asc(kPliFields, "PLI:PERSONSTRING")};
// Many strings may map to one person id, so this key allows duplicates.
constexpr KeyComponent kPliPersonKey[] = {asc(kPliFields, "PLI:PERSONID")};
constexpr KeyDesc kPliKeys[] = {{"PLI:StringKey", true, kPliStringKey},
                                {"PLI:PersonKey", false, kPliPersonKey}};

// --- 25 MsgString ----------------------------------------------------------
constexpr FieldDesc kMstFields[] = {
    VN_FIELD(MsgStringRecord, idString, "MST:IDSTRING", String),
    VN_FIELD(MsgStringRecord, msgNumber, "MST:MSGNUMBER", ULong),
};
// The key is unique, so an id string stands in at most one record.
constexpr KeyComponent kMstIdStringKey[] = {asc(kMstFields, "MST:IDSTRING")};
// This key is unique too, so strings and message numbers pair one to one: a second string for the
// same message is refused here.
constexpr KeyComponent kMstIdKey[] = {asc(kMstFields, "MST:MSGNUMBER")};
constexpr KeyDesc kMstKeys[] = {{"MST:IDStringKey", true, kMstIdStringKey}, {"MST:IDKey", true, kMstIdKey}};

// Each check fails to compile when the struct is not trivially copyable standard layout, or when
// its table leaves a member out, lists fields out of order, or overlaps them.
static_assert(coversRecord<CodesRecord>(kCodesFields));
static_assert(coversRecord<MsgNmbrRecord>(kMsgFields));
static_assert(coversRecord<MsgTextRecord>(kTxtFields));
static_assert(coversRecord<PersonRecord>(kPerFields));
static_assert(coversRecord<SectionsRecord>(kSecFields));
static_assert(coversRecord<ThreadsRecord>(kThrFields));
static_assert(coversRecord<SIndexRecord>(kSinFields));
static_assert(coversRecord<MailRecord>(kMaiFields));
static_assert(coversRecord<CCRRecord>(kCcrFields));
// Ref is checked like the others even though its file has no keys, because its layout is still
// read field by field.
static_assert(coversRecord<RefRecord>(kRefFields));
static_assert(coversRecord<PLINKRecord>(kPliFields));
static_assert(coversRecord<MsgStringRecord>(kMstFields));

// Every entry here has the Database directory class, so recordFileName builds its path from
// databaseRoot and dirName and returns empty when either is empty. Only Ref is a .DAT container
// and has no keys, only MsgText has a memo, and only Mail has an owner password.
constexpr FileDesc kFiles[] = {
    {.number = file::kCodes,
     .label = "Codes",
     .prefix = "COD",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kCodesFields,
     .memo = nullptr,
     .keys = kCodesKeys,
     .password = {},
     .recordSize = sizeof(CodesRecord)},
    {.number = file::kMsgNmbr,
     .label = "MsgNmbr",
     .prefix = "MSG",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kMsgFields,
     .memo = nullptr,
     .keys = kMsgKeys,
     .password = {},
     .recordSize = sizeof(MsgNmbrRecord)},
    {.number = file::kMsgText,
     .label = "MsgText",
     .prefix = "TXT",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kTxtFields,
     .memo = &kTxtMemo,
     .keys = kTxtKeys,
     .password = {},
     .recordSize = sizeof(MsgTextRecord)},
    {.number = file::kPerson,
     .label = "Person",
     .prefix = "PER",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kPerFields,
     .memo = nullptr,
     .keys = kPerKeys,
     .password = {},
     .recordSize = sizeof(PersonRecord)},
    {.number = file::kSections,
     .label = "Sections",
     .prefix = "SEC",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kSecFields,
     .memo = nullptr,
     .keys = kSecKeys,
     .password = {},
     .recordSize = sizeof(SectionsRecord)},
    {.number = file::kThreads,
     .label = "Threads",
     .prefix = "THR",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kThrFields,
     .memo = nullptr,
     .keys = kThrKeys,
     .password = {},
     .recordSize = sizeof(ThreadsRecord)},
    {.number = file::kSIndex,
     .label = "SIndex",
     .prefix = "SIN",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kSinFields,
     .memo = nullptr,
     .keys = kSinKeys,
     .password = {},
     .recordSize = sizeof(SIndexRecord)},
    {.number = file::kMail,
     .label = "Mail",
     .prefix = "MAI",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kMaiFields,
     .memo = nullptr,
     .keys = kMaiKeys,
     .password = kPassword7,
     .recordSize = sizeof(MailRecord)},
    {.number = file::kCCR,
     .label = "CCR",
     .prefix = "CCR",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kCcrFields,
     .memo = nullptr,
     .keys = kCcrKeys,
     .password = {},
     .recordSize = sizeof(CCRRecord)},
    {.number = file::kRef,
     .label = "Ref",
     .prefix = "REF",
     .dir = DirClass::Database,
     .datContainer = true,
     .fields = kRefFields,
     .memo = nullptr,
     .keys = {},
     .password = {},
     .recordSize = sizeof(RefRecord)},
    {.number = file::kPLINK,
     .label = "PLINK",
     .prefix = "PLI",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kPliFields,
     .memo = nullptr,
     .keys = kPliKeys,
     .password = {},
     .recordSize = sizeof(PLINKRecord)},
    {.number = file::kMsgString,
     .label = "MsgString",
     .prefix = "MST",
     .dir = DirClass::Database,
     .datContainer = false,
     .fields = kMstFields,
     .memo = nullptr,
     .keys = kMstKeys,
     .password = {},
     .recordSize = sizeof(MsgStringRecord)},
};

}  // namespace

// The function returns a view of this file's static table, which stays valid for the whole run, so
// callers may keep the span.
std::span<const FileDesc> databaseFiles() {
  return kFiles;
}

}  // namespace vn::store::schema_detail
