// Key order, positioning and stepping of the record store engine.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "store/engine_test_files.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::store::test {
namespace {

using Numbers = std::vector<uint32_t>;

class EngineCursor : public ::testing::Test {
 protected:
  void SetUp() override {
    file = createAndOpen(*engine, kMsgFile, dir / "IDX003.TPS");
    ASSERT_TRUE(file);
    // Inserted in this order; "Alpha" and "alpha" are one key value.
    for (const Msg& m : {msg(5, "beta", 2, 10, 100), msg(3, "Alpha", 1, 10, 200), msg(9, "alpha", 1, 20, 100),
                         msg(7, "beta", 2, 10, 100), msg(1, "", 0, 20, 300)})
      ASSERT_EQ(file->add(&m), 0) << file->errorText();
  }

  // Steps from the current position to the end (or start) of the file.
  Numbers stepAll(bool forward) {
    Numbers out;
    Msg m;
    int rc;
    while ((rc = forward ? file->next(&m) : file->previous(&m)) == 0) out.push_back(m.number);
    EXPECT_EQ(rc, err::kNotAvailable);
    return out;
  }
  Numbers readAll(int key, bool forward) {
    EXPECT_EQ(file->setStart(key), 0);
    return stepAll(forward);
  }

  vn::test::TempDir dir;
  std::unique_ptr<Engine> engine = makeSqliteEngine();
  std::unique_ptr<RecordFile> file;
};

TEST_F(EngineCursor, EveryKeyOrderForwardAndBackward) {
  struct Case {
    int key;
    Numbers order;
  } cases[] = {
      {kIdKey, {9, 7, 5, 3, 1}},          // descending number
      {kThreadKey, {1, 3, 9, 5, 7}},      // letter case ignored, then thread and number
      {kFromKey, {7, 5, 3, 9, 1}},        // sender, newest number first
      {kDateKey, {1, 3, 9, 7, 5}},        // date and number both descending
      {kStatusKey, {5, 3, 9, 7, 1}},      // all equal: insertion order
      {kPhysicalOrder, {5, 3, 9, 7, 1}},  // insertion order
  };
  for (const Case& c : cases) {
    EXPECT_EQ(readAll(c.key, true), c.order) << "key " << c.key;
    EXPECT_EQ(readAll(c.key, false), Numbers(c.order.rbegin(), c.order.rend())) << "key " << c.key;
  }
}

// The row of every record in every order, counted without walking; equal
// key values (the status key) rank by insertion.
TEST_F(EngineCursor, CountBeforeGivesEachRecordsRow) {
  for (int key : {int{kIdKey}, int{kThreadKey}, int{kFromKey}, int{kDateKey}, int{kStatusKey}, kPhysicalOrder}) {
    ASSERT_EQ(file->setStart(key), 0);
    Msg m;
    std::vector<std::pair<Msg, Position>> rows;
    while (file->next(&m) == 0) rows.emplace_back(m, file->position());
    ASSERT_EQ(rows.size(), 5u);
    for (std::size_t i = 0; i < rows.size(); ++i)
      EXPECT_EQ(file->countBefore(key, &rows[i].first, rows[i].second), i) << "key " << key << " row " << i;
  }
}

TEST_F(EngineCursor, SetByKeyOnFullAndPartialValues) {
  struct Case {
    int key;
    Msg value;
    Numbers after, before;
  } cases[] = {
      {kIdKey, msg(6), {5, 3, 1}, {7, 9}},
      {kIdKey, msg(7), {7, 5, 3, 1}, {9}},
      {kIdKey, msg(100), {9, 7, 5, 3, 1}, {}},
      {kIdKey, msg(0), {}, {1, 3, 5, 7, 9}},
      {kThreadKey, msg(0, "BETA"), {5, 7}, {9, 3, 1}},
      {kThreadKey, msg(4, "alpha", 1), {9, 5, 7}, {3, 1}},
      {kThreadKey, msg(0, "zzz"), {}, {7, 5, 9, 3, 1}},
      // A descending component needs its highest value to start a group.
      {kDateKey, msg(UINT32_MAX, "", 0, 0, 200), {3, 9, 7, 5}, {1}},
      {kDateKey, msg(0, "", 0, 0, 200), {9, 7, 5}, {3, 1}},
      {kFromKey, msg(UINT32_MAX, "", 0, 20), {9, 1}, {3, 5, 7}},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(file->setByKey(c.key, &c.value), 0);
    EXPECT_EQ(stepAll(true), c.after) << "key " << c.key << " number " << c.value.number;
    ASSERT_EQ(file->setByKey(c.key, &c.value), 0);
    EXPECT_EQ(stepAll(false), c.before) << "key " << c.key << " number " << c.value.number;
  }
}

TEST_F(EngineCursor, TurningAroundAndSkipping) {
  Msg m;
  ASSERT_EQ(file->setStart(kIdKey), 0);
  ASSERT_EQ(file->next(&m), 0);
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 7u);
  ASSERT_EQ(file->previous(&m), 0);  // the record before the last one read
  EXPECT_EQ(m.number, 9u);
  EXPECT_EQ(file->previous(&m), err::kNotAvailable);

