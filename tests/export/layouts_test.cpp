// Header layouts of the text formats, the wrapping of text lines and the
// ANSI-to-ASCII conversion.

#include <gtest/gtest.h>

#include "export/layouts.h"
#include "export_fixture.h"

namespace vn::exporting {
namespace {

using testing::forumReply;
using testing::inboxMail;
using testing::newsArticle;

// Clears both the forum reference number and the news References header, so one helper serves both
// kinds of sample.
ExportMessage withoutReference(ExportMessage m) {
  m.refNumber = 0;
  m.references.clear();
  return m;
}
// The outbox flag changes the layout: the Eudora outbox header omits Date and puts To before From,
// and OzWin mail writes MgTo under "MsgID: OUTBOX".
ExportMessage sent(ExportMessage m) {
  m.outbox = true;
  return m;
}
// With this placeholder name the layouts print the sender's address instead of the name.
ExportMessage unknownSender(ExportMessage m) {
  m.from.name = "Name Unknown";
  return m;
}

struct LayoutCase {
  const char* name;
  ExportFormat format;
  ExportMessage message;
  std::vector<std::string> lines;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

// headerLines returns the header lines without line ends, so each case lists them exactly and in
// order.
TEST_P(LayoutTest, HeaderLines) {
  EXPECT_EQ(headerLines(GetParam().format, GetParam().message), GetParam().lines);
}

// The separator line shared by the GenericMail2 and Eudora cases; its hour has no leading zero,
// while Tapcis mail writes "08:05:09".
const char* const kEudoraFrom = "From ???@??? Tue Jan 05 8:05:09 1999";

// With a reference the Tapcis subject gets a "#4700-" prefix, while OzWin leaves the subject alone
// and puts 4700 after "Par:". Tapcis forum dates show 00:00:00 where the mail layout shows the
// time. The Csv news report indents each line by one blank, and Tapcis mail uses section S0.
INSTANTIATE_TEST_SUITE_P(
    Formats, LayoutTest,
    ::testing::Values(
        LayoutCase{"TapcisForumReply", ExportFormat::Tapcis, forumReply(),
                   {"#: 4711 S3/Hardware  [IBM Hardware Forum]", "    05-Jan-99 00:00:00 ",
                    "Sb: #4700-Modem settings", "Fm: Jane Doe", "To: John Smith"}},
        LayoutCase{"TapcisForumNoReference", ExportFormat::Tapcis, withoutReference(forumReply()),
                   {"#: 4711 S3/Hardware  [IBM Hardware Forum]", "    05-Jan-99 00:00:00 ", "Sb: Modem settings",
                    "Fm: Jane Doe", "To: John Smith"}},
        LayoutCase{"OzWinForum", ExportFormat::OzWin, forumReply(),
                   {"#: 4711 S3/Hardware  (CIS:IBM Hardware Forum)", "    05-Jan-99 00:00:00 ",
                    "Sb: Modem settings", "Fm: Jane Doe", "To: John Smith",
                    "Replies:      TID:           Par: 4700       Chd:           Sib:"}},
        LayoutCase{"OzWinForumNoReference", ExportFormat::OzWin, withoutReference(forumReply()),
                   {"#: 4711 S3/Hardware  (CIS:IBM Hardware Forum)", "    05-Jan-99 00:00:00 ",
                    "Sb: Modem settings", "Fm: Jane Doe", "To: John Smith",
                    "Replies:      TID:           Par:            Chd:           Sib:"}},
        LayoutCase{"ForumReport", ExportFormat::Csv, forumReply(),
                   {"Subject: Modem settings", "From: Jane Doe", "To: John Smith", "Date: 05-Jan-99",
                    "Forum: IBM Hardware Forum", "MsgNo: 4711 (reply to 4700)"}},
        LayoutCase{"UnixNews", ExportFormat::UnixNews, newsArticle(),
                   {"From ???@??? Sun Dec 13 00:00:00 2026", "From: Jane Doe <jane@example.org>", "Newsgroups: comp.lang.c++",
                    "Date: 13-Dec-2026 00:00:00 ", "Subject: Re: Compiler flags", "Message-ID: <b@example.org>",
                    "References: <a@example.org>"}},
        LayoutCase{"UnixNewsNoReference", ExportFormat::UnixNews, withoutReference(newsArticle()),
                   {"From ???@??? Sun Dec 13 00:00:00 2026", "From: Jane Doe <jane@example.org>", "Newsgroups: comp.lang.c++",
                    "Date: 13-Dec-2026 00:00:00 ", "Subject: Re: Compiler flags", "Message-ID: <b@example.org>"}},
        LayoutCase{"NewsReport", ExportFormat::Csv, newsArticle(),
                   {" From: Jane Doe", " Newsgroups: comp.lang.c++", " Date: 13-Dec-2026 00:00:00 ",
                    " Subject: Re: Compiler flags", " Message-ID: <b@example.org>",
                    " References: <a@example.org>"}},
        LayoutCase{"GenericMail1", ExportFormat::GenericMail1, inboxMail(),
                   {"From: Jane Doe <jane@example.org>", "Date: Tue, 05 Jan 1999 8:05:09", "Subject: Lunch", "To: John Smith <john@example.org>"}},
        LayoutCase{"GenericMail2", ExportFormat::GenericMail2, inboxMail(),
                   {kEudoraFrom, "From: Jane Doe <jane@example.org>", "Date: Tue, 05 Jan 1999 8:05:09", "Subject: Lunch",
                    "To: John Smith <john@example.org>"}},
        LayoutCase{"EudoraInbox", ExportFormat::Eudora, inboxMail(),
                   {kEudoraFrom, "Date: Tue, 05 Jan 1999 8:05:09", "From: Jane Doe <jane@example.org>", "To: John Smith <john@example.org>",
                    "Subject: Lunch"}},
        LayoutCase{"EudoraOutbox", ExportFormat::Eudora, sent(inboxMail()),
                   {kEudoraFrom, "To: John Smith <john@example.org>", "From: Jane Doe <jane@example.org>", "Subject: Lunch"}},
        LayoutCase{"TapcisMailZeroFilledHour", ExportFormat::Tapcis, inboxMail(),
                   {"#: 250123 S0/CompuServe Mail  [MAIL]", "    05-Jan-99  08:05:09", "Sb: Lunch",
                    "Fm: Jane Doe", "To: John Smith"}},
        LayoutCase{"OzWinMailInbox", ExportFormat::OzWin, inboxMail(),
                   {"Date:  05-Jan-99 08:05:09  MsgID:             ToID: John Smith", "From:  Jane Doe",
                    "Subj:  Lunch", "Chrg:          Imp:        Sens:        Receipt:       Parts: "}},
        LayoutCase{"OzWinMailOutbox", ExportFormat::OzWin, sent(inboxMail()),
                   {"Date:  05-Jan-99 08:05:09  MsgID: OUTBOX", "MgTo:  John Smith", "Subj:  Lunch"}},
        LayoutCase{"NameUnknownShowsAddress", ExportFormat::Tapcis, unknownSender(inboxMail()),
                   {"#: 250123 S0/CompuServe Mail  [MAIL]", "    05-Jan-99  08:05:09", "Sb: Lunch",
                    "Fm: jane@example.org", "To: John Smith"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The options are the hard-line-ends flag and the wrap column.
struct WrapCase {
  const char* name;
  std::string line;
  TextOptions options;
  std::vector<std::string> expected;
};

class WrapTest : public ::testing::TestWithParam<WrapCase> {};

// Wraps with "\n" as the line end and splits the result again, so each case can list the lines it
// expects.
TEST_P(WrapTest, Lines) {
  std::string out;
  appendWrapped(GetParam().line, GetParam().options, "\n", &out);
  std::vector<std::string> lines;
  for (std::string_view l : splitLines(out)) lines.emplace_back(l);
  EXPECT_EQ(lines, GetParam().expected);
}

// A hundred characters without a blank, so a break must cut at the column: 78 plus 22 characters.
const std::string k100(100, 'x');

// At column 10, "aaaa bbbb cccc" breaks at the blank in position 9, which is dropped. Of two
// blanks only one is dropped, and a leading blank is never a break. A line exactly as long as the
// column stays whole; with column 5, "ee ff" fits in five characters.
INSTANTIATE_TEST_SUITE_P(
    Wrapping, WrapTest,
    ::testing::Values(
        WrapCase{"NoBlankCutAtColumn", k100, {false, 78, false}, {k100.substr(0, 78), k100.substr(78)}},
        WrapCase{"HardCRsWholeLine", k100, {true, 78, false}, {k100}},
        WrapCase{"ColumnZeroMeans78", k100, {false, 0, false}, {k100.substr(0, 78), k100.substr(78)}},
        WrapCase{"BreakAtLastBlankBlankDropped", "aaaa bbbb cccc", {false, 10, false}, {"aaaa bbbb", "cccc"}},
        WrapCase{"BlankAtColumnBreaksThere", "aaaaaaaaa bbb", {false, 10, false}, {"aaaaaaaaa", "bbb"}},
        WrapCase{"TwoBlanksKeepOne", "aaaaaaaaa  bbb", {false, 10, false}, {"aaaaaaaaa", " bbb"}},
        WrapCase{"LeadingBlankIsNoBreak", " aaaaaaaaaaaa", {false, 10, false}, {" aaaaaaaaa", "aaa"}},
        WrapCase{"ShortLineUntouched", "short", {false, 10, false}, {"short"}},
        WrapCase{"ExactlyTheColumn", "aaaaaaaaaa", {false, 10, false}, {"aaaaaaaaaa"}},
        WrapCase{"LongLineManyBreaks", "aa bb cc dd ee ff", {false, 5, false}, {"aa", "bb", "cc", "dd", "ee ff"}}),
    [](const auto& info) { return std::string(info.param.name); });

// CRLF, LF and a lone CR each end a line; a line end at the very end adds no empty line, and empty
// input has no lines.
TEST(TextLines, LineEndsOfEveryKindAndNoExtraLineAtTheEnd) {
  EXPECT_EQ(splitLines("a\r\nb\nc\rd"), (std::vector<std::string_view>{"a", "b", "c", "d"}));
  EXPECT_EQ(splitLines("a\r\n\r\n"), (std::vector<std::string_view>{"a", ""}));
  EXPECT_TRUE(splitLines("").empty());
}

TEST(AnsiToAscii, MapsHighBytesToTheDosPageAndKeepsAscii) {
  EXPECT_EQ(ansiToAscii('A'), 'A');
  EXPECT_EQ(static_cast<unsigned char>(ansiToAscii('\xE9')), 0x82);  // é
  EXPECT_EQ(static_cast<unsigned char>(ansiToAscii('\xFC')), 0x81);  // ü
  EXPECT_EQ(static_cast<unsigned char>(ansiToAscii('\xDF')), 0xE1);  // ß
  EXPECT_EQ(ansiToAscii('\x80'), 'E');                               // euro sign
  EXPECT_EQ(ansiToAscii('\x93'), '"');                               // left double quote
  // No high byte may become a line feed, or the conversion would split a line of text.
  for (int c = 128; c < 256; ++c) EXPECT_NE(ansiToAscii(static_cast<char>(c)), '\n') << c;
}

// The conversion applies to the header as well as to the text, and the text's bare "\n" comes out
// as CRLF.
TEST(FormatMessage, ConvertsHeaderAndTextAndEndsEveryLineWithCrLf) {
  ExportMessage m = inboxMail();
  m.subject = "Caf\xE9";
  m.text = "Gr\xFC\xDF" "e\n";
  TextOptions o;
  o.ansiToAscii = true;
  const std::string out = formatMessage(ExportFormat::GenericMail1, m, o);
  EXPECT_NE(out.find("Subject: Caf\x82\r\n"), std::string::npos);
  // A blank line separates header and text, and a blank line follows the text.
  EXPECT_NE(out.find("\r\n\r\nGr\x81\xE1" "e\r\n\r\n"), std::string::npos);
  o.ansiToAscii = false;
  // With the option off, high bytes pass through unchanged.
  EXPECT_NE(formatMessage(ExportFormat::GenericMail1, m, o).find("Subject: Caf\xE9\r\n"), std::string::npos);
}

// The clipboard text frames the same report header as the Csv forum layout between 64-dash rules,
// followed by the text and a closing marker.
TEST(Clipboard, FramesTheReportAndTheText) {
  const std::string dashes(64, '-');
  const std::string text = clipboardText(forumReply(), {});
  const std::string expected = dashes + "\r\n" + "         Message retrieved by Varnolt Message Archiver         \r\n" +
                               dashes + "\r\nSubject: Modem settings\r\nFrom: Jane Doe\r\nTo: John Smith\r\n" +
                               "Date: 05-Jan-99\r\nForum: IBM Hardware Forum\r\nMsgNo: 4711 (reply to 4700)\r\n" +
                               dashes + "\r\nFirst line.\r\nSecond line.\r\n\r\n" + dashes + "\r\n" +
                               "                            End Of Quote                        \r\n" + dashes +
                               "\r\n\r\n";
  EXPECT_EQ(text, expected);
  // Mail messages get their own title line in the frame.
  EXPECT_NE(clipboardText(inboxMail(), {}).find("         Mail retrieved by Varnolt Message Archiver            \r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace vn::exporting
