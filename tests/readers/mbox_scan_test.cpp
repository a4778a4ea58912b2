// The shared scanning machine: sliding window and line splitting with soft
// line breaks and escapes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "readers/scan/line_scanner.h"
#include "support/temp_dir.h"

namespace vn::readers::scan {
namespace {

struct Entry {
  std::string text;
  int continued;
  bool operator==(const Entry&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Entry& e) {
  return os << '"' << e.text << "\"/" << e.continued;
}

// Every entry the machine makes of `bytes`.
std::vector<Entry> Scan(const std::string& bytes) {
  test::TempDir dir;
  test::writeFile(dir / "f", bytes);
  LineScanner s;
  EXPECT_TRUE(s.open(dir / "f"));
  MessageLines lines;
  const StopSet none;
  while (s.step(lines, none) != Step::End) {
  }
  s.finishLine(lines);
  std::vector<Entry> out;
  for (std::size_t i = 0; i < lines.size(); ++i)
    out.push_back({std::string(lines.text(i)), lines[i].Continued});
  return out;
}

TEST(MboxScan, LineEndsAndRawText) {
  struct Case {
    const char* name;
    std::string in;
    std::vector<Entry> out;
  };
  const std::vector<Case> cases = {
      {"CR LF and LF alike, empty line kept", "a\r\n\nb\n", {{"a", 0}, {"", 0}, {"b", 0}}},
      {"lone CR ends a line (Macintosh files)", "a\rb\r\rc", {{"a", 0}, {"b", 0}, {"", 0}, {"c", 0}}},
      {"CR LF split by nothing else stays one line end", "a\r\n\r\nb", {{"a", 0}, {"", 0}, {"b", 0}}},
      {"a header line ending in = keeps the next line apart",
       "Subject: a=\nFrom: b\n",
       {{"Subject: a=", 0}, {"From: b", 0}}},
      {"escapes are not decoded while reading", "=E9 =20\n--=-=-=\n", {{"=E9 =20", 0}, {"--=-=-=", 0}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.in), c.out) << c.name;
}

TEST(MboxScan, LongLinesAreSplitNeverCut) {
  const std::string line = std::string(400, 'a') + std::string(400, 'b') + std::string(100, 'c');
  const auto out = Scan(line + "\n" + std::string(400, 'd') + "\n");
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[0], (Entry{std::string(400, 'a'), 1}));
  EXPECT_EQ(out[1], (Entry{std::string(400, 'b'), 1}));
  EXPECT_EQ(out[2], (Entry{std::string(100, 'c'), 0}));
  EXPECT_EQ(out[3], (Entry{std::string(400, 'd'), 0}));  // exactly 400: one entry, not continued
}

TEST(MboxScan, AMessageKeepsAtMostTheEntryLimit) {
  std::string bytes;
  for (std::size_t i = 0; i < LineScanner::kMaxEntries + 5; ++i) bytes += "x\n";
  const auto out = Scan(bytes + "last\n");
  EXPECT_EQ(out.size(), LineScanner::kMaxEntries);
}

TEST(MboxScan, WindowSlidesOverRecordsAndSeesEveryByteOnce) {
  // 3.5 records; lines of varying length cross every record boundary, and
  // a CR LF straddles the first one.
  std::string bytes;
  int n = 0;
  while (bytes.size() < 9'990) bytes += "line " + std::to_string(n++) + "\n";
  bytes.resize(9'999);
  bytes += "\r\nX\n";
  while (bytes.size() < 35'000) {
    ++n;
    bytes += "line " + std::to_string(n) + std::string(n % 37, '.') + "\n";
  }

  test::TempDir dir;
  test::writeFile(dir / "f", bytes);
  LineScanner s;
  ASSERT_TRUE(s.open(dir / "f"));
  EXPECT_EQ(s.window().fileSize(), bytes.size());
  EXPECT_EQ(s.window().recordCount(), 4u);
  std::string seen;
  while (!s.atEnd()) {
    EXPECT_EQ(s.window().previous(), seen.empty() ? -1 : static_cast<unsigned char>(seen.back()));
    EXPECT_EQ(s.window().consumed(), seen.size());
    ASSERT_GE(s.window().ahead().size(), std::min<std::size_t>(10'000, bytes.size() - seen.size()));
    seen += static_cast<char>(s.window().peek());
    s.skip();
  }
  EXPECT_EQ(seen, bytes);

  const auto out = Scan(bytes);
  std::string joined;
  for (const auto& e : out) joined += e.text + "\n";
  EXPECT_NE(joined.find("\nX\nline "), std::string::npos);
  EXPECT_EQ(joined.find("\n\nX\n"), std::string::npos);  // one line end across the boundary, not two
  EXPECT_EQ(out.back().text.substr(0, 5), "line ");
}

TEST(MboxScan, StopsBeforeStopBytesAndTracksLineStarts) {
  test::TempDir dir;
  test::writeFile(dir / "f", "xxFyy\nFz");
  LineScanner s;
  ASSERT_TRUE(s.open(dir / "f"));
  MessageLines lines;
  const StopSet stops = StopSet().add('F');
  EXPECT_TRUE(s.atLineStart());
  EXPECT_EQ(s.step(lines, stops), Step::Text);
  EXPECT_FALSE(s.atLineStart());
  EXPECT_EQ(s.window().peek(), 'F');
  EXPECT_EQ(s.pendingLength(), 2u);
  EXPECT_EQ(s.step(lines, stops), Step::LineEnd);  // the stop byte, the rest of the line and its end
  EXPECT_TRUE(s.atLineStart());
  EXPECT_EQ(s.window().peek(), 'F');
  EXPECT_EQ(lines.text(0), "xxFyy");
  EXPECT_EQ(s.step(lines, stops), Step::Text);
  EXPECT_TRUE(s.atEnd());
}

TEST(MboxScan, MissingFileIsNotOpened) {
  LineScanner s;
  EXPECT_FALSE(s.open("/nonexistent/dir/file"));
  EXPECT_TRUE(s.atEnd());
}

}  // namespace
}  // namespace vn::readers::scan
