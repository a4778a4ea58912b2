// Holds, whole-file locks and open sharing between two processes.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>

#include "store/engine_test_files.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::store::test {
namespace {

// A pipe pair for lock-step between parent and child.
struct Signal {
  // Index 0 of each pipe is the read end and index 1 the write end. The parent writes toChild and
  // the child writes toParent, one byte per signal.
  int toChild[2], toParent[2];
  Signal() {
    EXPECT_EQ(::pipe(toChild), 0);
    EXPECT_EQ(::pipe(toParent), 0);
  }
  static void send(int fd) { EXPECT_EQ(::write(fd, "x", 1), 1); }
  // Blocks until one byte arrives. It returns false if the pipe is closed or the read fails.
  static bool wait(int fd) {
    char c;
    return ::read(fd, &c, 1) == 1;
  }
};

TEST(EngineLocks, HoldsAndLocksBetweenProcesses) {
  vn::test::TempDir dir;
  const std::string path = dir / "IDX003.TPS", privatePath = dir / "IDX010.TPS";
  {
    auto engine = makeSqliteEngine();
    auto file = createAndOpen(*engine, kMsgFile, path);
    ASSERT_TRUE(file);
    for (uint32_t n : {1, 2}) {
      Msg m = msg(n);
      ASSERT_EQ(file->add(&m), 0);
    }
    std::string text;
    ASSERT_EQ(engine->create(kMsgFile, privatePath, &text), 0);
  }
  Signal sig;
  // The child plays the other user. The parent checks what that user's hold, lock and exclusive
  // open do to it.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The other user: holds record 1, locks the file, keeps a private file.
    auto engine = makeSqliteEngine();
    int error = 0;
    std::string text;
    auto file = engine->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
    auto own = engine->open(kMsgFile, privatePath, Access::ReadWrite, Sharing::Exclusive, &error, &text);
    Msg m;
    const Msg one = msg(1);
    // Any failure in the child's setup exits with status 2, which shows up in the parent's final
    // status check.
    if (!file || !own || file->get(kIdKey, &one, &m) || file->hold(0) || file->lock(0)) _exit(2);
    // Each wait here pairs with one send from the parent. The 200 ms sleeps make the parent's hold
    // and lock really wait for the release and the unlock.
    Signal::send(sig.toParent[1]);
    Signal::wait(sig.toChild[0]);
    ::usleep(200000);
    file->release();
    Signal::wait(sig.toChild[0]);
    ::usleep(200000);
    file->unlock();
    Signal::wait(sig.toChild[0]);
    _exit(0);
  }
  // The parent starts only after the child holds record 1 and has locked the file.
  ASSERT_TRUE(Signal::wait(sig.toParent[0]));
  auto engine = makeSqliteEngine();
  int error = 0;
  std::string text;
  auto file = engine->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(file) << text;
  // The child's exclusive open of the private file keeps this engine out with kAccessDenied.
  EXPECT_FALSE(engine->open(kMsgFile, privatePath, Access::ReadWrite, Sharing::Shared, &error, &text));
  EXPECT_EQ(error, err::kAccessDenied);

  Msg m;
  const Msg one = msg(1), two = msg(2), three = msg(3);
  ASSERT_EQ(file->get(kIdKey, &one, &m), 0);
  // The child holds record 1, so holding, writing or locking it fails with kRecordHeld.
  EXPECT_EQ(file->hold(0), err::kRecordHeld);
  EXPECT_EQ(file->put(&m), err::kRecordHeld);
  EXPECT_EQ(file->lock(0), err::kRecordHeld);
  EXPECT_EQ(file->add(&three), err::kRecordHeld);  // the whole file is locked
  // Record 2 isn't held, but the child's file lock still blocks removing it.
  ASSERT_EQ(file->get(kIdKey, &two, &m), 0);
  EXPECT_EQ(file->remove(), err::kRecordHeld);

