// Descriptors of the temporary files of an import (10, 19, 24) and of the
// browse filter's search result (32), all in the temporary directory.

#include "store/schema/records.h"
#include "store/schema/schema_fields.h"

namespace vn::store::schema_detail {
namespace {

// --- 10 NewHR --------------------------------------------------------------
constexpr FieldDesc kNhrFields[] = {
    VN_FIELD(NewHRRecord, internal, "NHR:INTERNAL", ULong),
    VN_FIELD(NewHRRecord, msgNumber, "NHR:MSGNUMBER", ULong),
    VN_FIELD(NewHRRecord, refNumber, "NHR:REFNUMBER", ULong),
    VN_FIELD(NewHRRecord, forDescription, "NHR:FOR_DESCRIPTION", String),
    VN_FIELD(NewHRRecord, sectionNumber, "NHR:SECTIONNUMBER", ULong),
    VN_FIELD(NewHRRecord, secDescription, "NHR:SEC_DESCRIPTION", String),
    VN_FIELD(NewHRRecord, heading, "NHR:HEADING", String),
    VN_FIELD(NewHRRecord, sCisAdress, "NHR:S_CISADRESS", String),
    VN_FIELD(NewHRRecord, sName, "NHR:S_NAME", String),
    VN_FIELD(NewHRRecord, rCisAdress, "NHR:R_CISADRESS", String),
    VN_FIELD(NewHRRecord, rName, "NHR:R_NAME", String),
    VN_FIELD(NewHRRecord, dummy, "NHR:DUMMY", Byte),
    VN_FIELD(NewHRRecord, date, "NHR:DATE", Date),
    VN_FIELD(NewHRRecord, time, "NHR:TIME", Time),
    VN_FIELD(NewHRRecord, mailType, "NHR:MAILTYPE", Byte),
    VN_FIELD(NewHRRecord, recipType, "NHR:RECIPTYPE", String),
    VN_FIELD(NewHRRecord, impDate, "NHR:IMPDATE", Date),
    VN_FIELD(NewHRRecord, impTime, "NHR:IMPTIME", Time),
};
// NewHR is the only file of this group with a memo. Its FileDesc holds the address of kNhrMemo,
// which therefore needs static storage like the table that points to it.
constexpr MemoDesc kNhrMemo{"NHR:MSGTEXT", 64000};
// Unique on the pair: the same message number may appear under different NHR:INTERNAL values, but
// each pair only once. For example, (1,40) and (2,40) both fit, while a second (1,40) conflicts.
constexpr KeyComponent kNhrMsgKey[] = {asc(kNhrFields, "NHR:INTERNAL"), asc(kNhrFields, "NHR:MSGNUMBER")};
constexpr KeyDesc kNhrKeys[] = {{"NHR:MSGKEY", true, kNhrMsgKey}};

// --- 19 temporary carbon copies ---------------------------------------------
constexpr FieldDesc kCctFields[] = {
    VN_FIELD(CCTempRecord, mailId, "CCT:MAILID", ULong),
    VN_FIELD(CCTempRecord, rName, "CCT:R_NAME", String),
    VN_FIELD(CCTempRecord, rCisAdress, "CCT:R_CISADRESS", String),
    VN_FIELD(CCTempRecord, recipType, "CCT:RECIPTYPE", String),
};
// Unique on mail, recipient type and name together. The same person can appear twice on one mail
// under two different CCT:RECIPTYPE values, but only once per type.
constexpr KeyComponent kCctIdKey[] = {asc(kCctFields, "CCT:MAILID"), asc(kCctFields, "CCT:RECIPTYPE"),
                                      asc(kCctFields, "CCT:R_NAME")};
constexpr KeyDesc kCctKeys[] = {{"CCT:IDKEY", true, kCctIdKey}};

// --- 24 TempID -------------------------------------------------------------
constexpr FieldDesc kTidFields[] = {
    VN_FIELD(TempIDRecord, idString, "TID:IDSTRING", String),
    VN_FIELD(TempIDRecord, msgNumber, "TID:MSGNUMBER", ULong),
};
// The key holds only the message number and is unique, so each message number carries a single
// TID:IDSTRING. The ID string itself is in no key.
constexpr KeyComponent kTidIdKey[] = {asc(kTidFields, "TID:MSGNUMBER")};
constexpr KeyDesc kTidKeys[] = {{"TID:IDKEY", true, kTidIdKey}};

// --- 32 Search -------------------------------------------------------------
constexpr FieldDesc kSeaFields[] = {
    VN_FIELD(SearchRecord, sort, "SEA:SORT", ULong),
    VN_FIELD(SearchRecord, id, "SEA:ID", ULong),
};
// Both search keys are marked unique, so each sort position and each identifier appears once in a
// result. A row can be reached by its place in the order or by the identifier it refers to.
constexpr KeyComponent kSeaSortKey[] = {asc(kSeaFields, "SEA:SORT")};
constexpr KeyComponent kSeaIdKey[] = {asc(kSeaFields, "SEA:ID")};
constexpr KeyDesc kSeaKeys[] = {{"SEA:SortKey", true, kSeaSortKey}, {"SEA:IdKey", true, kSeaIdKey}};

// Each record struct of this group must pass coversRecord against its field table, or the build
// stops.
static_assert(coversRecord<NewHRRecord>(kNhrFields));
static_assert(coversRecord<CCTempRecord>(kCctFields));
static_assert(coversRecord<TempIDRecord>(kTidFields));
static_assert(coversRecord<SearchRecord>(kSeaFields));

// All four files live in the temporary directory. NewHR is the only one with both a memo and a
// password (kPassword12); the other three set neither.
constexpr FileDesc kFiles[] = {
    {.number = file::kNewHR,
     .label = "NewHR",
     .prefix = "NHR",
     .dir = DirClass::Temp,
     .datContainer = false,
     .fields = kNhrFields,
     .memo = &kNhrMemo,
     .keys = kNhrKeys,
     .password = kPassword12,
     .recordSize = sizeof(NewHRRecord)},
    {.number = file::kCCTemp,
     .label = "CCTemp",
     .prefix = "CCT",
     .dir = DirClass::Temp,
     .datContainer = false,
     .fields = kCctFields,
     .memo = nullptr,
     .keys = kCctKeys,
     .password = {},
     .recordSize = sizeof(CCTempRecord)},
    {.number = file::kTempID,
     .label = "TempID",
     .prefix = "TID",
     .dir = DirClass::Temp,
     .datContainer = false,
     .fields = kTidFields,
     .memo = nullptr,
     .keys = kTidKeys,
     .password = {},
     .recordSize = sizeof(TempIDRecord)},
    {.number = file::kSearch,
     .label = "Search",
     .prefix = "SEA",
     .dir = DirClass::Temp,
     .datContainer = false,
     .fields = kSeaFields,
     .memo = nullptr,
     .keys = kSeaKeys,
     .password = {},
     .recordSize = sizeof(SearchRecord)},
};

}  // namespace

// The span covers the static kFiles array, whose element addresses allFiles() keeps, so the array
// must keep static storage.
std::span<const FileDesc> tempFiles() {
  return kFiles;
}

}  // namespace vn::store::schema_detail
