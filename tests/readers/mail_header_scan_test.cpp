// The header scan of the mail readers.

#include "readers/decode/mail_header_scan.h"

#include <gtest/gtest.h>

#include "fake_context.h"
#include "base/date_serial.h"

namespace vn::readers {
namespace {

using testing::TestOwner;

constexpr const char* kMail =
    "From: \"Jane Doe\" <Jane@Example.com>\n"
    "To: owner@example.com\n"
    "Subject: RE: Plans\n"
    "Date: Tue, 5 Jan 2003 10:42:17 +0100\n"
    "\n"
    "Hello\n";

MailHeaderResult Scan(MessageLines& lines, std::string_view text, std::string_view format = "Eudora") {
  lines.clear();
  lines.addText(text);
  return ScanMailHeader(lines, 0, format, TestOwner());
}

TEST(ScanMailHeaderTest, ReceivedMail) {
  MessageLines lines;
  const MailHeaderResult r = Scan(lines, kMail);
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.fields.mailType, MailType::Received);
  EXPECT_EQ(r.fields.sAddress, "jane@example.com");
  EXPECT_EQ(r.fields.sName, "Jane Doe");
  EXPECT_EQ(r.fields.rAddress, "owner@example.com");
  EXPECT_EQ(r.fields.rName, "Olga Owner");
  EXPECT_EQ(r.fields.heading, "Plans");
  EXPECT_EQ(r.fields.date, dateSerial(5, 1, 2003));
  EXPECT_EQ(r.fields.time, timeSerial(10, 42, 17));
  EXPECT_EQ(lines.text(r.firstBodyLine), "Hello");
  EXPECT_EQ(r.bodyKind, BodyKind::Plain);
}

TEST(ScanMailHeaderTest, SentMail) {
  MessageLines lines;
  const MailHeaderResult r =
      Scan(lines, "From: Olga <OWNER@example.com>\nTo: Jane <jane@example.com>\n\nHi\n");
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.fields.mailType, MailType::Sent);
  EXPECT_EQ(r.fields.sName, "Olga Owner");
  EXPECT_EQ(r.fields.rName, "Jane");
  EXPECT_EQ(r.fields.date, 0);
  EXPECT_TRUE(r.fields.heading.blank());
}

TEST(ScanMailHeaderTest, NewsArticleIsRejected) {
  MessageLines lines;
  EXPECT_FALSE(Scan(lines, std::string("Newsgroups: alt.test\n") + kMail).accepted);
  EXPECT_TRUE(Scan(lines, kMail).accepted);
}

TEST(ScanMailHeaderTest, MultipartWithoutBoundaryIsKeptAsText) {
  // Rejecting it would lose the mail; its body is kept as written.
  MessageLines lines;
  EXPECT_TRUE(Scan(lines, "From: a@b.c\nContent-Type: multipart/mixed\n\nbody\n").accepted);
  EXPECT_TRUE(Scan(lines, "From: a@b.c\nContent-Type: multipart/mixed; boundary=\"\"\n\nbody\n").accepted);
  // A digest is not searched for a boundary.
  EXPECT_TRUE(Scan(lines, "From: a@b.c\nContent-Type: multipart/digest\n\nbody\n").accepted);
}

TEST(ScanMailHeaderTest, BoundaryOnContinuationLineSelectsThePart) {
  MessageLines lines;
  const MailHeaderResult r = Scan(lines,
                                  "From: a@b.c\nContent-Type: multipart/alternative;\n\tboundary=\"b1\"\n\n"
                                  "--b1\nContent-Type: text/html\n\n<p>x</p>\n--b1--\n");
  ASSERT_TRUE(r.accepted);
  EXPECT_EQ(r.bodyKind, BodyKind::Html);
  EXPECT_TRUE(lines.isRemoved(r.firstBodyLine));
  EXPECT_EQ(lines.text(r.firstBodyLine + 3), "<p>x</p>");
}

TEST(ScanMailHeaderTest, OutlookExpressGetsTheBoundary) {
  MessageLines lines;
  const MailHeaderResult r = Scan(lines, "From: a@b.c\nContent-Type: multipart/mixed; boundary=zz\n\n--zz\n",
                                  "Outlook Express 5 Mail");
  EXPECT_EQ(r.boundary, "zz");
  EXPECT_FALSE(lines.isRemoved(r.firstBodyLine));
}

TEST(ScanMailHeaderTest, BodyKinds) {
  MessageLines lines;
  EXPECT_EQ(Scan(lines, "From: a@b.c\nContent-Type: text/html\n\n<p>\n").bodyKind, BodyKind::Html);
  EXPECT_EQ(Scan(lines, "From: a@b.c\nContent-Type: text/enriched\n\nx\n").bodyKind, BodyKind::Enriched);
}

TEST(ScanMimeHeaderTest, FindsBodyAndKind) {
  MessageLines lines;
  lines.addText("X-Header: 1\n\n\n<html><body>x\n");
  std::size_t index = 0;
  EXPECT_TRUE(ScanMimeHeader(lines, lines.size(), index));
  EXPECT_EQ(index, 3u);

  lines.clear();
  lines.addText(
      "Content-Type: multipart/mixed; boundary=q\n\n--q\nContent-Type: text/plain\n\nplain\n--q--\n");
  index = 0;
  EXPECT_FALSE(ScanMimeHeader(lines, lines.size(), index));
  EXPECT_EQ(index, 2u);
  EXPECT_EQ(lines.text(5), "plain");
  EXPECT_TRUE(lines.isRemoved(6));

  // A multipart header without a boundary is not rejected here.
  lines.clear();
  lines.addText("Content-Type: multipart/mixed\n\nplain\n");
  index = 0;
  EXPECT_FALSE(ScanMimeHeader(lines, lines.size(), index));
  EXPECT_EQ(index, 2u);
}

}  // namespace
}  // namespace vn::readers
