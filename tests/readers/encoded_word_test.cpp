// Encoded words of header fields and text/enriched bodies.

#include "readers/decode/encoded_word.h"

#include <gtest/gtest.h>

#include <string>

#include "readers/decode/enriched_text.h"

namespace vn::readers {
namespace {

struct WordCase {
  const char* in;
  const char* out;
};

class DecodeEncodedWordTest : public ::testing::TestWithParam<WordCase> {};
TEST_P(DecodeEncodedWordTest, Decodes) {
  EXPECT_EQ(DecodeEncodedWord(GetParam().in, 100), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Words, DecodeEncodedWordTest,
    ::testing::Values(
        WordCase{"=?ISO-8859-1?Q?Caf=E9_au_lait?=", "Caf\xE9 au lait"},
        WordCase{"=?iso-8859-2?Q?=B3?=", "l"},                           // Latin-2 l with stroke
        WordCase{"=?ISO-8859-2?Q?=E8=B9?=", "c\x9A"},                    // c caron, s caron
        WordCase{"=?ISO-8859-1?q?Caf=e9?=", "Caf\xE9"},  // lower-case letter and hex digits
        WordCase{"=?utf-8?b?Q2Fmw6k=?=", "Caf\xE9"},
        WordCase{"=?koi8-r?B?8NLJ18XU?=", "??????"},  // no Windows-1252 letters: visible replacements
        WordCase{"=?gb2312?B?xOO6ww==?= x", "?? x"},
        WordCase{"=?iso-2022-jp?B?GyRCJDMkcxsoQg==?=", "??"},
        WordCase{"=?windows-1256?Q?=C7=E1?= caf=E9", "?? caf=E9"},
        // A UTF-8 character split between two words of one charset.
        WordCase{"=?UTF-8?B?w6k=?= =?UTF-8?Q?=C3?= =?UTF-8?Q?=A9x?=", "\xE9\xE9x"},
        WordCase{"=?x-no-such-charset?Q?abc?=", "abc"},  // an unknown charset keeps its bytes
        WordCase{"=?windows-1252?Q?=80uro?=", "\x80uro"}, WordCase{"=?WiNdOwS-1252?B?gHVybw==?=", "\x80uro"},
        WordCase{"=?US-ASCII?B?SGVsbG8?=", "Hello"},  // missing padding accepted
        WordCase{"=?ISO-8859-2?B?sw==?=", "l"},
        WordCase{"Re: =?ISO-8859-1?Q?M=FCller?= und Sohn", "Re: M\xFCller und Sohn"},
        WordCase{"=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=", "ab"},  // the blank between words goes
        WordCase{"=?UTF-8?Q?Gr=C3=BC=C3=9Fe_?=\t=?utf-8?B?4oKsIDEwMA==?= net", "Gr\xFC\xDF" "e \x80 100 net"},
        WordCase{"=?UTF-8?B?0J/RgNC40LLQtdGC?=", "??????"},  // Cyrillic has no Windows-1252 letters
        WordCase{"=?ISO-8859-5?Q?x?= =?ISO-8859-1?Q?=E9?=", "x\xE9"},
        WordCase{"=?ISO-8859-1?Q?=E9t=E9?=", "\xE9t\xE9"},  // text begins with an escape
        WordCase{"=?ISO-8859-1?Q?x=41=zz?=", "xA=zz"},      // undecodable escapes stay
        WordCase{"=?UTF-8?Q?x?=", "x"}, WordCase{"=?ISO-8859-5?Q?x?=", "x"},
        WordCase{"=?ISO-8859-1?X?x?=", "=?ISO-8859-1?X?x?="},
        WordCase{"=?ISO-8859-1?Q?unterminated", "=?ISO-8859-1?Q?unterminated"},
        WordCase{"plain subject", "plain subject"}, WordCase{"?= before =?", "?= before =?"}));

TEST(DecodeEncodedWordTest, CutsToTheFieldWidth) {
  EXPECT_EQ(DecodeEncodedWord("ab =?ISO-8859-1?Q?0123456789?=", 10), "ab 0123456");
  FixedString<60> name("=?ISO-8859-1?Q?J=F6rg?= Schmidt");
  DecodeEncodedWord(name);
  EXPECT_EQ(name, "J\xF6rg Schmidt");
}

TEST(Latin2TableTest, Entries) {
  EXPECT_EQ(Latin2ToWindows('\xA0'), '\xA0');
  EXPECT_EQ(Latin2ToWindows('\xA1'), 'A');
  EXPECT_EQ(Latin2ToWindows('\xA9'), '\x8A');
  EXPECT_EQ(Latin2ToWindows('\xC0'), 'R');
  EXPECT_EQ(Latin2ToWindows('\xFF'), '?');
  EXPECT_EQ(Latin2ToWindows('\x9F'), '\x9F');
  EXPECT_EQ(Latin2ToWindows('a'), 'a');
}

struct EnrichedCase {
  const char* in;
  const char* out;
};
class EnrichedToTextTest : public ::testing::TestWithParam<EnrichedCase> {};
TEST_P(EnrichedToTextTest, Converts) {
  std::string s = GetParam().in;
  EnrichedToText(s);
  EXPECT_EQ(s, GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Texts, EnrichedToTextTest,
    ::testing::Values(EnrichedCase{"a <bold>word</bold> b", "a word b"}, EnrichedCase{"<<x>", "<x>"},
                      EnrichedCase{"x<fontfamily><param>Times</param>y</fontfamily>", "xy"},
                      EnrichedCase{"1 < 2 <b>ok</b>", "1 < 2 ok"}, EnrichedCase{"a > b\r\nc", "a > b\r\nc"},
                      EnrichedCase{"open <tag never closes", "open <tag never closes"},
                      EnrichedCase{"<PARAM>hidden", ""}));

}  // namespace
}  // namespace vn::readers
