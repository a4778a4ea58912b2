// Bodies in base64 and in UTF-8 become Windows-1252 text.

#include "readers/decode/body_encoding.h"

#include <gtest/gtest.h>

#include "fake_context.h"
#include "readers/decode/body_assembly.h"
#include "readers/decode/internet_header.h"

namespace vn::readers {
namespace {

using namespace vn::readers::testing;

class BodyDecoding : public ::testing::Test {
 protected:
  // The text the archive would store for a whole message.
  std::string archived(std::string_view message) {
    lines.clear();
    lines.addText(message);
    HeaderServices s{"Generic Mail Type 2", owner, targets, counter, tempIds};
    const HeaderResult r = ParseInternetHeader(lines, 0, true, s);
    return AssembleBody(r.bodyKind, lines, r.firstBodyLine, lines.size(), "Generic Mail Type 2");
  }
  MessageLines lines;
  OwnerIdentity owner = TestOwner();
  FakeTargets targets;
  FakeCounter counter;
  FakeTempIds tempIds;
};

constexpr const char* kHeader =
    "From: a@example.org\n"
    "Newsgroups: alt.test\n"
    "Subject: s\n";

TEST_F(BodyDecoding, Base64AndUtf8BodiesBecomeText) {
  struct Case {
    const char* name;
    std::string message;
    std::string text;
  } cases[] = {
      {"single part, base64, UTF-8, folded charset",
       std::string(kHeader) +
           "Content-Type: text/plain;\n\tcharset=\"utf-8\"\n"
           "Content-Transfer-Encoding: base64\n\n"
           "R3LDvMOfZSBhdXMgS8O2bG4g4oCTIDUg4oKsClp3ZWl0ZSBaZWlsZQo=\n",
       "Gr\xFC\xDF" "e aus K\xF6ln \x96 5 \x80\r\nZweite Zeile\r\n"},
      {"multipart: the base64 text part decoded, the rest dropped",
       std::string(kHeader) +
           "Content-Type: multipart/alternative; boundary=\"b1\"\n\n"
           "--b1\nContent-Type: text/plain; charset=UTF-8\nContent-Transfer-Encoding: base64\n\n"
           "R3LDvMOfZSBhdXMgS8O2bG4g4oCTIDUg4oKsClp3ZWl0ZSBaZWlsZQo=\n\n"
           "--b1\nContent-Type: text/html\n\n<p>other</p>\n--b1--\n",
       "Gr\xFC\xDF" "e aus K\xF6ln \x96 5 \x80\r\nZweite Zeile\r\n"},
      {"multipart: base64 HTML part turned into text",
       std::string(kHeader) +
           "Content-Type: multipart/mixed; boundary=b2\n\n"
           "--b2\nContent-Type: text/html; charset=utf-8\nContent-Transfer-Encoding: base64\n\n"
           "PHA+Q2Fmw6k8L3A+\n--b2--\n",
       "Caf\xE9\r\n\r\n"},
      {"quoted-printable UTF-8 (its escapes are decoded while the lines are read)",
       std::string(kHeader) +
           "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n"
           "Gr\xC3\xBC\xC3\x9F" "e\n",
       "Gr\xFC\xDF" "e\r\n"},
      {"Latin-1 text is left alone", std::string(kHeader) + "Content-Type: text/plain; charset=iso-8859-1\n\nK\xF6ln\n",
       "K\xF6ln\r\n"},
      {"a charset named outside Content-Type does not count",
       std::string(kHeader) + "X-Note: charset=utf-8\n\nK\xC3\xB6ln\n", "K\xC3\xB6ln\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(archived(c.message), c.text) << c.name;
}

TEST(Utf8ToWindows1252Test, KeepsWhatItCannotReadAndMarksWhatItCannotHold) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"plain", "plain"},
      {"\xE2\x80\x9Cq\xE2\x80\x9D \xE2\x80\x94", "\x93q\x94 \x97"},  // curly quotes, em dash
      {"\xEF\xBB\xBFstart", "start"},                                 // byte-order mark
      {"\xD0\x96", "?"},                                              // Cyrillic
      {"\xF0\x9F\x98\x80", "?"},                                      // emoji
      {"caf\xE9", "caf\xE9"},                                         // not UTF-8: kept
      {"\xC0\xAF", "\xC0\xAF"},                                       // overlong: kept
      {"\xE2\x82", "\xE2\x82"},                                       // cut short: kept
  };
  for (const Case& c : cases) EXPECT_EQ(Utf8ToWindows1252(c.in), c.out) << c.in;
}

TEST(DecodeBodyTest, AHostileBodyIsBounded) {
  MessageLines lines;
  // 300,000 line feeds in base64 ("CgoK" is three of them).
  std::string b64;
  for (int i = 0; i < 100'000; ++i) b64 += "CgoK";
  lines.addText(b64);
  const std::size_t before = lines.size();
  BodyEncoding base64;
  base64.base64 = true;
  DecodeBody(lines, 0, base64);
  EXPECT_EQ(lines.size(), before + kMaxDecodedLines);
}

}  // namespace
}  // namespace vn::readers
