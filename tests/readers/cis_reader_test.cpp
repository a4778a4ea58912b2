// CompuServe capture files: header blocks by position, the kind test, the
// GoldenCompass markup, long lines, and the reader over the in-memory context.

#include "readers/cis/cis_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/cis/capture_lines.h"
#include "readers/cis/cis_header.h"
#include "support/memory_context.h"
#include "base/date_serial.h"
#include "support/temp_dir.h"

namespace vn::readers::cis {
namespace {

using Lines = std::vector<std::string_view>;

// --- "Sb:" parent numbers ----------------------------------------------------------------

struct ParentCase {
  const char* text;  // "Sb:" text from position 5
  uint32_t msgNumber;
  uint32_t parent;
  const char* subject;
};

class SubjectParentTest : public ::testing::TestWithParam<ParentCase> {};

TEST_P(SubjectParentTest, SplitsParentAndSubject) {
  const ParentCase& c = GetParam();
  const SubjectParent sp = SplitSubjectParent(c.text, c.msgNumber);
  EXPECT_EQ(sp.parent, c.parent) << c.text;
  EXPECT_EQ(sp.subject, c.subject) << c.text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SubjectParentTest,
    ::testing::Values(ParentCase{"#120-Re: drivers", 123, 120, "Re: drivers"},
                      ParentCase{"#120 Re: drivers", 123, 120, "Re: drivers"},
                      ParentCase{"120-Re: drivers", 123, 120, "Re: drivers"},
                      // parent above the message, or more than 30,000 below it: whole text
                      ParentCase{"#124-Re: drivers", 123, 0, "124-Re: drivers"},
                      ParentCase{"#90000-Old thread", 123480, 0, "90000-Old thread"},
                      ParentCase{"#93480-Edge", 123480, 93480, "Edge"},
                      ParentCase{"#93479-Edge", 123480, 0, "93479-Edge"},
                      // parent 0, no digits, a run that does not end in reach
                      ParentCase{"#0-Zero", 123, 0, "0-Zero"}, ParentCase{"#Hash only", 123, 0, "Hash only"},
                      ParentCase{"#1234567890-Long", 123, 0, "1234567890-Long"},
                      ParentCase{"Plain subject", 123, 0, "Plain subject"}, ParentCase{"", 123, 0, ""}));

// --- sections --------------------------------------------------------------------------

struct SectionCase {
  const char* text;
  uint32_t number;
  const char* name;
};

class SectionTest : public ::testing::TestWithParam<SectionCase> {};

TEST_P(SectionTest, NumberAndName) {
  uint32_t number = 99;
  std::string name;
  ParseSection(GetParam().text, number, name);
  EXPECT_EQ(number, GetParam().number) << GetParam().text;
  EXPECT_EQ(name, GetParam().name) << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, SectionTest,
    ::testing::Values(SectionCase{"S3/Hardware ", 3, "Hardware"},
                      SectionCase{"(X) S12/Software Tools", 12, "Software Tools"},
                      SectionCase{"S/No number", 0, "No number"}, SectionCase{"General", 0, "General"},
                      // only the first 30 characters count
                      SectionCase{"S1/A section name that is far too long", 1, "A section name that is far"},
                      SectionCase{"", 0, ""}));

// --- dates ---------------------------------------------------------------------------

struct DateLineCase {
  CisFormat format;
  const char* line;
  int day, month, year;  // 0: no date
  int h, m, s;           // -1: no time
};

class DateLineTest : public ::testing::TestWithParam<DateLineCase> {};

TEST_P(DateLineTest, ReadsDateAndTime) {
  const DateLineCase& c = GetParam();
  const DateTime dt = ParseForumDateLine(c.format, c.line);
  EXPECT_EQ(dt.date, c.day == 0 ? 0 : dateSerial(c.day, c.month, c.year)) << c.line;
  EXPECT_EQ(dt.time, c.h < 0 ? 0 : timeSerial(c.h, c.m, c.s)) << c.line;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DateLineTest,
    ::testing::Values(DateLineCase{CisFormat::OzCis, " 12-Mar-95  14:22:05", 12, 3, 1995, 14, 22, 5},
                      DateLineCase{CisFormat::OzCis, " 3-Apr-95  9:15:30", 3, 4, 1995, 9, 15, 30},
                      DateLineCase{CisFormat::OzCis, " 3-Apr-05  9:15", 3, 4, 2005, 9, 15, 0},
                      DateLineCase{CisFormat::Tapcis5, "12-mar-95 14:22", 12, 3, 1995, 14, 22, 0},
                      // position 2 blank: no date; no time within five places: time 0
                      DateLineCase{CisFormat::OzCis, "  12-Mar-95 14:22", 0, 0, 0, -1, 0, 0},
                      DateLineCase{CisFormat::OzCis, " 12-Mar-95       14:22", 12, 3, 1995, -1, 0, 0},
                      DateLineCase{CisFormat::OzCis, " 1", 0, 0, 0, -1, 0, 0}));

// --- forum headers -------------------------------------------------------------------

TEST(CisForumHeader, OzCisNamesForumSectionAndParent) {
  const Lines lines{"#: 123 S3/Hardware (CIS:IBMPRO)",
                    " 12-Mar-95  14:22",
                    "Sb: #120-Re: drivers",
                    "Fm: John Smith 12345.678",
                    "To: Jane Doe [76543,210] (X)",
                    "",
                    "Body"};
  const CisHeader h = ParseForumHeader(CisFormat::OzCis, lines);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.msgNumber, 123u);
  EXPECT_EQ(h.forum, "IBMPRO");
  EXPECT_EQ(h.sectionNumber, 3u);
  EXPECT_EQ(h.sectionName, "Hardware");
  EXPECT_EQ(h.refNumber, 120u);
  EXPECT_EQ(h.fields.heading.view(), "Re: drivers");
  EXPECT_EQ(h.fields.sAddress.view(), "12345,678");
  EXPECT_EQ(h.fields.sName.view(), "John Smith");
  EXPECT_EQ(h.fields.rAddress.view(), "76543,210");
  EXPECT_EQ(h.fields.rName.view(), "Jane Doe");
  EXPECT_EQ(h.bodyLine, 6u);
}

TEST(CisForumHeader, Tapcis5DropsEndMarksAndTakesNoForumName) {
  const Lines lines{"#: 123 S1/General Help (old)@b", "12-MAR-95 14:22:05", "Sb: #120-Re: drivers@b",
                    "Fm: John Smith 12345,678@b", "To: Jane Doe 76543,210@b"};
  const CisHeader h = ParseForumHeader(CisFormat::Tapcis5, lines);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.forum, "");
  EXPECT_EQ(h.sectionName, "General Help (old)");
  EXPECT_EQ(h.refNumber, 120u);
  EXPECT_EQ(h.fields.heading.view(), "Re: drivers");
  EXPECT_EQ(h.fields.rAddress.view(), "76543,210");
  EXPECT_EQ(h.fields.date, dateSerial(12, 3, 1995));
}