  // The child releases its hold after 200 ms; a wait of 2 seconds gets it.
  ASSERT_EQ(file->get(kIdKey, &one, &m), 0);
  Signal::send(sig.toChild[1]);
  const auto start = std::chrono::steady_clock::now();
  // The child sleeps 200 ms after this signal before releasing, so the hold must succeed well
  // inside its 2-second wait.
  EXPECT_EQ(file->hold(2), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  Signal::send(sig.toChild[1]);
  // In the same way, the lock waits for the child's unlock, and after it writes and adds go
  // through.
  EXPECT_EQ(file->lock(2), 0);
  EXPECT_EQ(file->put(&m), 0);
  EXPECT_EQ(file->add(&three), 0);
  // The last signal lets the child exit. Its status must be 0.
  Signal::send(sig.toChild[1]);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// begin() waits for another process's transaction up to its timeout.
TEST(EngineLocks, BeginWaitsForAnotherProcess) {
  vn::test::TempDir dir;
  const std::string path = dir / "IDX003.TPS";
  std::string text;
  ASSERT_EQ(makeSqliteEngine()->create(kMsgFile, path, &text), 0);
  Signal sig;
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    auto engine = makeSqliteEngine();
    int error = 0;
    auto file = engine->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
    RecordFile* files[] = {file.get()};
    Msg m = msg(1);
    // The child begins a transaction and adds a record, then leaves the transaction open while the
    // parent tries its own.
    if (!file || engine->begin(0, files) || file->add(&m)) _exit(2);
    Signal::send(sig.toParent[1]);
    Signal::wait(sig.toChild[0]);
    ::usleep(300000);
    // Exit status 3 marks a failed commit in the child.
    _exit(engine->commit() ? 3 : 0);
  }
  ASSERT_TRUE(Signal::wait(sig.toParent[0]));
  auto engine = makeSqliteEngine();
  int error = 0;
  auto file = engine->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(file) << text;
  RecordFile* files[] = {file.get()};
  const auto start = std::chrono::steady_clock::now();
  // With a 1-second wait, begin gives up with kRecordHeld after at least 900 ms and leaves no
  // transaction open.
  EXPECT_EQ(engine->begin(1, files), err::kRecordHeld);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));
  EXPECT_FALSE(engine->inTransaction());
  EXPECT_EQ(file->records(), 0u);  // reading is not blocked
  Signal::send(sig.toChild[1]);    // the child commits 300 ms later
  // The child commits about 300 ms after the signal, so a 5-second wait is enough, and the child's
  // record is then visible.
  ASSERT_EQ(engine->begin(5, files), 0) << engine->errorText();
  EXPECT_EQ(file->records(), 1u);
  ASSERT_EQ(engine->commit(), 0);
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Two engines of one process (say a window and a background task) are two
// users too, although fcntl cannot tell them apart.
TEST(EngineLocks, TwoEnginesOfOneProcess) {
  vn::test::TempDir dir;
  const std::string path = dir / "IDX003.TPS";
  auto first = makeSqliteEngine(), second = makeSqliteEngine();
  auto a = createAndOpen(*first, kMsgFile, path);
  ASSERT_TRUE(a);
  int error = 0;
  std::string text;
  auto b = second->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(b) << text;
  Msg m = msg(1), back;
  ASSERT_EQ(a->add(&m), 0);
  // The two engines count as separate users, so the hold taken through a blocks b.
  ASSERT_EQ(a->hold(0), 0);
  ASSERT_EQ(b->get(kIdKey, &m, &back), 0);
  EXPECT_EQ(b->hold(0), err::kRecordHeld);
  EXPECT_EQ(b->remove(), err::kRecordHeld);
  a.reset();  // closing releases the hold
  EXPECT_EQ(b->hold(0), 0);
  // b's file lock then blocks a's lock until b unlocks.
  ASSERT_EQ(b->lock(0), 0);
  a = first->open(kMsgFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(a) << text;
  EXPECT_EQ(a->lock(0), err::kRecordHeld);
  ASSERT_EQ(b->unlock(), 0);
  EXPECT_EQ(a->lock(0), 0);
}

}  // namespace
}  // namespace vn::store::test
