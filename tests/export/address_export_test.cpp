// The address export run: input checks, the date and topic filters alone
// and together, existing files (refused, replaced, appended), the dBase
// table kept whole across slices and an abort, and read failures.

#include "export/address_export.h"

#include <gtest/gtest.h>

#include "base/date_serial.h"
#include "export/address_dbf.h"
#include "support/memory_address_source.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::exporting {
namespace {

using test::readFile;

// Message entries are {from, to, date}: 100 goes from Ann to John, 101 from Bob to Ann, 102 from
// John to person 4. dateSerial takes the day first, so jan, feb and mar are the 10th of each
// month, and feb is day 41 of 2000.
struct AddressExportTest : ::testing::Test {
  test::MemoryAddressSource source;
  test::RecordingChannel user;
  test::TempDir dir;
  const int32_t jan = dateSerial(10, 1, 2000), feb = dateSerial(10, 2, 2000), mar = dateSerial(10, 3, 2000);

  AddressExportTest() {
    source.persons = {{1, "Ann", "Lee", "ann@example.org"},
                      {2, "John", "Smith", "12345,678"},
                      {3, "Bob", "Ray", "bob@example.org"},
                      {4, "No", "Address", ""}};
    source.messages = {{100, {1, 2, jan}}, {101, {3, 1, feb}}, {102, {2, 4, mar}}};
    source.topicLinks = {{900, {100, 777}}};  // 777: a message purged since
  }
  // Names an output file in the temporary directory. Every other option keeps its default.
  AddressExportOptions options(AddressFormat f, const std::string& name = "out.txt") {
    AddressExportOptions o;
    o.format = f;
    o.fileName = name;
    o.directory = dir.path();
    return o;
  }
  // Builds a fresh export over the shared source and channel, and runs it to its end state in one
  // call.
  AddressExport::State run(const AddressExportOptions& o) {
    AddressExport e(source, user, o);
    return e.run();
  }
};

// Person 4 has an empty address, so it is skipped and not written. John's CompuServe id keeps its
// comma in TAPCIS, while Internet addresses get the INTERNET: prefix.
TEST_F(AddressExportTest, WritesEveryPersonWithAnAddress) {
  AddressExport e(source, user, options(AddressFormat::Tapcis));
  EXPECT_EQ(e.run(), AddressExport::State::Done) << user.dump();
  EXPECT_EQ(readFile(dir / "out.txt"),
            "Ann Lee INTERNET:ann@example.org|\r\nJohn Smith 12345,678|\r\nBob Ray INTERNET:bob@example.org|\r\n");
  EXPECT_EQ(e.written(), 3u);
  EXPECT_EQ(e.skipped(), 1u);
  EXPECT_TRUE(user.saw(" Address export", "3 addresses written to file."));
}

struct FilterCase {
  const char* what;
  bool date, topic;
  int32_t fromDay, toDay;  // days of the year 2000 (February 10 is day 41)
  std::string expected;
};

class AddressFilterTest : public AddressExportTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(AddressFilterTest, KeepsThePersonsTheFiltersFind) {
  const FilterCase& c = GetParam();
  AddressExportOptions o = options(AddressFormat::Generic);
  o.dateFilter = c.date;
  // February only (41 to 41) finds message 101, so Bob and Ann. From day 41 with an open end also
  // finds 102, adding John; person 4 is found too but has no address.
  o.from = dateSerial(c.fromDay, 1, 2000);
  o.to = c.toDay ? dateSerial(c.toDay, 1, 2000) : 0;
  o.topicFilter = c.topic;
  o.topicId = 900;
  EXPECT_EQ(run(o), AddressExport::State::Done) << c.what << user.dump();
  EXPECT_EQ(readFile(dir / "out.txt"), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Filters, AddressFilterTest,
    ::testing::Values(
        FilterCase{"February only", true, false, 41, 41, "\"Ann Lee\" ann@example.org\r\n\"Bob Ray\" bob@example.org\r\n"},
        FilterCase{"from February, open end", true, false, 41, 0,
                   "\"Ann Lee\" ann@example.org\r\n\"John Smith\" 12345.678@compuserve.com\r\n"
                   "\"Bob Ray\" bob@example.org\r\n"},
        FilterCase{"topic: message 100 (Ann to John)", false, true, 0, 0,
                   "\"Ann Lee\" ann@example.org\r\n\"John Smith\" 12345.678@compuserve.com\r\n"},
        // Bob wrote in February but never on the topic; John is on the topic
        // but not in February: only Ann is found by both.
        FilterCase{"both", true, true, 41, 41, "\"Ann Lee\" ann@example.org\r\n"}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

// A date range in 1990 matches no message. The run ends Empty with a warning, and the Replace
// setting never touches the existing file.
TEST_F(AddressExportTest, FiltersThatFindNobodyLeaveTheFileAlone) {
  test::writeFile(dir / "out.txt", "old");
  AddressExportOptions o = options(AddressFormat::Eudora);
  o.existing = ExistingFile::Replace;
  o.dateFilter = true;
  o.from = dateSerial(1, 1, 1990);
  o.to = dateSerial(1, 1, 1991);
  EXPECT_EQ(run(o), AddressExport::State::Empty);
  EXPECT_TRUE(user.saw(" Warning!", "No addresses passed filter."));
  EXPECT_EQ(readFile(dir / "out.txt"), "old");
}

TEST_F(AddressExportTest, InputChecks) {
  struct Check {
    AddressExportOptions o;
    const char* caption;
    const char* text;
  };
  AddressExportOptions path = options(AddressFormat::Eudora, "sub/out.txt");
  AddressExportOptions noTopic = options(AddressFormat::Eudora);
  noTopic.topicFilter = true;
  AddressExportOptions noFrom = options(AddressFormat::Eudora);
  noFrom.dateFilter = true;
  test::writeFile(dir / "taken.txt", "keep");
  AddressExportOptions taken = options(AddressFormat::Eudora, "taken.txt");
  for (const Check& c : {Check{path, "Filename error", "Do not include the path, just the filename!"},
                         Check{noTopic, "Selection error", "No topic selected!"},
                         Check{noFrom, "Date range filter error",
                               "A valid From-date must be entered to apply a date range filter."},
                         Check{taken, "Filename error", "exists already"}}) {
    user.entries.clear();
    EXPECT_EQ(run(c.o), AddressExport::State::Failed);
    ASSERT_EQ(user.entries.size(), 1u) << user.dump();
    EXPECT_EQ(user.entries[0].caption, c.caption);
    EXPECT_NE(user.entries[0].text.find(c.text), std::string::npos) << user.entries[0].text;
  }
  EXPECT_EQ(readFile(dir / "taken.txt"), "keep");
}

// A CSV file holds a header and three lines, so 4 newlines. Appending adds three lines without a
// second header, making 7. Replace starts over at 4.
TEST_F(AddressExportTest, AppendAddsToTextAndCsvFilesWithoutASecondHeader) {
  AddressExportOptions o = options(AddressFormat::Csv, "book.csv");
  ASSERT_EQ(run(o), AddressExport::State::Done);
  o.existing = ExistingFile::Append;
  ASSERT_EQ(run(o), AddressExport::State::Done);
  const std::string csv = readFile(dir / "book.csv");
  EXPECT_EQ(csv.find("First Name,"), 0u);
  EXPECT_EQ(csv.find("First Name,", 1), std::string::npos);
  EXPECT_EQ(std::count(csv.begin(), csv.end(), '\n'), 7);
  o.existing = ExistingFile::Replace;
  ASSERT_EQ(run(o), AddressExport::State::Done);
  const std::string replaced = readFile(dir / "book.csv");
  EXPECT_EQ(std::count(replaced.begin(), replaced.end(), '\n'), 4);
}

// Reads the records of a dBase table the way any dBase reader does: from
// the header's lengths and count.
std::vector<std::string> dbfIds(const std::string& file) {
  // Reads the record count from header bytes 4 to 7, little-endian, then the header length from
  // bytes 8 and 9 and the record length from bytes 10 and 11. Each record's first byte is the
  // deletion flag, so the id is the 8 bytes after it with leading blanks removed. A record that
  // would run past the end of the file stops the read.
  std::vector<std::string> ids;
  if (file.size() < 32) return ids;
  const auto u = [&](std::size_t i) { return static_cast<unsigned char>(file[i]); };
  const uint32_t n = u(4) | u(5) << 8 | u(6) << 16 | u(7) << 24;
  const std::size_t header = u(8) | u(9) << 8, rec = u(10) | u(11) << 8;
  for (uint32_t i = 0; i < n; ++i) {
    const std::size_t at = header + i * rec;
    if (at + rec > file.size()) break;
    std::string id = file.substr(at + 1, 8);
    id.erase(0, id.find_first_not_of(' '));
    ids.push_back(id);
  }
  return ids;
}

// The file is the header, then three records, then one trailing 0x1A byte. After the append the
// header counts six records and there is still only one trailing byte.
TEST_F(AddressExportTest, DbfTableStaysWholeAcrossAppendAndAbort) {
  AddressExportOptions o = options(AddressFormat::DBase, "Address.Dbf");
  ASSERT_EQ(run(o), AddressExport::State::Done) << user.dump();
  std::string file = readFile(dir / "Address.Dbf");
  EXPECT_EQ(dbfIds(file), (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(file.size(), kAddressDbfHeaderSize + 3 * kAddressDbfRecordSize + 1);
  EXPECT_EQ(file.back(), '\x1A');

  o.existing = ExistingFile::Append;
  ASSERT_EQ(run(o), AddressExport::State::Done) << user.dump();
  file = readFile(dir / "Address.Dbf");
  EXPECT_EQ(dbfIds(file).size(), 6u);
  EXPECT_EQ(file.size(), kAddressDbfHeaderSize + 6 * kAddressDbfRecordSize + 1);

  // A large run stopped after its first slice leaves a table of that slice.
  source.persons.clear();
  // 450 persons is more than one step's worth. After start, one step and abort, the header's count
  // and the file size match exactly kPersonsPerStep records.
  for (uint32_t i = 1; i <= 450; ++i) source.persons.push_back({i, "P", std::to_string(i), "p@x.y"});
  o.existing = ExistingFile::Replace;
  AddressExport e(source, user, o);
  ASSERT_TRUE(e.start());
  e.step();
  e.abort();
  EXPECT_EQ(e.state(), AddressExport::State::Aborted);
  EXPECT_TRUE(user.saw(" Warning", "Address export aborted."));
  file = readFile(dir / "Address.Dbf");
  EXPECT_EQ(dbfIds(file).size(), AddressExport::kPersonsPerStep);
  EXPECT_EQ(file.size(), kAddressDbfHeaderSize + AddressExport::kPersonsPerStep * kAddressDbfRecordSize + 1);

  // Appending to a file that is no address table is refused and leaves it.
  test::writeFile(dir / "other.dbf", std::string(200, 'x'));
  AddressExportOptions bad = options(AddressFormat::DBase, "other.dbf");
  bad.existing = ExistingFile::Append;
  EXPECT_EQ(run(bad), AddressExport::State::Failed);
  EXPECT_EQ(readFile(dir / "other.dbf"), std::string(200, 'x'));
}

TEST_F(AddressExportTest, ReadFailureStopsWithItsCause) {
  // Reading the first person fails, and the run ends Failed with the read-error message.
  source.failPersonsAt = 0;
  EXPECT_EQ(run(options(AddressFormat::Tapcis)), AddressExport::State::Failed);
  EXPECT_TRUE(user.sawText("Record read error!")) << user.dump();
}

}  // namespace
}  // namespace vn::exporting
