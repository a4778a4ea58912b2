// Paging of the text pane: page counts at the limits, where the pages break
// and how each page maps back into the whole text.
#include "browse/text_pages.h"

#include <gtest/gtest.h>

namespace vn::browse {
namespace {

constexpr std::string_view kMore = " ..........<MORE>>";
constexpr std::string_view kContinued = "<CONTINUED>> \r\n";

/// Every character of every page body must be the whole text's character
/// at the same place, and the pages together must cover the whole text.
void expectPagesCoverWhole(const TextPages& p) {
  size_t next = 0;
  for (const TextPage& page : p.pages) {
    EXPECT_EQ(page.begin, next);
    for (size_t pos = page.begin; pos < page.end; ++pos)
      ASSERT_EQ(page.text[page.onPage(pos)], p.whole[pos]) << "position " << pos;
    next = page.end;
  }
  EXPECT_EQ(next, p.whole.size());
}

TEST(TextPages, PageCountAtTheLimits) {
  struct Case {
    size_t length;
    size_t pages;
  } cases[] = {{0, 1}, {24000, 1}, {24001, 2}, {48000, 2}, {48001, 3}, {64000, 3}, {70000, 3}};
  for (const Case& c : cases) {
    const TextPages p = paginateMessage("", std::string(c.length, 'x'));
    EXPECT_EQ(p.pages.size(), c.pages) << c.length;
    EXPECT_EQ(p.whole.size(), std::min(c.length, kMaxShownText)) << c.length;
    expectPagesCoverWhole(p);
  }
}

TEST(TextPages, SubjectLineAndClipping) {
  EXPECT_EQ(shownText("Hello   ", "text  "), "Subject: Hello\r\n\r\ntext");
  EXPECT_EQ(shownText("   ", "only text "), "only text");
  EXPECT_EQ(shownText("Subj", ""), "Subject: Subj\r\n\r\n");
  // The subject line counts towards the 64,000 characters.
  EXPECT_EQ(shownText("S", std::string(70000, 'y')).size(), kMaxShownText);
}

TEST(TextPages, BreaksWithoutSpaceAtTheLastPosition) {
  const TextPages p = paginateMessage("", std::string(30000, 'x'));
  ASSERT_EQ(p.pages.size(), 2u);
  EXPECT_EQ(p.pages[0].end, 23980u);
  EXPECT_EQ(p.pages[0].text, std::string(23980, 'x') + std::string(kMore));
  EXPECT_EQ(p.pages[1].text, std::string(kContinued) + std::string(30000 - 23980, 'x'));
  EXPECT_EQ(p.pages[1].lead, kContinued.size());
}

TEST(TextPages, BreaksAtTheFirstSpaceInTheWindow) {
  std::string text(60000, 'x');
  text[23940] = ' ';  // before the window: ignored
  text[23960] = ' ';
  text[23970] = ' ';
  text[47059] = ' ';  // before the second window
  text[47099] = ' ';
  const TextPages p = paginateMessage("", text);
  ASSERT_EQ(p.pages.size(), 3u);
  EXPECT_EQ(p.pages[0].end, 23960u);
  EXPECT_EQ(p.pages[1].begin, 23960u);
  EXPECT_EQ(p.pages[1].end, 47099u);
  EXPECT_TRUE(p.pages[1].text.starts_with(std::string(kContinued) + " "));
  EXPECT_TRUE(p.pages[1].text.ends_with(kMore));
  EXPECT_TRUE(p.pages[2].text.starts_with(kContinued));
  EXPECT_FALSE(p.pages[2].text.ends_with(kMore));
  expectPagesCoverWhole(p);
  EXPECT_EQ(p.pageOf(0), 0u);
  EXPECT_EQ(p.pageOf(23959), 0u);
  EXPECT_EQ(p.pageOf(23960), 1u);
  EXPECT_EQ(p.pageOf(59999), 2u);
}

}  // namespace
}  // namespace vn::browse
