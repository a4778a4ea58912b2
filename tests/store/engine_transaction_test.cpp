// Transactions over several files: commit, rollback, files beyond the attach
// limit of one connection, buffered files, and atomicity across a crash.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <set>
#include <vector>

#include "store/engine_test_files.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::store::test {
namespace {

// Collects the first four bytes of every record, scanned in physical order, into a set. This works
// because Msg and Text both start with their uint32_t number. The loop stops at the first nonzero
// next(), and the check after it requires that stop to be end-of-data (kNotAvailable) rather than
// an error. Equal numbers collapse into one entry.
std::set<uint32_t> numbersOf(RecordFile& file) {
  std::set<uint32_t> out;
  std::vector<char> rec(file.desc().recordSize);
  EXPECT_EQ(file.setStart(kPhysicalOrder), 0);
  while (file.next(rec.data()) == 0) out.insert(*reinterpret_cast<const uint32_t*>(rec.data()));
  EXPECT_EQ(file.error(), err::kNotAvailable) << file.errorText();
  return out;
}

// Each test gets a fresh temporary directory and its own SQLite-backed engine.
class EngineTransaction : public ::testing::Test {
 protected:
  vn::test::TempDir dir;
  std::unique_ptr<Engine> engine = makeSqliteEngine();
};

TEST_F(EngineTransaction, CommitAndRollbackOverTwoFiles) {
  auto msgs = createAndOpen(*engine, kMsgFile, dir / "IDX003.TPS");
  auto texts = createAndOpen(*engine, kTextFile, dir / "IDX004.TPS");
  ASSERT_TRUE(msgs && texts);
  // A second engine acts as another user of the same file; its record count shows what is visible
  // outside the open transaction.
  auto reader = makeSqliteEngine();  // another user of the same files
  int error = 0;
  std::string text;
  auto otherView =
      reader->open(kMsgFile, dir / "IDX003.TPS", Access::ReadOnly, Sharing::Shared, &error, &text);
  ASSERT_TRUE(otherView) << text;

  RecordFile* both[] = {msgs.get(), texts.get()};
  const std::string body = "body";
  // The transaction covers both files, so a rollback or commit below acts on the message and text
  // adds together.
  ASSERT_EQ(engine->begin(1, both), 0) << engine->errorText();
  EXPECT_TRUE(engine->inTransaction());
  EXPECT_NE(engine->begin(1, both), 0);  // no nesting
  Msg m = msg(1);
  Text t{1, 0};
  ASSERT_EQ(msgs->add(&m), 0);
  ASSERT_EQ(texts->add(&t, &body), 0);
  EXPECT_EQ(numbersOf(*msgs), std::set<uint32_t>{1});  // own writes are visible
  EXPECT_EQ(otherView->records(), 0u);                 // others see nothing yet
  // Rollback must undo the adds in both files, not only in the file written last.
  ASSERT_EQ(engine->rollback(), 0);
  EXPECT_FALSE(engine->inTransaction());
  EXPECT_TRUE(numbersOf(*msgs).empty());
  EXPECT_TRUE(numbersOf(*texts).empty());

  ASSERT_EQ(engine->begin(1, both), 0);
  ASSERT_EQ(msgs->add(&m), 0);
  ASSERT_EQ(texts->add(&t, &body), 0);
  // After the commit, the second engine's view sees the one record.
  ASSERT_EQ(engine->commit(), 0);
  EXPECT_EQ(numbersOf(*texts), std::set<uint32_t>{1});
  EXPECT_EQ(otherView->records(), 1u);
  EXPECT_NE(engine->commit(), 0);  // nothing open
}

// Opens fourteen files. Each round begins a transaction over ten consecutive files, starting at 0,
// 4, 2 and then 0 again, so files join and leave the transaction's set between rounds.
TEST_F(EngineTransaction, MoreFilesThanOneConnectionTakes) {
  std::vector<std::unique_ptr<RecordFile>> files;
  for (int i = 0; i < 14; ++i) {
    files.push_back(createAndOpen(*engine, kTextFile, dir / ("T" + std::to_string(i))));
    ASSERT_TRUE(files.back());
  }
  // Overlapping groups of ten move files between connections.
  for (int first : {0, 4, 2, 0}) {
    std::vector<RecordFile*> group;
    for (int i = first; i < first + 10; ++i) group.push_back(files[i].get());
    ASSERT_EQ(engine->begin(5, group), 0) << engine->errorText();
    for (RecordFile* f : group) {
      // Number is first*100 plus the file's current record count, which keeps numbers distinct
      // within a file for its unique id key. For example, file 4 in the round starting at 2
      // already holds two records (from rounds 0 and 4), so it gets 202.
      Text t{static_cast<uint32_t>(first * 100 + f->records()), 0};
      ASSERT_EQ(f->add(&t), 0) << f->errorText();
    }
    ASSERT_EQ(engine->commit(), 0) << engine->errorText();
  }
  // Files outside the transaction keep working on their own.
  Text t{999, 0};
  // File 13 was last in the round starting at 4; it now takes a plain add with no transaction
  // open.
  ASSERT_EQ(files[13]->add(&t), 0);
  // Each file counts one record per group it belonged to. Files 4 to 9 sit in all four groups.
  // File 12 sits only in the group starting at 4. File 13 sits in that group and also has the 999
  // added outside.
  const uint64_t expected[] = {2, 2, 3, 3, 4, 4, 4, 4, 4, 4, 2, 2, 1, 2};
  for (int i = 0; i < 14; ++i) EXPECT_EQ(files[i]->records(), expected[i]) << i;
}

TEST_F(EngineTransaction, BufferedFileBesideATransaction) {
  FileDesc tempDesc = kMsgFile;
  // A copy of the message descriptor moved to the Temp directory class, opened exclusively and
  // switched to buffered writes below.
  tempDesc.dir = DirClass::Temp;
  auto temp = createAndOpen(*engine, tempDesc, dir / "IDX010.TPS", Sharing::Exclusive);
  auto msgs = createAndOpen(*engine, kMsgFile, dir / "IDX003.TPS");
  auto texts = createAndOpen(*engine, kTextFile, dir / "IDX004.TPS");
  ASSERT_TRUE(temp && msgs && texts);
  ASSERT_EQ(temp->setBuffered(true), 0);
  for (uint32_t n = 1; n <= 50; ++n) {
    Msg m = msg(n);
    ASSERT_EQ(temp->add(&m), 0);
  }
  RecordFile* pair[] = {msgs.get(), texts.get()};
  ASSERT_EQ(engine->begin(1, pair), 0) << engine->errorText();
  Msg m = msg(1);
  ASSERT_EQ(msgs->add(&m), 0);
  // Rolling back a transaction over the other two files must leave the fifty buffered adds of temp
  // untouched.
  ASSERT_EQ(engine->rollback(), 0);
  for (uint32_t n = 51; n <= 60; ++n) {
    Msg more = msg(n);
    ASSERT_EQ(temp->add(&more), 0);
  }
  // A transaction that names the buffered file takes over its pending writes.
  RecordFile* withTemp[] = {temp.get(), msgs.get()};
  ASSERT_EQ(engine->begin(1, withTemp), 0) << engine->errorText();
  Msg extra = msg(61);
  ASSERT_EQ(temp->add(&extra), 0);
  // This rollback drops only message 61. The sixty adds made before begin stay, and the message
  // file ends empty again.
  ASSERT_EQ(engine->rollback(), 0);
  EXPECT_EQ(temp->records(), 60u);
  EXPECT_EQ(msgs->records(), 0u);
  // Flush, then close by reset and reopen, to show the sixty records reached the file itself.
  ASSERT_EQ(temp->flush(), 0);
  temp.reset();
  int error = 0;
  std::string text;
  temp = engine->open(tempDesc, dir / "IDX010.TPS", Access::ReadWrite, Sharing::Exclusive, &error, &text);
  ASSERT_TRUE(temp) << text;
  EXPECT_EQ(temp->records(), 60u);
}

// A writer is killed at random moments while it commits transactions that add
// one record to each of two files; both files must always agree.
TEST_F(EngineTransaction, CrashLeavesBothFilesConsistent) {
  const std::string msgPath = dir / "IDX003.TPS", textPath = dir / "IDX004.TPS";
  std::string text;
  ASSERT_EQ(engine->create(kMsgFile, msgPath, &text), 0);
  ASSERT_EQ(engine->create(kTextFile, textPath, &text), 0);
  // A fixed seed makes the kill delays the same on every test run.
  std::mt19937 random(12345);
  std::size_t committed = 0;
  // Thirty runs. Each forks a writer child, kills it after 20 to 200 ms, then opens both files
  // with a fresh engine and compares their numbers.
  for (int run = 0; run < 30; ++run) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      auto writer = makeSqliteEngine();
      int error = 0;
      auto msgs = writer->open(kMsgFile, msgPath, Access::ReadWrite, Sharing::Shared, &error, &text);
      auto texts = writer->open(kTextFile, textPath, Access::ReadWrite, Sharing::Shared, &error, &text);
      if (!msgs || !texts) _exit(2);
      Msg last{};
      // Continues after the highest number already stored: the id key is descending, so its first
      // record holds the largest number. A file with no records starts at 1.
      uint32_t n = msgs->setStart(kIdKey) == 0 && msgs->next(&last) == 0 ? last.number + 1 : 1;
      RecordFile* both[] = {msgs.get(), texts.get()};
      const std::string body(3000, 'b');
      // Endless loop: the child only leaves through SIGKILL or an _exit, never by returning into
      // the test framework.
      for (;; ++n) {
        Msg m = msg(n, "crash");
        Text t{n, 0};
        // Each step must succeed, and any failure exits with code 3 (code 2 means an open failed).
        // Every transaction adds the same number to both files, so a commit that only half reached
        // disk would show as differing sets.
        if (writer->begin(5, both) || msgs->add(&m) || texts->add(&t, &body) || writer->commit()) _exit(3);
      }
    }
    ::usleep(std::uniform_int_distribution<int>(20000, 200000)(random));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    // The child must die by the signal; an exit code means the writer failed before it was killed.
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer stopped by itself, status " << WEXITSTATUS(status);

    auto check = makeSqliteEngine();
    int error = 0;
    auto msgs = check->open(kMsgFile, msgPath, Access::ReadWrite, Sharing::Shared, &error, &text);
    ASSERT_TRUE(msgs) << error << " " << text;
    auto texts = check->open(kTextFile, textPath, Access::ReadWrite, Sharing::Shared, &error, &text);
    ASSERT_TRUE(texts) << error << " " << text;
    const auto numbers = numbersOf(*msgs);
    ASSERT_EQ(numbers, numbersOf(*texts)) << "run " << run;
    // The committed count must never shrink from one run to the next. It is carried forward to the
    // next comparison.
    ASSERT_GE(numbers.size(), committed);
    committed = numbers.size();
  }
  EXPECT_GT(committed, 5u);  // the writers did commit now and then
}

}  // namespace
}  // namespace vn::store::test
