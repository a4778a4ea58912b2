// One person in every address-book format: names, the two kinds of
// address, the "Name Unknown" pair, the DOS code page of TAPCIS, and the
// dBase III record layout read back field by field.

#include "export/address_format.h"

#include <gtest/gtest.h>

#include "export/address_dbf.h"

namespace vn::exporting {
namespace {

const AddressPerson kCis{251000, "John", "Smith", "12345,678"};
const AddressPerson kNet{251001, "Ann", "Lee", "ann@example.org"};
const AddressPerson kUnknown{251002, "Name", "Unknown", "who@example.org"};
const AddressPerson kLastOnly{251003, "", "Miller", "76543,21"};
const AddressPerson kFirstOnly{251004, "Cher", "", "cher@example.org"};

struct RecordCase {
  AddressFormat format;
  const AddressPerson* person;
  std::string expected;
};

class AddressRecordTest : public ::testing::TestWithParam<RecordCase> {};

TEST_P(AddressRecordTest, WritesTheEntry) {
  const RecordCase& c = GetParam();
  EXPECT_EQ(addressRecord(c.format, *c.person), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, AddressRecordTest,
    ::testing::Values(
        // TAPCIS: identifier unchanged, Internet addresses prefixed
        RecordCase{AddressFormat::Tapcis, &kCis, "John Smith 12345,678|\r\n"},
        RecordCase{AddressFormat::Tapcis, &kNet, "Ann Lee INTERNET:ann@example.org|\r\n"},
        RecordCase{AddressFormat::Tapcis, &kUnknown, "Unknown INTERNET:who@example.org|\r\n"},
        RecordCase{AddressFormat::Tapcis, &kLastOnly, "Miller 76543,21|\r\n"},
        // Eudora: identifiers in Internet form; the name only when both parts are real
        RecordCase{AddressFormat::Eudora, &kCis, "alias \"John Smith\" 12345.678@compuserve.com\r\n"},
        RecordCase{AddressFormat::Eudora, &kUnknown, "alias who@example.org\r\n"},
        RecordCase{AddressFormat::Eudora, &kLastOnly, "alias Miller 76543.21@compuserve.com\r\n"},
        RecordCase{AddressFormat::Eudora, &kFirstOnly, "alias cher@example.org\r\n"},
        RecordCase{AddressFormat::Generic, &kNet, "\"Ann Lee\" ann@example.org\r\n"},
        // OzWin II: length-prefixed name and address, record = name + address + 4
        RecordCase{AddressFormat::OzWin, &kNet, std::string("\x07" "Ann Lee" "\x18" "INTERNET:ann@example.org\r\n")},
        RecordCase{AddressFormat::OzWin, &kCis, std::string("\x0A" "John Smith" "\x09" "12345,678\r\n")},
        // today's formats
        RecordCase{AddressFormat::Csv, &kCis, "John,Smith,John Smith,12345.678@compuserve.com\r\n"},
        RecordCase{AddressFormat::Csv, &kUnknown, ",,,who@example.org\r\n"},
        RecordCase{AddressFormat::VCard, &kUnknown,
                   "BEGIN:VCARD\r\nVERSION:3.0\r\nN:;;;;\r\nFN:who@example.org\r\n"
                   "EMAIL;TYPE=INTERNET:who@example.org\r\nEND:VCARD\r\n"}));

TEST(AddressFormatTest, TapcisLinesGoToTheDosCodePage) {
  const AddressPerson p{1, "J\xFCrgen", "M\xFCller \x80", "a@b.c"};  // ü, €
  EXPECT_EQ(addressRecord(AddressFormat::Tapcis, p), "J\x81rgen M\x81ller E INTERNET:a@b.c|\r\n");
  // the other formats keep Windows-1252 (Eudora) or write UTF-8 (CSV)
  EXPECT_EQ(addressRecord(AddressFormat::Eudora, p), "alias \"J\xFCrgen M\xFCller \x80\" a@b.c\r\n");
  EXPECT_EQ(addressRecord(AddressFormat::Csv, p),
            "J\xC3\xBCrgen,M\xC3\xBCller \xE2\x82\xAC,J\xC3\xBCrgen M\xC3\xBCller \xE2\x82\xAC,a@b.c\r\n");
}

TEST(AddressFormatTest, CsvAndVCardEscapeTheirSeparators) {
  const AddressPerson p{1, "Smith, Jr.", "O\"Neil;", "x@y.z"};
  EXPECT_EQ(addressRecord(AddressFormat::Csv, p),
            "\"Smith, Jr.\",\"O\"\"Neil;\",\"Smith, Jr. O\"\"Neil;\",x@y.z\r\n");
  const std::string card = addressRecord(AddressFormat::VCard, p);
  EXPECT_NE(card.find("N:O\"Neil\\;;Smith\\, Jr.;;;\r\n"), std::string::npos) << card;
  // long lines fold after 75 octets
  const AddressPerson longName{2, std::string(25, 'a'), std::string(25, 'b'), std::string(70, 'c') + "@d.e"};
  const std::string folded = addressRecord(AddressFormat::VCard, longName);
  EXPECT_NE(folded.find("\r\n c"), std::string::npos) << folded;
  for (std::size_t at = 0, next; (next = folded.find("\r\n", at)) != std::string::npos; at = next + 2)
    EXPECT_LE(next - at, 75u);
}

TEST(AddressFormatTest, CompuServeIdentifiersAreDigitsWithOneComma) {
  EXPECT_TRUE(isCompuServeId("12345,678"));
  for (const char* not_id : {"12345678", "123,45,6", ",123", "123,", "12a45,678", "a@b,c", ""})
    EXPECT_FALSE(isCompuServeId(not_id)) << not_id;
  EXPECT_EQ(internetAddress("123,45,6"), "123,45,6");  // not an identifier: unchanged
}

TEST(AddressFormatTest, FormatListsFollowTheDatabaseKind) {
  auto names = [](uint8_t kind) {
    std::string s;
    for (const auto& f : addressFormatsFor(kind)) s += std::string(f.name) + "|";
    return s;
  };
  EXPECT_EQ(names(1), "OzWin II|TAPCIS|vCard 3.0|CSV|");
  EXPECT_EQ(names(2), "Eudora|OzWin II|TAPCIS|Generic Mail|dBase III|vCard 3.0|CSV|");
  EXPECT_EQ(names(3), "Unix News|vCard 3.0|CSV|");
  EXPECT_EQ(findAddressFormat(2, "DBASE")->defaultFile, "Address.Dbf");
  EXPECT_EQ(findAddressFormat(1, "OzWin II")->defaultFile, "Address.Ab");
  EXPECT_FALSE(findAddressFormat(1, "eudora"));  // a Mail format only
}

// An independent reading of the dBase III layout: the header's numbers and
// each field at its offset.
TEST(AddressDbfTest, HeaderAndRecordHaveTheTableLayout) {
  const std::string h = addressDbfHeader(3, 61730 + 10957);  // 1 January 2000
  ASSERT_EQ(h.size(), 161u);
  EXPECT_EQ(h[0], 0x03);
  EXPECT_EQ(h[1], 100);  // 2000 - 1900
  EXPECT_EQ(h[2], 1);
  EXPECT_EQ(h[3], 1);
  EXPECT_EQ(static_cast<unsigned char>(h[4]), 3);
  EXPECT_EQ(static_cast<unsigned char>(h[8]) + 256 * static_cast<unsigned char>(h[9]), 161);
  EXPECT_EQ(static_cast<unsigned char>(h[10]), 119);  // 118 bytes of fields and the deletion flag
  EXPECT_EQ(h.substr(32, 8), "PERSONID");
  EXPECT_EQ(h[32 + 11], 'N');
  EXPECT_EQ(h[32 + 16], 8);
  EXPECT_EQ(h.substr(128, 7), "ADDRESS");
  EXPECT_EQ(h[128 + 16], 60);
  EXPECT_EQ(h.back(), 0x0D);

  const std::string r = addressDbfRecord(kUnknown);
  ASSERT_EQ(r.size(), 119u);
  EXPECT_EQ(r.substr(0, 9), "   251002");
  EXPECT_EQ(r.substr(9, 25), std::string(25, ' '));  // "Name" is written blank
  EXPECT_EQ(r.substr(34, 25), std::string(25, ' '));  // and so is "Unknown"
  EXPECT_EQ(r.substr(59, 15), "who@example.org");
  EXPECT_EQ(addressDbfRecord(kCis).substr(59, 24), "12345.678@compuserve.com");
  EXPECT_EQ(addressDbfRecord(AddressPerson{123456789, "a", "b", "c"}).substr(1, 8), "********");

  uint32_t n = 0;
  std::string why;
  EXPECT_TRUE(readAddressDbfHeader(h, &n, &why));
  EXPECT_EQ(n, 3u);
  std::string other = h;
  other[32 + 16] = 9;
  EXPECT_FALSE(readAddressDbfHeader(other, &n, &why));
  EXPECT_FALSE(readAddressDbfHeader("not a table", &n, &why));
}

}  // namespace
}  // namespace vn::exporting
