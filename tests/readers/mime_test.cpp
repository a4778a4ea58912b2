// Header line classes, boundaries, part selection, body assembly and
// quoted-printable escapes.

#include <gtest/gtest.h>

#include <string>

#include "readers/decode/body_assembly.h"
#include "readers/decode/mime_header.h"
#include "readers/decode/mime_part.h"
#include "readers/decode/qp_char.h"

namespace vn::readers {
namespace {

TEST(ClassifyHeaderLineTest, CodeTable) {
  const std::pair<const char*, HeaderLineClass> cases[] = {
      {"From: a@b", HeaderLineClass::Sender},
      {"date: x", HeaderLineClass::Date},
      {"TO: x", HeaderLineClass::Receiver},
      {"Subject: x", HeaderLineClass::Subject},
      {"Newsgroups: a", HeaderLineClass::Newsgroups},
      {"Message-Id: <a>", HeaderLineClass::MessageId},
      {"Approved-By: x", HeaderLineClass::OtherHeader},
      {"Content-Transfer-Encoding: 7bit", HeaderLineClass::OtherHeader},
      {"Content-Whatever-and-a-very-long-name-beyond-the-limit: x", HeaderLineClass::Body},
      {"Alternate-Recipient: x", HeaderLineClass::OtherHeader},
      {"List-Unsubscribe: <x>", HeaderLineClass::OtherHeader},
      {"Original-Recipient: x", HeaderLineClass::OtherHeader},
      {"Disclose-Recipients: x", HeaderLineClass::OtherHeader},
      {"X-Mailer: foo", HeaderLineClass::OtherHeader},
      {"X400-Received: x", HeaderLineClass::OtherHeader},
      {"X-nothing", HeaderLineClass::Body},
      {"From jane@example.com Tue Jan  5 10:42:00 2003", HeaderLineClass::OtherHeader},
      {"From - Tue Jan  5 10:42:00 2003", HeaderLineClass::OtherHeader},
      {"From here on we go", HeaderLineClass::Body},
      {"Received: from x", HeaderLineClass::OtherHeader},
      {"Reply-To: x", HeaderLineClass::OtherHeader},
      {"Return-Path: <x>", HeaderLineClass::OtherHeader},
      {"Status: RO", HeaderLineClass::OtherHeader},
      {"URL: x", HeaderLineClass::OtherHeader},
      {"Path: a!b", HeaderLineClass::OtherHeader},
      {"MIME-Version: 1.0", HeaderLineClass::OtherHeader},
      {"Dear John,", HeaderLineClass::Body},
      {"", HeaderLineClass::Body},
  };
  for (const auto& [line, code] : cases) EXPECT_EQ(ClassifyHeaderLine(line), code) << line;
}

TEST(FindBoundaryTest, Values) {
  std::string b;
  EXPECT_TRUE(FindBoundary("Content-Type: multipart/mixed; boundary=\"=_abc\"", 24, b));
  EXPECT_EQ(b, "=_abc");
  EXPECT_TRUE(FindBoundary("\tBOUNDARY=plain-token; charset=us-ascii", 1, b));
  EXPECT_EQ(b, "plain-token");
  EXPECT_TRUE(FindBoundary("  boundary=\"with blank\";  ", 1, b));
  EXPECT_EQ(b, "with blank");
  EXPECT_FALSE(FindBoundary("boundary=", 1, b));
  EXPECT_FALSE(FindBoundary("  boundary=\"\"", 1, b));
  EXPECT_FALSE(FindBoundary("short", 1, b));
  EXPECT_FALSE(FindBoundary("Content-Type: multipart/mixed;", 24, b));
  EXPECT_TRUE(b.empty());
}

// Lines of a text; the kept ones joined with "|".
std::string Kept(const MessageLines& lines) {
  std::string out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines.isRemoved(i)) continue;
    if (!out.empty()) out += '|';
    out += lines.text(i);
  }
  return out;
}

