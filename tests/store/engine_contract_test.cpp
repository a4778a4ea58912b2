// The engine contract (store/engine.h), run against every engine factory: the
// cursor, write, bulk-append, transaction and file semantics the record
// access layer, the word index and the import rely on. A new backend is
// added to kEngines below and must pass every test here unchanged. The
// server backend runs on a scratch database of the test server and skips
// without one.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "store/engine_test_files.h"
#include "store/postgres/pg_factory.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/memory_engine.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"

namespace vn::store::test {
namespace {

using Numbers = std::vector<uint32_t>;

struct NamedFactory {
  const char* name;
  EngineFactory make;  // null: the server engine on a scratch database
};

const NamedFactory kEngines[] = {
    {"Sqlite", makeSqliteEngine},
    {"Memory", vn::test::memoryEngineFactory()},
    {"Postgres", nullptr},
};

class EngineContract : public ::testing::TestWithParam<NamedFactory> {
 protected:
  void SetUp() override {
    factory = GetParam().make;
    if (!factory) {
      if (vn::test::pgServerUri().empty()) GTEST_SKIP() << vn::test::kNoPgServer;
      server = std::make_unique<vn::test::PgScratchDatabase>();
      ASSERT_TRUE(server->ok()) << server->error();
      factory = postgresEngineFactory(server->uri());
    }
    engine = factory();
    ASSERT_TRUE(engine);
    file = createAndOpen(*engine, kMsgFile, path());
    ASSERT_TRUE(file);
  }
  std::string path(const char* name = "IDX003.TPS") { return dir / name; }

  void add(std::initializer_list<Msg> msgs) {
    for (const Msg& m : msgs) ASSERT_EQ(file->add(&m), 0) << file->errorText();
  }
  Numbers readAll(RecordFile& f, int key, bool forward = true) {
    Numbers out;
    EXPECT_EQ(f.setStart(key), 0);
    Msg m;
    int rc;
    while ((rc = forward ? f.next(&m) : f.previous(&m)) == 0) out.push_back(m.number);
    EXPECT_EQ(rc, err::kNotAvailable);
    return out;
  }
  Numbers readAll(int key, bool forward = true) { return readAll(*file, key, forward); }

  std::unique_ptr<vn::test::PgScratchDatabase> server;
  EngineFactory factory;
  vn::test::TempDir dir;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<RecordFile> file;
};

TEST_P(EngineContract, KeyOrderDescendingComponentsAndInsertionOrderAmongEquals) {
  add({msg(5, "b", 0, 10, 100), msg(3, "a", 0, 10, 200), msg(9, "a", 0, 20, 100), msg(7, "b", 0, 10, 100)});
  EXPECT_EQ(readAll(kIdKey), (Numbers{9, 7, 5, 3}));
  EXPECT_EQ(readAll(kIdKey, false), (Numbers{3, 5, 7, 9}));
  EXPECT_EQ(readAll(kDateKey), (Numbers{3, 9, 7, 5}));     // date, then number, both descending
  EXPECT_EQ(readAll(kStatusKey), (Numbers{5, 3, 9, 7}));   // all equal: insertion order
  EXPECT_EQ(readAll(kPhysicalOrder), (Numbers{5, 3, 9, 7}));

  // setByKey lands before the first record not less than the key; next and
  // previous then turn around on the record last read.
  Msg probe = msg(6), m;
  ASSERT_EQ(file->setByKey(kIdKey, &probe), 0);
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 5u);
  ASSERT_EQ(file->previous(&m), 0);
  EXPECT_EQ(m.number, 7u);
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 5u);
}

// String key components ignore letter case; positions, row counts and direct
// reads work in any order, and a direct read leaves the cursor where it was.
TEST_P(EngineContract, PositionsCountsAndDirectReadsAcrossOrders) {
  add({msg(5, "b"), msg(3, "A"), msg(9, "a"), msg(7, "B")});
  EXPECT_EQ(readAll(kThreadKey), (Numbers{3, 9, 5, 7}));

  Msg m, key = msg(5);
  ASSERT_EQ(file->get(kIdKey, &key, &m), 0);
  const Position five = file->position();
  EXPECT_EQ(file->countBefore(kThreadKey, &m, five), 2u);
  EXPECT_EQ(file->countBefore(kIdKey, &m, five), 2u);
  EXPECT_EQ(file->countBefore(kPhysicalOrder, &m, five), 0u);

  ASSERT_EQ(file->setByPosition(kIdKey, five), 0);
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 5u);
  key = msg(9);
  ASSERT_EQ(file->get(kIdKey, &key, &m), 0);  // the cursor stays after 5
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 3u);
  ASSERT_EQ(file->skip(-2), 0);
  ASSERT_EQ(file->previous(&m), 0);
  EXPECT_EQ(m.number, 9u);

  const Msg probe = msg(0, "b");
  ASSERT_EQ(file->setByKey(kThreadKey, &probe), 0);
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 5u);
}

