// The record-file schema: which numbers name files, where each file lies and
// what it is called, the encrypted files, and the inner consistency of every
// descriptor with its record struct. Key order and duplicate handling are the
// engine's tests.

#include "store/schema/schema.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>
#include <tuple>

#include "store/schema/control_block.h"
#include "store/schema/records.h"

namespace vn::store {
namespace {

// Numbers below 1, above 48, and in the gaps 14 to 16 and 36 to 38 name no file. For these,
// findFile returns null and recordFileName returns an empty string, whatever the paths.
TEST(Schema, NumbersThatNameNoFile) {
  const Paths paths{"/data", "/db", "/tmp/vn", "/wi", "F1"};
  for (int n : {-1, 0, 14, 15, 16, 36, 37, 38, 49, 100, 999, 1000}) {
    SCOPED_TRACE(n);
    EXPECT_EQ(findFile(n), nullptr);
    EXPECT_EQ(recordFileName(n, paths, "/some/caller/path"), "");
  }
}

// The expected set is 1 to 48 without the two gaps, 42 numbers. allFiles must list each of them
// once in strictly rising order, and findFile must return the same descriptor pointer for each.
TEST(Schema, EveryFileNumberIsDeclaredOnceInOrder) {
  std::set<int> expected;
  for (int n = 1; n <= 48; ++n)
    if (n != 14 && n != 15 && n != 16 && n != 36 && n != 37 && n != 38) expected.insert(n);
  std::set<int> seen;
  int last = 0;
  for (const FileDesc* d : allFiles()) {
    EXPECT_GT(d->number, last) << "allFiles() must be in ascending file-number order";
    last = d->number;
    seen.insert(d->number);
    EXPECT_EQ(findFile(d->number), d);
  }
  EXPECT_EQ(seen, expected);
}

// Every file number falls into one directory class; numbers in none of the four sets are
// CallerPath. The dat set marks files stored as .DAT rather than .TPS, and foreign must be true
// exactly for CallerPath files.
TEST(Schema, DirectoryClassAndContainerOfEveryFile) {
  const std::set<int> config{2, 8, 18, 26, 27, 30, 34, 35, 41, 42, 43};
  const std::set<int> temp{10, 19, 24, 32};
  const std::set<int> database{1, 3, 4, 5, 6, 7, 9, 13, 17, 22, 23, 25};
  const std::set<int> wordIndex{28, 29, 33, 39};
  const std::set<int> dat{22, 28, 33};
  for (const FileDesc* d : allFiles()) {
    SCOPED_TRACE(d->number);
    const int n = d->number;
    // The four sets share no number, so the order of these checks does not change the result.
    const DirClass want = config.count(n)      ? DirClass::Config
                          : temp.count(n)      ? DirClass::Temp
                          : database.count(n)  ? DirClass::Database
                          : wordIndex.count(n) ? DirClass::WordIndex
                                               : DirClass::CallerPath;
    EXPECT_EQ(d->dir, want);
    EXPECT_EQ(d->datContainer, dat.count(n) == 1);
    EXPECT_EQ(d->foreign, want == DirClass::CallerPath);
  }
}

// Config files go under the first path plus CFG. Temp files go straight into the temp path.
// Database and word-index files go under their own directory plus the database name. The name is
// IDX, the three-digit number, and TPS or DAT. CallerPath files such as 12 and 44 take the
// caller's path unchanged.
TEST(Schema, FileNamesFollowTheDirectoryOfTheirClass) {
  const Paths paths{"/data", "/data/db", "/tmp/vn", "/idx", "F12"};
  const std::tuple<int, std::string> cases[] = {
      {2, "/data/CFG/IDX002.TPS"},    {8, "/data/CFG/IDX008.TPS"},     {30, "/data/CFG/IDX030.TPS"},
      {43, "/data/CFG/IDX043.TPS"},   {10, "/tmp/vn/IDX010.TPS"},      {32, "/tmp/vn/IDX032.TPS"},
      {1, "/data/db/F12/IDX001.TPS"}, {13, "/data/db/F12/IDX013.TPS"}, {22, "/data/db/F12/IDX022.DAT"},
      {29, "/idx/F12/IDX029.TPS"},    {39, "/idx/F12/IDX039.TPS"},     {28, "/idx/F12/IDX028.DAT"},
      {33, "/idx/F12/IDX033.DAT"},    {12, "/home/u/mail/inbox.mbx"},  {44, "/home/u/mail/inbox.mbx"},
  };
  for (const auto& [n, want] : cases) {
    SCOPED_TRACE(n);
    EXPECT_EQ(recordFileName(n, paths, "/home/u/mail/inbox.mbx"), want);
  }
}

// With the database and word-index directories the same, both files land in one folder and the
// names differ only in number and extension.
TEST(Schema, RefAndMasterIndexOfOneDatabaseDifferInExtension) {
  const Paths paths{"/data", "/data", "/tmp", "/data", "F3"};
  const std::string ref = recordFileName(file::kRef, paths);
  const std::string masIdx = recordFileName(file::kMasIdx, paths);
  EXPECT_EQ(ref, "/data/F3/IDX022.DAT");
  EXPECT_EQ(masIdx, "/data/F3/IDX029.TPS");
}

// Default Paths holds no directories, so every class yields an empty name.
TEST(Schema, FileNameIsEmptyWhenItsDirectoryIsUnknown) {
  const Paths none{};
  for (int n : {2, 10, 3, 22, 29}) EXPECT_EQ(recordFileName(n, none), "") << n;
  // A database file needs the current database's directory name as well.
  const Paths noDatabase{"/data", "/db", "/tmp", "/idx", ""};
  // With the database name empty, database and word-index files yield an empty name, while the
  // config file still resolves.
  EXPECT_EQ(recordFileName(file::kMsgNmbr, noDatabase), "");
  EXPECT_EQ(recordFileName(file::kWordList, noDatabase), "");
  EXPECT_EQ(recordFileName(file::kForums, noDatabase), "/data/CFG/IDX002.TPS");
}

// Forums and Mail share one seven-character password. Control, NewHR and Neo share a
// twelve-character password of two words.
TEST(Schema, OwnerPasswordsOfTheEncryptedFiles) {
  const FileDesc& forums = *findFile(file::kForums);
  const FileDesc& mail = *findFile(file::kMail);
  EXPECT_EQ(forums.password.size(), 7u);
  EXPECT_EQ(mail.password, forums.password);

  const FileDesc& control = *findFile(file::kControl);
  const std::string_view pw = control.password;
  ASSERT_EQ(pw.size(), 12u);
  // The blank must be neither the first nor the last character, and only one blank may appear.
  const auto blank = pw.find(' ');
  ASSERT_NE(blank, std::string_view::npos);
  EXPECT_GT(blank, 0u) << "two words: the blank stands between them";
  EXPECT_LT(blank, pw.size() - 1);
  EXPECT_EQ(pw.find(' ', blank + 1), std::string_view::npos);
  EXPECT_EQ(findFile(file::kNewHR)->password, pw);
  EXPECT_EQ(findFile(file::kNeo)->password, pw);

  // Exactly five file numbers carry a non-empty password; every other descriptor's password is
  // empty.
  for (const FileDesc* d : allFiles()) {
    const bool encrypted =
        d->number == 2 || d->number == 13 || d->number == 8 || d->number == 10 || d->number == 43;
    EXPECT_EQ(!d->password.empty(), encrypted) << d->number;
  }
}

// Every descriptor the engine opens must describe its struct exactly: names
// carry the file's prefix, types have their fixed widths, fields ascend
// without overlap inside the record, and keys name plain fields by index.
TEST(Schema, EveryDescriptorIsConsistent) {
  for (const FileDesc* d : allFiles()) {
    SCOPED_TRACE(std::string(d->label));
    // Foreign files are only named by the caller's path, so they must carry no fields, keys or
    // memo, and the remaining checks skip them.
    if (d->foreign) {
      EXPECT_TRUE(d->fields.empty());
      EXPECT_TRUE(d->keys.empty());
      EXPECT_EQ(d->memo, nullptr);
      continue;
    }
    ASSERT_FALSE(d->prefix.empty());
    ASSERT_FALSE(d->fields.empty());
    // Every field, memo and key name must begin with the prefix and a colon, for example MSG: for
    // prefix MSG.
    const std::string pfx = std::string(d->prefix) + ":";
    std::set<std::string_view> names;
    std::size_t end = 0;
    for (const FieldDesc& f : d->fields) {
      SCOPED_TRACE(std::string(f.name));
      EXPECT_EQ(f.name.substr(0, pfx.size()), pfx);
      EXPECT_TRUE(names.insert(f.name).second) << "field declared twice";
      EXPECT_GE(f.count, 1);
      // Numeric and date types have fixed widths of 1 or 4 bytes; only strings choose their width.
      switch (f.type) {
        case FieldType::Byte:
          EXPECT_EQ(f.width, 1);
          break;
        case FieldType::Long:
        case FieldType::ULong:
        case FieldType::Date:
        case FieldType::Time:
          EXPECT_EQ(f.width, 4);
          break;
        case FieldType::String:
          EXPECT_GE(f.width, 1);
          break;
      }
      // end is the first byte after the previous field, computed as width times count. For
      // example, a Byte field with count 257 at offset 0 ends at 257, so the next offset must be
      // at least 257. Gaps are allowed; overlap and backward order are not.
      EXPECT_GE(f.offset, end) << "fields out of order or overlapping";
      end = f.offset + std::size_t{f.width} * f.count;
      // The lookup by name must return this field's own position in the array, computed by pointer
      // difference.
      EXPECT_EQ(d->fieldIndex(f.name), &f - d->fields.data());
    }
    // The last field must end inside the declared record size.
    EXPECT_LE(end, d->recordSize);
    if (d->memo) {
      EXPECT_EQ(d->memo->name.substr(0, pfx.size()), pfx);
      // Every memo in the schema declares 64000 bytes.
      EXPECT_EQ(d->memo->maxBytes, 64000u);
    }
    for (const KeyDesc& k : d->keys) {
      SCOPED_TRACE(std::string(k.name));
      EXPECT_EQ(k.name.substr(0, pfx.size()), pfx);
      EXPECT_EQ(d->keyIndex(k.name), &k - d->keys.data());
      ASSERT_FALSE(k.components.empty());
      for (const KeyComponent& c : k.components) {
        // Key components must index a real field, and that field must hold a single value, not an
        // array.
        ASSERT_LT(c.field, d->fields.size());
        EXPECT_EQ(d->fields[c.field].count, 1) << "an array cannot be a key component";
      }
    }
  }
}

// The key constants of the record structs are the indexes of the keys as
// the system names them, and each struct is its file's record.
template <class Record>
void expectKey(int key, std::string_view name) {
  // Finds the descriptor bound to the record type. Its recordSize must equal the struct's size,
  // and the named key must sit at the index the struct's constant gives. The two -1 cases use
  // names no descriptor has, so they check that a missing name gives -1.
  const FileDesc& d = fileDesc<Record>();
  EXPECT_EQ(d.recordSize, sizeof(Record)) << d.label;
  EXPECT_EQ(d.keyIndex(name), key) << name;
}

TEST(Schema, KeyConstantsOfTheRecordStructs) {
  // Key names are written exactly as the descriptors spell them, mixed case included, for example
  // MSG:Threadkey and NHR:MSGKEY.
  expectKey<CodesRecord>(CodesRecord::kClassKey, "COD:ClassKey");
  expectKey<ForumsRecord>(ForumsRecord::kForumKey, "FOR:ForumKey");
  expectKey<ForumsRecord>(ForumsRecord::kAlphaKey, "FOR:AlphaKey");
  expectKey<ForumsRecord>(ForumsRecord::kDirKey, "FOR:DirKey");
  expectKey<ForumsRecord>(ForumsRecord::kTypeKey, "FOR:TypeKey");
  expectKey<MsgNmbrRecord>(MsgNmbrRecord::kIdKey, "MSG:IdKey");
  expectKey<MsgNmbrRecord>(MsgNmbrRecord::kThreadKey, "MSG:Threadkey");
  expectKey<MsgNmbrRecord>(MsgNmbrRecord::kSecKey, "MSG:SECkey");
  expectKey<MsgNmbrRecord>(MsgNmbrRecord::kFromKey, "MSG:FromKey");
  expectKey<MsgNmbrRecord>(MsgNmbrRecord::kToKey, "MSG:ToKey");
  expectKey<MsgNmbrRecord>(MsgNmbrRecord::kDateKey, "MSG:DateKey");
  expectKey<MsgNmbrRecord>(MsgNmbrRecord::kStatusKey, "MSG:StatusKey");
  expectKey<MsgTextRecord>(MsgTextRecord::kIdKey, "TXT:IdKey");
  expectKey<MsgTextRecord>(MsgTextRecord::kDateKey, "TXT:DateKey");
  expectKey<PersonRecord>(PersonRecord::kPersonKey, "PER:PersonKey");
  expectKey<PersonRecord>(PersonRecord::kStringKey, "PER:StringKey");
  expectKey<PersonRecord>(PersonRecord::kAddressKey, "PER:AddressKey");
  expectKey<PersonRecord>(PersonRecord::kNameKey, "PER:NameKey");
  expectKey<SectionsRecord>(SectionsRecord::kSysIdKey, "SEC:SysIdKey");
  expectKey<SectionsRecord>(SectionsRecord::kSectionKey, "SEC:SectionKey");
  expectKey<SectionsRecord>(SectionsRecord::kDescKey, "SEC:DescKey");
  expectKey<ThreadsRecord>(ThreadsRecord::kThreadKey, "THR:ThreadKey");
  expectKey<ThreadsRecord>(ThreadsRecord::kSecKey, "THR:SecKey");
  expectKey<ThreadsRecord>(ThreadsRecord::kAlphaKey, "THR:AlphaKey");
  expectKey<ThreadsRecord>(ThreadsRecord::kStatusKey, "THR:StatusKey");
  expectKey<ControlRecord>(ControlRecord::kIdKey, "CTL:IdKey");
  expectKey<SIndexRecord>(SIndexRecord::kIdKey, "SIN:IdKey");
  expectKey<SIndexRecord>(SIndexRecord::kMsgKey, "SIN:MsgKey");
  expectKey<NewHRRecord>(NewHRRecord::kMsgKey, "NHR:MSGKEY");
  expectKey<MailRecord>(MailRecord::kIdKey, "MAI:IdKey");
  expectKey<MailRecord>(MailRecord::kDateKey, "MAI:DateKey");
  expectKey<MailRecord>(MailRecord::kPairKey, "MAI:PairKey");
  expectKey<MailRecord>(MailRecord::kFromKey, "MAI:FromKey");
  expectKey<MailRecord>(MailRecord::kToKey, "MAI:ToKey");
  expectKey<MailRecord>(MailRecord::kSubjectKey, "MAI:SubjectKey");
  expectKey<MailRecord>(MailRecord::kStatusKey, "MAI:StatusKey");
  expectKey<CCRRecord>(CCRRecord::kIdKey, "CCR:IdKey");
  expectKey<ImportRegRecord>(ImportRegRecord::kIdKey, "IMP:IDKEY");
  expectKey<CCTempRecord>(CCTempRecord::kIdKey, "CCT:IDKEY");
  expectKey<RefRecord>(-1, "REF:none");
  expectKey<PLINKRecord>(PLINKRecord::kStringKey, "PLI:StringKey");
  expectKey<PLINKRecord>(PLINKRecord::kPersonKey, "PLI:PersonKey");
  expectKey<TempIDRecord>(TempIDRecord::kIdKey, "TID:IDKEY");
  expectKey<MsgStringRecord>(MsgStringRecord::kIdStringKey, "MST:IDStringKey");
  expectKey<MsgStringRecord>(MsgStringRecord::kIdKey, "MST:IDKey");
  expectKey<TasksRecord>(TasksRecord::kIdKey, "TAS:IdKey");
  expectKey<FileListRecord>(FileListRecord::kIdKey, "FLI:IDKEY");
  expectKey<WordListRecord>(WordListRecord::kByWordId, "WOR:by_WordId");
  expectKey<WordListRecord>(WordListRecord::kByTheWord, "WOR:by_theWord");
  expectKey<WordListRecord>(WordListRecord::kByWordCount, "WOR:by_WordCount");
  expectKey<MasIdxRecord>(MasIdxRecord::kBySysId, "MAS:by_SysID");
  expectKey<MasIdxRecord>(MasIdxRecord::kByWordId, "MAS:by_WordId");
  expectKey<StopWordsRecord>(StopWordsRecord::kByTheWord, "STO:BY_THEWORD");
  expectKey<SearchRecord>(SearchRecord::kSortKey, "SEA:SortKey");
  expectKey<SearchRecord>(SearchRecord::kIdKey, "SEA:IdKey");
  expectKey<PurgeListRecord>(-1, "PUR:none");
  expectKey<BatchRecord>(BatchRecord::kIdKey, "BAT:IDKEY");
  expectKey<BatchRecord>(BatchRecord::kTypeKey, "BAT:TYPEKEY");
  expectKey<TaskItemsRecord>(TaskItemsRecord::kTaskKey, "TIM:TaskKey");
  expectKey<TaskItemsRecord>(TaskItemsRecord::kBatchKey, "TIM:BatchKey");
  expectKey<WordDelimRecord>(WordDelimRecord::kBySetName, "WD:BY_SETNAME");
  expectKey<TaskLogRecord>(TaskLogRecord::kIdKey, "TLO:IdKey");
  expectKey<TaskLogRecord>(TaskLogRecord::kByTask, "TLO:ByTask");
  expectKey<TaskLogItemsRecord>(TaskLogItemsRecord::kIdKey, "TLI:IdKey");
  expectKey<NeoRecord>(NeoRecord::kIdKey, "NEO:IdKey");
}

// The keys whose direction or uniqueness the browse and the import rely on,
// written as "component,-descending component".
TEST(Schema, KeysWhoseOrderOrUniquenessMatters) {
  // Each case gives the file, key name, uniqueness and expected components.
  const std::tuple<int, std::string_view, bool, std::string> cases[] = {
      {file::kMsgNmbr, "MSG:IdKey", true, "-MSG:MSGNUMBER"},
      {file::kMsgNmbr, "MSG:Threadkey", false, "MSG:THREADALPHA,MSG:THREADNUMBER,MSG:MSGNUMBER"},
      {file::kMsgNmbr, "MSG:FromKey", false, "MSG:FROMALPHA,MSG:FROMID,-MSG:MSGNUMBER"},
      {file::kMsgNmbr, "MSG:DateKey", false, "-MSG:DATE,-MSG:MSGNUMBER"},
      {file::kMail, "MAI:PairKey", false, "MAI:PAIRALPHA,MAI:PAIRID,-MAI:DATE,-MAI:TIME,-MAI:MAILID"},
      {file::kPerson, "PER:StringKey", true, "PER:PERSONSTRING"},
      {file::kPLINK, "PLI:StringKey", true, "PLI:PERSONSTRING"},
      {file::kSIndex, "SIN:IdKey", true, "SIN:ID,-SIN:MSGNUMBER"},
      {file::kCCR, "CCR:IdKey", true, "CCR:MAILID,CCR:RECIPTYPE,CCR:R_NAME"},
      {file::kNewHR, "NHR:MSGKEY", true, "NHR:INTERNAL,NHR:MSGNUMBER"},
      {file::kForums, "FOR:AlphaKey", true, "FOR:DESCRIPTION"},
      {file::kFileList, "FLI:IDKEY", true, "FLI:ID,FLI:FILESPEC"},
      {file::kTaskItems, "TIM:BatchKey", false, "TIM:BatchID"},
  };
  // The loop rebuilds the component string from the descriptor, joining field names with commas
  // and putting a minus before descending ones. For example, the message date key yields
  // -MSG:DATE,-MSG:MSGNUMBER.
  for (const auto& [number, name, unique, components] : cases) {
    SCOPED_TRACE(std::string(name));
    const FileDesc& d = *findFile(number);
    const int k = d.keyIndex(name);
    ASSERT_GE(k, 0);
    EXPECT_EQ(d.keys[k].unique, unique);
    std::string got;
    for (const KeyComponent& c : d.keys[k].components) {
      if (!got.empty()) got += ',';
      if (c.descending) got += '-';
      got += d.fields[c.field].name;
    }
    EXPECT_EQ(got, components);
  }
  // The word list's count key is rebuilt on request only; every other key is
  // kept up to date by the engine.
  for (const FileDesc* d : allFiles())
    for (const KeyDesc& k : d->keys) EXPECT_EQ(k.deferred, k.name == "WOR:by_WordCount") << k.name;
}

TEST(Schema, FieldWidthsAndArrays) {
  // Each case gives the file, field name, type, width and count. For example, REF:ALTADDRESS is
  // ten strings of 60 bytes, 600 bytes in all, and CTL:CTLGROUP is 257 single bytes.
  const std::tuple<int, std::string_view, FieldType, int, int> cases[] = {
      {file::kMsgNmbr, "MSG:THREADALPHA", FieldType::String, 10, 1},
      {file::kPerson, "PER:PERSONSTRING", FieldType::String, 100, 1},
      {file::kThreads, "THR:BETA", FieldType::String, 90, 1},
      {file::kRef, "REF:ALTADDRESS", FieldType::String, 60, 10},
      {file::kForums, "FOR:ALTADDRESS", FieldType::String, 60, 10},
      {file::kControl, "CTL:CTLGROUP", FieldType::Byte, 1, 257},
      {file::kTasks, "TAS:Days", FieldType::Byte, 1, 7},
      {file::kTasks, "TAS:MonthDays", FieldType::Byte, 1, 5},
      {file::kBatch, "BAT:IMPPATH", FieldType::String, 254, 1},
      {file::kNewHR, "NHR:S_NAME", FieldType::String, 60, 1},
      {file::kWordList, "WOR:WORDID", FieldType::Long, 4, 1},
      {file::kMail, "MAI:TIME", FieldType::Time, 4, 1},
  };
  for (const auto& [number, name, type, width, count] : cases) {
    SCOPED_TRACE(std::string(name));
    const FileDesc& d = *findFile(number);
    const int i = d.fieldIndex(name);
    ASSERT_GE(i, 0);
    EXPECT_EQ(d.fields[i].type, type);
    EXPECT_EQ(d.fields[i].width, width);
    EXPECT_EQ(d.fields[i].count, count);
  }
  // Both files with memos carry their memo under their own prefix.
  EXPECT_EQ(findFile(file::kMsgText)->memo->name, "TXT:MsgText");
  EXPECT_EQ(findFile(file::kNewHR)->memo->name, "NHR:MSGTEXT");
}

// The stated record lengths are the sums of the field widths (the structs
// themselves may carry alignment padding, which never reaches a file).
TEST(Schema, RecordLengthsOfTheTaskFiles) {
  const std::tuple<int, std::size_t> cases[] = {
      {file::kTasks, 96}, {file::kTaskItems, 13}, {file::kTaskLog, 25}, {file::kTaskLogItems, 29}};
  // Sums width times count over all fields; for example, the Tasks fields must add up to 96 bytes.
  for (const auto& [number, length] : cases) {
    std::size_t sum = 0;
    for (const FieldDesc& f : findFile(number)->fields) sum += std::size_t{f.width} * f.count;
    EXPECT_EQ(sum, length) << number;
  }
}

// setHeading keeps at most 100 characters: 10 in alpha and up to 90 in beta. It drops trailing
// blanks, and heading() joins the two parts back. The 120-character input keeps 10 plus 90 and
// reads back as 100 characters. "Printer drivers for Linux" is cut after its tenth character,
// mid-word. A blank inside alpha is kept, as "Ends on a " shows.
TEST(Schema, ThreadHeadingIsSplitIntoAlphaAndBeta) {
  const std::string longHeading(120, 'x');
  const std::tuple<std::string, std::string, std::string, std::string> cases[] = {
      {"", "", "", ""},
      {"Short", "Short", "", "Short"},
      {"Exactly10!", "Exactly10!", "", "Exactly10!"},
      {"Printer drivers for Linux", "Printer dr", "ivers for Linux", "Printer drivers for Linux"},
      {"Ends on a blank  ", "Ends on a ", "blank", "Ends on a blank"},
      {longHeading, std::string(10, 'x'), std::string(90, 'x'), std::string(100, 'x')},
  };
  for (const auto& [in, alpha, beta, heading] : cases) {
    SCOPED_TRACE(in);
    ThreadsRecord t;
    t.setHeading(in);
    EXPECT_EQ(t.alpha, alpha);
    EXPECT_EQ(t.beta, beta);
    EXPECT_EQ(t.heading(), heading);
  }
  // A blank in the tenth place stays inside the heading.
  ThreadsRecord t;
  // Here the tenth character is a blank. alpha.str() reads back without it, yet heading() keeps it
  // between the two parts.
  t.setHeading("Ten chars and more");
  EXPECT_EQ(t.alpha.str(), "Ten chars");
  EXPECT_EQ(t.heading(), "Ten chars and more");
}

// For settings 0 to 99, a non-negative place is the byte offset of a four-byte value. Each place
// must end inside kBlockSize and lie at least four bytes from every other place, and exactly 16
// settings have one. The others, such as 17, give -1.
TEST(ControlBlock, GeneralSettingPlacesFitTheBlockWithoutOverlap) {
  std::set<int> places;
  for (int setting = 0; setting < 100; ++setting) {
    const int place = control::generalSettingPlace(setting);
    if (place < 0) continue;
    EXPECT_LE(place + 4, static_cast<int>(ControlRecord::kBlockSize)) << setting;
    for (int p : places) EXPECT_GE(std::abs(p - place), 4) << setting;
    places.insert(place);
  }
  EXPECT_EQ(places.size(), 16u);
  EXPECT_EQ(control::generalSettingPlace(19), 156);
  EXPECT_EQ(control::generalSettingPlace(66), 200);
  EXPECT_EQ(control::generalSettingPlace(17), -1);
}

// setValueAt stores four bytes, low byte first: 0x01020304 at offset 12 puts 0x04 at 12 and 0x01
// at 15. Offset 253 is the last one accepted, since 253 + 4 = 257, the length of the group. Any
// offset from 254 on is refused.
TEST(ControlBlock, ValuesAreLittleEndianAndStayInsideTheBlock) {
  ControlRecord r;
  EXPECT_EQ(control::valueAt(r, 0), 0) << "a fresh block holds zeros";
  ASSERT_TRUE(control::setValueAt(r, 12, 0x01020304));
  EXPECT_EQ(r.ctlGroup[12], 0x04);
  EXPECT_EQ(r.ctlGroup[15], 0x01);
  EXPECT_EQ(control::valueAt(r, 12), 0x01020304);
  ASSERT_TRUE(control::setValueAt(r, 253, -2));
  EXPECT_EQ(control::valueAt(r, 253), -2);
  EXPECT_FALSE(control::setValueAt(r, 254, 7));
  EXPECT_FALSE(control::setValueAt(r, 100000, 7));
  // Reading past the last valid offset gives 0.
  EXPECT_EQ(control::valueAt(r, 254), 0);
  EXPECT_EQ(control::valueAt(r, 253), -2) << "a refused write leaves the block unchanged";
}

// tempDir and databaseRoot each hold up to 100 characters in separate areas of one record. A
// longer value is refused, not cut, and the old value stays. importDir takes up to 254 characters.
TEST(ControlBlock, PathsOfRecordsFourAndTwenty) {
  ControlRecord r;
  EXPECT_EQ(control::tempDir(r), "") << "an all-zero block reads as no path";
  EXPECT_EQ(control::importDir(r), "");

  ASSERT_TRUE(control::setTempDir(r, "/home/u/.local/share/varnolt/TEMP"));
  ASSERT_TRUE(control::setDatabaseRoot(r, "/srv/archive"));
  EXPECT_EQ(control::tempDir(r), "/home/u/.local/share/varnolt/TEMP");
  EXPECT_EQ(control::databaseRoot(r), "/srv/archive");

  const std::string full(100, 'p');
  ASSERT_TRUE(control::setDatabaseRoot(r, full));
  EXPECT_EQ(control::databaseRoot(r), full);
  EXPECT_EQ(control::tempDir(r), "/home/u/.local/share/varnolt/TEMP") << "the two paths do not overlap";
  EXPECT_FALSE(control::setTempDir(r, std::string(101, 'q'))) << "a path is never cut";
  EXPECT_EQ(control::tempDir(r), "/home/u/.local/share/varnolt/TEMP");

  ControlRecord imp;
  const std::string dir254(254, 'd');
  ASSERT_TRUE(control::setImportDir(imp, dir254));
  EXPECT_EQ(control::importDir(imp), dir254);
  EXPECT_FALSE(control::setImportDir(imp, std::string(255, 'd')));
}

}  // namespace
}  // namespace vn::store