struct SelectCase {
  const char* name;
  const char* body;
  const char* boundary;
  bool html;
  const char* kept;
};

class SelectMimePartTest : public ::testing::TestWithParam<SelectCase> {};
TEST_P(SelectMimePartTest, KeepsTheFirstTextPart) {
  MessageLines lines;
  lines.addText(GetParam().body);
  EXPECT_EQ(SelectMimePart(lines, GetParam().boundary, 0, lines.size()), GetParam().html);
  EXPECT_EQ(Kept(lines), GetParam().kept);
}
INSTANTIATE_TEST_SUITE_P(
    Bodies, SelectMimePartTest,
    ::testing::Values(
        SelectCase{
            "PlainBeforeHtml",
            "pre\n--B\nContent-Type: text/plain\n\nplain\n--B\nContent-Type: text/html\n\n<b>x</b>\n--B--\n",
            "B", false, "plain"},
        SelectCase{"HtmlFirst",
                   "--B\nContent-Type: text/html; charset=x\n\n<b>x</b>\n--B\nContent-Type: "
                   "text/plain\n\nplain\n--B--\n",
                   "B", true, "<b>x</b>"},
        SelectCase{"ImageThenText",
                   "--B\nContent-Type: image/gif\nContent-Transfer-Encoding: "
                   "base64\n\nR0lGOD\n--B\nContent-Type: text/plain\n\ntext\n--B--\n",
                   "B", false, "text"},
        SelectCase{"NestedRelated",
                   "--OUT\nContent-Type: multipart/related; boundary=\"IN\"\n\ninner preamble\n--IN\n"
                   "Content-Type: text/html\n\n<p>inner</p>\n--IN\nContent-Type: "
                   "image/png\n\nPNG\n--IN--\n--OUT--\n",
                   "OUT", true, "<p>inner</p>"},
        SelectCase{"NestedBoundaryOnNextLine",
                   "--OUT\nContent-Type: multipart/alternative;\n boundary=IN\n\n--IN\nContent-Type: "
                   "text/plain\n\ninner\n--IN--\n--OUT--\n",
                   "OUT", false, "inner"},
        SelectCase{"PartWithoutTypeIsPlain", "--B\n\nno type\n--B\nContent-Type: text/html\n\n<p>\n--B--\n",
                   "B", false, "no type"},
        SelectCase{"NestedMixedInsideSigned",
                   "--S\nContent-Type: multipart/mixed; boundary=\"M\"\n\n--M\nContent-Type: "
                   "text/plain\n\nsigned text\n"
                   "--M--\n--S\nContent-Type: application/pgp-signature\n\nSIG\n--S--\n",
                   "S", false, "signed text"},
        SelectCase{"NoDelimiterKeepsAll", "just\ntext\n", "B", false, "just|text"},
        SelectCase{
            "OnlyAttachment",
            "--B\nContent-Type: application/pdf\n\n%PDF\n--B--\n",
            "B",
            false,
            "",
        }),
    [](const auto& info) { return std::string(info.param.name); });

// Line list with one line per text piece.
MessageLines Lines(std::initializer_list<std::string> texts) {
  MessageLines lines;
  for (const auto& t : texts) lines.addLine(t);
  return lines;
}

TEST(AssembleBodyTest, SkipsRemovedAndLeadingBlankLines) {
  MessageLines lines = Lines({"", "  ", "first", "", "drop", "last"});
  lines.markRemoved(4);
  EXPECT_EQ(AssembleBody(BodyKind::Plain, lines, 0, lines.size(), "Eudora"), "first\r\n\r\nlast\r\n");
}

TEST(AssembleBodyTest, ContinuedLinesAreJoinedWithoutBreaks) {
  MessageLines lines;
  lines.addLine(std::string(900, 'x'));
  lines.addLine("next");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(AssembleBody(BodyKind::Plain, lines, 0, lines.size(), "Eudora"),
            std::string(900, 'x') + "\r\nnext\r\n");
}

