// Every mbox-family format read from a small fixture written the way its
// program writes its files, checked record by record.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "mbox_support.h"
#include "readers/mbox/news_va_reader.h"
#include "base/date_serial.h"
#include "support/temp_dir.h"

namespace vn::test {
namespace {

using vn::DatabaseKind;
using readers::MemoryReaderContext;
using Message = MemoryReaderContext::Message;

constexpr uint8_t kReceived = 1, kSent = 2;

// The message with this subject (fails the test when there is none).
const Message& BySubject(const MemoryReaderContext& c, std::string_view subject) {
  for (const auto& m : c.messages)
    if (m.record.heading.view() == subject) return m;
  ADD_FAILURE() << "no message with subject " << subject;
  static const Message none{};
  return none;
}

// The message sent from this address (fails the test when there is none).
const Message& BySender(const MemoryReaderContext& c, std::string_view address) {
  for (const auto& m : c.messages)
    if (m.record.sCisAdress.view() == address) return m;
  ADD_FAILURE() << "no message from " << address;
  static const Message none{};
  return none;
}

bool Contains(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

MemoryReaderContext Read(std::string_view format, const std::string& fixture) {
  MemoryReaderContext c;
  SetUpMboxContext(c, format);
  RunMboxReader(c, MboxFixture(fixture));
  return c;
}

// A newsgroup message: target, identifiers and the receiver rule.
void ExpectNews(const MemoryReaderContext& c, const Message& m, std::string_view group,
                std::string_view msgId, std::string_view refId) {
  const readers::TargetInfo* t = c.findTarget(group);
  ASSERT_NE(t, nullptr) << group;
  EXPECT_EQ(t->kind, DatabaseKind::Newsgroup);
  EXPECT_EQ(m.record.internal, t->id);
  EXPECT_EQ(m.record.forDescription.view(), group);
  EXPECT_EQ(m.record.sectionNumber, t->id);
  EXPECT_EQ(m.record.secDescription.view(), group);
  EXPECT_EQ(c.tempIdOf(m.record.msgNumber), msgId);
  if (refId.empty()) {
    EXPECT_EQ(m.record.refNumber, 0u);
    EXPECT_EQ(m.record.rName.view(), "All");
  } else {
    EXPECT_EQ(c.tempIdOf(m.record.refNumber), refId);
    EXPECT_EQ(m.record.rName.view(), "Unknown");
  }
  EXPECT_EQ(m.record.rCisAdress.view(), "Unknown");
  EXPECT_EQ(m.record.mailType, 0);
}

// A mail of the owner "My Mail" <me@example.com>.
void ExpectMail(const MemoryReaderContext& c, const Message& m, uint8_t mailType, std::string_view partner,
                std::string_view partnerName) {
  const readers::TargetInfo* t = c.findTarget("My Mail");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(m.record.internal, t->id);
  EXPECT_EQ(m.record.forDescription.view(), "My Mail");
  EXPECT_EQ(m.record.recipType.view(), "TO");
  EXPECT_NE(m.record.msgNumber, 0u);
  EXPECT_EQ(m.record.refNumber, m.record.msgNumber);
  EXPECT_EQ(m.record.sectionNumber, 0u);
  EXPECT_EQ(m.record.mailType, mailType);
  if (mailType == kReceived) {
    EXPECT_EQ(m.record.sCisAdress.view(), partner);
    EXPECT_EQ(m.record.sName.view(), partnerName);
    EXPECT_EQ(m.record.rCisAdress.view(), "me@example.com");
    EXPECT_EQ(m.record.rName.view(), "My Mail");
  } else {
    EXPECT_EQ(m.record.sCisAdress.view(), "me@example.com");
    EXPECT_EQ(m.record.sName.view(), "My Mail");
    EXPECT_EQ(m.record.rCisAdress.view(), partner);
    EXPECT_EQ(m.record.rName.view(), partnerName);
  }
}

TEST(MboxNewsVa, UnixNewsMailboxOfArticlesAndMail) {
  const auto c = Read("Unix News", "unix_news.mbox");
  ASSERT_EQ(c.messages.size(), 4u);
  EXPECT_EQ(c.read, 4u);
  EXPECT_EQ(c.skipped, 0u);

  const Message& first = c.messages[0];
  EXPECT_EQ(first.record.heading.view(), "Pointer arithmetic");
  ExpectNews(c, first, "comp.lang.c", "<p1@example.org>", "");
  EXPECT_EQ(first.record.sCisAdress.view(), "anna@example.org");
  EXPECT_EQ(first.record.sName.view(), "Anna Berg");
  EXPECT_EQ(first.record.date, dateSerial(2, 3, 1998));
  EXPECT_EQ(first.record.time, timeSerial(9, 58, 12));
  // A From line without an at sign and a line of eight equals signs stay in
  // the body of a From-kind file.
  EXPECT_EQ(
      first.text,
      "Is p + 1 defined past the end?\r\nFrom the standard: yes, one past.\r\n========\r\nAnna\r\n\r\n");

  const Message& reply = c.messages[1];
  EXPECT_EQ(reply.record.heading.view(), "Pointer arithmetic");
  ExpectNews(c, reply, "comp.lang.c", "<p2@example.com>", "<p1@example.org>");
  EXPECT_EQ(reply.record.sName.view(), "Bob Ek");
  // Escapes decoded and soft breaks joined, as quoted-printable has it (the
  // "=" that ends the encoded word's line is a soft break too).
  EXPECT_EQ(reply.text,
            "Gr\xFC\xDF"
            "e: a long line that the sender's program wrapped with a soft break, and an encoded word "
            "=?iso-8859-1?Q?caf\xE9?that ends a line.\r\n\r\n");

  const Message& in = c.messages[2];
  EXPECT_EQ(in.record.heading.view(), "Lunch");
  ExpectMail(c, in, kReceived, "carl@example.net", "Carl Dahl");
  EXPECT_EQ(in.text, "Lunch at noon?\r\n");

  const Message& out = c.messages[3];
  EXPECT_EQ(out.record.heading.view(), "Lunch");
  ExpectMail(c, out, kSent, "carl@example.net", "Carl Dahl");
  EXPECT_TRUE(Contains(out.text, "Yes & see you.")) << out.text;
  EXPECT_FALSE(Contains(out.text, "<p>"));
}

TEST(MboxNewsVa, MailNeedsTheImportMailOptionInNewsFiles) {
  for (const auto& [format, fixture] :
       {std::pair{"Unix News", "unix_news.mbox"}, {"Agent News", "agent_news.txt"}}) {
    MemoryReaderContext c;
    SetUpMboxContext(c, format);
    c.importOptions.importMail = false;
    RunMboxReader(c, MboxFixture(fixture));
    for (const auto& m : c.messages) EXPECT_EQ(m.record.mailType, 0) << format;
    EXPECT_EQ(c.skipped, std::string(format) == "Unix News" ? 2u : 1u) << format;
  }
}

TEST(MboxNewsVa, EqualsSeparatorsAndAgentNews) {
  const auto eq = Read("Unix News", "unix_news_equals.txt");
  ASSERT_EQ(eq.messages.size(), 2u);
  ExpectNews(eq, eq.messages[0], "alt.test", "<e1@example.org>", "");
  ExpectNews(eq, eq.messages[1], "alt.test", "<e2@example.com>", "<e1@example.org>");
  EXPECT_EQ(eq.messages[0].record.date, dateSerial(5, 3, 1998));
  EXPECT_EQ(eq.messages[0].text,
            "Body one.\r\nFrom nobody@example.org is quoted here but is no separator.\r\n");

  const auto agent = Read("Agent News", "agent_news.txt");
  ASSERT_EQ(agent.messages.size(), 2u);
  ExpectNews(agent, agent.messages[0], "rec.crafts", "<a1@example.org>", "");
  EXPECT_EQ(agent.messages[0].record.sName.view(), "Anna Berg");
  EXPECT_TRUE(Contains(agent.messages[0].text, "From somebody without an address"));
  ExpectMail(agent, agent.messages[1], kReceived, "bob@example.com", "Bob Ek");
}

TEST(MboxNewsVa, SniffTakesTheFirstSeparatorKindOfTheFile) {
  using R = readers::mbox::NewsVaReader;
  EXPECT_EQ(R::Sniff("From a@b.c Mon\n========\n"), R::Separator::FromLine);
  EXPECT_EQ(R::Sniff("junk\n========\nFrom a@b.c Mon\n"), R::Separator::Equals8);
  EXPECT_EQ(R::Sniff("From nobody Mon\nbody\n"), R::Separator::None);
  EXPECT_EQ(R::Sniff(std::string(300, 'x') + "From a@b.c\n"), R::Separator::None);
  EXPECT_FALSE(R::IsFromSeparator("From " + std::string(100, 'x') + "@b.c\n"));
}

TEST(MboxNewsVa, VirtualAccessForumMessages) {
  MemoryReaderContext c;
  SetUpMboxContext(c, "VirtualAccess");
  RunMboxReader(c, MboxFixture("virtualaccess.txt"));
  EXPECT_EQ(c.read, 4u);
  EXPECT_EQ(c.skipped, 1u);  // the message without its hyphen line
  const readers::TargetInfo* delphi = c.findTarget("DELPHI");
  ASSERT_NE(delphi, nullptr);
  EXPECT_EQ(delphi->kind, DatabaseKind::Forum);

  const Message& drivers = BySubject(c, "Printer drivers");
  EXPECT_EQ(drivers.record.internal, delphi->id);
  EXPECT_EQ(drivers.record.forDescription.view(), "DELPHI");
  EXPECT_EQ(drivers.record.sectionNumber, 12u);
  EXPECT_EQ(drivers.record.secDescription.view(), "Tools");
  EXPECT_EQ(drivers.record.msgNumber, 123456u);
  EXPECT_EQ(drivers.record.refNumber, 123400u);
  EXPECT_EQ(drivers.record.date, dateSerial(5, 3, 1998));
  EXPECT_EQ(drivers.record.sName.view(), "Jane Doe");
  EXPECT_EQ(drivers.record.sCisAdress.view(), "76543,210");
  EXPECT_EQ(drivers.record.rName.view(), "John Smith");
  EXPECT_EQ(drivers.text, "Try the generic driver.\r\n");

  // A parent number above the message's own, or 30,000 or more below it, is dropped.
  const Message& thanks = BySubject(c, "Thanks");
  EXPECT_EQ(thanks.record.msgNumber, 130000u);
  EXPECT_EQ(thanks.record.refNumber, 0u);
  EXPECT_EQ(thanks.record.sectionNumber, 3u);
  EXPECT_EQ(thanks.record.date, dateSerial(6, 3, 1998));
  EXPECT_EQ(thanks.text, "It works.\r\n");
  EXPECT_EQ(BySubject(c, "Late reply").record.refNumber, 0u);

  ExpectMail(c, BySubject(c, "Hello"), kReceived, "carl@example.net", "Carl Dahl");
}

TEST(MboxNewsVa, ForumMessagesInTheRegisterAreSkippedUnlessReimportIsAllowed) {
  for (const bool reimport : {false, true}) {
    MemoryReaderContext c;
    SetUpMboxContext(c, "VirtualAccess");
    c.importOptions.reimportAllowed = reimport;
    c.registerEntries.insert({c.addTarget("DELPHI", DatabaseKind::Forum), 123456});
    RunMboxReader(c, MboxFixture("virtualaccess.txt"));
    EXPECT_EQ(c.read, reimport ? 4u : 3u);
    EXPECT_EQ(c.skipped, reimport ? 1u : 2u);
  }
}

TEST(MboxNewsSpool, ArticlesEndByLinesCountNulsOrEndOfFile) {
  const auto c = Read("Netscape News", "netscape_news.snm");
  ASSERT_EQ(c.messages.size(), 3u);
  ExpectNews(c, c.messages[0], "comp.os.linux", "<n1@example.org>", "");
  EXPECT_EQ(c.messages[0].text, "Line one.\r\n\r\nLine three.\r\n");
  ExpectNews(c, c.messages[1], "comp.os.linux", "<n2@example.com>", "<n1@example.org>");
  EXPECT_EQ(c.messages[1].text, "Reply body\r\nFrom: is not a header here\r\nstill reply body\r\n");
  EXPECT_EQ(c.messages[2].record.heading.view(), "Third");
  EXPECT_EQ(c.messages[2].text, "Only line.\r\n");
  EXPECT_EQ(c.messages[2].record.date, dateSerial(10, 3, 1998));
}

TEST(MboxNewsSpool, IeAndOutlookExpress4NewsFiles) {
  for (const auto& [format, fixture] :
       {std::pair{"IE News", "ie_news.nch"}, {"Outlook Express 4 News", "oe4_news.nch"}}) {
    const auto c = Read(format, fixture);
    ASSERT_EQ(c.messages.size(), 2u) << format;
    ExpectNews(c, BySender(c, "anna@example.org"), "microsoft.public.test", "<ie1@example.org>", "");
    ExpectNews(c, BySender(c, "bob@example.com"), "microsoft.public.test", "<ie2@example.com>",
               "<ie1@example.org>");
    EXPECT_EQ(BySender(c, "bob@example.com").text, "Second article.\r\n");
  }
}

TEST(MboxMail, NetscapeMailFolder) {
  for (const bool importMail : {true, false}) {  // the option is not consulted
    MemoryReaderContext c;
    SetUpMboxContext(c, "Netscape Mail");
    c.importOptions.importMail = importMail;
    RunMboxReader(c, MboxFixture("netscape_inbox"));
    ASSERT_EQ(c.messages.size(), 2u);
    EXPECT_EQ(c.skipped, 1u);  // the news article
    const Message& invoice = c.messages[0];
    EXPECT_EQ(invoice.record.heading.view(), "Re: Invoice");
    ExpectMail(c, invoice, kReceived, "carl@example.net", "Carl Dahl");
    EXPECT_EQ(invoice.record.date, dateSerial(12, 3, 1998));
    EXPECT_EQ(invoice.record.time, timeSerial(9, 59, 0));
    EXPECT_EQ(invoice.text, "Please pay.\r\n");
    ExpectMail(c, c.messages[1], kSent, "dora@example.org", "Dora");
    EXPECT_EQ(c.messages[1].text, "Hi Dora.\r\n");
  }
}

TEST(MboxMail, IeAndOutlookExpress4MailFiles) {
  for (const auto& [format, fixture] :
       {std::pair{"IE Mail", "ie_mail.mbx"}, {"Outlook Express 4 Mail", "oe4_mail.mbx"}}) {
    const auto c = Read(format, fixture);
    ASSERT_EQ(c.messages.size(), 2u) << format;
    const Message& files = BySender(c, "carl@example.net");
    ExpectMail(c, files, kReceived, "carl@example.net", "Carl Dahl");
    // The text part of the multipart/mixed body survives, decoded; the attachment goes.
    EXPECT_TRUE(Contains(files.text, "Here are the files, \xE4ll of them.\r\n")) << files.text;
    EXPECT_FALSE(Contains(files.text, "AAECAwQF"));
    EXPECT_FALSE(Contains(files.text, "Content-Type"));
    ExpectMail(c, BySender(c, "me@example.com"), kSent, "carl@example.net", "Carl Dahl");
  }
}

TEST(MboxEudora, TableOfContentsListsTheMessagesToRead) {
  const auto c = Read("Eudora", "In.mbx");
  EXPECT_EQ(c.messages.size(), 4u);
  EXPECT_EQ(c.skipped, 1u);
  for (const auto& m : c.messages) EXPECT_NE(m.record.heading.view(), "Deleted");
  ExpectMail(c, BySubject(c, "One"), kReceived, "anna@example.org", "Anna Berg");
  EXPECT_EQ(BySubject(c, "One").text, "Body 1.\r\n\r\n");
  ExpectMail(c, BySubject(c, "Four"), kSent, "dora@example.org", "Dora");
  ExpectMail(c, BySubject(c, "Five"), kReceived, "carl@example.net", "Carl Dahl");
  EXPECT_EQ(BySubject(c, "Five").record.date, dateSerial(14, 3, 1998));

  // Without a table of contents every separator starts a message.
  TempDir dir;
  std::filesystem::copy_file(MboxFixture("In.mbx"), dir / "Out.MBX");
  MemoryReaderContext all;
  SetUpMboxContext(all, "Eudora");
  RunMboxReader(all, dir / "Out.MBX");
  EXPECT_EQ(all.messages.size(), 5u);
  // The "(X)" mark is taken off the receiver before it is split.
  EXPECT_EQ(BySubject(all, "Deleted").record.rCisAdress.view(), "me@example.com");
}

TEST(MboxFromLine, WinvnArticles) {
  const auto c = Read("Winvn", "winvn.txt");
  ASSERT_EQ(c.messages.size(), 2u);
  ExpectNews(c, c.messages[0], "comp.windows.misc", "<w1@example.org>", "");
  EXPECT_EQ(c.messages[0].record.sCisAdress.view(), "anna@example.org");
  EXPECT_EQ(c.messages[0].record.sName.view(), "Anna Berg");
  // "From " followed by a line that is no header line, and "From " after a
  // letter, stay in the body.
  EXPECT_EQ(c.messages[0].text,
            "From what I hear, 0.99 is out.\r\nNot a header line, so the line above stays in the body.\r\n"
            "Also RemoteFrom here is no boundary.\r\n\r\n");
  ExpectNews(c, c.messages[1], "comp.windows.misc", "<w2@example.com>", "<w1@example.org>");
}

TEST(MboxFromLine, GenericMailType2AndPocoMail) {
  for (const auto& [format, fixture] :
       {std::pair{"Generic Mail Type 2", "generic_mail_2.mbx"}, {"Poco Mail", "poco_mail.mbx"}}) {
    const auto c = Read(format, fixture);
    ASSERT_EQ(c.messages.size(), 2u) << format;
    ExpectMail(c, c.messages[0], kReceived, "carl@example.net", "Carl Dahl");
    EXPECT_EQ(c.messages[0].record.heading.view(), "Plans");
    EXPECT_EQ(c.messages[0].text, "From the plans: build it.\r\nThen test it.\r\n\r\n");
    ExpectMail(c, c.messages[1], kSent, "carl@example.net", "Carl Dahl");
    EXPECT_EQ(c.messages[1].text, "Agreed.\r\n");
  }
}

TEST(MboxFromLine, CandidateInsideALineKeepsTheLineWhole) {
  TempDir dir;
  writeFile(dir / "box", "From a@b.c Mon\nFrom: a@b.c\nSubject: S\n\nsee From here\nno header\n");
  MemoryReaderContext c;
  SetUpMboxContext(c, "Generic Mail Type 2");
  RunMboxReader(c, dir / "box");
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_EQ(c.messages[0].text, "see From here\r\nno header\r\n");
}

TEST(MboxHeaderStart, GenericMailType1AgentMailAndBecky) {
  for (const auto& [format, fixture] :
       {std::pair{"Generic Mail Type 1", "generic_mail_1.txt"}, {"Agent Mail", "agent_mail.txt"}}) {
    const auto c = Read(format, fixture);
    ASSERT_EQ(c.messages.size(), 2u) << format;
    ExpectMail(c, c.messages[0], kReceived, "carl@example.net", "Carl Dahl");
    // The header ends at the first line that is no header line.
    EXPECT_EQ(c.messages[0].text,
              "Just after the header (no blank line).\r\n\r\nBody of the first mail.\r\n");
    ExpectMail(c, c.messages[1], kSent, "dora@example.org", "Dora");
    EXPECT_TRUE(Contains(c.messages[1].text, "Xfrom: no boundary after a letter."));
  }
  const auto becky = Read("Becky Mail", "becky.bmf");
  ASSERT_EQ(becky.messages.size(), 2u);
  // Becky headers run to the empty line.
  EXPECT_EQ(becky.messages[0].record.heading.view(), "Becky one");
  EXPECT_EQ(becky.messages[0].text, "Body one.\r\n");
  ExpectMail(becky, becky.messages[1], kReceived, "dora@example.org", "Dora");
}

TEST(MboxGravity, ArticlesSplitAtCompleteHeaderBlocks) {
  const auto c = Read("Gravity", "gravity.txt");
  ASSERT_EQ(c.messages.size(), 2u);
  ExpectNews(c, c.messages[0], "alt.gravity", "<g1@example.org>", "");
  EXPECT_EQ(c.messages[0].text, "About orbits.\r\n");
  ExpectNews(c, c.messages[1], "alt.gravity", "<g2@example.com>", "<g1@example.org>");
  // A header-like line that never reaches an empty line stays in the body.
  EXPECT_EQ(c.messages[1].text, "Elliptic.\r\nDate: tomorrow, then\r\nno empty line follows this.\r\n");
}

TEST(MboxAcceptance, OptionsFilterAndExcludedTargets) {
  {  // newsgroup messages off: every article is skipped
    MemoryReaderContext c;
    SetUpMboxContext(c, "Gravity");
    c.importOptions.importNewsgroup = false;
    RunMboxReader(c, MboxFixture("gravity.txt"));
    EXPECT_EQ(c.read, 0u);
    EXPECT_EQ(c.skipped, 2u);
  }
  {  // message filter 2 takes nothing
    MemoryReaderContext c;
    SetUpMboxContext(c, "Eudora");
    c.importOptions.messageFilter = 2;
    RunMboxReader(c, MboxFixture("In.mbx"));
    EXPECT_EQ(c.read, 0u);
    EXPECT_EQ(c.skipped, 5u);
  }
  {  // an excluded newsgroup
    MemoryReaderContext c;
    SetUpMboxContext(c, "Winvn");
    c.addTarget("comp.windows.misc", DatabaseKind::Newsgroup, false);
    RunMboxReader(c, MboxFixture("winvn.txt"));
    EXPECT_EQ(c.read, 0u);
    EXPECT_EQ(c.skipped, 2u);
  }
  {  // no Mail database for the owner: mail is skipped, never filed elsewhere
    MemoryReaderContext c;
    SetUpMboxContext(c, "Poco Mail");
    c.ownerIdentity.name = "Nobody's Mail";
    RunMboxReader(c, MboxFixture("poco_mail.mbx"));
    EXPECT_EQ(c.read, 0u);
    EXPECT_EQ(c.skipped, 2u);
  }
}

TEST(MboxFrame, BatchesProgressAndUnreadableFiles) {
  MemoryReaderContext c;
  SetUpMboxContext(c, "Unix News");
  c.importOptions.recordsPerStep = 1;
  // open call, one message per call, and the call that meets the end
  EXPECT_EQ(RunMboxReader(c, MboxFixture("unix_news.mbox")), 1 + 4);

  MemoryReaderContext one;
  SetUpMboxContext(one, "Gravity");
  one.importOptions.recordsPerStep = 50;  // Gravity handles one article per call all the same
  EXPECT_EQ(RunMboxReader(one, MboxFixture("gravity.txt")), 1 + 2);

  TempDir dir;
  writeFile(dir / "empty", "");
  MemoryReaderContext e;
  SetUpMboxContext(e, "Unix News");
  EXPECT_EQ(RunMboxReader(e, dir / "empty"), 1);
  EXPECT_TRUE(e.channel.shown.empty());
  EXPECT_EQ(RunMboxReader(e, dir / "missing"), 1);
  ASSERT_EQ(e.channel.shown.size(), 1u);
  EXPECT_TRUE(Contains(e.channel.shown[0], "Warning!: " + (dir / "missing") + " cannot be opened\r\n"));
  EXPECT_TRUE(Contains(e.channel.shown[0], "\r\nThis file will be skipped!"));
  EXPECT_EQ(RunMboxReader(e, dir.path()), 1);  // a directory is no message file
  ASSERT_EQ(e.channel.shown.size(), 2u);
  EXPECT_TRUE(Contains(e.channel.shown[1], "cannot be opened\r\nIs a directory\r\n"));
}

}  // namespace
}  // namespace vn::test
