// The format writers on the in-memory files: which file a message goes to,
// tables of contents and descmap.pce, mbox quoting, the CSV list, and the
// dBase III table and memo file read back by an independent reader.

#include <gtest/gtest.h>

#include <cstring>

#include "export/dbase_writer.h"
#include "export/internet_message.h"
#include "export/message_writer.h"
#include "export_fixture.h"

namespace vn::exporting {
namespace {

using testing::forumReply;
using testing::inboxMail;

/// Writes `messages` with a fresh writer; returns false on any failure.
bool exportAll(ExportFormat f, DatabaseKind kind, const ExportTarget& t, MemoryFiles& files,
               const std::vector<ExportMessage>& messages, TextOptions o = {}, int* written = nullptr) {
  // makeWriter picks the writer for the format and database kind and points it at the in-memory
  // `files`. start must succeed before any write, and finish completes the output, so a false from
  // any of the three stages makes the whole export false.
  auto w = makeWriter(f, kind, t, o, files);
  if (!w->start()) return false;
  int n = 0;
  for (const ExportMessage& m : messages) {
    bool took = false;
    // The writer sets `took` to say whether it actually wrote the message. A message it leaves
    // out, such as one already present when appending, keeps it false and is not counted.
    if (!w->write(m, &took)) return false;
    n += took;
  }
  // The count is stored before finish, so the caller still gets it when finish then fails.
  if (written) *written = n;
  return w->finish();
}

// Reads four bytes at `at` as a little-endian unsigned 32-bit value, starting from the highest
// byte at at+3; bytes 10 00 00 00 give 16. `at + 4` must not pass the end of the string.
uint32_t le32(const std::string& s, std::size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k) v = (v << 8) | static_cast<unsigned char>(s[at + k]);
  return v;
}

TEST(TextWriters, MailGoesToInboxOrOutboxAndEudoraListsEachMessage) {
  MemoryFiles files;
  // Both messages start from the same fixture. `out` differs in its outbox flag, number and
  // subject, so the test can tell which mailbox received it.
  ExportMessage in = inboxMail(), out = inboxMail();
  out.outbox = true;
  out.number = 250124;
  out.subject = "Re: Lunch";
  // The fields are the in-box path, the out-box path and the append flag; false here, so the files
  // are created anew.
  const ExportTarget t{"/tmp/x/InBox.MBX", "/tmp/x/OutBox.MBX", false};
  // The in-box message is passed twice, so the in-box holds two messages and the out-box one.
  ASSERT_TRUE(exportAll(ExportFormat::Eudora, DatabaseKind::Mail, t, files, {in, out, in}));

  const std::string& inbox = files.files[t.first];
  const std::string& outbox = files.files[t.second];
  EXPECT_EQ(inbox.find("Subject: Re: Lunch"), std::string::npos);
  EXPECT_NE(outbox.find("Subject: Re: Lunch"), std::string::npos);

  // The in-box table lists both in-box messages at their offsets.
  const std::string& toc = files.files["/tmp/x/InBox.toc"];
  // A 104-byte header, then one 218-byte entry for each message in that mailbox: two here.
  ASSERT_EQ(toc.size(), 104u + 2 * 218u);
  // Each entry begins with the message's byte offset in the mailbox; this is the second entry's
  // offset.
  const uint32_t second = le32(toc, 104 + 218);
  EXPECT_EQ(le32(toc, 104), 0u);
  // The value four bytes into an entry is the message length. The first message starts at 0, so
  // its length equals the second one's start.
  EXPECT_EQ(le32(toc, 104 + 4), second);
  // Every message in the mailbox begins with this separator, so each offset must land on it.
  EXPECT_EQ(inbox.compare(second, 12, "From ???@???"), 0);
  EXPECT_EQ(files.files["/tmp/x/OutBox.toc"].size(), 104u + 218u);

  // One CRLF line per mailbox, in-box first, each with the box name, its file name and two letter
  // fields.
  EXPECT_EQ(files.files["/tmp/x/descmap.pce"], "InBox,InBox.MBX,M,N\r\nOutBox,OutBox.MBX,M,N\r\n");
}

TEST(TextWriters, AppendKeepsWhatIsThereAndExtendsTableAndDescmap) {
  MemoryFiles files;
  const ExportTarget t{"/d/InBox.MBX", "/d/Sent.txt", true};
  // The mailbox already holds one message but has no table of contents, so the writer has to find
  // that message by scanning for its separator line.
  files.files["/d/InBox.MBX"] = "From ???@??? Mon Jan 04 1:00:00 1999\r\nFrom: a\r\n\r\nold\r\n\r\n";
  files.files["/d/descmap.pce"] = "Trash,Trash.MBX,M,N\r\n";
  ASSERT_TRUE(exportAll(ExportFormat::Eudora, DatabaseKind::Mail, t, files, {inboxMail()}));
  const std::string& inbox = files.files[t.first];
  // rfind at position 0 tests for a prefix: the old message is still at the start, so appending
  // did not overwrite it.
  EXPECT_EQ(inbox.rfind("From ???@??? Mon Jan 04", 0), 0u);
  // The table lists the message that was there (found by its separator) and the new one.
  const std::string& toc = files.files["/d/InBox.toc"];
  ASSERT_EQ(toc.size(), 104u + 2 * 218u);
  EXPECT_EQ(le32(toc, 104), 0u);
  EXPECT_EQ(inbox.compare(le32(toc, 104 + 218), 12, "From ???@???"), 0);
  // The new message comes after the old one, so its offset cannot be zero.
  EXPECT_GT(le32(toc, 104 + 218), 0u);
  // Only names ending in MBX are listed; an entry already there is not repeated.
  EXPECT_EQ(files.files["/d/descmap.pce"], "Trash,Trash.MBX,M,N\r\nInBox,InBox.MBX,M,N\r\n");
  ASSERT_TRUE(exportAll(ExportFormat::Eudora, DatabaseKind::Mail, t, files, {inboxMail()}));
  EXPECT_EQ(files.files["/d/descmap.pce"], "Trash,Trash.MBX,M,N\r\nInBox,InBox.MBX,M,N\r\n");
}

TEST(TextWriters, NewFileReplacesAndForumWritesOneFile) {
  MemoryFiles files;
  // Append is false, so this content must be replaced, not extended.
  files.files["/d/SaveMsg.Txt"] = "old content";
  ASSERT_TRUE(exportAll(ExportFormat::Tapcis, DatabaseKind::Forum, {"/d/SaveMsg.Txt", "", false}, files,
                        {forumReply()}));
  // The forum output starts with the header line built from the message number and section.
  EXPECT_EQ(files.files["/d/SaveMsg.Txt"].rfind("#: 4711 S3/Hardware", 0), 0u);
  // A forum export writes exactly one file, with no table of contents or descmap.pce beside it.
  EXPECT_EQ(files.files.size(), 1u);
}

TEST(TextWriters, AFailedWriteIsReportedWithTheCause) {
  MemoryFiles files;
  // With failAppendsAfter at 0, appends to the in-memory files fail. Here write still returns true
  // and the failure appears only at finish, with the cause kept in error().
  files.failAppendsAfter = 0;
  auto w = makeWriter(ExportFormat::GenericMail1, DatabaseKind::Mail, {"/d/In.MBX", "/d/Out.MBX", false}, {},
                      files);
  ASSERT_TRUE(w->start());
  bool took = false;
  ASSERT_TRUE(w->write(inboxMail(), &took));
  EXPECT_FALSE(w->finish());
  EXPECT_NE(w->error().find("No space left"), std::string::npos);
}

TEST(Mbox, QuotesFromLinesTheMboxrdWayAndEncodesHeaders) {
  MemoryFiles files;
  ExportMessage m = inboxMail();
  // The non-ASCII byte in the subject forces an encoded header.
  m.subject = "M\xFCnchen";
  // Four body lines: one starting "From ", one already quoted ">From ", a bare "From" with no
  // space, and one with a leading space. Only lines matching zero or more '>' followed by "From "
  // get one more '>'.
  m.text = "From here\r\n>From there\r\nFrom\r\n Fromage\r\n";
  ASSERT_TRUE(exportAll(ExportFormat::Mbox, DatabaseKind::Mail, {"/d/a.mbox", "", false}, files, {m}));
  const std::string& out = files.files["/d/a.mbox"];
  // The envelope line is built from the sender address and the date, and mbox output ends lines
  // with LF only.
  EXPECT_EQ(out.rfind("From jane@example.org Tue Jan 05 08:05:09 1999\n", 0), 0u);
  // The body follows the empty line that ends the headers and is closed by one empty line.
  EXPECT_NE(out.find("\n>From here\n>>From there\nFrom\n Fromage\n\n"), std::string::npos);
  // The subject is re-encoded as UTF-8 inside a Q-encoded word.
  EXPECT_NE(out.find("Subject: =?utf-8?Q?M=C3=BCnchen?=\n"), std::string::npos);
  EXPECT_NE(out.find("From: Jane Doe <jane@example.org>\n"), std::string::npos);
  EXPECT_NE(out.find("Date: Tue, 05 Jan 1999 08:05:09 -0000\n"), std::string::npos);

  // Appending to a file that does not end in an empty line starts with one.
  files.files["/d/b.mbox"] = "From x Mon Jan  4 00:00:00 1999\nSubject: a\n\nbody";
  ASSERT_TRUE(exportAll(ExportFormat::Mbox, DatabaseKind::Mail, {"/d/b.mbox", "", true}, files, {m}));
  // The writer first ended the unfinished line and added an empty line, then wrote the new
  // envelope.
  EXPECT_NE(files.files["/d/b.mbox"].find("body\n\nFrom jane@"), std::string::npos);
}

TEST(Eml, OneFilePerMessageAndAppendLeavesExistingFiles) {
  MemoryFiles files;
  ExportMessage a = inboxMail(), b = inboxMail();
  // b's number matches the file already present, 7.eml. a keeps the fixture number, 250123.
  b.number = 7;
  files.files["/d/out/7.eml"] = "kept";
  int written = 0;
  // Here the first target path is a directory, and each message becomes <number>.eml inside it.
  ASSERT_TRUE(exportAll(ExportFormat::Eml, DatabaseKind::Mail, {"/d/out", "", true}, files, {a, b}, {}, &written));
  // Only a was written. b's file already existed, so with append set it is left alone and not
  // counted.
  EXPECT_EQ(written, 1);
  EXPECT_EQ(files.files["/d/out/7.eml"], "kept");
  // Unlike mbox, eml output keeps CRLF line endings.
  EXPECT_NE(files.files["/d/out/250123.eml"].find("Subject: Lunch\r\n"), std::string::npos);
}

TEST(Csv, HeaderOnceQuotingAndUtf8) {
  MemoryFiles files;
  ExportMessage m = inboxMail();
  // The comma and quotes force the field into quotes, with each inner quote doubled.
  m.subject = "Hello, \"world\"";
  // The copy recipient joins the receivers list after the To recipient, separated by "; ", and its
  // non-ASCII byte comes out as UTF-8.
  m.copies = {{"Ann \xC4rger", "ann@example.org"}};
  ASSERT_TRUE(exportAll(ExportFormat::Csv, DatabaseKind::Mail, {"/d/l.csv", "", false}, files, {m}));
  // Appending to the same file adds the data line again but not the header.
  ASSERT_TRUE(exportAll(ExportFormat::Csv, DatabaseKind::Mail, {"/d/l.csv", "", true}, files, {m}));
  // The columns are ISO date, time, sender name, sender address, receivers as "Name <address>",
  // subject, database name and section. Section is empty for mail, which leaves the trailing
  // comma.
  const std::string line =
      "1999-01-05,08:05:09,Jane Doe,jane@example.org,John Smith <john@example.org>; Ann \xC3\x84rger "
      "<ann@example.org>,\"Hello, \"\"world\"\"\",Private mail,\r\n";
  EXPECT_EQ(files.files["/d/l.csv"],
            "Date,Time,Sender,Sender address,Receivers,Subject,Database,Section\r\n" + line + line);
}

// --- dBase III, read back by a reader written from the public layout -------

struct DbfField {
  std::string name;
  char type;
  int length;
};
// Holds the field descriptors and, for each record, the raw padded text of every field in order.
struct Dbf {
  std::vector<DbfField> fields;
  std::vector<std::vector<std::string>> records;
};

// Reads little-endian values from the header: record count at bytes 4–7, header length at 8–9,
// record length at 10–11. Field descriptors are 32 bytes each from offset 32 up to a 0x0D byte,
// with the name at the start, the type at byte 11 and the length at byte 16. Records start at the
// header length.
Dbf readDbf(const std::string& f) {
  Dbf d;
  const int headerLength = static_cast<unsigned char>(f[8]) | static_cast<unsigned char>(f[9]) << 8;
  const int recordLength = static_cast<unsigned char>(f[10]) | static_cast<unsigned char>(f[11]) << 8;
  const uint32_t count = le32(f, 4);
  for (int at = 32; f[at] != '\x0D'; at += 32)
    d.fields.push_back({std::string(f.c_str() + at), f[at + 11], static_cast<unsigned char>(f[at + 16])});
  for (uint32_t r = 0; r < count; ++r) {
    // The +1 skips the one flag byte at the start of each record.
    std::size_t at = headerLength + r * recordLength + 1;
    std::vector<std::string> values;
    for (const DbfField& fd : d.fields) {
      values.push_back(f.substr(at, fd.length));
      at += fd.length;
    }
    d.records.push_back(values);
  }
  // The byte right after the last record must be the 0x1A end mark.
  EXPECT_EQ(f[headerLength + count * recordLength], '\x1A');
  return d;
}

// The memo field holds a starting block number as text, and stoul skips its leading spaces. Blocks
// are 512 bytes, and the text runs up to a pair of 0x1A bytes; field "3" means text from byte
// 1536.
std::string memoText(const std::string& dbt, const std::string& field) {
  const std::size_t block = std::stoul(field);
  const std::size_t end = dbt.find("\x1A\x1A", block * 512);
  return dbt.substr(block * 512, end - block * 512);
}

TEST(DBase, LayoutMemoBlocksAndNoMessageTwice) {
  MemoryFiles files;
  ExportMessage a = forumReply(), b = forumReply();
  b.number = 4712;
  // A zero reference number makes b a message that is not a reply.
  b.refNumber = 0;
  // 600 characters plus CRLF and one non-ASCII byte do not fit in one 512-byte memo block, and
  // ansiToAscii must convert that last byte.
  b.text = std::string(600, 'z') + "\r\n\xE9";
  const ExportTarget t{"/d/SaveMsg.DBF", "", false};
  TextOptions o;
  o.ansiToAscii = true;
  ASSERT_TRUE(exportAll(ExportFormat::DBase, DatabaseKind::Forum, t, files, {a, b}, o));
  ExportTarget again = t;
  again.append = true;
  ExportMessage c = forumReply();
  c.number = 4713;
  int written = 0;
  // a and b are already in the table and are skipped on append; only c is new.
  ASSERT_TRUE(exportAll(ExportFormat::DBase, DatabaseKind::Forum, again, files, {a, b, c}, o, &written));
  EXPECT_EQ(written, 1);

  const Dbf d = readDbf(files.files[t.first]);
  ASSERT_EQ(d.fields.size(), 12u);
  EXPECT_EQ(d.fields[0].name, "NUMBER");
  EXPECT_EQ(d.fields[11].type, 'M');
  ASSERT_EQ(d.records.size(), 3u);
  // Numeric fields are right-aligned in ten characters, padded with spaces.
  EXPECT_EQ(d.records[0][0], "      4711");
  // Field 2 holds the number of the message being replied to.
  EXPECT_EQ(d.records[0][2], "      4700");
  EXPECT_EQ(d.records[0][3].substr(0, 15), "Modem settings ");
  EXPECT_EQ(d.records[0][8], "1999-01-05");
  EXPECT_EQ(d.records[2][0], "      4713");

  const std::string& dbt = files.files["/d/SaveMsg.DBT"];
  EXPECT_EQ(dbt.size() % 512, 0u);
  // The memo file is whole blocks, and its first four bytes give the next free block, which equals
  // the block count.
  EXPECT_EQ(le32(dbt, 0), dbt.size() / 512);  // next free block
  EXPECT_EQ(memoText(dbt, d.records[0][11]), a.text);
  // 600 characters take two blocks; the converted é is the DOS byte.
  EXPECT_EQ(memoText(dbt, d.records[1][11]), std::string(600, 'z') + "\r\n\x82");
  // b's text is 605 bytes with the two end marks, so it takes two blocks and c's memo starts two
  // blocks after b's.
  EXPECT_EQ(std::stoul(d.records[2][11]), std::stoul(d.records[1][11]) + 2);
  EXPECT_EQ(memoText(dbt, d.records[2][11]), a.text);
}

TEST(DBase, RefusesToAppendToAForeignTable) {
  MemoryFiles files;
  // A file that does not hold this writer's table layout: start must fail and leave it byte for
  // byte as it was.
  files.files["/d/x.dbf"] = std::string(400, '\x03');
  auto w = makeWriter(ExportFormat::DBase, DatabaseKind::Forum, {"/d/x.dbf", "", true}, {}, files);
  EXPECT_FALSE(w->start());
  EXPECT_NE(w->error().find("/d/x.dbf is not a message table"), std::string::npos);
  EXPECT_EQ(files.files["/d/x.dbf"], std::string(400, '\x03'));
  // The memo path swaps the extension for one in the same case as the table's: .dbf gives .dbt,
  // .DBF gives .DBT.
  EXPECT_EQ(memoPathOf("/d/x.dbf"), "/d/x.dbt");
}

TEST(DBase, ADamagedCountDoesNotSendRecordsPastTheEnd) {
  MemoryFiles files;
  const ExportTarget t{"/d/S.DBF", "", false};
  ASSERT_TRUE(exportAll(ExportFormat::DBase, DatabaseKind::Forum, t, files, {forumReply()}));
  std::string& table = files.files[t.first];
  const std::size_t size = table.size();
  table.replace(4, 4, "\xFF\xFF\xFF\x0F");  // 268 million records
  // The memo file's next-free-block value is inflated the same way.
  files.files["/d/S.DBT"].replace(0, 4, "\xFF\xFF\xFF\x0F");
  ExportMessage b = forumReply();
  b.number = 4712;
  // The new record must go right after the real last record, and its memo near the real end of the
  // memo file, whatever the header counts claim.
  ASSERT_TRUE(exportAll(ExportFormat::DBase, DatabaseKind::Forum, {t.first, "", true}, files, {b}));
  const Dbf d = readDbf(table);
  ASSERT_EQ(d.records.size(), 2u);
  EXPECT_EQ(d.records[1][0], "      4712");
  EXPECT_LT(table.size(), size + 1000);
  EXPECT_LT(files.files["/d/S.DBT"].size(), 4096u);
  EXPECT_EQ(memoText(files.files["/d/S.DBT"], d.records[1][11]), b.text);
}

TEST(DBase, MailTimeHoursAndMinutesAndOutboxFlag) {
  MemoryFiles files;
  ExportMessage m = inboxMail();
  m.outbox = true;
  ASSERT_TRUE(exportAll(ExportFormat::DBase, DatabaseKind::Mail, {"/d/Mail.DBF", "", false}, files, {m}));
  const Dbf d = readDbf(files.files["/d/Mail.DBF"]);
  ASSERT_EQ(d.records.size(), 1u);
  // Field 9 keeps only hours and minutes of the fixture's 08:05:09.
  EXPECT_EQ(d.records[0][9], "08:05");
  // The outbox flag is stored as the logical value T.
  EXPECT_EQ(d.records[0][10], "T");
}

}  // namespace
}  // namespace vn::exporting
