// The full header walk over whole messages.

#include "readers/decode/internet_header.h"

#include <gtest/gtest.h>

#include "fake_context.h"
#include "base/date_serial.h"
#include "store/schema/records.h"

namespace vn::readers {
namespace {

using namespace vn::readers::testing;

class HeaderWalk : public ::testing::Test {
 protected:
  HeaderResult walk(std::string_view text, bool newsMode = false,
                    std::string_view format = "Generic Mail Type 2") {
    lines.clear();
    lines.addText(text);
    HeaderServices s{format, owner, targets, counter, tempIds};
    return ParseInternetHeader(lines, 0, newsMode, s);
  }
  MessageLines lines;
  OwnerIdentity owner = TestOwner();
  FakeTargets targets;
  FakeCounter counter;
  FakeTempIds tempIds;
};

TEST_F(HeaderWalk, NewsArticleWithReferences) {
  const HeaderResult r = walk(
      "Path: news.example.org!not-for-mail\n"
      "From: \"Jane Doe\" <Jane@Example.COM>\n"
      "Newsgroups: alt.test,comp.lang.c\n"
      "Subject: Re: Re: hello\n"
      "Date: Tue, 5 Jan 2003 10:42 +0100\n"
      "Message-ID: <c@example.com>\n"
      "References: <a@example.com> <b@example.com>\n"
      "In-Reply-To: <x@example.com>\n"
      "References: <a@example.com>  <b@example.com>   <last@example.com>  \n"
      "Lines: 3\n"
      "\n"
      "\n"
      "Body line\n");
  EXPECT_EQ(r.kind, MessageKind::News);
  EXPECT_EQ(r.fields.forDescription, "alt.test");
  EXPECT_EQ(r.fields.heading, "Re: hello");
  EXPECT_EQ(r.fields.date, dateSerial(5, 1, 2003));
  EXPECT_EQ(r.fields.time, timeSerial(10, 42, 0));
  EXPECT_EQ(r.fields.sAddress, "jane@example.com");
  EXPECT_EQ(r.fields.sName, "Jane Doe");
  EXPECT_EQ(r.fields.rAddress, "Unknown");
  EXPECT_EQ(r.fields.rName, "Unknown");
  EXPECT_EQ(tempIds.idOf(r.fields.msgNumber), "<c@example.com>");
  // In-Reply-To names the parent; References only when it names none.
  EXPECT_EQ(tempIds.idOf(r.fields.refNumber), "<x@example.com>");
  EXPECT_EQ(tempIds.rows.size(), 2u);
  EXPECT_EQ(r.lineCount, 3);
  EXPECT_EQ(lines.text(r.firstBodyLine), "Body line");
}

TEST_F(HeaderWalk, NewsArticleWithoutReferencesIsToAll) {
  const HeaderResult r = walk("From: jane@example.com\nSubject: hi\n\nbody\n", true);
  EXPECT_EQ(r.kind, MessageKind::News);
  EXPECT_EQ(r.fields.refNumber, 0u);
  EXPECT_EQ(r.fields.rName, "All");
  EXPECT_EQ(r.fields.msgNumber, 0u);
}

TEST_F(HeaderWalk, LongReferencesLineSpreadOverEntries) {
  std::string refs = "References:";
  for (int i = 0; i < 30; ++i) refs += " <message" + std::to_string(i) + "@news.example.com>";
  const HeaderResult r = walk("From: a@b.c\nNewsgroups: x\n" + refs + "\nSubject: s\n\nbody\n");
  EXPECT_EQ(tempIds.idOf(r.fields.refNumber), "<message29@news.example.com>");
  EXPECT_EQ(lines.text(r.firstBodyLine), "body");
}

TEST_F(HeaderWalk, MailFromStrangerWithReceiverMarkedX) {
  const HeaderResult r = walk(
      "From: Jane Doe <jane@example.com>\n"
      "To: Olga Owner <owner@example.com> (X)\n"
      "Subject: offer\n"
      "Date: 12-Okt-98 23:01:02\n"
      "\n"
      "text\n");
  EXPECT_EQ(r.kind, MessageKind::Mail);
  EXPECT_EQ(r.fields.mailType, MailType::Received);
  EXPECT_EQ(r.fields.sAddress, "jane@example.com");
  EXPECT_EQ(r.fields.rAddress, "owner@example.com");
  EXPECT_EQ(r.fields.rName, "Olga Owner");
  EXPECT_EQ(r.fields.date, dateSerial(12, 10, 1998));
}

TEST_F(HeaderWalk, ReceiverMarkerIsRemovedBeforeTheSplit) {
  const HeaderResult r = walk("From: You\nTo: Jane Doe <jane@example.com> (X)\nSubject: s\n\nbody\n");
  EXPECT_EQ(r.fields.mailType, MailType::Sent);
  EXPECT_EQ(r.fields.sAddress, "owner@example.com");
  EXPECT_EQ(r.fields.sName, "Olga Owner");
  EXPECT_EQ(r.fields.rAddress, "jane@example.com");
  EXPECT_EQ(r.fields.rName, "Jane Doe");
}

TEST_F(HeaderWalk, SubjectFirstMessageTakesSenderFromFm) {
  const HeaderResult r = walk("Subject: notes\nFm: Jane Doe 12345,678\nTo: Bob 23456,789\n\nbody\n");
  EXPECT_EQ(r.kind, MessageKind::SubjectFirst);
  EXPECT_EQ(r.fields.sAddress, "12345,678");
  EXPECT_EQ(r.fields.sName, "Jane Doe");
  EXPECT_EQ(r.fields.rAddress, "23456,789");
  EXPECT_EQ(r.fields.mailType, MailType::Undecided);
}

TEST_F(HeaderWalk, NewsFormatsSplitTheNewsWay) {
  const HeaderResult r =
      walk("From: jane@example.com (Jane Doe)\nTo: bob@example.com\n\nbody\n", false, "Agent News");
  EXPECT_EQ(r.fields.sName, "Jane Doe");
  EXPECT_EQ(r.fields.mailType, MailType::Undecided);
}

TEST_F(HeaderWalk, BlankLineEndsHeaderOnlyWhenEnoughWasSeen) {
  // Sender and date but no subject: the first blank line is skipped.
  const HeaderResult r = walk("From: a@b.c\nDate: 5 Jan 2003 10:00\n\nSubject: late\n\nbody\n");
  EXPECT_EQ(r.fields.heading, "late");
  EXPECT_EQ(lines.text(r.firstBodyLine), "body");
}

TEST_F(HeaderWalk, NoRecognisedHeader) {
  const HeaderResult r = walk("just text\nmore text\n");
  EXPECT_EQ(r.kind, MessageKind::Mail);
  EXPECT_EQ(r.firstBodyLine, lines.size());
  EXPECT_EQ(r.fields.rAddress, "owner@example.com");
  EXPECT_TRUE(r.fields.sAddress.blank());
  EXPECT_EQ(r.fields.mailType, MailType::Undecided);
  EXPECT_EQ(r.fields.date, 0);
  EXPECT_TRUE(r.fields.heading.blank());
}

TEST_F(HeaderWalk, MultipartBodyGetsItsTextPartSelected) {
  const HeaderResult r = walk(
      "From: a@b.c\nNewsgroups: x\nSubject: s\n"
      "Content-Type: multipart/alternative;\n"
      "\tboundary=\"XYZ\"\n"
      "\n"
      "preamble\n"
      "--XYZ\n"
      "Content-Type: text/html\n"
      "\n"
      "<p>html</p>\n"
      "--XYZ\n"
      "Content-Type: text/plain\n"
      "\n"
      "plain\n"
      "--XYZ--\n");
  // The plain alternative is preferred; preamble, HTML and scaffolding go.
  EXPECT_EQ(r.bodyKind, BodyKind::Plain);
  EXPECT_TRUE(lines.isRemoved(r.firstBodyLine));
  EXPECT_TRUE(lines.isRemoved(r.firstBodyLine + 4));
  EXPECT_EQ(lines.text(r.firstBodyLine + 8), "plain");
}

TEST_F(HeaderWalk, HtmlContentTypeSetsBodyKind) {
  EXPECT_EQ(walk("From: a@b.c\nNewsgroups: x\nContent-Type: text/html; charset=x\n\n<p>x\n").bodyKind,
            BodyKind::Html);
  EXPECT_EQ(walk("From: a@b.c\nNewsgroups: x\nContent-Type:  TEXT/Html\n\n<p>x\n").bodyKind, BodyKind::Html);
  EXPECT_EQ(walk("From: a@b.c\nNewsgroups: x\nContent-Type: text/plain\n\n<p>x\n").bodyKind, BodyKind::Plain);
}

TEST_F(HeaderWalk, FieldsGoIntoTheTemporaryImportRecord) {
  const HeaderResult r = walk(
      "From: You\nTo: Jane Doe <jane@example.com>\nSubject: Re: s\nDate: 5 Jan 2003 10:00\n"
      "Message-ID: <m@x>\nIn-Reply-To: <p@x>\n\nbody\n");
  store::NewHRRecord rec;
  rec.internal = 77;
  rec.recipType = "TO";
  CopyHeaderFields(r.fields, rec);
  EXPECT_EQ(rec.internal, 77u);
  EXPECT_EQ(rec.recipType, "TO");
  EXPECT_EQ(rec.msgNumber, r.fields.msgNumber);
  EXPECT_EQ(rec.refNumber, r.fields.refNumber);
  EXPECT_EQ(rec.heading, "s");
  EXPECT_EQ(rec.sCisAdress, "owner@example.com");
  EXPECT_EQ(rec.sName, "Olga Owner");
  EXPECT_EQ(rec.rCisAdress, "jane@example.com");
  EXPECT_EQ(rec.rName, "Jane Doe");
  EXPECT_EQ(rec.date, dateSerial(5, 1, 2003));
  EXPECT_EQ(rec.time, timeSerial(10, 0, 0));
  EXPECT_EQ(rec.mailType, 2);
}

}  // namespace
}  // namespace vn::readers
