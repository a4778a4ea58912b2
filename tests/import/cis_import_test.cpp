// End to end: CompuServe capture files of every format of the family
// imported through the import engine (the code vrnolt-cli import drives)
// into Forum and Mail databases, read back field by field.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/formats.h"
#include "import/import_job.h"
#include "import/reader.h"
#include "import_fixture.h"
#include "readers/cis/cis_reader.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"

namespace vn::import::test {
namespace {

class CisImport : public ::testing::Test {
 protected:
  ImportResult import(std::string_view format, const std::string& file, bool forum, bool mail,
                      uint32_t forumDb = 0, uint32_t mailDb = 0, bool reimport = false) {
    ImportJob job;
    const Format* f = findFormatByName(format);
    EXPECT_NE(f, nullptr) << format;
    if (f == nullptr) return {};
    chooseFormat(job, f->code);
    job.method = SelectionMethod::Files;
    job.importDir = std::string(VN_TEST_DATA) + "/readers/cis";
    job.chosenList = file;
    job.importForum = forum;
    job.importMail = mail;
    job.targetForum = forumDb;
    job.targetMail = mailDb;
    job.allowReimport = reimport;
    ImportProcess process(fx.archive(), job);
    while (process.step()) {
    }
    return process.result();
  }

  // "Last|First|address" of a person of a database.
  std::string who(const std::string& db, uint32_t id) {
    const store::PersonRecord p = fx.person(db, id);
    return p.lastName.str() + "|" + p.firstName.str() + "|" + p.address.str();
  }

  // A Mail database whose owner also writes from the CompuServe number 11111,222.
  uint32_t addMailWithAltAddress(const std::string& name) {
    store::NewDatabase db;
    db.type = vn::DatabaseKind::Mail;
    db.description = name;
    db.mailAddress = "owner@example.com";
    db.altAddresses = {"11111,222"};
    db.ownerName = "Archive Owner";
    return store::registerDatabase(fx.archive(), db);
  }

