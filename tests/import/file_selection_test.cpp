// Splitting lists, matching masks, walking trees, collecting files, and the
// free-space question.
#include "import/file_selection.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "import/disk_space.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::import {
namespace {

using Strings = std::vector<std::string>;

TEST(SplitList, MasksFilesAndOutlookFolders) {
  EXPECT_EQ(splitList("*.MSG;*.PRG;*.OBS", false, true), (Strings{"*.MSG", "*.PRG", "*.OBS"}));
  EXPECT_TRUE(splitList("*").empty());
  EXPECT_TRUE(splitList("*   ").empty());
  EXPECT_EQ(splitList("a.txt;b c.txt;  ;"), (Strings{"a.txt", "b c.txt"}));
  EXPECT_EQ(splitList("ABCDEFGHIJ.MSG;*.X", false, true), (Strings{"ABCDEFGHIJ.M", "*.X"}));
  EXPECT_EQ(splitList("ABCDEFGHIJ.MSG", false, false), (Strings{"ABCDEFGHIJ.MSG"}));
  EXPECT_EQ(splitList("Inbox;old##Sent##Archive/2001", true), (Strings{"Inbox;old", "Sent", "Archive/2001"}));
  EXPECT_EQ(joinList({"Sent", "Inbox"}, true), "Sent##Inbox");
}

TEST(JoinPath, RootGetsNoDoubledSeparator) {
  EXPECT_EQ(joinPath("/", "x.msg"), "/x.msg");
  EXPECT_EQ(joinPath("/data/in", "x.msg"), "/data/in/x.msg");
  EXPECT_EQ(joinPath("/data/in/", "x.msg"), "/data/in/x.msg");
}

TEST(Collect, MatchingFilesOnceWithSizesSortedByName) {
  test::TempDir t;
  test::writeFile(t / "b.MSG", "12345");
  test::writeFile(t / "A.msg", "1");
  test::writeFile(t / "c.txt", "xx");
  test::writeFile(t / "NOEXT", "abc");
  ::mkdir((t / "d.msg").c_str(), 0755);  // a directory among the hits is ignored
  const auto files = collectDirectoryFiles(t.path(), {"*.MSG", "*.*"});
  ASSERT_EQ(files.size(), 4u);
  EXPECT_EQ(files[0].path, t / "A.msg");
  EXPECT_EQ(files[1].path, t / "b.MSG");
  EXPECT_EQ(files[1].size, 5u);
  EXPECT_EQ(files[2].path, t / "c.txt");
  EXPECT_EQ(files[3].path, t / "NOEXT");
  const auto va = collectDirectoryFiles(t.path(), splitList("*."));
  ASSERT_EQ(va.size(), 1u);
  EXPECT_EQ(va[0].path, t / "NOEXT");
  EXPECT_EQ(treeSize({t.path()}, {"*.MSG"}), 6u);
  EXPECT_TRUE(collectDirectoryFiles(t / "missing", {"*.*"}).empty());
}

TEST(WalkTree, BreadthFirstAndLoopSafe) {
  test::TempDir t;
  for (const char* d : {"b", "a", "a/deep", "b/deeper", "a/deep/deepest"}) ::mkdir((t / d).c_str(), 0755);
  ASSERT_EQ(::symlink(t.path().c_str(), (t / "a/loop").c_str()), 0);
  test::writeFile(t / "a/deep/x.msg", "123");
  test::writeFile(t / "b/y.msg", "12");
  const auto dirs = walkTree(t.path());
  EXPECT_EQ(dirs, (Strings{t.path(), t / "a", t / "b", t / "a/deep", t / "b/deeper", t / "a/deep/deepest"}));
  EXPECT_EQ(treeSize(dirs, {"*.MSG"}), 5u);
}

TEST(CheckSpace, AsksWhenShortAndStopsUnattended) {
  test::RecordingChannel user;
  EXPECT_FALSE(checkSpaceWith(1000, 1000, "/data", user));  // equal is enough
  EXPECT_TRUE(user.entries.empty());
  user.answers.push_back(Button::Cancel);
  EXPECT_TRUE(checkSpaceWith(1001, 1000, "/data", user));
  ASSERT_EQ(user.entries.size(), 1u);
  EXPECT_EQ(user.entries[0].caption, "Warning");
  EXPECT_EQ(
      user.entries[0].text,
      "You have only         1,000 bytes free on disk  /data This may be too little for this process. "
      "Running out of diskspace may corrupt the currently accessed data file(s).Press OK if you want to "
      "continue and Cancel if you want to abort this process!");
  user.answers.push_back(Button::Ok);
  EXPECT_FALSE(checkSpaceWith(1001, 1000, "/data", user));
  user.setUnattended(true);
  EXPECT_TRUE(checkSpaceWith(1001, 1000, "/data", user));
  EXPECT_EQ(user.entries.size(), 2u);
  EXPECT_FALSE(checkSpace(1, "/", user));
  EXPECT_TRUE(freeBytes("/no/such/dir/below/root").has_value());
}

}  // namespace
}  // namespace vn::import