TEST(CisForumHeader, OzWin2ParLineGivesParentWithoutRangeTest) {
  const Lines lines{"#: 200345 S2/Modems (CIS:MODEMS)", " 6-May-96  21:40",         "Sb: #200300 Re: connect",
                    "Fm: Dora Dial 72345,678",          "To: Carl Cable 71234,567", "Par: 00100001"};
  const CisHeader h = ParseForumHeader(CisFormat::OzWin2, lines);
  ASSERT_TRUE(h.ok);
  EXPECT_EQ(h.refNumber, 100001u);
  EXPECT_EQ(h.fields.heading.view(), "200300 Re: connect");
  // Other formats do not read line 6.
  EXPECT_EQ(ParseForumHeader(CisFormat::OzWin1, lines).refNumber, 200300u);
}

struct RejectCase {
  const char* why;
  Lines lines;
};

TEST(CisForumHeader, MalformedBlocksAreRejected) {
  const std::vector<RejectCase> cases{
      {"number 0", {"#: 0 S1/A", " 1-Jan-95", "Sb: x", "Fm: a 1,1", "To: b 2,2"}},
      {"number too large", {"#: 9000000 S1/A", " 1-Jan-95", "Sb: x", "Fm: a 1,1", "To: b 2,2"}},
      {"number not numeric", {"#: 12a S1/A", " 1-Jan-95", "Sb: x", "Fm: a 1,1", "To: b 2,2"}},
      {"no blank within 15", {"#: 1234567890123", " 1-Jan-95", "Sb: x", "Fm: a 1,1", "To: b 2,2"}},
      {"no Sb:", {"#: 5 S1/A", " 1-Jan-95", "Re: x", "Fm: a 1,1", "To: b 2,2"}},
      {"no Fm:", {"#: 5 S1/A", " 1-Jan-95", "Sb: x", "From: a 1,1", "To: b 2,2"}},
      {"no To:", {"#: 5 S1/A", " 1-Jan-95", "Sb: x", "Fm: a 1,1"}},
      {"too short", {"#:"}},
  };
  for (const auto& c : cases) EXPECT_FALSE(ParseForumHeader(CisFormat::OzCis, c.lines).ok) << c.why;
}