TEST(AssembleBodyTest, LongBodyIsCutToTheLimitWithItsLastLineBreak) {
  MessageLines lines;
  for (int i = 0; i < 1000; ++i) lines.addLine(std::string(68, 'a' + i % 26));  // 70,000 with CR LF
  const std::string text = AssembleBody(BodyKind::Plain, lines, 0, lines.size(), "Eudora");
  EXPECT_EQ(text.size(), kMaxBodyText);
  EXPECT_TRUE(text.ends_with("\r\n"));
  EXPECT_EQ(text.substr(0, 70), std::string(68, 'a') + "\r\n");
}

TEST(AssembleBodyTest, OneHugeContinuedLineIsCut) {
  MessageLines lines;
  lines.addLine(std::string(70'000, 'z'));
  const std::string text = AssembleBody(BodyKind::Plain, lines, 0, lines.size(), "Eudora");
  EXPECT_EQ(text.size(), kMaxBodyText);
  EXPECT_EQ(text.substr(63'990), std::string(8, 'z') + "\r\n");
}

// A first line that ends near the limit, then "xyz": every character that
// fits with its CR LF is kept, the text ends in CR LF and never passes
// 64,000. A text of 63,998 or 63,999 bytes has no room for even one
// character of another line with its line break.
TEST(AssembleBodyTest, LinesAtTheLimit) {
  struct Case {
    std::size_t first;      // characters of the first line
    std::size_t firstKept;  // of them kept
    const char* second;     // what is kept of "xyz"
  };
  const Case cases[] = {
      {63'994, 63'994, "xy"}, {63'995, 63'995, "x"}, {63'996, 63'996, ""},
      {63'997, 63'997, ""},   {63'998, 63'998, ""},  {63'999, 63'998, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.first);
    MessageLines lines;
    lines.addLine(std::string(c.first, 'a'));
    lines.addLine("xyz");
    const std::string want =
        std::string(c.firstKept, 'a') + "\r\n" + (*c.second ? std::string(c.second) + "\r\n" : std::string());
    EXPECT_EQ(AssembleBody(BodyKind::Plain, lines, 0, lines.size(), "Eudora"), want);
  }
}

TEST(AssembleBodyTest, ConvertsByKindAndFormat) {
  MessageLines lines = Lines({"<p>Hello", "world</p>"});
  EXPECT_EQ(AssembleBody(BodyKind::Html, lines, 0, 2, "Eudora"), "Hello world\r\n\r\n");
  EXPECT_EQ(AssembleBody(BodyKind::Plain, lines, 0, 2, "Eudora"), "<p>Hello\r\nworld</p>\r\n");
  MessageLines html = Lines({"<HTML><p>Hi</p>"});
  EXPECT_EQ(AssembleBody(BodyKind::Plain, html, 0, 1, "Eudora"), "Hi\r\n\r\n");
  MessageLines enriched = Lines({"<bold>Hi</bold>"});
  EXPECT_EQ(AssembleBody(BodyKind::Enriched, enriched, 0, 1, "Eudora"), "Hi\r\n");
  // AOL texts are joined without separators and always converted.
  MessageLines aol = Lines({"Hello<BR>", "there"});
  EXPECT_EQ(AssembleBody(BodyKind::Plain, aol, 0, 2, "AOL"), "Hello\r\nthere");
}

TEST(DecodeQpCharTest, Table) {
  const std::pair<const char*, char> cases[] = {
      {"=E9", '\xE9'}, {"=80", '\x80'}, {"=FF", '\xFF'}, {"=20", ' '}, {"=09", ' '}, {"=2C", ','},
      {"=2E", '.'},    {"=3A", ':'},    {"=3D", '='},    {"=3F", '?'}, {"=41", 0},   {"=e9", 0},
      {"=7F", 0},      {"=0A", 0},      {"=G0", 0},      {"=8", 0},    {"x41", 0},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(DecodeQpChar(in), out) << in;
}

}  // namespace
}  // namespace vn::readers