  ASSERT_EQ(file->setStart(kIdKey), 0);
  EXPECT_EQ(file->previous(&m), 0);  // from the start, previous reads the last record
  EXPECT_EQ(m.number, 1u);

  ASSERT_EQ(file->setStart(kIdKey), 0);
  ASSERT_EQ(file->skip(2), 0);
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 5u);
  const Position pos5 = file->position();
  ASSERT_EQ(file->skip(-1), 0);
  EXPECT_EQ(file->position(), pos5);  // skipping reads nothing
  ASSERT_EQ(file->previous(&m), 0);
  EXPECT_EQ(m.number, 9u);
  EXPECT_EQ(file->skip(10), err::kNotAvailable);
  EXPECT_EQ(file->error(), err::kNotAvailable);
}

TEST_F(EngineCursor, DirectReadsAndPositions) {
  Msg m;
  ASSERT_EQ(file->get(kIdKey, &static_cast<const Msg&>(msg(9)), &m), 0);
  EXPECT_EQ(m.alpha, "alpha");
  const Position pos9 = file->position();
  EXPECT_EQ(file->get(kIdKey, &static_cast<const Msg&>(msg(4)), &m), err::kRecordNotFound);
  EXPECT_EQ(file->error(), err::kRecordNotFound);
  // On a dup key, the first of equal values in key order; letter case ignored.
  ASSERT_EQ(file->get(kStatusKey, &static_cast<const Msg&>(msg(0)), &m), 0);
  EXPECT_EQ(m.number, 5u);
  ASSERT_EQ(file->get(kThreadKey, &static_cast<const Msg&>(msg(9, "ALPHA", 1)), &m), 0);
  EXPECT_EQ(m.number, 9u);

  ASSERT_EQ(file->getByPosition(pos9, &m), 0);
  EXPECT_EQ(m.number, 9u);
  EXPECT_EQ(file->getByPosition(pos9 + 100, &m), err::kRecordNotFound);

  // setByPosition: next reads that record, previous the one before it in key order.
  ASSERT_EQ(file->setByPosition(kThreadKey, pos9), 0);
  ASSERT_EQ(file->next(&m), 0);
  EXPECT_EQ(m.number, 9u);
  ASSERT_EQ(file->setByPosition(kThreadKey, pos9), 0);
  ASSERT_EQ(file->previous(&m), 0);
  EXPECT_EQ(m.number, 3u);
  EXPECT_EQ(file->setByPosition(kThreadKey, pos9 + 100), err::kRecordNotFound);
  EXPECT_EQ(file->records(), 5u);
}

