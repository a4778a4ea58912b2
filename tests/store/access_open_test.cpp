// Opening and closing record files by number: counters, repairs and halts.

#include <deque>
#include <filesystem>
#include <fstream>

#include "store/access/access.h"
#include "store/access_fixture.h"
#include "store/sqlite/sqlite_factory.h"

namespace vn::store {
namespace {

using test::ArchiveTest;
using test::expectHalt;
namespace fs = std::filesystem;

// The engine with scripted open results: each queued code is returned by one
// open instead of the real result (46 hands out the real file, as the engine
// does, so the keys can be rebuilt).
class ScriptedEngine : public Engine {
 public:
  std::unique_ptr<Engine> real = makeSqliteEngine();
  std::deque<int> openCodes;
  int create(const FileDesc& d, const FileId& p, std::string* t) override {
    return real->create(d, p, t);
  }
  std::unique_ptr<RecordFile> open(const FileDesc& d, const FileId& p, Access ac, Sharing sh, int* e,
                                   std::string* t) override {
    auto f = real->open(d, p, ac, sh, e, t);
    if (openCodes.empty()) return f;
    *e = openCodes.front();
    openCodes.pop_front();
    *t = "scripted failure";
    return *e == err::kKeysNeedRebuild ? std::move(f) : nullptr;
  }
  bool exists(const FileId& p) override { return real->exists(p); }
  int size(const FileId& p, uint64_t* b) override { return real->size(p, b); }
  int remove(const FileId& p) override { return real->remove(p); }
  std::size_t maxTransactionFiles() const override { return real->maxTransactionFiles(); }
  int begin(int s, std::span<RecordFile* const> f) override { return real->begin(s, f); }
  int commit() override { return real->commit(); }
  int rollback() override { return real->rollback(); }
  bool inTransaction() const override { return real->inTransaction(); }
  const std::string& errorText() const override { return real->errorText(); }
};

TEST_F(ArchiveTest, OpenTwiceReleaseOnceStaysOpen) {
  const int n = file::kFileList;
  opClose(a, open_mode::kShared, {n});
  opClose(a, open_mode::kShared, {n});
  opClose(a, open_mode::kRelease, {n});
  EXPECT_NE(a.file(n), nullptr);
  opClose(a, open_mode::kRelease, {n});
  EXPECT_EQ(a.file(n), nullptr);
  // A release too many leaves the counter at 0: the next open opens again.
  opClose(a, open_mode::kRelease, {n});
  opClose(a, open_mode::kShared, {n});
  EXPECT_EQ(a.slot(n).openCount, 1);
  opClose(a, open_mode::kForceClose, {n});
  EXPECT_EQ(a.file(n), nullptr);
  EXPECT_EQ(a.slot(n).openCount, 0);
}

TEST_F(ArchiveTest, MissingFileIsCreatedAndRemoveDeletesIt) {
  a.dirName = "F1";
  fs::create_directories(a.fileDir + "/F1");
  const std::string name = a.fullName(file::kPerson);
  ASSERT_FALSE(fs::exists(name));
  opClose(a, open_mode::kShared, {file::kPerson});
  EXPECT_TRUE(fs::exists(name));
  EXPECT_EQ(a.fileName, name);
  opClose(a, open_mode::kRemove, {file::kPerson});
  EXPECT_FALSE(fs::exists(name));
  EXPECT_EQ(a.file(file::kPerson), nullptr);
  EXPECT_TRUE(channel.entries.empty()) << channel.dump();
}

TEST_F(ArchiveTest, EmptyModeRemovesEveryRecord) {
  opClose(a, open_mode::kShared, {file::kSearch});
  SearchRecord rec;
  for (uint32_t i = 1; i <= 3; ++i) {
    rec.sort = i;
    rec.id = i * 10;
    ASSERT_TRUE(writeRecord(a, RecordOp::Add, rec, Report::Show)) << channel.dump();
  }
  opClose(a, open_mode::kEmpty, {file::kSearch});
  EXPECT_EQ(a.slot(file::kSearch).openCount, 0);
  opClose(a, open_mode::kShared, {file::kSearch});
  EXPECT_EQ(a.file(file::kSearch)->records(), 0u);
}

// Writes a file of another layout where file `number` belongs.
void writeOutdated(Archive& a, int number) {
  FileDesc other = *findFile(file::kMsgString);
  other.number = number;
  std::string text;
  ASSERT_EQ(a.engine().create(other, a.fullName(number), &text), err::kNone) << text;
}

TEST_F(ArchiveTest, OutdatedSearchIsReplacedSilently) {
  writeOutdated(a, file::kSearch);
  opClose(a, open_mode::kShared, {file::kSearch});
  ASSERT_NE(a.file(file::kSearch), nullptr);
  EXPECT_TRUE(channel.entries.empty()) << channel.dump();
  SearchRecord rec;
  rec.sort = 1;
  rec.id = 7;
  EXPECT_TRUE(writeRecord(a, RecordOp::Add, rec, Report::Show)) << channel.dump();
}

TEST_F(ArchiveTest, OutdatedMsgNmbrHalts) {
  a.dirName = "F1";
  fs::create_directories(a.fileDir + "/F1");
  writeOutdated(a, file::kMsgNmbr);
  const std::string name = a.fullName(file::kMsgNmbr);
  const Halt h = expectHalt([&] { opClose(a, open_mode::kShared, {file::kMsgNmbr}); });
  EXPECT_EQ(h.caption, " File Open Error - Invalid record declaration");
  EXPECT_EQ(h.text,
            "The file " + name +
                " cannot be opened\r\nas the file definition is incorrect.\r\nVarnolt will terminate.");
  EXPECT_EQ(h.closingLine, kSupportClosingLine);
  EXPECT_TRUE(fs::exists(name)) << "the file with its data is kept";

  // A test open only remembers the outdated layout.
  a.outdatedLayout = false;
  opClose(a, open_mode::kTestOpen, {file::kMsgNmbr});
  EXPECT_TRUE(a.outdatedLayout);
}

TEST_F(ArchiveTest, EmptyFileOfAnyNumberIsReplaced) {
  a.dirName = "F1";
  fs::create_directories(a.fileDir + "/F1");
  const std::string name = a.fullName(file::kMsgNmbr);
  { std::ofstream touch(name); }
  ASSERT_EQ(fs::file_size(name), 0u);
  opClose(a, open_mode::kShared, {file::kMsgNmbr});
  ASSERT_NE(a.file(file::kMsgNmbr), nullptr);
  EXPECT_TRUE(channel.entries.empty()) << channel.dump();
  MsgNmbrRecord m;
  m.msgNumber = 5;
  EXPECT_TRUE(writeRecord(a, RecordOp::Add, m, Report::Show)) << channel.dump();
}

TEST_F(ArchiveTest, NumberThatNamesNoFileHalts) {
  for (int n : {14, 15, 16, 36, 37, 38, 49, 0}) {
    const Halt h = expectHalt([&] { opClose(a, open_mode::kShared, {n}); });
    const std::string first = "File no " + std::to_string(n) + " not defined!";
    const std::size_t pad = (40 - first.size()) / 2;
    EXPECT_EQ(h.caption, "Program Failure!");
    EXPECT_EQ(h.text, std::string(pad, ' ') + first + std::string(40 - pad - first.size(), ' ') + "\r\n" +
                          "        Varnolt will terminate!         ");
  }
}

TEST_F(ArchiveTest, MissingDirectoryHaltsWithItsClosingLine) {
  a.dirName = "F77";  // no such directory
  const Halt h = expectHalt([&] { opClose(a, open_mode::kShared, {file::kPerson}); });
  EXPECT_EQ(h.caption, "Path Not Found");
  EXPECT_EQ(h.text, "The path " + a.fileDir + "/F77 does not exist.\r\nVarnolt will terminate.");
  EXPECT_EQ(h.closingLine, "Check your directory setup in Preferences and run File/Rebuild.");
  EXPECT_TRUE(channel.saw("Path Not Found", h.text));
}

TEST_F(ArchiveTest, CurrentDatabaseFileWithoutDatabaseHalts) {
  a.dirName.clear();
  const Halt h = expectHalt([&] { opClose(a, open_mode::kShared, {file::kPerson}); });
  EXPECT_EQ(h.caption, "Invalid File Name Error");
}

struct ScriptedCase {
  const char* name;
  int code;
  const char* caption;
  std::string (*text)(const std::string& name);
  const char* closing;
};

class ScriptedOpen : public ::testing::TestWithParam<ScriptedCase> {};

TEST_P(ScriptedOpen, HaltsWithTheSystemsText) {
  test::TempDir dir;
  test::RecordingChannel ch;
  auto engine = std::make_unique<ScriptedEngine>();
  ScriptedEngine* scripted = engine.get();
  Archive arc(ch, std::move(engine), dir.path());
  startArchive(arc);
  scripted->openCodes = {GetParam().code};
  const std::string name = arc.fullName(file::kFileList);
  const Halt h = expectHalt([&] { opClose(arc, open_mode::kShared, {file::kFileList}); });
  EXPECT_EQ(h.caption, GetParam().caption);
  EXPECT_EQ(h.text, GetParam().text(name));
  EXPECT_EQ(h.closingLine, GetParam().closing ? GetParam().closing : kSupportClosingLine);
}

INSTANTIATE_TEST_SUITE_P(
    Codes, ScriptedOpen,
    ::testing::Values(
        ScriptedCase{"AccessDenied", err::kAccessDenied, " File Open Error - Access denied",
                     [](const std::string& n) {
                       return "The file " + n + " cannot be opened!\r\nVarnolt will terminate.";
                     },
                     "Check that you may read and write this file and its folder, and that no other program "
                     "holds it."},
        ScriptedCase{
            "InvalidName", err::kInvalidFileName, "Invalid File Name Error",
            [](const std::string& n) {
              return "The file " + n +
                     " cannot be opened.\r\nThe filename is not a valid DOS file name \r\nVarnolt will "
                     "terminate.";
            },
            nullptr},
        ScriptedCase{
            "DriverError", err::kDriverError, "File Open Error",
            [](const std::string& n) {
              return "The file " + n +
                     " cannot be opened.\r\nError no 90\r\nscripted failure\r\nVarnolt will terminate.";
            },
            nullptr}),
    [](const ::testing::TestParamInfo<ScriptedCase>& info) { return std::string(info.param.name); });

TEST(ScriptedOpenRepairs, BadKeysAreRebuiltWithAMessageUnlessUnattended) {
  for (bool unattended : {false, true}) {
    test::TempDir dir;
    test::RecordingChannel ch;
    auto engine = std::make_unique<ScriptedEngine>();
    ScriptedEngine* scripted = engine.get();
    Archive arc(ch, std::move(engine), dir.path());
    startArchive(arc);
    arc.setUnattended(unattended);
    opClose(arc, open_mode::kShared, {file::kFileList});  // the file exists
    opClose(arc, open_mode::kRelease, {file::kFileList});
    scripted->openCodes = {err::kKeysNeedRebuild};
    opClose(arc, open_mode::kShared, {file::kFileList});
    EXPECT_NE(arc.file(file::kFileList), nullptr);
    const std::string text =
        "The file " + arc.fullName(file::kFileList) +
        " cannot be opened\r\ndue to corrupted indices.\r\nAutomatic rebuild will take place.";
    EXPECT_EQ(ch.saw("File Open Error - Bad keys", text), !unattended) << ch.dump();
  }
}

TEST(ScriptedOpenRepairs, EmptyWithoutExclusiveAccessHalts) {
  test::TempDir dir;
  test::RecordingChannel ch;
  auto engine = std::make_unique<ScriptedEngine>();
  ScriptedEngine* scripted = engine.get();
  Archive arc(ch, std::move(engine), dir.path());
  startArchive(arc);
  scripted->openCodes = {err::kRecordHeld};
  const Halt h = expectHalt([&] { opClose(arc, open_mode::kEmpty, {file::kFileList}); });
  EXPECT_EQ(h.caption, "File Empty Error");
  EXPECT_EQ(h.text, "The file " + arc.fullName(file::kFileList) +
                        " cannot be emptied.\r\nExclusive access not granted - error no 43\r\n"
                        "Varnolt will terminate.");
}

TEST(ScriptedOpenRepairs, UnattendedHaltShowsNothingButStillHalts) {
  test::TempDir dir;
  test::RecordingChannel ch;
  auto engine = std::make_unique<ScriptedEngine>();
  ScriptedEngine* scripted = engine.get();
  Archive arc(ch, std::move(engine), dir.path());
  startArchive(arc);
  arc.setUnattended(true);
  scripted->openCodes = {err::kAccessDenied};
  expectHalt([&] { opClose(arc, open_mode::kShared, {file::kFileList}); });
  EXPECT_TRUE(ch.entries.empty()) << ch.dump();
}

TEST(OutdatedLimits, SmallFilesOnlyWhereTheLimitAllows) {
  EXPECT_EQ(outdatedFileLimit(1), 1030u);
  EXPECT_EQ(outdatedFileLimit(32), UINT64_MAX);
  for (int n : {9, 18, 27, 35}) EXPECT_EQ(outdatedFileLimit(n), 770u);
  for (int n : {22, 26}) EXPECT_EQ(outdatedFileLimit(n), 1290u);
  EXPECT_EQ(outdatedFileLimit(33), 140u);
  EXPECT_EQ(outdatedFileLimit(34), 1030u);
  for (int n : {2, 3, 4, 5, 8, 13, 43}) EXPECT_EQ(outdatedFileLimit(n), 0u);
}

TEST(TwoArchives, WorkSideBySideInOneProcess) {
  test::TempDir d1, d2;
  test::ArchiveUnderTest one(d1.path()), two(d2.path());
  opClose(*one, open_mode::kShared, {file::kSearch});
  opClose(*two, open_mode::kShared, {file::kSearch});
  SearchRecord rec;
  rec.sort = 1;
  ASSERT_TRUE(writeRecord(*one, RecordOp::Add, rec, Report::Show));
  EXPECT_EQ(one->file(file::kSearch)->records(), 1u);
  EXPECT_EQ(two->file(file::kSearch)->records(), 0u);
  EXPECT_NE(one->fullName(file::kSearch), two->fullName(file::kSearch));
}

}  // namespace
}  // namespace vn::store
