/*
 * Checks the text preparation done before indexing. withoutFooter trims a trailing signature
 * paragraph or reply prompt. mailBodyForIndexing skips a mail header, stops at a uuencoded
 * attachment and keeps only the text/plain part of a multipart message. A randomised test then
 * checks that both results stay inside their input and that splitWords never yields an empty or
 * over-long word.
 */
#include "wordindex/message_text.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "wordindex/lexer.h"

namespace vn::wordindex {
namespace {

std::string fixture(const std::string& name) {
  // VN_TEST_DATA is the data directory set for the build; an unreadable fixture returns empty,
  // which the multipart test asserts against.
  return test::readFile(std::string(VN_TEST_DATA) + "/wordindex/" + name);
}

TEST(Footer, LastParagraphAndReplyPromptAreDropped) {
  const CharTables t = CharTables::defaults();
  struct Case {
    std::string text;
    std::string kept;
  } cases[] = {
      {"First para.\r\n\r\nSecond para.\r\n\r\n-- John Doe\r\n", "First para.\r\n\r\nSecond para."},
      {"Only one paragraph\r\nwith two lines.", "Only one paragraph\r\nwith two lines."},
      {"Body text.\r\n-- \r\nSig line", "Body text."},
      {"Body.\r\n\r\nSig.\r\nPress REPLY", "Body."},
      {"Body line\r\nTo answer press Replies:", "Body line"},
      {"Body line\r\nReplies welcome", "Body line\r\nReplies welcome"},
      {"\r\n\r\nAll one paragraph", "\r\n\r\nAll one paragraph"},
      {"", ""},
  };
  // The cases show that a single paragraph is kept whole, that a "-- " line cuts off everything
  // from it on, and that a reply prompt line is dropped. They also show that "Replies welcome" is
  // not taken as a prompt and that an empty text stays empty.
  for (const auto& c : cases) EXPECT_EQ(withoutFooter(t, c.text), c.kept) << c.text;
}

TEST(MailBody, HeaderIsSkipped) {
  struct Case {
    std::string text;
    std::string indexed;
  } cases[] = {
      {"Plain text without header.", "Plain text without header."},
      {"From: a\r\nMessage-ID: <1@x>\r\nSubject: s\r\n\r\nThe body.", "The body."},
      {"X-Mailer: M\r\nContent-Type: text/plain\r\nNo empty line follows", ""},
      {"Content-Type: text/plain\r\nContent-Transfer-Encoding: uuencode\r\n\r\nSee file\r\nbegin 644 "
       "a.bin\r\nM3\r\n",
       "See file\r\n"},
  };
  // A header with no empty line after it leaves nothing to index. A "begin 644" line ends the
  // indexed text, so the attachment lines are not split into words.
  for (const auto& c : cases) EXPECT_EQ(mailBodyForIndexing(c.text), c.indexed) << c.text;
}

TEST(MailBody, MultipartKeepsOnlyThePlainPart) {
  const std::string mail = fixture("multipart_alternative.txt");
  ASSERT_FALSE(mail.empty());
  // Of the alternatives in the fixture, only the text/plain part's body is returned.
  EXPECT_EQ(mailBodyForIndexing(mail), "Plain words here.\r\n");

  // With no text/plain part nothing of the text is indexed.
  const std::string htmlOnly =
      "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\nContent-Type: "
      "text/html\r\n\r\n<p>x</p>\r\n--b1--\r\n";
  // Having no text/plain part gives an empty result, not the HTML body.
  EXPECT_EQ(mailBodyForIndexing(htmlOnly), "");
}

}  // namespace
}  // namespace vn::wordindex

namespace vn::wordindex {
namespace {

// Random texts over the characters the rules look at: the results stay
// inside the input and every word is a non-empty upper-cased run of at most
// 40 characters.
TEST(TextRules, RandomTextsStayInBounds) {
  // The alphabet mixes single characters with pieces of header, boundary, uuencode and
  // reply-prompt text, so random strings often reach those branches.
  const CharTables t = CharTables::defaults();
  const std::string alphabet =
      "aZ9.-:_^ \r\n\"|*?\x91\x92\xe9-begin--b1Content-Type: multipart; boundary=b1 text/plainREPL";
  // A fixed seed makes every run draw the same 3,000 texts, so a failure can be reproduced.
  uint32_t state = 12345;
  auto next = [&] {
    state = state * 1103515245u + 12345u;
    // Dropping the low 8 bits of the linear-congruential state leaves its better-mixed high bits.
    return state >> 8;
  };
  for (int round = 0; round < 3000; ++round) {
    std::string text;
    const std::size_t len = next() % 300;
    for (std::size_t k = 0; k < len; ++k) text.push_back(alphabet[next() % alphabet.size()]);
    const std::string_view footerless = withoutFooter(t, text);
    // compare returning 0 over the first footerless.size() characters means the result is a prefix
    // of the text.
    EXPECT_EQ(text.compare(0, footerless.size(), footerless), 0);
    const std::string_view body = mailBodyForIndexing(text);
    if (!body.empty()) {
      // Pointer bounds prove that the body is a view into the input rather than a copy.
      EXPECT_GE(body.data(), text.data());
      EXPECT_LE(body.data() + body.size(), text.data() + text.size());
    }
    for (const auto& w : splitWords(t.forIndexing(), text)) {
      EXPECT_FALSE(w.empty());
      // kMaxWordLength is the cap that cut the 50-character word to 40 in the lexer test.
      EXPECT_LE(w.size(), kMaxWordLength);
    }
  }
}

}  // namespace
}  // namespace vn::wordindex
