// Creating and opening record files: error codes, layouts, memos, encryption,
// bulk loads with a later key build, emptying and packing.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "store/engine_test_files.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::store::test {
namespace {

using namespace std::string_literals;

// Each test gets a fresh temporary directory and its own SQLite engine. Tests that need a second
// user make another engine.
class EngineFiles : public ::testing::Test {
 protected:
  // Opens the file read-write and returns only the error code. It also checks two rules for every
  // open: the file is null exactly when the open really failed, and there is a message whenever
  // the code is nonzero.
  int openError(const FileDesc& desc, const std::string& path, Sharing sharing = Sharing::Shared) {
    int error = -1;
    std::string text;
    auto f = engine->open(desc, path, Access::ReadWrite, sharing, &error, &text);
    // kKeysNeedRebuild is the one nonzero code that still returns a usable file, so it counts as
    // success in this check.
    EXPECT_EQ(f == nullptr, error != 0 && error != err::kKeysNeedRebuild) << text;
    if (error != 0) {
      EXPECT_FALSE(text.empty());
    }
    return error;
  }

  vn::test::TempDir dir;
  std::unique_ptr<Engine> engine = makeSqliteEngine();
};

TEST_F(EngineFiles, OpenReportsEachFailure) {
  std::string text;
  const std::string msgPath = dir / "IDX003.TPS";
  ASSERT_EQ(engine->create(kMsgFile, msgPath, &text), 0) << text;
  // A file of plain text and a zero-length file must both be rejected as a different layout.
  vn::test::writeFile(dir / "foreign.TPS", "From someone@example.com\nnot a record file at all\n");
  vn::test::writeFile(dir / "zero.TPS", "");
  // These copies of the encrypted layout differ only in the key, so the encrypted file can be
  // opened with no key and with the wrong one.
  FileDesc unkeyed = kSecretFile;
  unkeyed.password = "";
  FileDesc otherKey = kSecretFile;
  otherKey.password = "wrong words";
  ASSERT_EQ(engine->create(kSecretFile, dir / "IDX043.TPS", &text), 0) << text;

  // desc is a reference, so each case points at the shared layouts or the local copies above
  // without copying them.
  struct Case {
    const char* what;
    const FileDesc& desc;
    std::string path;
    int code;
  } cases[] = {
      {"existing", kMsgFile, msgPath, 0},
      {"missing file", kMsgFile, dir / "IDX099.TPS", err::kFileNotFound},
      {"missing directory", kMsgFile, dir / "nowhere/IDX003.TPS", err::kPathNotFound},
      {"empty name", kMsgFile, "", err::kInvalidFileName},
      {"directory name", kMsgFile, dir.path() + "/", err::kInvalidFileName},
      {"a directory", kMsgFile, dir.path(), err::kInvalidFileName},
      {"foreign file", kMsgFile, dir / "foreign.TPS", err::kLayoutDiffers},
      {"empty file", kMsgFile, dir / "zero.TPS", err::kLayoutDiffers},
      {"other layout", kTextFile, msgPath, err::kLayoutDiffers},
      {"encrypted, no key", unkeyed, dir / "IDX043.TPS", err::kLayoutDiffers},
      {"encrypted, wrong key", otherKey, dir / "IDX043.TPS", err::kLayoutDiffers},
      {"encrypted", kSecretFile, dir / "IDX043.TPS", 0},
  };
  // Every case goes through openError, so each expected code is also checked against the
  // null-result and message rules.
  for (const Case& c : cases) EXPECT_EQ(openError(c.desc, c.path), c.code) << c.what;

  // create reports the same path errors as open and fills in the message too.
  EXPECT_EQ(engine->create(kMsgFile, dir / "nowhere/IDX003.TPS", &text), err::kPathNotFound);
  EXPECT_EQ(engine->create(kMsgFile, "", &text), err::kInvalidFileName);
  EXPECT_FALSE(text.empty());
  // create replaces a foreign file.
  ASSERT_EQ(engine->create(kMsgFile, dir / "foreign.TPS", &text), 0) << text;
  // Opening it with the message layout afterwards shows that create really replaced the file.
  EXPECT_EQ(openError(kMsgFile, dir / "foreign.TPS"), 0);
}

TEST_F(EngineFiles, OpenConflictsInsideTheProcess) {
  const std::string path = dir / "IDX003.TPS";
  auto file = createAndOpen(*engine, kMsgFile, path);
  ASSERT_TRUE(file);
  // An engine that already has the file open is refused a second open, and create refuses to
  // overwrite the file.
  EXPECT_EQ(openError(kMsgFile, path), err::kAlreadyOpen);
  std::string text;
  EXPECT_EQ(engine->create(kMsgFile, path, &text), err::kAlreadyOpen);

  // A second engine of the process counts as another user.
  auto other = makeSqliteEngine();
  int error = 0;
  auto shared = other->open(kMsgFile, path, Access::ReadOnly, Sharing::Shared, &error, &text);
  EXPECT_EQ(error, 0) << text;
  // This path is built again from dir rather than reused, yet it names the same file the other
  // engine already has open.
  auto exclusive =
      other->open(kMsgFile, dir / "IDX003.TPS", Access::ReadWrite, Sharing::Exclusive, &error, &text);
  EXPECT_FALSE(exclusive);
  EXPECT_EQ(error, err::kAlreadyOpen);  // same engine, same file
  shared.reset();
  // With its own shared open gone, the other engine still can't get exclusive use, because the
  // first engine keeps the file open. The code is now kAccessDenied.
  exclusive = other->open(kMsgFile, path, Access::ReadWrite, Sharing::Exclusive, &error, &text);
  EXPECT_EQ(error, err::kAccessDenied);
  file.reset();
  // Once the first engine closes too, the exclusive open succeeds and then shuts the first engine
  // out.
  exclusive = other->open(kMsgFile, path, Access::ReadWrite, Sharing::Exclusive, &error, &text);
  EXPECT_EQ(error, 0) << text;
  EXPECT_EQ(openError(kMsgFile, path), err::kAccessDenied);

  // Another spelling of the same path is the same file, here and for the locks.
  exclusive.reset();
  // The "/./" must resolve to the same file, both for the already-open check in this engine and
  // for the lock seen by the other one.
  const std::string spelling = dir.path() + "/./IDX003.TPS";
  file = engine->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(file) << text;
  EXPECT_EQ(openError(kMsgFile, spelling), err::kAlreadyOpen);
  auto again = other->open(kMsgFile, spelling, Access::ReadWrite, Sharing::Exclusive, &error, &text);
  EXPECT_EQ(error, err::kAccessDenied);
  file.reset();
  again = other->open(kMsgFile, spelling, Access::ReadWrite, Sharing::Exclusive, &error, &text);
  ASSERT_TRUE(again) << text;
  EXPECT_EQ(openError(kMsgFile, path), err::kAccessDenied);
  again.reset();

  // Read-only files refuse writes.
  auto reader = engine->open(kMsgFile, path, Access::ReadOnly, Sharing::Shared, &error, &text);
  ASSERT_TRUE(reader);
  Msg m = msg(1);
  // A write through a read-only open fails with kAccessDenied.
  EXPECT_EQ(reader->add(&m), err::kAccessDenied);
}

TEST_F(EngineFiles, PermissionDenied) {
  if (::geteuid() == 0) GTEST_SKIP() << "root ignores file permissions";
  const std::string path = dir / "IDX003.TPS";
  auto file = createAndOpen(*engine, kMsgFile, path);
  file.reset();
  // Mode 0400 leaves only read permission, so the read-write open must fail with kAccessDenied.
  ASSERT_EQ(::chmod(path.c_str(), 0400), 0);
  EXPECT_EQ(openError(kMsgFile, path), err::kAccessDenied);
}

TEST_F(EngineFiles, MemoRoundTripAndLimit) {
  auto file = createAndOpen(*engine, kTextFile, dir / "IDX004.TPS");
  ASSERT_TRUE(file);
  // The s suffix keeps the zero byte and the text after it, so the memo must round-trip as raw
  // bytes, carriage return included.
  const std::string shortText = "Line one\r\nLine two\0with a zero byte"s;
  const std::string longText(250, 'x');
  Text t{1, 10};
  ASSERT_EQ(file->add(&t, &shortText), 0);
  t = {2, 20};
  // The expectations below want only the first 100 of these 250 characters back.
  ASSERT_EQ(file->add(&t, &longText), 0);
  t = {3, 30};
  ASSERT_EQ(file->add(&t), 0);  // no memo: an empty one

  struct Expect {
    uint32_t number;
    std::string memo;
  } expected[] = {{1, shortText}, {2, std::string(100, 'x')}, {3, ""}};
  // Seeding memo with text shows that next always overwrites it, even with the empty memo of
  // record 3.
  std::string memo = "stale";
  // Key 1 must visit numbers 1, 2 and 3 in that order.
  ASSERT_EQ(file->setStart(1), 0);
  for (const Expect& e : expected) {
    ASSERT_EQ(file->next(&t, &memo), 0);
    EXPECT_EQ(t.number, e.number);
    EXPECT_EQ(memo, e.memo);
  }
  Text key{1, 0};
  // Only the number is set in the lookup record for key 0.
  ASSERT_EQ(file->get(0, &key, &t, &memo), 0);
  EXPECT_EQ(memo, shortText);
  // put without a memo keeps it, with one replaces it.
  t.date = 11;
  ASSERT_EQ(file->put(&t), 0);
  // Reading back by the current position fetches the stored record, so the check sees what put
  // wrote rather than the local struct.
  ASSERT_EQ(file->getByPosition(file->position(), &t, &memo), 0);
  EXPECT_EQ(t.date, 11);
  EXPECT_EQ(memo, shortText);
  const std::string replaced = "replaced";
  ASSERT_EQ(file->put(&t, &replaced), 0);
  ASSERT_EQ(file->getByPosition(file->position(), &t, &memo), 0);
  EXPECT_EQ(memo, replaced);
}

TEST_F(EngineFiles, StringsArePaddedOnReadAndEncryptedFilesHideTheirText) {
  const std::string path = dir / "IDX043.TPS";
  auto file = createAndOpen(*engine, kSecretFile, path);
  ASSERT_TRUE(file);
  Secret s{};
  s.id = 7;
  s.name = "PlaintextMarker";
  // 4000000000 is above the signed 32-bit range, so this checks that list elements keep unsigned
  // values.
  s.list[0] = 1, s.list[1] = 4000000000u, s.list[2] = 3;
  ASSERT_EQ(file->add(&s), 0);
  file.reset();
  const std::string bytes = vn::test::readFile(path);
  ASSERT_FALSE(bytes.empty());
  // Neither the plain name nor the standard SQLite header may appear in the raw bytes.
  EXPECT_EQ(bytes.find("PlaintextMarker"), std::string::npos);
  EXPECT_EQ(bytes.find("SQLite format"), std::string::npos);

  int error = 0;
  std::string text;
  file = engine->open(kSecretFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(file) << text;
  // pack rewrites the file, so the check after it shows the rewritten file is encrypted too.
  ASSERT_EQ(file->pack(), 0);  // compacting keeps the file encrypted and readable
  EXPECT_EQ(vn::test::readFile(path).find("PlaintextMarker"), std::string::npos);
  Secret back{};
  // Filling the name with 'z' first shows that the read writes every byte of the field. The 15
  // stored characters come back padded with spaces to 20.
  back.name.bytes.fill('z');
  ASSERT_EQ(file->setStart(0), 0);
  ASSERT_EQ(file->next(&back), 0);
  EXPECT_EQ(std::string(back.name.bytes.data(), 20), "PlaintextMarker     ");
  EXPECT_EQ(back.list[1], 4000000000u);
  EXPECT_EQ(back.list[2], 3u);

  // Encrypted files join a transaction with plain ones (at least one of the
  // two encrypted files is attached to another file's connection).
  auto second = createAndOpen(*engine, kSecretFile, dir / "IDX002.TPS");
  auto plain = createAndOpen(*engine, kMsgFile, dir / "IDX003.TPS");
  ASSERT_TRUE(second && plain);
  RecordFile* all[] = {plain.get(), file.get(), second.get()};
  // The first argument is the wait in seconds, and the list names every file the transaction
  // covers: two encrypted files and a plain one.
  ASSERT_EQ(engine->begin(1, all), 0) << engine->errorText();
  s.id = 8;
  ASSERT_EQ(file->add(&s), 0);
  ASSERT_EQ(second->add(&s), 0);
  Msg m = msg(8);
  ASSERT_EQ(plain->add(&m), 0);
  ASSERT_EQ(engine->commit(), 0) << engine->errorText();
  // Reopening the second file and counting its records shows that the committed add is visible
  // through a new open.
  second.reset();
  second = engine->open(kSecretFile, dir / "IDX002.TPS", Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(second) << text;
  EXPECT_EQ(second->records(), 1u);
  // Record 7 was added before the transaction and record 8 inside it.
  EXPECT_EQ(file->records(), 2u);
  EXPECT_EQ(vn::test::readFile(dir / "IDX002.TPS").find("PlaintextMarker"), std::string::npos);
}

TEST_F(EngineFiles, AppendThenBuildKeysDropsLaterDuplicates) {
  const std::string path = dir / "IDX003.TPS";
  auto file = createAndOpen(*engine, kMsgFile, path);
  ASSERT_TRUE(file);
  Msg first = msg(1, "kept");
  ASSERT_EQ(file->add(&first), 0);
  // The buffered appends are accepted without rejecting the later copies of numbers 5 and 1.
  ASSERT_EQ(file->setBuffered(true), 0);
  for (const Msg& m : {msg(5, "kept"), msg(3, "kept"), msg(5, "dropped"), msg(9, "kept"), msg(1, "dropped")})
    ASSERT_EQ(file->append(&m), 0);
  ASSERT_EQ(file->setBuffered(false), 0);
  file.reset();

  int error = 0;
  std::string text;
  file = engine->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  // The appends left the keys unbuilt, so the reopen succeeds but asks for a rebuild.
  EXPECT_EQ(error, err::kKeysNeedRebuild);
  ASSERT_TRUE(file);
  // buildKeys reports kDuplicateKey but still finishes. It keeps the earlier record for each
  // number, so 1, 5, 3 and 9 remain, and the two "dropped" records are gone.
  EXPECT_EQ(file->buildKeys(), err::kDuplicateKey);
  EXPECT_EQ(file->records(), 4u);
  ASSERT_EQ(file->setStart(kIdKey), 0);
  std::vector<uint32_t> numbers;
  Msg m;
  while (file->next(&m) == 0) {
    numbers.push_back(m.number);
    EXPECT_EQ(m.alpha, "kept") << m.number;
  }
  // kIdKey walks the numbers from high to low.
  EXPECT_EQ(numbers, (std::vector<uint32_t>{9, 5, 3, 1}));
  EXPECT_EQ(file->add(&first), err::kDuplicateKey);  // the unique key works again
  file.reset();
  // After the rebuild the file opens without the rebuild code.
  EXPECT_EQ(openError(kMsgFile, path), 0);
}

TEST_F(EngineFiles, EmptyAndPackNeedExclusiveUse) {
  const std::string path = dir / "IDX003.TPS";
  auto file = createAndOpen(*engine, kMsgFile, path);
  ASSERT_TRUE(file);
  RecordFile* files[] = {file.get()};
  ASSERT_EQ(engine->begin(1, files), 0);
  for (uint32_t n = 1; n <= 300; ++n) {
    Msg m = msg(n, "some text");
    ASSERT_EQ(file->add(&m), 0);
  }
  ASSERT_EQ(engine->commit(), 0);

  auto other = makeSqliteEngine();
  int error = 0;
  std::string text;
  auto reader = other->open(kMsgFile, path, Access::ReadOnly, Sharing::Shared, &error, &text);
  ASSERT_TRUE(reader);
  // Emptying and packing need the only open of the file, and a read-only open by another engine
  // counts against that.
  EXPECT_EQ(file->empty(), err::kAccessDenied);
  EXPECT_EQ(file->pack(), err::kAccessDenied);
  reader.reset();

  const auto sizeBefore = vn::test::readFile(path).size();
  // Once the other engine has closed its open, both calls succeed and pack makes the file smaller
  // on disk.
  ASSERT_EQ(file->empty(), 0);
  EXPECT_EQ(file->records(), 0u);
  ASSERT_EQ(file->pack(), 0);
  EXPECT_LT(vn::test::readFile(path).size(), sizeBefore);
  Msg m = msg(1);
  // The emptied file still takes new records.
  EXPECT_EQ(file->add(&m), 0);
  // The file stays shared after the moment of exclusive use.
  reader = other->open(kMsgFile, path, Access::ReadOnly, Sharing::Shared, &error, &text);
  EXPECT_TRUE(reader) << text;
}

}  // namespace
}  // namespace vn::store::test