// --- mail headers --------------------------------------------------------------------

OwnerIdentity Owner() {
  OwnerIdentity o;
  o.mainAddress = "owner@example.com";
  o.altAddresses[0] = "11111,222";
  o.name = "Archive Owner";
  return o;
}

struct MailCase {
  const char* what;
  CisFormat format;
  Lines lines;
  MailType type;
  const char *sAddress, *sName, *rAddress, *rName, *subject;
  std::size_t bodyLine;
};

TEST(CisMailHeader, EachFamilyPutsTheOwnerOnItsSide) {
  const std::vector<MailCase> cases{
      {"Oz received",
       CisFormat::OzCis,
       {"Date:  12-Mar-95 14:22", "From:  John Smith 12345,678", "Subj:  Lunch"},
       MailType::Received,
       "12345,678",
       "John Smith",
       "owner@example.com",
       "Archive Owner",
       "Lunch",
       4},
      {"OzWin II received: body a line later",
       CisFormat::OzWin2,
       {"Date:  12-Mar-95 14:22", "From:  John Smith 12345,678", "Subj:  Lunch"},
       MailType::Received,
       "12345,678",
       "John Smith",
       "owner@example.com",
       "Archive Owner",
       "Lunch",
       5},
      {"Oz sent to an Internet address",
       CisFormat::OzWin1,
       {"Date:  13-Mar-95 09:05", "MgTo:  Jane Doe >INTERNET:Jane@Example.NET", "Subj:  Re: Lunch"},
       MailType::Sent,
       "owner@example.com",
       "Archive Owner",
       "jane@example.net",
       "Jane Doe",
       "Re: Lunch",
       4},
      {"TAPCIS 5.x received",
       CisFormat::Tapcis5,
       {"#: 1 S0/Inbox", "12-MAR-95 09:00", "Sb: Meeting@b", "Fm: John Smith 12345,678@b"},
       MailType::Received,
       "12345,678",
       "John Smith",
       "owner@example.com",
       "Archive Owner",
       "Meeting",
       5},
      {"TAPCIS 5.x /Outbox: receiver on line 5",
       CisFormat::Tapcis5,
       {"#: 2 S0/Outbox", "13-MAR-95 10:30", "Sb: Re: Meeting", "Fm: Somebody 1,1",
        "To: John Smith 12345,678"},
       MailType::Sent,
       "owner@example.com",
       "Archive Owner",
       "12345,678",
       "John Smith",
       "Re: Meeting",
       6},
      {"TAPCIS 6.x leaves the side to owner matching",
       CisFormat::Tapcis6,
       {"#: 1", "    12-Mar-95  14:22:05", "Sb: Lunch", "Fm: John Smith 12345,678",
        "To: Archive Owner 11111,222"},
       MailType::Undecided,
       "12345,678",
       "John Smith",
       "11111,222",
       "Archive Owner",
       "Lunch",
       6},
  };
  const OwnerIdentity owner = Owner();
  for (const auto& c : cases) {
    const CisHeader h = ParseMailHeader(c.format, c.lines, owner);
    ASSERT_TRUE(h.ok) << c.what;
    EXPECT_EQ(h.fields.mailType, c.type) << c.what;
    EXPECT_EQ(h.fields.sAddress.view(), c.sAddress) << c.what;
    EXPECT_EQ(h.fields.sName.view(), c.sName) << c.what;
    EXPECT_EQ(h.fields.rAddress.view(), c.rAddress) << c.what;
    EXPECT_EQ(h.fields.rName.view(), c.rName) << c.what;
    EXPECT_EQ(h.fields.heading.view(), c.subject) << c.what;
    EXPECT_EQ(h.bodyLine, c.bodyLine) << c.what;
    EXPECT_NE(h.fields.date, 0) << c.what;
    EXPECT_NE(h.fields.time, 0) << c.what;
  }
  // Dates and times by position.
  const CisHeader oz = ParseMailHeader(CisFormat::OzCis, cases[0].lines, owner);
  EXPECT_EQ(oz.fields.date, dateSerial(12, 3, 1995));
  EXPECT_EQ(oz.fields.time, timeSerial(14, 22, 0));
  const CisHeader t6 = ParseMailHeader(CisFormat::Tapcis6, cases[5].lines, owner);
  EXPECT_EQ(t6.fields.time, timeSerial(14, 22, 5));
}