// Keys left stale by a bulk load are reported when the file is opened again,
// by this engine or another one of the same backend, and the open file can
// rebuild them.
TEST_P(EngineContract, StaleKeysSurviveReopenAndAreRebuilt) {
  const Msg m = msg(1);
  ASSERT_EQ(file->append(&m), 0);
  file.reset();

  auto other = factory();
  int error = 0;
  std::string text;
  file = other->open(kMsgFile, path(), Access::ReadWrite, Sharing::Shared, &error, &text);
  ASSERT_TRUE(file) << text;
  EXPECT_EQ(error, err::kKeysNeedRebuild);
  ASSERT_EQ(file->buildKeys(), 0) << file->errorText();
  EXPECT_EQ(readAll(kIdKey), (Numbers{1}));

  EXPECT_FALSE(engine->open(kTextFile, path(), Access::ReadOnly, Sharing::Shared, &error, &text));
  EXPECT_EQ(error, err::kLayoutDiffers);
}

TEST_P(EngineContract, AddPutRemoveKeepUniqueKeys) {
  add({msg(1, "a"), msg(2, "b")});
  const Msg dup = msg(2, "c");
  EXPECT_EQ(file->add(&dup), err::kDuplicateKey);
  EXPECT_TRUE(file->duplicateCheck(&dup));
  EXPECT_EQ(file->records(), 2u);

  Msg m, key = msg(1);
  ASSERT_EQ(file->get(kIdKey, &key, &m), 0);
  m.alpha = "changed";
  ASSERT_EQ(file->put(&m), 0);
  m.number = 2;  // onto the other record's unique key: refused, nothing written
  EXPECT_EQ(file->put(&m), err::kDuplicateKey);
  ASSERT_EQ(file->get(kIdKey, &key, &m), 0);
  EXPECT_EQ(m.alpha, std::string_view("changed"));

  ASSERT_EQ(file->remove(), 0);
  EXPECT_EQ(file->get(kIdKey, &key, &m), err::kRecordNotFound);
  EXPECT_EQ(readAll(kIdKey), (Numbers{2}));
}

// Single appends and one bulk append must leave the same file: keys stale
// until buildKeys, later duplicates of a unique key dropped by it.
TEST_P(EngineContract, AppendAndAppendBatchThenBuildKeysDropsLaterDuplicates) {
  for (bool batch : {false, true}) {
    SCOPED_TRACE(batch ? "appendBatch" : "append");
    file.reset();
    file = createAndOpen(*engine, kMsgFile, path());
    ASSERT_TRUE(file);
    const std::vector<Msg> msgs = {msg(4, "x"), msg(2, "y"), msg(4, "dup"), msg(8, "z")};
    if (batch) {
      std::size_t appended = 99;
      ASSERT_EQ(file->appendBatch(msgs.data(), msgs.size(), nullptr, &appended), 0) << file->errorText();
      EXPECT_EQ(appended, msgs.size());
    } else {
      for (const Msg& m : msgs) ASSERT_EQ(file->append(&m), 0) << file->errorText();
    }
    EXPECT_EQ(file->records(), 4u);
    EXPECT_EQ(readAll(kPhysicalOrder), (Numbers{4, 2, 4, 8}));
    EXPECT_EQ(file->buildKeys(), err::kDuplicateKey);
    EXPECT_EQ(readAll(kIdKey), (Numbers{8, 4, 2}));
    Msg m, key = msg(4);
    ASSERT_EQ(file->get(kIdKey, &key, &m), 0);
    EXPECT_EQ(m.alpha, std::string_view("x"));  // the first of the duplicates stays
  }
}

TEST_P(EngineContract, AppendBatchCarriesMemosAndIsRefusedWhole) {
  auto text = createAndOpen(*engine, kTextFile, path("TXT004.TPS"));
  ASSERT_TRUE(text);
  const Text recs[] = {{1, 10}, {2, 20}, {3, 30}};
  const std::string memos[] = {"first", "", std::string(150, 'm')};
  std::size_t appended = 0;
  ASSERT_EQ(text->appendBatch(recs, 3, memos, &appended), 0) << text->errorText();
  EXPECT_EQ(appended, 3u);
  ASSERT_EQ(text->buildKeys(), 0);
  Text t, key{3, 0};
  std::string memo;
  ASSERT_EQ(text->get(0, &key, &t, &memo), 0);
  EXPECT_EQ(memo, std::string(100, 'm'));  // cut to the memo's maximum
  key.number = 1;
  ASSERT_EQ(text->get(0, &key, &t, &memo), 0);
  EXPECT_EQ(memo, "first");
  EXPECT_EQ(text->appendBatch(recs, 0, nullptr, &appended), 0);
  EXPECT_EQ(appended, 0u);

  // A file opened for reading only refuses the batch before writing any of it.
  text.reset();
  int error = 0;
  std::string errorText;
  auto readOnly = engine->open(kTextFile, path("TXT004.TPS"), Access::ReadOnly, Sharing::Shared, &error,
                               &errorText);
  ASSERT_TRUE(readOnly) << errorText;
  EXPECT_EQ(readOnly->appendBatch(recs, 3, memos, &appended), err::kAccessDenied);
  EXPECT_EQ(appended, 0u);
  EXPECT_EQ(readOnly->records(), 3u);
}

