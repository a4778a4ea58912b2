// The row of a record in a keyed view: recordsBefore against a walk of the
// key, for every record and every key of a small message file with equal
// key values, and for a key value after the last record.

#include "browse/view_position.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::browse {
namespace {

using store::MsgNmbrRecord;

TEST(ViewPosition, RecordsBeforeMatchesTheKeyOrder) {
  vn::test::TempDir dir;
  auto engine = store::makeSqliteEngine();
  const store::FileDesc& desc = store::fileDesc<MsgNmbrRecord>();
  std::string text;
  const std::string path = dir.path() + "/IDX003.TPS";
  ASSERT_EQ(engine->create(desc, path, &text), 0);
  int error = 0;
  auto file = engine->open(desc, path, store::Access::ReadWrite, store::Sharing::Shared, &error, &text);
  ASSERT_TRUE(file);
  // Threads, senders and dates repeat, so the keys hold runs of equal values.
  for (uint32_t n = 1; n <= 40; ++n) {
    MsgNmbrRecord m;
    m.msgNumber = n * 7 % 41;
    m.threadNumber = n % 5;
    m.threadAlpha = n % 2 ? "Beta" : "alpha";
    m.secSysId = n % 3;
    m.fromId = n % 4;
    m.fromAlpha = n % 4 == 1 ? "Ek" : "Berg";
    m.toId = n % 6;
    m.date = 60000 + static_cast<int32_t>(n % 7);
    ASSERT_EQ(file->add(&m), 0);
  }
  for (int key : {MsgNmbrRecord::kIdKey, MsgNmbrRecord::kThreadKey, MsgNmbrRecord::kSecKey,
                  MsgNmbrRecord::kFromKey, MsgNmbrRecord::kToKey, MsgNmbrRecord::kDateKey}) {
    std::vector<MsgNmbrRecord> inOrder;
    MsgNmbrRecord r;
    ASSERT_EQ(file->setStart(key), 0);
    while (file->next(&r) == 0) inOrder.push_back(r);
    ASSERT_EQ(inOrder.size(), 40u);
    for (std::size_t i = 0; i < inOrder.size(); ++i) {
      uint64_t before = 99;
      ASSERT_EQ(recordsBefore(*file, key, &inOrder[i], &before), 0);
      EXPECT_EQ(before, i) << "key " << key << " message " << inOrder[i].msgNumber;
    }
  }
  // A date older than every message (the date key is descending): past the end.
  MsgNmbrRecord old;
  old.date = 1;
  uint64_t before = 0;
  ASSERT_EQ(recordsBefore(*file, MsgNmbrRecord::kDateKey, &old, &before), 0);
  EXPECT_EQ(before, 40u);
  // The first message of a date: the newest number of that day.
  MsgNmbrRecord day;
  day.date = 60003;
  day.msgNumber = UINT32_MAX;
  ASSERT_EQ(recordsBefore(*file, MsgNmbrRecord::kDateKey, &day, &before), 0);
  EXPECT_EQ(before, 5u + 6u + 6u);  // days 60006 (five messages), 60005 and 60004 (six each) come first
}

}  // namespace
}  // namespace vn::browse
