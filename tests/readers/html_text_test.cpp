// HTML and AOL HTML to plain text.

#include "readers/decode/html_text.h"

#include <gtest/gtest.h>

#include <string>

#include "readers/decode/body_assembly.h"
#include "readers/decode/html_entity.h"

namespace vn::readers {
namespace {

std::string Html(std::string s) {
  HtmlToText(s);
  return s;
}
std::string Aol(std::string s) {
  AolHtmlToText(s);
  return s;
}

struct HtmlCase {
  const char* name;
  const char* in;
  const char* out;
};

class HtmlToTextTest : public ::testing::TestWithParam<HtmlCase> {};
TEST_P(HtmlToTextTest, Converts) {
  EXPECT_EQ(Html(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, HtmlToTextTest,
    ::testing::Values(
        HtmlCase{"LeadingTextKept", "Hello <p>World</p>", "Hello\r\n\r\nWorld\r\n\r\n"},
        HtmlCase{"TextBeforeTheFirstTag", "Hello,<br><br>First paragraph<br>", "Hello,\r\n\r\nFirst paragraph\r\n"},
        HtmlCase{"Link", "<p>Click <a href=\"http://Example.com/X\">here</a> now<br>",
                 "Click here [http://example.com/x] now\r\n"},
        HtmlCase{"LinkWithoutQuotes", "<p><a href=x>here</a> now<br>", "here now\r\n"},
        HtmlCase{"UnorderedList", "<ul><li>one<li>two</ul><br>", "* one\r\n\r\n* two\r\n"},
        HtmlCase{"OrderedListHasNoNumbers", "<ol><li>one</li><li>two</li></ol><br>",
                 "* one\r\n\r\n* two\r\n"},
        HtmlCase{"Entities", "<p>&amp; &lt; &eacute; &Uuml; &#233; &reg; &gt;x&nbsp;y&quot;<br>",
                 "& < \xE9 \xDC \xE9 \xAE >x y\"\r\n"},
        HtmlCase{"BareAmpersandStays", "<p>Smith &Co and AT&T<br>", "Smith &Co and AT&T\r\n"},
        HtmlCase{"EntitiesWithoutSemicolon", "<p>a&nbspb&#233c<br>",
                 "a b\xE9"
                 "c\r\n"},
        HtmlCase{"UnknownSuffixLetter", "<p>&xuml;&zacute;<br>", "xz\r\n"},
        HtmlCase{"NumericOutOfRange", "<p>&#999;&#00;<br>", "&#999;&#00;\r\n"},
        HtmlCase{"StopsAfterClosingHtml", "<html><p>kept</p></html>\r\ntrailer <b>lost</b>",
                 "kept\r\n\r\ntrailer"},
        HtmlCase{"Preformatted", "<pre>a  b\r\n  c</pre><p>d  \r\n e<br>", "a  b\r\n  c\r\n\r\nd e\r\n"},
        HtmlCase{"CollapsesWhitespace", "<p>a \t  b\r\nc<br>", "a b c\r\n"},
        // The body was decoded before: "=3D" in it is text, not an escape.
        HtmlCase{"EscapesAreText", "<p>x=3Dy =E9<br>", "x=3Dy =E9\r\n"},
        HtmlCase{"TitleDropped", "<title>Subject</title><p>body<br>", "body\r\n"},
        HtmlCase{"CommentIgnored", "<!-- c --><p>a<br>", "a\r\n"},
        HtmlCase{"ScriptContentShows", "<script>var x;</script><br>", "var x;\r\n"},
        HtmlCase{"StrayAngleIsText", "<p>a < b <br>c<br>", "a\r\n< b c\r\n"},
        HtmlCase{"StrayCloseIsText", "<p>a > b<br>", "a > b\r\n"},
        HtmlCase{"DefinitionList", "<dl><dt>term<dd>def</dl><br>", "term   def\r\n"},
        HtmlCase{"HeadingAndTable", "<h1>T</h1><table><tr><td>a</td><td>b</td></tr></table>",
                 "T\r\n\r\na\r\n\r\nb\r\n\r\n"},
        HtmlCase{"DivBreaks", "<div>a</div><div>b</div>", "a\r\nb\r\n"},
        HtmlCase{"ShortFirstWordsKeepTheirSpaces", "<p>I am</p><p>OK</p>", "I am\r\n\r\nOK\r\n\r\n"},
        HtmlCase{"BoldGivesWordSpace", "<p>a<b>b</b>c<br>", "a b c\r\n"}, HtmlCase{"Empty", "", ""},
        HtmlCase{"NoTags", "plain text only", "plain text only"}),
    [](const auto& info) { return std::string(info.param.name); });

class AolHtmlToTextTest : public ::testing::TestWithParam<HtmlCase> {};
TEST_P(AolHtmlToTextTest, Converts) {
  EXPECT_EQ(Aol(GetParam().in), GetParam().out);
}
INSTANTIATE_TEST_SUITE_P(
    Cases, AolHtmlToTextTest,
    ::testing::Values(HtmlCase{"LeadingTextKept", "Hello <p>World</p>", "Hello\r\n\r\nWorld\r\n\r\n"},
                      HtmlCase{"QuoteMarksKept", "<<quoted line<BR>my answer<BR>",
                               "<<quoted line\r\nmy answer\r\n"},
                      HtmlCase{"Byte127SeparatesLines", "<b>one\x7Ftwo\x7Fthree</b>", "one\r\ntwo\r\nthree "},
                      HtmlCase{"LineEndsKept", "<font>one\r\ntwo</font>", "one\r\ntwo"},
                      HtmlCase{"NoClosingHtmlStop", "<html>a</html><b>b</b>", "a b "},
                      HtmlCase{"TextAfterLastTagKept", "Hi there<BR>How are you", "Hi there\r\nHow are you"},
                      HtmlCase{"NoTagsStaysAsIs", "just  plain   text", "just  plain   text"},
                      HtmlCase{"ShortTextUntouched", "<b>", "<b>"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HtmlToTextTest, OutputNeverExceedsTheLimit) {
  std::string in = "<p>";
  while (in.size() < kMaxBodyText - 40) in += "<a href=\"http://example.com/very/long/link\">x</a>";
  const std::string out = Html(in);
  EXPECT_LE(out.size(), kMaxBodyText);
  EXPECT_TRUE(out.starts_with("x [http://example.com/very/long/link] x"));
}

TEST(DecodeEntityTest, GroupsByNameLength) {
  const std::pair<const char*, char> cases[] = {
      {"GT;", '>'},        {"eth;", '\xF0'},    {"ETH;", '\xD0'},    {"Amp;", '&'},       {"shy;", '-'},
      {"#65;", 'A'},       {"copy;", '\xA9'},   {"Nbsp;", ' '},      {"#233;", '\xE9'},   {"ocirc;", '\xF4'},
      {"Aring;", '\xC5'},  {"szlig;", '\xDF'},  {"THORN;", '\xDE'},  {"aelig;", '\xE6'},  {"Yacute;", '\xDD'},
      {"ugrave;", '\xF9'}, {"ntilde;", '\xF1'}, {"Ccedil;", '\xC7'}, {"oslash;", '\xF8'}, {"yuml;", '\xFF'},
  };
  for (const auto& [name, byte] : cases) {
    char out = 0;
    std::size_t used = 0;
    EXPECT_TRUE(DecodeEntity(name, out, used)) << name;
    EXPECT_EQ(out, byte) << name;
    EXPECT_EQ(used, std::string_view(name).size()) << name;
  }
  for (const char* no : {"Co", "foo;", "amp", "#2;", "longname;", ";;;", "Sz"}) {
    char out = 0;
    std::size_t used = 0;
    EXPECT_FALSE(DecodeEntity(no, out, used)) << no;
  }
}

}  // namespace
}  // namespace vn::readers