TEST_P(EngineContract, TransactionsSpanFilesAndRollBack) {
  auto text = createAndOpen(*engine, kTextFile, path("TXT004.TPS"));
  ASSERT_TRUE(text);
  RecordFile* both[] = {file.get(), text.get()};
  const Msg m = msg(1);
  const Text t{1, 0};

  ASSERT_EQ(engine->begin(1, both), 0) << engine->errorText();
  EXPECT_TRUE(engine->inTransaction());
  ASSERT_EQ(file->add(&m), 0);
  ASSERT_EQ(text->add(&t), 0);
  ASSERT_EQ(engine->rollback(), 0);
  EXPECT_FALSE(engine->inTransaction());
  EXPECT_EQ(file->records(), 0u);
  EXPECT_EQ(text->records(), 0u);

  ASSERT_EQ(engine->begin(1, both), 0) << engine->errorText();
  ASSERT_EQ(file->add(&m), 0);
  ASSERT_EQ(text->add(&t), 0);
  ASSERT_EQ(engine->commit(), 0) << engine->errorText();
  EXPECT_EQ(file->records(), 1u);
  EXPECT_EQ(text->records(), 1u);

  // More files than the engine reports it can take are refused up front; an
  // engine without the file engine's limit takes a dozen files at once.
  const std::size_t limit = engine->maxTransactionFiles();
  ASSERT_GE(limit, 2u);
  const std::size_t count = std::min<std::size_t>(limit + 1, 12);
  std::vector<std::unique_ptr<RecordFile>> many;
  std::vector<RecordFile*> named;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string name = "M" + std::to_string(i) + ".TPS";
    many.push_back(createAndOpen(*engine, kMsgFile, path(name.c_str())));
    ASSERT_TRUE(many.back());
    named.push_back(many.back().get());
  }
  const std::size_t taken = std::min(limit, count);
  ASSERT_EQ(engine->begin(1, std::span(named).first(taken)), 0) << engine->errorText();
  for (std::size_t i = 0; i < taken; ++i) ASSERT_EQ(named[i]->add(&m), 0) << named[i]->errorText();
  ASSERT_EQ(engine->rollback(), 0);
  for (std::size_t i = 0; i < taken; ++i) EXPECT_EQ(named[i]->records(), 0u);
  if (limit < count) {
    EXPECT_EQ(engine->begin(1, named), err::kDriverError);
    EXPECT_FALSE(engine->inTransaction());
  }
}

TEST_P(EngineContract, ExistsSizeAndRemoveOfRecordFiles) {
  const std::string missing = path("IDX099.TPS");
  uint64_t bytes = 7;
  EXPECT_FALSE(engine->exists(missing));
  EXPECT_EQ(engine->size(missing, &bytes), err::kFileNotFound);
  EXPECT_EQ(bytes, 0u);
  EXPECT_EQ(engine->remove(missing), 0);  // nothing to remove

  add({msg(1), msg(2)});
  EXPECT_TRUE(engine->exists(path()));
  ASSERT_EQ(engine->size(path(), &bytes), 0);
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(engine->remove(path()), err::kAlreadyOpen);  // open here: left alone
  EXPECT_TRUE(engine->exists(path()));

  file.reset();
  ASSERT_EQ(engine->remove(path()), 0) << engine->errorText();
  EXPECT_FALSE(engine->exists(path()));
  int error = 0;
  std::string text;
  EXPECT_FALSE(engine->open(kMsgFile, path(), Access::ReadWrite, Sharing::Shared, &error, &text));
  EXPECT_EQ(error, err::kFileNotFound);
  // A file made again under the name starts empty.
  file = createAndOpen(*engine, kMsgFile, path());
  ASSERT_TRUE(file);
  EXPECT_EQ(file->records(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Engines, EngineContract, ::testing::ValuesIn(kEngines),
                         [](const ::testing::TestParamInfo<NamedFactory>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace vn::store::test
