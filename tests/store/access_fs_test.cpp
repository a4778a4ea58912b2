// File-system helpers and the stopwatch.

#include <filesystem>

#include "store/access/access.h"
#include "store/access_fixture.h"
#include "base/date_serial.h"

namespace vn::store {
namespace {

using test::ArchiveTest;
namespace fs = std::filesystem;

TEST_F(ArchiveTest, ExistPathWantsAnAbsolutePath) {
  EXPECT_EQ(existPath(a, PathCheck::Check, "temp", "extra"), 0);
  EXPECT_EQ(existPath(a, PathCheck::Create, "temp", "extra"), 0);
  EXPECT_TRUE(channel.entries.empty()) << channel.dump();
  EXPECT_FALSE(fs::exists("temp"));
}

TEST_F(ArchiveTest, ExistPathReportsAndCreates) {
  const std::string path = dir / "a/b";
  EXPECT_EQ(existPath(a, PathCheck::Check, path, "Please check."), 0);
  EXPECT_TRUE(
      channel.saw(" Path Not Found", "The specified path " + path + " does not exist.\r\nPlease check."));
  EXPECT_FALSE(fs::exists(path));

  channel.entries.clear();
  EXPECT_EQ(existPath(a, PathCheck::Create, path, {}, true), 0) << "did not exist before";
  EXPECT_TRUE(fs::is_directory(path));
  EXPECT_TRUE(channel.entries.empty());
  EXPECT_EQ(existPath(a, PathCheck::Check, path), 1);
}

TEST_F(ArchiveTest, ExistPathHaltsWhenTheDirectoryCannotBeCreated) {
  test::writeFile(dir / "plain", "x");
  const std::string path = dir / "plain/sub";
  const Halt h = test::expectHalt([&] { existPath(a, PathCheck::Create, path, {}, true); });
  EXPECT_EQ(h.caption, " Directory Creation Error");
  EXPECT_EQ(h.text, "The specified directory " + path + " could not be created.\r\nVarnolt will be halted.");
  EXPECT_EQ(h.closingLine, "Probable access rights violation");
}

TEST_F(ArchiveTest, ExistPathOfFileUsesTheFilesDirectory) {
  a.dirName = "F9";
  EXPECT_EQ(existPathOfFile(a, PathCheck::Create, file::kPerson, {}, true), 0);
  EXPECT_TRUE(fs::is_directory(a.fileDir + "/F9"));
  EXPECT_EQ(existPathOfFile(a, PathCheck::Check, file::kPerson), 1);
}

TEST_F(ArchiveTest, DosFuncRemovesAndFinds) {
  const std::string d = dir / "files";
  fs::create_directories(d);
  for (const char* n : {"a.MSG", "b.msg", "c.PRG", "keep.txt", "NOEXT"})
    test::writeFile(d + "/" + n, "12345");
  EXPECT_TRUE(dosFunc(a, DosOp::FileExists, d + "/*.msg"));
  EXPECT_FALSE(dosFunc(a, DosOp::FileExists, d + "/*.doc"));
  EXPECT_EQ(getFSize(d + "/*.MSG;*.prg"), 15u);
  EXPECT_EQ(getFSize(d + "/*."), 5u) << "only the name without an extension";
  EXPECT_EQ(getFSize(d + "/*.*"), 25u);
  EXPECT_EQ(getFSize(d), 25u);
  EXPECT_EQ(getFSize(d + "/keep.txt"), 5u);

  EXPECT_TRUE(dosFunc(a, DosOp::RemoveMatching, d, "*.MSG;*.PRG"));
  EXPECT_FALSE(fs::exists(d + "/b.msg"));
  EXPECT_TRUE(fs::exists(d + "/keep.txt"));
  EXPECT_TRUE(dosFunc(a, DosOp::RemoveMatching, d, "*."));
  EXPECT_FALSE(fs::exists(d + "/NOEXT"));
  EXPECT_TRUE(fs::exists(d + "/keep.txt")) << "\"*.\" leaves names with an extension";
  EXPECT_TRUE(dosFunc(a, DosOp::RemoveFile, d + "/keep.txt"));
  EXPECT_TRUE(dosFunc(a, DosOp::RemoveFile, d + "/keep.txt")) << "a missing file counts as removed";
  EXPECT_TRUE(channel.entries.empty()) << channel.dump();
}

TEST(StopWatchTest, CountsAcrossMidnightAndDays) {
  StopWatch w;
  const int32_t day = dateSerial(31, 12, 2026);
  w.start(1, day, timeSerial(23, 59, 0));
  EXPECT_EQ(w.elapsed(1, day + 1, timeSerial(0, 1, 0)), 120);
  EXPECT_EQ(w.elapsed(1, day + 3, timeSerial(23, 59, 0)), 3 * 86400);
  w.start(2, day, timeSerial(10, 0, 0, 50));
  EXPECT_EQ(w.elapsed(2, day, timeSerial(10, 0, 5, 49)), 4);
  w.clear();
  EXPECT_EQ(w.elapsed(1, day + 1, timeSerial(0, 1, 0)), 0);
  EXPECT_EQ(w.elapsed(99, day, 1), 0);
}

}  // namespace
}  // namespace vn::store