TEST(CisMailHeader, MalformedBlocksAreRejected) {
  const OwnerIdentity owner = Owner();
  EXPECT_FALSE(
      ParseMailHeader(CisFormat::OzCis, Lines{"Date:  12-Mar-95 14:22", "Sender:  x", "Subj:  y"}, owner).ok);
  EXPECT_FALSE(
      ParseMailHeader(CisFormat::OzCis, Lines{"Date:  12-Mar-95 14:22", "From:  x 1,1", "Re:  y"}, owner).ok);
  EXPECT_FALSE(
      ParseMailHeader(CisFormat::Tapcis5, Lines{"#: 2 S0/Outbox", "13-MAR-95", "Sb: y", "Fm: x 1,1"}, owner)
          .ok);
  EXPECT_FALSE(
      ParseMailHeader(CisFormat::Autosig, Lines{"#: 1", "    12-Mar-95", "Sb: y", "Fm: x 1,1"}, owner).ok);
}

TEST(CisNavCisHeader, ForumAndMail) {
  const OwnerIdentity owner = Owner();
  const CisHeader forum =
      ParseNavCisHeader(FileKind::Forum,
                        Lines{"Subject:  #345678 Re: Modem init  Msg Number: 345690",
                              "   From:  Dora Dial 72345,678", "     To:  Carl Cable 71234,567",
                              "  Forum:  CIS:MODEMS  Sec: 2-Modems & Comm", "   Date:  8-Jun-96"},
                        owner);
  ASSERT_TRUE(forum.ok);
  EXPECT_EQ(forum.msgNumber, 345690u);
  EXPECT_EQ(forum.refNumber, 345678u);
  EXPECT_EQ(forum.fields.heading.view(), "Re: Modem init");
  EXPECT_EQ(forum.forum, "MODEMS");
  EXPECT_EQ(forum.sectionNumber, 2u);
  EXPECT_EQ(forum.sectionName, "Modems & Comm");
  EXPECT_EQ(forum.fields.date, dateSerial(8, 6, 1996));
  EXPECT_EQ(forum.bodyLine, 6u);

  // A forum message needs a number.
  EXPECT_FALSE(ParseNavCisHeader(FileKind::Forum,
                                 Lines{"Subject:  x", "   From:  a 1,1", "     To:  b 2,2",
                                       "  Forum:  F  Sec: 1-S", "   Date:  8-Jun-96"},
                                 owner)
                   .ok);

  // Mail: the sender's address against the owner's, in any case.
  const CisHeader sent =
      ParseNavCisHeader(FileKind::Mail,
                        Lines{"Subject:  Re: Invoice", "   From:  Me >INTERNET:OWNER@example.com",
                              "     To:  Carl Cable 71234,567", "   Date:  09-Jun-96  10:00"},
                        owner);
  ASSERT_TRUE(sent.ok);
  EXPECT_EQ(sent.fields.mailType, MailType::Sent);
  EXPECT_EQ(sent.fields.sName.view(), "Archive Owner");
  EXPECT_EQ(sent.fields.rAddress.view(), "71234,567");
  EXPECT_EQ(sent.fields.time, timeSerial(10, 0, 0));
  EXPECT_EQ(sent.bodyLine, 5u);
}

