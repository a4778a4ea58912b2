// The readers of binary mail stores (DBX folders, Pegasus and TheBat) on
// files built byte by byte from their layouts.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "binary_store_writers.h"
#include "mbox_support.h"
#include "readers/binary/binary_readers.h"
#include "base/date_serial.h"
#include "support/temp_dir.h"

namespace vn::test {
namespace {

using readers::MemoryReaderContext;
using namespace binstore;

MemoryReaderContext ReadBytes(std::string_view format, const std::string& bytes) {
  MemoryReaderContext c;
  SetUpMboxContext(c, format);
  TempDir dir;
  const std::string path = dir / "folder";
  writeFile(path, bytes);
  auto reader = readers::binary::MakeBinaryReader(format);
  EXPECT_NE(reader, nullptr) << format;
  if (reader) readers::RunToEnd(*reader, c, path);
  return c;
}

std::vector<std::string> Subjects(const MemoryReaderContext& c) {
  std::vector<std::string> out;
  for (const auto& m : c.messages) out.emplace_back(m.record.heading.view());
  return out;
}

std::string Mail(std::string_view subject, std::string_view body = "Hello there.\r\n") {
  return "From: Ann Smith <ann@example.org>\r\nTo: me@example.com\r\nDate: Tue, 3 Feb 2004 10:20:30 +0100\r\n"
         "Subject: " +
         std::string(subject) + "\r\n\r\n" + std::string(body);
}

// ---- DBX ---------------------------------------------------------------

TEST(DbxReader, MessageOfThreeBlocksIsRebuiltInChainOrder) {
  // 512, 512 and 100 data bytes, with foreign bytes between the blocks.
  std::string text = Mail("Three blocks", "");
  const std::size_t bodyLen = 1124 - text.size();
  std::string body;
  for (char c : {'a', 'b', 'c'}) body.append(bodyLen / 3, c);
  body.append(bodyLen - body.size(), 'd');
  text += body;
  ASSERT_EQ(text.size(), 1124u);
  DbxFile f;
  const auto at = f.add(text, 512, 40);
  ASSERT_EQ(at.size(), 3u);
  const auto c = ReadBytes("Outlook Express 5 Mail", f.bytes);
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_EQ(c.messages[0].text, body + "\r\n");
  EXPECT_EQ(c.messages[0].record.heading.view(), "Three blocks");
  EXPECT_EQ(c.messages[0].record.date, dateSerial(3, 2, 2004));
  EXPECT_EQ(c.messages[0].record.time, timeSerial(10, 20, 30));
  EXPECT_EQ(c.messages[0].record.sCisAdress.view(), "ann@example.org");
  EXPECT_EQ(c.messages[0].record.mailType, 1);
}

TEST(DbxReader, BlockHeaderTests) {
  struct Case {
    const char* name;
    uint32_t firstBody, laterBody;
    int64_t firstSelf;  // -1: its true offset
    std::size_t expected;
  };
  const Case cases[] = {
      {"sound chain", 512, 512, -1, 1},
      {"first block body 511 is not a message start", 511, 512, -1, 0},
      {"later block body 511 is taken", 512, 511, -1, 1},
      {"own offset wrong", 512, 512, 0x10, 0},
  };
  for (const Case& k : cases) {
    std::string file(0x200, '\0');
    const std::string text = Mail("Blocks", std::string(700, 'x'));
    DbxBlock(file, 0x200, std::string_view(text).substr(0, 512), 0x200 + 528, k.firstBody, k.firstSelf);
    DbxBlock(file, 0x200 + 528, std::string_view(text).substr(512), 0, k.laterBody);
    const auto c = ReadBytes("Outlook Express 5 Mail", file);
    EXPECT_EQ(c.messages.size(), k.expected) << k.name;
  }
}

TEST(DbxReader, MailNeedsThreeOfTheFourHeaderKinds) {
  DbxFile f;
  f.add("From: ann@example.org\r\nDate: 3 Feb 2004 10:20:30\r\nSubject: no receiver\r\n\r\nText\r\n");
  f.add("From: ann@example.org\r\nSubject: only two\r\n\r\nText\r\n");
  f.add(
      "From: ann@example.org\r\nNewsgroups: comp.lang.c\r\nDate: 3 Feb 2004 10:20:30\r\nSubject: "
      "news\r\n\r\nx\r\n");
  const auto c = ReadBytes("Outlook Express 5 Mail", f.bytes);
  EXPECT_EQ(Subjects(c), std::vector<std::string>{"no receiver"});
  EXPECT_EQ(c.skipped, 2u);
}

TEST(DbxReader, NewsFolderTakesOnlyNewsgroupMessages) {
  DbxFile f;
  f.add(
      "From: Bob <bob@example.net>\r\nNewsgroups: comp.lang.c\r\nSubject: Pointers\r\n"
      "Date: 3 Feb 2004 10:20:30 GMT\r\nMessage-ID: <p1@example.net>\r\n\r\nA question.\r\n");
  f.add("From: Bob <bob@example.net>\r\nTo: me@example.com\r\nSubject: Private\r\n\r\nA mail.\r\n");
  const auto c = ReadBytes("Outlook Express 5 News", f.bytes);
  ASSERT_EQ(Subjects(c), std::vector<std::string>{"Pointers"});
  EXPECT_EQ(c.messages[0].record.forDescription.view(), "comp.lang.c");
  EXPECT_EQ(c.tempIdOf(c.messages[0].record.msgNumber), "<p1@example.net>");
  EXPECT_EQ(c.messages[0].text, "A question.\r\n");
  EXPECT_EQ(c.skipped, 1u);
}

TEST(DbxReader, MultipartMailKeepsItsTextPart) {
  DbxFile f;
  f.add(
      "From: ann@example.org\r\nTo: me@example.com\r\nSubject: Parts\r\n"
      "Content-Type: multipart/alternative; boundary=\"XX\"\r\n\r\n"
      "--XX\r\nContent-Type: text/plain\r\n\r\nPlain words.\r\n"
      "--XX\r\nContent-Type: text/html\r\n\r\n<p>Html words.</p>\r\n--XX--\r\n");
  const auto c = ReadBytes("Outlook Express 5 Mail", f.bytes);
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_NE(c.messages[0].text.find("Plain words."), std::string::npos) << c.messages[0].text;
  EXPECT_EQ(c.messages[0].text.find("Html words"), std::string::npos) << c.messages[0].text;
}

// A broken chain loses its own message only; the scan goes on with the next.
TEST(DbxReader, BrokenChainIsAbandonedAndTheNextMessageRead) {
  struct Case {
    const char* name;
    int64_t secondNext;  // the second block's next offset (-1: 0x7FFFFFF0, outside the file)
  };
  const Case cases[] = {
      {"points backwards", 0x200},
      {"loops to itself", 0x200 + 528},
      {"points outside the file", -1},
      {"points at no block header", 0x200 + 3 * 528 + 7},
  };
  for (const Case& k : cases) {
    std::string file(0x200, '\0');
    const std::string broken = Mail("Broken", std::string(1200, 'x'));
    const uint32_t b0 = 0x200, b1 = b0 + 528, b2 = b1 + 528;
    DbxBlock(file, b0, std::string_view(broken).substr(0, 512), b1);
    DbxBlock(file, b1, std::string_view(broken).substr(512, 512),
             k.secondNext < 0 ? 0x7FFFFFF0u : static_cast<uint32_t>(k.secondNext));
    DbxBlock(file, b2, std::string_view(broken).substr(1024), 0);
    DbxFile rest;
    rest.bytes = file;
    rest.add(Mail("After the break"));
    const auto c = ReadBytes("Outlook Express 5 Mail", rest.bytes);
    EXPECT_EQ(Subjects(c), std::vector<std::string>{"After the break"}) << k.name;
    EXPECT_EQ(c.skipped, 1u) << k.name;
  }
}

// Two messages whose blocks alternate: both are read, and a later block whose
// data looks like a header is not taken for a message of its own.
TEST(DbxReader, InterleavedChainsAreBothRead) {
  std::string file(0x200, '\0');
  std::string one = Mail("One", std::string(600, 'o'));
  std::string two = Mail("Two", std::string(490, 't'));
  two.replace(512, 16, "Subject: fake\r\n\r");  // the second block of "Two" starts like a header
  const uint32_t b = 0x200;
  DbxBlock(file, b, std::string_view(one).substr(0, 512), b + 2 * 528);
  DbxBlock(file, b + 528, std::string_view(two).substr(0, 512), b + 3 * 528);
  DbxBlock(file, b + 2 * 528, std::string_view(one).substr(512), 0);
  DbxBlock(file, b + 3 * 528, std::string_view(two).substr(512), 0);
  const auto c = ReadBytes("Outlook Express 5 Mail", file);
  EXPECT_EQ(Subjects(c), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(c.skipped, 0u);
}

TEST(DbxReader, LongMessageIsCutAndForeignFilesGiveNothing) {
  DbxFile f;
  std::string big = Mail("Big", "");
  for (int i = 0; i < 3000; ++i)
    big += "A line of text that goes on for a while, number " + std::to_string(i) + "\r\n";
  f.add(big);
  f.add(Mail("Small"));
  auto c = ReadBytes("Outlook Express 5 Mail", f.bytes);
  ASSERT_EQ(Subjects(c), (std::vector<std::string>{"Big", "Small"}));
  EXPECT_LE(c.messages[0].text.size(), 64'000u);
  EXPECT_GT(c.messages[0].text.size(), 60'000u);

  for (const std::string& foreign :
       {std::string(), std::string(5000, '\xFF'), f.bytes.substr(0, 0x200 + 20)}) {
    c = ReadBytes("Outlook Express 5 Mail", foreign);
    EXPECT_TRUE(c.messages.empty());
  }
}

// ---- Pegasus -----------------------------------------------------------

TEST(PegasusReader, MessagesClosedByCtrlZAfterEveryKindOfLineEnd) {
  std::string file = std::string("Folder name\0\0\0\0\x01\x02 junk\r\n", 24);
  file += Mail("First", "Body one\r\nSee ^Z \x1A inside a line.\r\n") + "\x1A";
  file += "From: ann@example.org\nTo: me@example.com\nSubject: Second\n\nBody two\n\x1A";
  file += Mail("Third", "Body three\r") + "\x1A";
  file += "Not a header\r\n\r\nstray text\r\n\x1A";
  file += Mail("Fourth", "a rule ==\r\n==\r\nquoted =3D sign and soft=\r\nbreak\r\n");
  file += std::string("\x1A\0\0\0 \r\n", 7);
  const auto c = ReadBytes("Pegasus", file);
  ASSERT_EQ(Subjects(c), (std::vector<std::string>{"First", "Second", "Third", "Fourth"}));
  EXPECT_EQ(c.messages[0].text, "Body one\r\nSee ^Z \x1A inside a line.\r\n");
  EXPECT_EQ(c.messages[1].text, "Body two\r\n");
  EXPECT_EQ(c.messages[2].text, "Body three\r\n");
  // No transfer encoding is declared: "=3D" and a trailing "=" are text.
  EXPECT_EQ(c.messages[3].text, "a rule ==\r\n==\r\nquoted =3D sign and soft=\r\nbreak\r\n");
  EXPECT_EQ(c.messages[0].record.date, dateSerial(3, 2, 2004));
  EXPECT_EQ(c.skipped, 1u);
}

TEST(PegasusReader, FileWithoutHeaderLineGivesNothing) {
  const auto c = ReadBytes("Pegasus", std::string("binary\0stuff without a single header\r\n\x1A", 41));
  EXPECT_TRUE(c.messages.empty());
  EXPECT_EQ(c.skipped, 1u);  // the file is named once, as not a mail file
}

// ---- TheBat ------------------------------------------------------------

TEST(TheBatReader, MessagesFollowTheirHeaders) {
  const std::string file = TheBatFileHeader() + TheBatMessage(Mail("One", "First body\r\n")) +
                           TheBatMessage(
                               "From: me@example.com\r\nTo: Bob <bob@example.net>\r\nSubject: Two\r\n"
                               "Date: 4 Mar 2005 08:00:00\r\n\r\nSecond body\r\n");
  const auto c = ReadBytes("TheBat", file);
  ASSERT_EQ(Subjects(c), (std::vector<std::string>{"One", "Two"}));
  EXPECT_EQ(c.messages[0].text, "First body\r\n");
  EXPECT_EQ(c.messages[1].record.mailType, 2);
  EXPECT_EQ(c.messages[1].record.rCisAdress.view(), "bob@example.net");
  EXPECT_EQ(c.messages[1].record.date, dateSerial(4, 3, 2005));
}

TEST(TheBatReader, QuotedPrintableIsDecodedOnceAndOnlyWhereDeclared) {
  const std::string qp =
      "From: Ann <ann@example.org>\r\nTo: me@example.com\r\nSubject: Sums=\r\n"
      "Date: 4 Mar 2005 08:00:00\r\nContent-Transfer-Encoding: quoted-printable\r\n\r\n"
      "a =3D41 and soft=\r\nbreak\r\n";
  const std::string file = TheBatFileHeader() + TheBatMessage(qp) + TheBatMessage(Mail("Plain", "x =3D41\r\n"));
  const auto c = ReadBytes("TheBat", file);
  ASSERT_EQ(Subjects(c), (std::vector<std::string>{"Sums=", "Plain"}));
  EXPECT_EQ(c.messages[0].record.date, dateSerial(4, 3, 2005));  // the header after "Sums=" was not swallowed
  EXPECT_EQ(c.messages[0].text, "a =41 and softbreak\r\n");
  EXPECT_EQ(c.messages[1].text, "x =3D41\r\n");
}

TEST(TheBatReader, DamagedFiles) {
  const std::string one = TheBatMessage(Mail("One"));
  const std::string two = TheBatMessage(Mail("Two"));
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> subjects;
    uint32_t skipped;
  };
  const Case cases[] = {
      {"wrong file magic", TheBatFileHeader(0x19790621) + one, {}, 0},
      {"data length past the end",
       TheBatFileHeader() + one + TheBatMessage(Mail("Last", "cut"), 1'000'000),
       {"One", "Last"},
       0},
      {"bad message magic skips to the next record",
       TheBatFileHeader() + one + "garbage!" + two,
       {"One", "Two"},
       0},
      {"broken magic of a header",
       TheBatFileHeader() + one + TheBatMessage(Mail("Lost"), -1, 0x19700922) + two,
       {"One", "Two"},
       0},
      {"no empty line in the data",
       TheBatFileHeader() + TheBatMessage("Subject: none\r\nFrom: a@b.c") + two,
       {"Two"},
       1},
      {"file ends inside a header", TheBatFileHeader() + one + two.substr(0, 30), {"One"}, 0},
  };
  for (const Case& k : cases) {
    const auto c = ReadBytes("TheBat", k.file);
    EXPECT_EQ(Subjects(c), k.subjects) << k.name;
    EXPECT_EQ(c.skipped, k.skipped) << k.name;
  }
}

// The starting inputs of the binary readers' fuzz targets (a byte that picks the
// format of the family, then the file) are read by their own reader, so the
// fuzzing starts from files that reach the chained and compressed paths;
// every other binary reader finishes on them within the text limit.
TEST(BinaryReaders, FuzzSeedsAreReadByTheirOwnReader) {
  const std::vector<std::pair<std::string, std::vector<std::string_view>>> families{
      {"dbx-", {"Outlook Express 5 Mail", "Outlook Express 5 News"}},
      {"pegasus", {"Pegasus"}},
      {"thebat", {"TheBat"}},
      {"aol-", {"AOL", "CompuServe 2000"}}};
  int seeds = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(VN_TEST_DATA) + "/readers/fuzz")) {
    const std::string name = e.path().filename().string();
    const std::string bytes = readFile(e.path().string());
    if (bytes.empty()) continue;
    for (const auto& [prefix, family] : families) {
      if (!name.starts_with(prefix)) continue;
      ++seeds;
      const std::string_view own = family[static_cast<unsigned char>(bytes[0]) % family.size()];
      EXPECT_GE(ReadBytes(own, bytes.substr(1)).read, 1u) << name;
    }
    for (const std::string_view format : readers::binary::kBinaryFormats)
      for (const auto& m : ReadBytes(format, bytes.substr(1)).messages)
        EXPECT_LE(m.text.size(), 64'000u) << name << " " << format;
  }
  EXPECT_EQ(seeds, 5);
}

}  // namespace
}  // namespace vn::test
