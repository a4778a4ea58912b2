// The import report: messages traced back to their files by their numbers,
// the sums, and the log text.

#include "import/import_report.h"

#include <gtest/gtest.h>

namespace vn::import {
namespace {

TEST(ImportReport, MovedMessagesCountForTheFileThatGaveThem) {
  ImportReport r;
  r.beginFile("/in/a.mbx");
  for (uint32_t n : {100u, 101u}) {
    r.numberTaken(n);
    r.appended(7, n);
  }
  r.malformed(1234, "no header");
  r.fileUnreadable("/in/gone.mbx", "No such file or directory");
  r.beginFile("/in/empty.mbx");  // gives nothing: an empty range in between
  r.beginFile("/in/b.txt");
  r.numberTaken(102);
  r.appended(7, 102);
  r.appended(9, 55);  // a forum message: its number is not from the counter
  r.notTaken();
  r.duplicate();

  r.moved(7, 100, false);
  r.moved(7, 102, true);
  r.moved(9, 55, false);
  r.moved(7, 999, false);  // unknown: counted nowhere

  const auto& f = r.files();
  ASSERT_EQ(f.size(), 4u);
  EXPECT_EQ(f[0].found, 3u);
  EXPECT_EQ(f[0].imported, 1u);
  EXPECT_EQ(f[0].malformed, 1u);
  EXPECT_EQ(f[0].notMoved(), 1u);  // 101 was read but never moved
  EXPECT_EQ(f[3].found, 4u);
  EXPECT_EQ(f[3].imported, 1u);
  EXPECT_EQ(f[3].duplicates, 2u);  // one moved as a duplicate, one known from the register
  EXPECT_EQ(f[3].notTaken, 1u);
  EXPECT_TRUE(r.anyUnreadable());
  const FileReport t = r.total();
  EXPECT_EQ(t.found, t.imported + t.duplicates + t.malformed + t.notTaken + t.notMoved());

  const std::string text = r.text();
  EXPECT_NE(text.find("/in/gone.mbx: cannot be read: No such file or directory"), std::string::npos) << text;
  EXPECT_NE(text.find("malformed: /in/a.mbx at byte 1234: no header"), std::string::npos) << text;
  EXPECT_NE(text.find("total: found 7, imported 2, duplicates 2, malformed 1, not taken 1, not moved 1"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace vn::import