TEST_F(EngineCursor, WritesThroughTheCursor) {
  Msg m;
  // A duplicate of a unique key writes nothing.
  Msg dup = msg(7, "new");
  EXPECT_EQ(file->add(&dup), err::kDuplicateKey);
  EXPECT_EQ(file->records(), 5u);
  EXPECT_TRUE(file->duplicateCheck(&dup));
  EXPECT_TRUE(file->duplicateCheck(&dup, kIdKey));
  EXPECT_FALSE(file->duplicateCheck(&dup, kThreadKey));
  Msg fresh = msg(8);
  EXPECT_FALSE(file->duplicateCheck(&fresh));

  // put of the last record read; a put that would duplicate a key changes nothing.
  ASSERT_EQ(file->setStart(kIdKey), 0);
  ASSERT_EQ(file->next(&m), 0);  // 9
  m.alpha = "changed to a longer text";
  ASSERT_EQ(file->put(&m), 0);
  m.number = 5;
  EXPECT_EQ(file->put(&m), err::kDuplicateKey);
  ASSERT_EQ(file->get(kIdKey, &static_cast<const Msg&>(msg(9)), &m), 0);
  EXPECT_EQ(m.alpha, "changed to");  // cut to its width of 10

  // remove of the last record read; the cursor continues after it.
  ASSERT_EQ(file->setStart(kIdKey), 0);
  ASSERT_EQ(file->next(&m), 0);  // 9
  ASSERT_EQ(file->next(&m), 0);  // 7
  ASSERT_EQ(file->remove(), 0);
  EXPECT_EQ(file->remove(), err::kNotAvailable);
  EXPECT_EQ(stepAll(true), (Numbers{5, 3, 1}));
  EXPECT_EQ(readAll(kIdKey, true), (Numbers{9, 5, 3, 1}));

  // A record added while a browse keeps its place shows up in order.
  ASSERT_EQ(file->setStart(kIdKey), 0);
  ASSERT_EQ(file->next(&m), 0);  // 9, the batch now holds the rest
  Msg six = msg(6);
  ASSERT_EQ(file->add(&six), 0);
  EXPECT_EQ(stepAll(true), (Numbers{6, 5, 3, 1}));

  // Another user's changes show up once the batch has aged.
  ASSERT_EQ(file->setStart(kIdKey), 0);
  ASSERT_EQ(file->next(&m), 0);  // 9
  {
    auto other = makeSqliteEngine();
    int error = 0;
    std::string text;
    auto theirs =
        other->open(kMsgFile, dir / "IDX003.TPS", Access::ReadWrite, Sharing::Shared, &error, &text);
    ASSERT_TRUE(theirs) << text;
    Msg four = msg(4);
    ASSERT_EQ(theirs->add(&four), 0);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(stepAll(true), (Numbers{6, 5, 4, 3, 1}));

  // Positions are never handed out again.
  ASSERT_EQ(file->get(kIdKey, &six, &m), 0);
  const Position pos6 = file->position();
  ASSERT_EQ(file->remove(), 0);
  ASSERT_EQ(file->add(&six), 0);
  EXPECT_GT(file->position(), pos6);
  EXPECT_EQ(file->getByPosition(pos6, &m), err::kRecordNotFound);
}

TEST_F(EngineCursor, BatchesSpanManyRecords) {
  ASSERT_EQ(file->empty(), 0);
  RecordFile* files[] = {file.get()};
  ASSERT_EQ(engine->begin(1, files), 0);
  for (uint32_t n = 1; n <= 2000; ++n) {
    Msg m = msg(n, n % 2 ? "odd" : "even", 0, n % 7);
    ASSERT_EQ(file->add(&m), 0);
  }
  ASSERT_EQ(engine->commit(), 0);
  Numbers forward = readAll(kIdKey, true);
  ASSERT_EQ(forward.size(), 2000u);
  for (std::size_t i = 0; i < forward.size(); ++i) ASSERT_EQ(forward[i], 2000 - i);
  Numbers backward = readAll(kIdKey, false);
  ASSERT_EQ(backward.size(), 2000u);
  EXPECT_EQ(backward.front(), 1u);
  EXPECT_EQ(backward.back(), 2000u);
}

}  // namespace
}  // namespace vn::store::test