  ImportFixture fx;
};

TEST_F(CisImport, EveryFormatOfTheFamilyHasAReader) {
  for (std::string_view name : readers::cis::kCisFormats) {
    const Format* f = findFormatByName(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(hasReader(f->code)) << name;
  }
}

// One forum message as the archive holds it.
struct ForumRow {
  uint32_t msgNumber, refNumber;
  uint32_t sectionNumber;
  const char* sectionName;
  const char* sender;  // "Last|First|address"
  int day, month, year;
  const char* text;
};

struct ForumCase {
  const char* format;
  const char* file;
  const char* chosenForum;  // the forum database the import names ("" none)
  const char* database;     // where the messages land
  std::size_t skipped;
  std::vector<ForumRow> rows;
  std::vector<std::vector<uint32_t>> threads;  // message numbers that share a thread
};

class CisForumImport : public CisImport, public ::testing::WithParamInterface<ForumCase> {};

TEST_P(CisForumImport, FilesMessagesWithSectionsThreadsAndPersons) {
  const ForumCase& c = GetParam();
  const uint32_t chosen = *c.chosenForum ? fx.addForumDatabase(c.chosenForum) : 0;
  const ImportResult r = import(c.format, c.file, true, false, chosen);
  EXPECT_EQ(r.imported, c.rows.size()) << fx.user.dump();
  EXPECT_EQ(r.skipped, c.skipped);
  const std::string db = c.database;
  ASSERT_EQ(vn::KindOf(fx.catalogue(db).type), vn::DatabaseKind::Forum);
  const auto messages = fx.messages(db);
  ASSERT_EQ(messages.size(), c.rows.size());
  const auto sections = fx.sections(db);
  for (std::size_t i = 0; i < messages.size(); ++i) {
    const auto& m = messages[i];
    const ForumRow& want = c.rows[i];
    SCOPED_TRACE(want.msgNumber);
    EXPECT_EQ(m.msgNumber, want.msgNumber);
    EXPECT_EQ(m.refNumber, want.refNumber);
    EXPECT_EQ(who(db, m.fromId), want.sender);
    EXPECT_EQ(m.date, dateSerial(want.day, want.month, want.year));
    EXPECT_EQ(fx.text(db, m.msgNumber), want.text);
    bool sectionFound = false;
    for (const auto& s : sections)
      if (s.secSysId == m.secSysId) {
        sectionFound = true;
        EXPECT_EQ(s.sectionNumber, want.sectionNumber);
        EXPECT_EQ(s.description.view(), want.sectionName);
      }
    EXPECT_TRUE(sectionFound);
  }
  auto threadOf = [&](uint32_t number) {
    for (const auto& m : messages)
      if (m.msgNumber == number) return m.threadNumber;
    return 0u;
  };
  std::vector<uint32_t> seen;
  for (const auto& group : c.threads) {
    const uint32_t thread = threadOf(group.front());
    EXPECT_NE(thread, 0u);
    for (uint32_t n : group) EXPECT_EQ(threadOf(n), thread) << n;
    for (uint32_t other : seen) EXPECT_NE(other, thread);
    seen.push_back(thread);
  }
  EXPECT_EQ(fx.threads(db).size(), c.threads.size());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, CisForumImport,
    ::testing::Values(
        // The forum named in the file ("CIS:" dropped), a "(X) " mark, a
        // CompuServe number with a point and one in brackets, a number 0
        // and a block without "Sb:" skipped, a parent far below its reply.
        ForumCase{"OzCIS",
                  "ozcis_forum.msg",
                  "",
                  "IBMPRO",
                  2,
                  {{123456, 0, 3, "Hardware", "Smith|John|12345,678", 12, 3, 1995,
                    "Has anyone found drivers for the XT-2000 board?\r\nThanks.\r\n\r\n"},
                   {123460, 123456, 3, "Hardware", "Doe|Jane|76543,210", 12, 3, 1995,
                    "Try the vendor's library, section 3.\r\n"},
                   {123470, 123460, 3, "Hardware", "Smith|John|12345,678", 3, 4, 1995,
                    "Found them, thank you!\r\n"},
                   {123480, 0, 12, "Software Tools", "Other|Ann|70000,123", 4, 4, 1995,
                    "A parent far below this message is not believed.\r\n"}},
                  {{123456, 123460, 123470}, {123480}}},
        // "Par:" parents are taken without the range test.
        ForumCase{"OzWin II",
                  "ozwin2_forum.msg",
                  "",
                  "MODEMS",
                  0,
                  {{100001, 0, 2, "Modems", "Cable|Carl|71234,567", 5, 5, 1996,
                    "My modem will not connect above 14.4.\r\n"},
                   {200345, 100001, 2, "Modems", "Dial|Dora|72345,678", 6, 5, 1996, "Try AT&F first.\r\n"}},
                  {{100001, 200345}}},
        // TAPCIS 5.x: "@b" marks, capital months, the forum the import names.
        ForumCase{
            "TAPCIS 5.x",
            "tapcis5_forum.msg",
            "PCHELP",
            "PCHELP",
            0,
            {{120, 0, 1, "General Help", "Doe|Jane|76543,210", 10, 3, 1995, "Where are the drivers?\r\n"},
             {123, 120, 1, "General Help", "Smith|John|12345,678", 12, 3, 1995, "In library 1.\r\n"}},
            {{120, 123}}},
        // TAPCIS 6.x: a parent after "#", one right after "Sb: ", one
        // above its reply (dropped); a sender with one digit after the comma.
        ForumCase{
            "TAPCIS 6.x",
            "tapcis6_forum.msg",
            "WINAPPS",
            "WINAPPS",
            0,
            {{310200, 0, 7, "Windows Apps", "Other|Ann|70000,1", 3, 2, 1996,
              "Word crashes when I print.\r\n"},
             {310215, 310200, 7, "Windows Apps", "Byte|Bob|72000,100", 3, 2, 1996, "Update the driver.\r\n"},
             {310230, 310215, 7, "Windows Apps", "Other|Ann|70000,1", 4, 2, 1996, "That fixed it.\r\n"},
             {310240, 0, 9, "Off Topic", "Code|Cleo|72000,200", 5, 2, 1996,
              "A parent above its reply is not believed.\r\n"}},
            {{310200, 310215, 310230}, {310240}}},
        ForumCase{
            "AUTOSIG",
            "autosig_forum.ato",
            "FLIGHTSIM",
            "FLIGHTSIM",
            0,
            {{400100, 0, 5, "Flight Sims", "Pilot|Pete|75000,10", 20, 7, 1997, "Which one do you fly?\r\n"},
             {400105, 400100, 5, "Flight Sims", "Rudder|Rita|75000,20", 21, 7, 1997,
              "The old one, still.\r\n"}},
            {{400100, 400105}}},
        ForumCase{
            "GoldenCompass",
            "golden_compass.msg",
            "UTILS",
            "UTILS",
            0,
            {{5000, 0, 4, "Utilities", "Byte|Bob|72000,100", 11, 3, 1995, "Which zip tool do you use?\r\n"},
             {5001, 5000, 4, "Utilities", "Code|Cleo|72000,200", 12, 3, 1995,
              "First line of the body\r\nsecond line\r\nthird line\r\nfourth line\r\n"
              "A line ending in the mark\r\n"}},
            {{5000, 5001}}},
        ForumCase{"NavCIS Save format",
                  "navcis_forum.sav",
                  "",
                  "MODEMS",
                  0,
                  {{345678, 0, 2, "Modems & Comm", "Cable|Carl|71234,567", 7, 6, 1996,
                    "What init string works for the new modems?\r\n"},
                   {345690, 345678, 2, "Modems & Comm", "Dial|Dora|72345,678", 8, 6, 1996,
                    "AT&F&C1&D2 has never failed me.\r\n"}},
                  {{345678, 345690}}}));

TEST_F(CisImport, ForumMessagesImportedBeforeAreSkippedUnlessReimportIsAllowed) {
  const uint32_t forum = fx.addForumDatabase("PCHELP");
  EXPECT_EQ(import("TAPCIS 5.x", "tapcis5_forum.msg", true, false, forum).imported, 2u);
  const ImportResult again = import("TAPCIS 5.x", "tapcis5_forum.msg", true, false, forum);
  EXPECT_EQ(again.imported, 0u);
  EXPECT_EQ(again.skipped, 2u);
  EXPECT_EQ(import("TAPCIS 5.x", "tapcis5_forum.msg", true, false, forum, 0, true).imported, 2u);
  EXPECT_EQ(fx.messages("PCHELP").size(), 2u);
}

TEST_F(CisImport, ForumWithImportsSwitchedOffTakesNothing) {
  fx.addForumDatabase("IBMPRO", /*noImport=*/true);
  const ImportResult r = import("OzCIS", "ozcis_forum.msg", true, false);
  EXPECT_EQ(r.imported, 0u);
  EXPECT_EQ(r.skipped, 6u);
  EXPECT_TRUE(fx.messages("IBMPRO").empty());
}

// One mail as the archive holds it (mail times are kept to the minute).
struct MailRow {
  bool sent;
  const char* subject;
  const char* other;  // the other party, "Last|First|address"
  int day, month, year, h, m, s;
  const char* text;
};

struct MailCase {
  const char* format;
  const char* file;
  std::size_t skipped;
  std::vector<MailRow> rows;  // in file order
};

class CisMailImport : public CisImport, public ::testing::WithParamInterface<MailCase> {};

TEST_P(CisMailImport, FilesMailInAndOutOfTheOwnersBox) {
  const MailCase& c = GetParam();
  const uint32_t mailDb = addMailWithAltAddress("My Mail");
  const ImportResult r = import(c.format, c.file, false, true, 0, mailDb);
  EXPECT_EQ(r.imported, c.rows.size()) << fx.user.dump();
  EXPECT_EQ(r.skipped, c.skipped);
  const auto mails = fx.mails("My Mail");  // ascending identifiers: file order
  ASSERT_EQ(mails.size(), c.rows.size());
  const uint32_t owner = fx.catalogue("My Mail").personId;
  ASSERT_NE(owner, 0u);
  EXPECT_EQ(who("My Mail", owner), "Owner|Archive|owner@example.com");
  for (std::size_t i = 0; i < mails.size(); ++i) {
    const auto& m = mails[i];
    const MailRow& want = c.rows[i];
    SCOPED_TRACE(want.subject);
    EXPECT_EQ(m.subject.view(), want.subject);
    EXPECT_EQ(want.sent ? m.fromId : m.toId, owner);
    EXPECT_EQ(m.pairId, want.sent ? m.toId : m.fromId);
    EXPECT_EQ(who("My Mail", m.pairId), want.other);
    EXPECT_EQ(m.recipType.view(), "TO");
    EXPECT_EQ(m.date, dateSerial(want.day, want.month, want.year));
    EXPECT_EQ(m.time, timeSerial(want.h, want.m, want.s));
    EXPECT_EQ(fx.text("My Mail", m.mailId), want.text);
  }
}

// Received, sent to an Internet address (kept in lower case), an Internet
// multipart mail inside (its text part kept), and a block whose second line
// is neither "From:" nor "MgTo:" (skipped).
const std::vector<MailRow> kOzMail{
    {false, "Lunch on Friday", "Smith|John|12345,678", 12, 3, 1995, 14, 22, 0, "Shall we meet at noon?\r\n"},
    {true, "Re: Lunch", "Doe|Jane|jane@example.net", 13, 3, 1995, 9, 5, 0, "Noon is fine.\r\n"},
    {false, "Digest", "Unknown|Name|list@example.org", 14, 3, 1995, 18, 40, 0, "Plain digest text.\r\n"}};

INSTANTIATE_TEST_SUITE_P(
    Formats, CisMailImport,
    ::testing::Values(
        MailCase{"OzCIS", "ozcis_mail.msg", 1, kOzMail},
        // OzWin I shares the OzCIS layout.
        MailCase{"OzWin I", "ozcis_mail.msg", 1, kOzMail},
        // OzWin II: received mail has its body from line 6, sent mail from line 5.
        MailCase{"OzWin II",
                 "ozwin2_mail.msg",
                 0,
                 {{false, "Spring meeting", "Other|Ann|70000,1", 2, 4, 1996, 9, 5, 0,
                   "Are you coming to the spring meeting?\r\n"},
                  {true, "Re: Spring meeting", "Other|Ann|70000,1", 3, 4, 1996, 11, 15, 0,
                   "Yes, I will be there.\r\nSecond line.\r\n"}}},
        MailCase{"GoldenCompass",
                 "golden_compass_mail.msg",
                 0,
                 {{false, "Zip tools", "Byte|Bob|72000,100", 12, 3, 1995, 9, 0, 0,
                   "Thanks for the list.\r\nSee you.\r\n"},
                  {true, "Re: Zip tools", "Byte|Bob|bob@example.com", 13, 3, 1995, 10, 0, 0,
                   "Use the new one.\r\n"}}},
        MailCase{"TAPCIS 5.x",
                 "tapcis5_mail.msg",
                 0,
                 {{false, "Meeting", "Smith|John|12345,678", 12, 3, 1995, 9, 0, 0, "See you at ten.\r\n"},
                  {true, "Re: Meeting", "Smith|John|12345,678", 13, 3, 1995, 10, 30, 0, "Ten is fine.\r\n"}}},
        // The owner is recognised by an alternative address.
        MailCase{"TAPCIS 6.x",
                 "tapcis6_mail.msg",
                 0,
                 {{false, "Lunch", "Smith|John|12345,678", 12, 3, 1995, 14, 22, 0, "Lunch today?\r\n"},
                  {true, "Re: Lunch", "Smith|John|12345,678", 13, 3, 1995, 8, 15, 0, "Yes, at one.\r\n"},
                  {false, "Newsletter", "Unknown|Name|news@list.example.org", 14, 3, 1995, 12, 0, 0,
                   "This week's news.\r\n"}}},
        // AUTOSIG: the owner recognised by the main address in other letter
        // case; a block without "To:" skipped.
        MailCase{
            "AUTOSIG",
            "autosig_mail.ato",
            1,
            {{false, "Flight plan", "Pilot|Pete|75000,10", 20, 7, 1997, 23, 59, 0, "Here is the plan.\r\n"},
             {true, "Re: Flight plan", "Pilot|Pete|75000,10", 21, 7, 1997, 7, 30, 0,
              "Thanks, received.\r\n"}}},
        MailCase{
            "NavCIS Save format",
            "navcis_mail.sav",
            0,
            {{false, "Invoice", "Cable|Carl|71234,567", 8, 6, 1996, 9, 30, 0, "The invoice is attached.\r\n"},
             {true, "Re: Invoice", "Cable|Carl|71234,567", 9, 6, 1996, 10, 0, 0, "Paid, thank you.\r\n"}}}));

TEST_F(CisImport, AFileOfNeitherKindIsReportedAndSkipped) {
  fx.addForumDatabase("IBMPRO");
  const ImportResult r = import("OzCIS", "not_capture.txt", true, false);
  EXPECT_EQ(r.imported, 0u);
  EXPECT_NE(fx.user.dump().find("Not a Forum message or mail file!"), std::string::npos) << fx.user.dump();
}

}  // namespace
}  // namespace vn::import::test
