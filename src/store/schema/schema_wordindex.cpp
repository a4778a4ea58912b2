// Descriptors of the word-index files: per database (28, 29, 33, 39, below
// the word-index root) and the shared ignore-word list (30, configuration
// directory).

#include "store/schema/records.h"
#include "store/schema/schema_fields.h"

namespace vn::store::schema_detail {
namespace {

// --- 28 WordList (fixed-record container) -----------------------------------
constexpr FieldDesc kWorFields[] = {
    VN_FIELD(WordListRecord, wordId, "WOR:WORDID", Long),
    VN_FIELD(WordListRecord, theWord, "WOR:THEWORD", String),
    VN_FIELD(WordListRecord, wordCount, "WOR:WORDCOUNT", Long),
};
// WOR:by_WordId and WOR:by_theWord are both unique, so an identifier and a word each map to one
// record. WOR:by_WordCount is not unique, since many words may share a count.
constexpr KeyComponent kWorByWordId[] = {asc(kWorFields, "WOR:WORDID")};
constexpr KeyComponent kWorByTheWord[] = {asc(kWorFields, "WOR:THEWORD")};
constexpr KeyComponent kWorByWordCount[] = {asc(kWorFields, "WOR:WORDCOUNT")};
// The third key is written with designated initializers because it is the only key here that sets
// deferred. The other keys leave that member at its default.
constexpr KeyDesc kWorKeys[] = {
    {"WOR:by_WordId", true, kWorByWordId},
    {"WOR:by_theWord", true, kWorByTheWord},
    {.name = "WOR:by_WordCount", .unique = false, .components = kWorByWordCount, .deferred = true},
};

// --- 29 MasIdx -------------------------------------------------------------
constexpr FieldDesc kMasFields[] = {
    VN_FIELD(MasIdxRecord, sysId, "MAS:SYSID", ULong),
    VN_FIELD(MasIdxRecord, wordId, "MAS:WORDID", ULong),
};
// MAS:by_SysID is unique on the pair, so a word is recorded at most once per MAS:SYSID.
// MAS:by_WordId is not unique and lists every SYSID that holds one word.
constexpr KeyComponent kMasBySysId[] = {asc(kMasFields, "MAS:SYSID"), asc(kMasFields, "MAS:WORDID")};
constexpr KeyComponent kMasByWordId[] = {asc(kMasFields, "MAS:WORDID")};
constexpr KeyDesc kMasKeys[] = {{"MAS:by_SysID", true, kMasBySysId}, {"MAS:by_WordId", false, kMasByWordId}};

// --- 30 ignore-word list ---------------------------------------------------
constexpr FieldDesc kStoFields[] = {
    VN_FIELD(StopWordsRecord, theWord, "STO:THEWORD", String),
};
// Marked unique, so an ignore word is stored once. A repeated STO:THEWORD conflicts.
constexpr KeyComponent kStoByTheWord[] = {asc(kStoFields, "STO:THEWORD")};
constexpr KeyDesc kStoKeys[] = {{"STO:BY_THEWORD", true, kStoByTheWord}};

// --- 33 purge list (fixed-record container, no keys) -------------------------
constexpr FieldDesc kPurFields[] = {
    VN_FIELD(PurgeListRecord, sysId, "PUR:SYSID", Long),
    VN_FIELD(PurgeListRecord, wordId, "PUR:WORDID", Long),
};

// --- 39 character-definition sets ------------------------------------------
constexpr FieldDesc kWdFields[] = {
    VN_FIELD(WordDelimRecord, setName, "WD:SETNAME", String),
    VN_FIELD(WordDelimRecord, id, "WD:ID", Byte),
    VN_FIELD(WordDelimRecord, startWord, "WD:STARTWORD", Byte),
    VN_FIELD(WordDelimRecord, inWord, "WD:INWORD", Byte),
    VN_FIELD(WordDelimRecord, endWord, "WD:ENDWORD", Byte),
};
// Unique on set name and then id, so each WD:ID occurs once within a set. The same id may repeat
// across sets, for example ("A",1) and ("B",1).
constexpr KeyComponent kWdBySetName[] = {asc(kWdFields, "WD:SETNAME"), asc(kWdFields, "WD:ID")};
constexpr KeyDesc kWdKeys[] = {{"WD:BY_SETNAME", true, kWdBySetName}};

// PurgeList, which has no keys, is checked here as well: each record struct must pass coversRecord
// against its field table.
static_assert(coversRecord<WordListRecord>(kWorFields));
static_assert(coversRecord<MasIdxRecord>(kMasFields));
static_assert(coversRecord<StopWordsRecord>(kStoFields));
static_assert(coversRecord<PurgeListRecord>(kPurFields));
static_assert(coversRecord<WordDelimRecord>(kWdFields));

// StopWords is kept in the configuration directory and the others in the word-index directory.
// Only WordList and PurgeList are fixed-record containers, and PurgeList has an empty key list.
constexpr FileDesc kFiles[] = {
    {.number = file::kWordList,
     .label = "WordList",
     .prefix = "WOR",
     .dir = DirClass::WordIndex,
     .datContainer = true,
     .fields = kWorFields,
     .memo = nullptr,
     .keys = kWorKeys,
     .password = {},
     .recordSize = sizeof(WordListRecord)},
    {.number = file::kMasIdx,
     .label = "MasIdx",
     .prefix = "MAS",
     .dir = DirClass::WordIndex,
     .datContainer = false,
     .fields = kMasFields,
     .memo = nullptr,
     .keys = kMasKeys,
     .password = {},
     .recordSize = sizeof(MasIdxRecord)},
    {.number = file::kStopWords,
     .label = "StopWords",
     .prefix = "STO",
     .dir = DirClass::Config,
     .datContainer = false,
     .fields = kStoFields,
     .memo = nullptr,
     .keys = kStoKeys,
     .password = {},
     .recordSize = sizeof(StopWordsRecord)},
    {.number = file::kPurgeList,
     .label = "PurgeList",
     .prefix = "PUR",
     .dir = DirClass::WordIndex,
     .datContainer = true,
     .fields = kPurFields,
     .memo = nullptr,
     .keys = {},
     .password = {},
     .recordSize = sizeof(PurgeListRecord)},
    {.number = file::kWordDelim,
     .label = "WordDelim",
     .prefix = "WD",
     .dir = DirClass::WordIndex,
     .datContainer = false,
     .fields = kWdFields,
     .memo = nullptr,
     .keys = kWdKeys,
     .password = {},
     .recordSize = sizeof(WordDelimRecord)},
};

}  // namespace

// Returns a span over the static array, whose element addresses allFiles() keeps after merging and
// sorting by number.
std::span<const FileDesc> wordIndexFiles() {
  return kFiles;
}

}  // namespace vn::store::schema_detail