// --- kind test -----------------------------------------------------------------------

struct KindCase {
  const char* what;
  CisFormat format;
  bool mailImport;
  Lines lines;
  FileKind kind;
};

TEST(CisKindTest, DecidesFromTheFirstMessage) {
  const std::vector<KindCase> cases{
      {"Oz forum", CisFormat::OzCis, false, {"junk", "#: 1 S1/A", " 1-Jan-95", "Sb: x"}, FileKind::Forum},
      {"Oz mail", CisFormat::OzWin1, false, {"Date:  1-Jan-95 10:00", "MgTo:  x"}, FileKind::Mail},
      {"Oz mail From", CisFormat::OzWin2, false, {"", "Date:  1-Jan-95 10:00", "From:  x"}, FileKind::Mail},
      {"Oz: the first candidate decides",
       CisFormat::OzCis,
       false,
       {"#: 1", "x", "y", "#: 2", "z", "Sb: w"},
       FileKind::None},
      {"Oz without any start line", CisFormat::OzCis, false, {"Date: 12 March", "hello"}, FileKind::None},
      {"TAPCIS forum import", CisFormat::Tapcis5, false, {"", "#: 1"}, FileKind::Forum},
      {"TAPCIS mail-only import", CisFormat::Tapcis6, true, {"#: 1"}, FileKind::Mail},
      {"AUTOSIG without #:", CisFormat::Autosig, false, {"Date:  1-Jan-95", " #: 1"}, FileKind::None},
      {"GoldenCompass #: inside a line", CisFormat::GoldenCompass, false, {"log #: 5 S1/A"}, FileKind::Forum},
      {"NavCIS forum",
       CisFormat::NavCisSave,
       false,
       {"Subject:  a", "   From:  b", "     To:  c", "  Forum:  d"},
       FileKind::Forum},
      {"NavCIS mail after a broken block",
       CisFormat::NavCisSave,
       false,
       {"Subject:  a", "   From:  b", "Subject:  a", "   From:  b", "     To:  c", "   Date:  d"},
       FileKind::Mail},
      {"NavCIS nothing", CisFormat::NavCisSave, false, {"Subject: a"}, FileKind::None},
  };
  for (const auto& c : cases) {
    KindTest test(c.format, c.mailImport);
    for (std::string_view line : c.lines) test.feed(line);
    EXPECT_EQ(test.result(), c.kind) << c.what;
  }
}

// --- GoldenCompass markup and long lines ---------------------------------------------------

struct MarkupCase {
  const char* raw;
  std::vector<std::string> lines;
};

