// Two users of one archive, as two engines of a backend that several
// processes or machines share (the file engine and the server engine): holds,
// the whole-file lock and exclusive opens keep the other user out, and what
// one writes the other reads. The server engine runs on a scratch database
// of the test server and skips without one.

#include <gtest/gtest.h>

#include <thread>

#include "store/engine_test_files.h"
#include "store/postgres/pg_factory.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"

namespace vn::store::test {
namespace {

class EngineSharing : public ::testing::TestWithParam<const char*> {
 protected:
  void SetUp() override {
    EngineFactory factory = makeSqliteEngine;
    if (std::string(GetParam()) == "Postgres") {
      if (vn::test::pgServerUri().empty()) GTEST_SKIP() << vn::test::kNoPgServer;
      server = std::make_unique<vn::test::PgScratchDatabase>();
      ASSERT_TRUE(server->ok()) << server->error();
      factory = postgresEngineFactory(server->uri());
    }
    me = factory();
    other = factory();
    mine = createAndOpen(*me, kMsgFile, path);
    ASSERT_TRUE(mine);
    for (uint32_t n : {1, 2}) {
      const Msg m = msg(n);
      ASSERT_EQ(mine->add(&m), 0) << mine->errorText();
    }
    theirs = openOther(Sharing::Shared);
    ASSERT_TRUE(theirs);
  }
  std::unique_ptr<RecordFile> openOther(Sharing sharing) {
    int error = 0;
    std::string text;
    return other->open(kMsgFile, path, Access::ReadWrite, sharing, &error, &text);
  }

  std::unique_ptr<vn::test::PgScratchDatabase> server;
  vn::test::TempDir dir;
  std::string path = dir / "IDX003.TPS";
  std::unique_ptr<Engine> me, other;
  std::unique_ptr<RecordFile> mine, theirs;
};

TEST_P(EngineSharing, HoldsAndTheFileLockKeepTheOtherUserOut) {
  Msg m;
  const Msg one = msg(1), three = msg(3);
  ASSERT_EQ(mine->get(kIdKey, &one, &m), 0);
  ASSERT_EQ(mine->hold(0), 0);
  ASSERT_EQ(theirs->get(kIdKey, &one, &m), 0);
  EXPECT_EQ(theirs->hold(0), err::kRecordHeld);
  m.alpha = "theirs";
  EXPECT_EQ(theirs->put(&m), err::kRecordHeld);
  EXPECT_EQ(theirs->remove(), err::kRecordHeld);
  m.alpha = "mine";
  EXPECT_EQ(mine->put(&m), 0) << mine->errorText();  // the holder may write

  // A hold waited for is granted when it is released meanwhile.
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    mine->release();
  });
  EXPECT_EQ(theirs->hold(3), 0) << theirs->errorText();
  releaser.join();
  ASSERT_EQ(theirs->get(kIdKey, &one, &m), 0);
  EXPECT_EQ(m.alpha, std::string_view("mine"));  // what one writes the other reads
  ASSERT_EQ(theirs->release(), 0);

  ASSERT_EQ(mine->lock(0), 0);
  EXPECT_EQ(theirs->lock(0), err::kRecordHeld);
  EXPECT_EQ(theirs->add(&three), err::kRecordHeld);
  EXPECT_EQ(mine->records(), 2u);
  ASSERT_EQ(mine->unlock(), 0);
  EXPECT_EQ(theirs->add(&three), 0) << theirs->errorText();
  EXPECT_EQ(mine->records(), 3u);
}

TEST_P(EngineSharing, ExclusiveAccessNeedsTheOnlyOpen) {
  EXPECT_EQ(mine->empty(), err::kAccessDenied);  // the other user has it open
  EXPECT_EQ(mine->records(), 2u);
  theirs.reset();
  EXPECT_EQ(mine->empty(), 0) << mine->errorText();
  EXPECT_EQ(mine->records(), 0u);
  mine.reset();
  int error = 0;
  std::string text;
  mine = me->open(kMsgFile, path, Access::ReadWrite, Sharing::Exclusive, &error, &text);
  ASSERT_TRUE(mine) << text;
  EXPECT_FALSE(openOther(Sharing::Shared));
  EXPECT_EQ(other->create(kMsgFile, path, &text), err::kAccessDenied);  // nor replaced under it
}

INSTANTIATE_TEST_SUITE_P(Backends, EngineSharing, ::testing::Values("Sqlite", "Postgres"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
}  // namespace vn::store::test
