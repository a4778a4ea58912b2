// End to end: folder files of the binary mail stores, built byte by byte,
// imported through the import engine that vrnolt-cli drives into a fresh
// archive and checked field by field.

#include <gtest/gtest.h>

#include <string>

#include "../readers/binary_store_writers.h"
#include "import/formats.h"
#include "import/import_job.h"
#include "import/reader.h"
#include "import_fixture.h"
#include "readers/binary/binary_readers.h"
#include "base/date_serial.h"

namespace vn::import::test {
namespace {

using namespace vn::test::binstore;

const std::string kReceived =
    "From: Ann Smith <ann@example.org>\r\nTo: Archive Owner <owner@example.com>\r\n"
    "Date: Tue, 3 Feb 2004 10:20:30 +0100\r\nSubject: Re: Garden party\r\n\r\nBring a chair.\r\nAnn\r\n";
const std::string kSent =
    "From: Archive Owner <owner@example.com>\r\nTo: Bob Jones <bob@example.net>\r\n"
    "Date: Wed, 4 Feb 2004 08:00:00 +0100\r\nSubject: Minutes\r\n\r\nAttached.\r\n";

std::string FolderFile(std::string_view format) {
  if (format == "Outlook Express 5 Mail") {
    DbxFile f;
    f.add(kReceived, 40);  // several blocks per message
    f.add(kSent);
    return f.bytes;
  }
  if (format == "Pegasus") return std::string("Inbox\0\0\0\r\n", 10) + kReceived + "\x1A" + kSent + "\x1A";
  if (format == "TheBat") return TheBatFileHeader() + TheBatMessage(kReceived) + TheBatMessage(kSent);
  // CompuServe 2000 (the filing-cabinet reader of AOL)
  AolFields in, out;
  in.str(6, "ann@example.org").str(7, "owner@example.com").str(10, "Re: Garden party");
  in.str(5, "02/03/2004 10:20:30");
  out.str(6, "owner@example.com").str(7, "bob@example.net").str(10, "Minutes");
  out.str(5, "02/04/2004 08:00:00");
  return AolFileHeader() + AolRecord(in, {AolBlock(256, Deflate("<HTML>Bring a chair.<BR>Ann</HTML>"))}) +
         AolRecord(out, {AolBlock(0, "<HTML>Attached.</HTML>")});
}

class BinaryStoreImport : public ::testing::TestWithParam<std::string_view> {};

TEST_P(BinaryStoreImport, MailFolderIntoAFreshArchive) {
  const std::string_view format = GetParam();
  const Format* f = findFormatByName(format);
  ASSERT_NE(f, nullptr);
  ImportFixture fx;
  const uint32_t box = fx.addMailDatabase("My Mail");
  vn::test::writeFile(fx.input + "/folder.bin", FolderFile(format));
  ImportJob job = fx.job();
  chooseFormat(job, f->code);
  job.maskList = "*.*";
  job.importForum = job.importNewsgroup = false;
  job.targetMail = box;
  ImportProcess process(fx.archive(), job);
  while (process.step()) {
  }
  const ImportResult result = process.result();
  EXPECT_EQ(result.imported, 2u) << fx.user.dump();
  EXPECT_EQ(result.skipped, 0u);

  const auto mails = fx.mails("My Mail");
  ASSERT_EQ(mails.size(), 2u);
  const auto& in = mails[0].subject.view() == "Garden party" ? mails[0] : mails[1];
  const auto& out = mails[0].subject.view() == "Minutes" ? mails[0] : mails[1];
  EXPECT_EQ(in.subject.view(), "Garden party");
  EXPECT_EQ(in.date, dateSerial(3, 2, 2004));
  EXPECT_EQ(in.time, timeSerial(10, 20, 0));  // the archive keeps minutes
  EXPECT_EQ(fx.person("My Mail", in.pairId).address.view(), "ann@example.org");
  EXPECT_EQ(fx.person("My Mail", in.fromId).address.view(), "ann@example.org");
  EXPECT_EQ(fx.person("My Mail", in.toId).address.view(), "owner@example.com");
  EXPECT_EQ(fx.text("My Mail", in.mailId),
            format == "CompuServe 2000" ? "Bring a chair.\r\nAnn" : "Bring a chair.\r\nAnn\r\n");

  EXPECT_EQ(out.subject.view(), "Minutes");
  EXPECT_EQ(out.date, dateSerial(4, 2, 2004));
  EXPECT_EQ(fx.person("My Mail", out.pairId).address.view(), "bob@example.net");
  EXPECT_EQ(fx.person("My Mail", out.fromId).address.view(), "owner@example.com");
  EXPECT_NE(fx.text("My Mail", out.mailId).find("Attached."), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Formats, BinaryStoreImport,
                         ::testing::Values("Outlook Express 5 Mail", "Pegasus", "TheBat", "CompuServe 2000"),
                         [](const auto& info) {
                           std::string n(info.param);
                           for (char& c : n)
                             if (c == ' ') c = '_';
                           return n;
                         });

TEST(BinaryStoreImportNews, DbxNewsFolderMakesItsNewsgroup) {
  ImportFixture fx;
  DbxFile f;
  f.add(
      "From: Bob <bob@example.net>\r\nNewsgroups: comp.lang.c\r\nSubject: Pointers\r\n"
      "Date: 3 Feb 2004 10:20:30 GMT\r\nMessage-ID: <p1@example.net>\r\n\r\nA question.\r\n");
  f.add(
      "From: Ann <ann@example.org>\r\nNewsgroups: comp.lang.c\r\nSubject: Re: Pointers\r\n"
      "Date: 3 Feb 2004 11:00:00 GMT\r\nMessage-ID: <p2@example.net>\r\nReferences: <p1@example.net>\r\n\r\n"
      "An answer.\r\n");
  vn::test::writeFile(fx.input + "/news.dbx", f.bytes);
  ImportJob job = fx.job();
  chooseFormat(job, findFormatByName("Outlook Express 5 News")->code);
  job.importForum = job.importMail = false;
  ImportProcess process(fx.archive(), job);
  while (process.step()) {
  }
  EXPECT_EQ(process.result().imported, 2u) << fx.user.dump();
  const auto articles = fx.messages("comp.lang.c");
  ASSERT_EQ(articles.size(), 2u);
  EXPECT_EQ(articles[1].refNumber, articles[0].msgNumber);
  EXPECT_EQ(articles[0].threadNumber, articles[1].threadNumber);
  EXPECT_EQ(articles[0].date, dateSerial(3, 2, 2004));
  EXPECT_EQ(fx.person("comp.lang.c", articles[0].fromId).address.view(), "bob@example.net");
  EXPECT_EQ(fx.text("comp.lang.c", articles[1].msgNumber), "An answer.\r\n");
}

TEST(BinaryStoreImportNews, EveryBinaryFormatHasAReader) {
  for (const std::string_view name : readers::binary::kBinaryFormats) {
    const Format* f = findFormatByName(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(hasReader(f->code)) << name;
    EXPECT_NE(readers::binary::MakeBinaryReader(name), nullptr) << name;
  }
}

}  // namespace
}  // namespace vn::import::test