TEST(CisGoldenCompassMarkup, TurnsMarksIntoLines) {
  const std::vector<MarkupCase> cases{
      {"Text@b", {"Text"}},
      {"@lText", {"Text"}},
      {"x@l", {"x"}},
      {"@b", {"@b"}},  // too short to lose the mark
      {"one@b\n@ltwo", {"one", "two"}},
      {"one@b\ntwo\n@lthree\nfour@l", {"one", "two", "three", "four"}},
      {"@b\n@ltext", {"", "", "text"}},
      {"last@b\n", {"last"}},
      {"", {""}},
  };
  std::vector<std::string> out;
  std::size_t count = 0;
  for (const auto& c : cases) {
    SplitGoldenCompassLine(c.raw, out, count);
    EXPECT_EQ(std::vector<std::string>(out.begin(), out.begin() + count), c.lines) << c.raw;
  }
}

TEST(CisCaptureLines, LongLinesComeInPiecesAndCtrlZIsDropped) {
  vn::test::TempDir dir;
  const std::string path = dir / "long.msg";
  const std::string longLine(kMaxLinePiece + 500, 'x');
  vn::test::writeFile(path, "first\r\n" + longLine + "\r\nlast\r\n\x1a");
  CaptureLineSource source;
  ASSERT_TRUE(source.open(path, false));
  std::vector<std::pair<std::string, bool>> got;
  std::string_view line;
  bool continued = false;
  while (source.next(line, continued)) got.emplace_back(std::string(line), continued);
  ASSERT_EQ(got.size(), 4u);
  EXPECT_EQ(got[0], std::make_pair(std::string("first"), false));
  EXPECT_EQ(got[1].first.size(), kMaxLinePiece);
  EXPECT_TRUE(got[1].second);
  EXPECT_EQ(got[2].first.size(), 500u);
  EXPECT_FALSE(got[2].second);
  EXPECT_EQ(got[3], std::make_pair(std::string("last"), false));
  EXPECT_EQ(source.consumed(), source.fileSize());
}

// --- the reader over the in-memory context ---------------------------------------------

struct ReaderRun {
  MemoryReaderContext context;
  explicit ReaderRun(std::string_view format, bool forum = true, bool mail = true) {
    context.importOptions.formatName = format;
    context.importOptions.importForum = forum;
    context.importOptions.importMail = mail;
    context.importOptions.recordsPerStep = 1;
    context.importOptions.targetForumName = "CHOSEN";
    context.ownerIdentity = Owner();
    context.addTarget("Archive Owner", DatabaseKind::Mail);
  }
  std::size_t run(const std::string& path) {
    auto reader = MakeCisReader(context.importOptions.formatName.view());
    EXPECT_NE(reader, nullptr);
    return reader ? RunToEnd(*reader, context, path) : 0;
  }
};

TEST(CisReader, KeepsEveryCharacterOfALongBodyLine) {
  vn::test::TempDir dir;
  const std::string path = dir / "long.msg";
  const std::string longLine = std::string(700, 'a') + std::string(700, 'b');
  vn::test::writeFile(
      path, "#: 7 S1/General (CIS:TEST)\r\n 1-Jan-95 10:00\r\nSb: Long\r\nFm: A 1,1\r\nTo: B 2,2\r\n\r\n" +
                longLine + "\r\nnext\r\n");
  ReaderRun r("OzCIS");
  r.run(path);
  ASSERT_EQ(r.context.messages.size(), 1u);
  EXPECT_EQ(r.context.messages[0].text, longLine + "\r\nnext\r\n");
}

TEST(CisReader, KeepsManyShortLinesUpToTheTextLimit) {
  vn::test::TempDir dir;
  const std::string path = dir / "lines.msg";
  std::string body;
  for (int i = 0; i < 9'000; ++i) body += "line " + std::to_string(i) + "\r\n";  // about 99,000 bytes
  vn::test::writeFile(
      path,
      "#: 7 S1/General (CIS:TEST)\r\n 1-Jan-95 10:00\r\nSb: Long\r\nFm: A 1,1\r\nTo: B 2,2\r\n\r\n" + body);
  ReaderRun r("OzCIS");
  r.run(path);
  ASSERT_EQ(r.context.messages.size(), 1u);
  // Cut only by the archive's limit on a message text (the last line cut
  // short ends in CR LF within the limit).
  const std::string& text = r.context.messages[0].text;
  EXPECT_GE(text.size(), 63'990u);
  EXPECT_LE(text.size(), 64'000u);
  EXPECT_TRUE(text.compare(0, 63'990, body, 0, 63'990) == 0);
}

TEST(CisReader, GoldenCompassFilesIntoTheChosenForum) {
  ReaderRun r("GoldenCompass");
  r.run(std::string(VN_TEST_DATA) + "/readers/cis/golden_compass.msg");
  ASSERT_EQ(r.context.messages.size(), 2u) << r.context.skipped;
  const auto& reply = r.context.messages[1];
  EXPECT_EQ(reply.record.forDescription.view(), "CHOSEN");
  EXPECT_EQ(reply.record.msgNumber, 5001u);
  EXPECT_EQ(reply.record.refNumber, 5000u);
  EXPECT_EQ(reply.record.heading.view(), "Zip tools");
  EXPECT_EQ(reply.record.sName.view(), "Cleo Code");
  EXPECT_EQ(
      reply.text,
      "First line of the body\r\nsecond line\r\nthird line\r\nfourth line\r\nA line ending in the mark\r\n");
  EXPECT_EQ(r.context.messages[0].text, "Which zip tool do you use?\r\n");
}

TEST(CisReader, ReportsAFileOfNeitherKind) {
  ReaderRun r("OzCIS");
  const std::string path = std::string(VN_TEST_DATA) + "/readers/cis/not_capture.txt";
  EXPECT_EQ(r.run(path), 1u);
  ASSERT_EQ(r.context.channel.shown.size(), 1u);
  EXPECT_EQ(r.context.channel.shown[0],
            "Warning!: " + path + "\r\nNot a Forum message or mail file!\r\nMessages will not be imported!");
  EXPECT_TRUE(r.context.messages.empty());

  ReaderRun missing("AUTOSIG");
  missing.run("/nonexistent/file.ato");
  ASSERT_EQ(missing.context.channel.shown.size(), 1u);
  EXPECT_NE(missing.context.channel.shown[0].find("cannot be opened"), std::string::npos);
}

TEST(CisReader, MessagesOfAKindNotImportedAreSkipped) {
  ReaderRun r("OzCIS", /*forum=*/false, /*mail=*/true);
  r.run(std::string(VN_TEST_DATA) + "/readers/cis/ozcis_forum.msg");
  EXPECT_TRUE(r.context.messages.empty());
  EXPECT_EQ(r.context.skipped, 6u);
}

TEST(CisReader, SplitsItsWorkIntoStepsOfAboutTwoAndAHalfThousandLines) {
  vn::test::TempDir dir;
  const std::string path = dir / "many.msg";
  std::string file;
  for (int n = 1; n <= 1000; ++n)
    file += "#: " + std::to_string(n) +
            " S1/A\r\n 1-Jan-95 10:00\r\nSb: s\r\nFm: a 1,1\r\nTo: b 2,2\r\n\r\nbody\r\n";
  vn::test::writeFile(path, file);
  ReaderRun r("AUTOSIG");
  const std::size_t calls = r.run(path);
  EXPECT_EQ(r.context.messages.size(), 1000u);
  // 7,000 lines: a first call for the kind test, then three of about 2,500 lines.
  EXPECT_EQ(calls, 4u);
  // No message is split between calls: each has its body.
  for (const auto& m : r.context.messages) ASSERT_EQ(m.text, "body\r\n");
}

}  // namespace
}  // namespace vn::readers::cis
