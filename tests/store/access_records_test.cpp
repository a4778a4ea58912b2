// Record writes, holds and interactive saves, with their exact reports.

#include "store/access/access.h"
#include "store/access_fixture.h"

namespace vn::store {
namespace {

using test::ArchiveTest;
using test::ArchiveUnderTest;

// A data root with one Search file holding records (sort, id) = (1,10), (2,20).
class RecordTest : public ArchiveTest {
 protected:
  void SetUp() override {
    opClose(a, open_mode::kShared, {file::kSearch});
    for (uint32_t i = 1; i <= 2; ++i) add(a, i, i * 10);
  }
  static bool add(Archive& arc, uint32_t sort, uint32_t id, int mode = msg_mode::kShow) {
    auto& r = arc.rec<SearchRecord>();
    r.sort = sort;
    r.id = id;
    return uppDat(arc, file::kSearch, RecordOp::Add, mode);
  }
  static int read(Archive& arc, uint32_t sort) {
    SearchRecord key;
    key.sort = sort;
    return arc.file(file::kSearch)->get(SearchRecord::kSortKey, &key, &arc.rec<SearchRecord>());
  }
  std::string name() { return a.file(file::kSearch)->name(); }
};

TEST_F(RecordTest, DuplicateAddIsReportedPerMode) {
  struct Case {
    int mode;
    bool unattended;
    bool shown;
  } cases[] = {{msg_mode::kShow, false, true},
               {msg_mode::kSilent, false, false},
               {3, false, false},
               {msg_mode::kShow, true, false}};
  for (const Case& c : cases) {
    channel.entries.clear();
    a.setUnattended(c.unattended);
    EXPECT_FALSE(add(a, 1, 99, c.mode));
    EXPECT_EQ(channel.saw(name(), "Record add error!\r\nA record with identical key already exists!"),
              c.shown)
        << "mode " << c.mode << "\n"
        << channel.dump();
    EXPECT_EQ(channel.entries.size(), c.shown ? 1u : 0u);
  }
}

TEST_F(RecordTest, DeleteOfARecordAnotherProcessRemovedIsNotAvailable) {
  ASSERT_EQ(read(a, 2), err::kNone);

  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  ASSERT_EQ(read(*other, 2), err::kNone);
  ASSERT_TRUE(uppDat(*other, file::kSearch, RecordOp::Delete, msg_mode::kShow)) << other.channel.dump();
  opClose(*other, open_mode::kRelease, {file::kSearch});

  EXPECT_FALSE(uppDat(a, file::kSearch, RecordOp::Delete, msg_mode::kShow));
  EXPECT_TRUE(channel.saw(name(), "Record delete error!\r\nRecord not available!")) << channel.dump();
}

TEST_F(RecordTest, RollBackModeUndoesTheTransaction) {
  ASSERT_TRUE(beginTransaction(a, 5, {file::kSearch}));
  ASSERT_TRUE(add(a, 3, 30));
  EXPECT_FALSE(add(a, 1, 31, msg_mode::kRollBack));
  EXPECT_TRUE(channel.saw(name(),
                          "Record add error!\r\nA record with identical key already exists!\r\n"
                          "The last transaction is rolled back."))
      << channel.dump();
  EXPECT_FALSE(a.engine().inTransaction());
  EXPECT_EQ(read(a, 3), err::kRecordNotFound);
  EXPECT_EQ(a.file(file::kSearch)->records(), 2u);
}

TEST(UppDatText, LinesByOperationAndCode) {
  struct Case {
    RecordOp op;
    int code;
    const char* text;
  } cases[] = {
      {RecordOp::Add, err::kDuplicateKey, "Record add error!\r\nA record with identical key already exists!"},
      {RecordOp::Append, err::kRecordNotFound, "Record add error!\r\nRecord not available!"},
      {RecordOp::Put, err::kAccessDenied, "Record update error!\r\nRecord not available!"},
      {RecordOp::Delete, err::kNotAvailable, "Record delete error!\r\nRecord not available!"},
      {RecordOp::Put, err::kDriverError, "Record update error!\r\ndisk I/O error"},
  };
  for (const Case& c : cases) EXPECT_EQ(uppDatText(c.op, c.code, "disk I/O error"), c.text);
}

TEST_F(RecordTest, SaveRecRefusesWhenAnotherProcessChangedTheRecord) {
  ASSERT_EQ(read(a, 1), err::kNone);
  const SearchRecord kept = a.rec<SearchRecord>();
  SearchRecord keptCopy = kept;
  SearchRecord edited = kept;
  edited.id = 11;

  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  ASSERT_EQ(read(*other, 1), err::kNone);
  other->rec<SearchRecord>().id = 12;
  ASSERT_TRUE(uppDat(*other, file::kSearch, RecordOp::Put, msg_mode::kShow));

  EXPECT_FALSE(saveRec(a, file::kSearch, SearchRecord::kSortKey, SaveKind::Change, &keptCopy, &edited));
  EXPECT_TRUE(channel.saw("Warning!", "The record has just been changed by another user!\r\nTry again!"));
  EXPECT_EQ(keptCopy.id, 12u) << "the window's copy is refreshed";

  // With the refreshed copy the save goes through, and the hold is released:
  // the other process can hold the record at once.
  edited = keptCopy;
  edited.id = 13;
  channel.entries.clear();
  EXPECT_TRUE(saveRec(a, file::kSearch, SearchRecord::kSortKey, SaveKind::Change, &keptCopy, &edited))
      << channel.dump();
  ASSERT_EQ(read(*other, 1), err::kNone);
  EXPECT_EQ(other->rec<SearchRecord>().id, 13u);
  EXPECT_EQ(holdRec(*other, file::kSearch, SearchRecord::kSortKey, true), 1) << other.channel.dump();
  other->file(file::kSearch)->release();
}

TEST_F(RecordTest, HoldRecReportsARecordHeldElsewhere) {
  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  ASSERT_EQ(read(*other, 2), err::kNone);
  ASSERT_EQ(holdRec(*other, file::kSearch, SearchRecord::kSortKey, true), 1);

  ASSERT_EQ(read(a, 2), err::kNone);
  EXPECT_EQ(holdRec(a, file::kSearch, SearchRecord::kSortKey, true), 0);
  EXPECT_TRUE(channel.saw("The record is not accessible!",
                          "The record is locked by another user!\r\nUpdate is cancelled, try again later!"))
      << channel.dump();
  other->file(file::kSearch)->release();
}

TEST_F(RecordTest, HoldRecReportsARecordDeletedElsewhere) {
  ASSERT_EQ(read(a, 2), err::kNone);
  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  ASSERT_EQ(read(*other, 2), err::kNone);
  ASSERT_TRUE(uppDat(*other, file::kSearch, RecordOp::Delete, msg_mode::kShow));
  EXPECT_EQ(holdRec(a, file::kSearch, SearchRecord::kSortKey, false), 0);
  EXPECT_TRUE(channel.saw(name(),
                          "The record has been deleted by another user!\r\n"
                          "                   Update is cancelled!"))
      << channel.dump();
}

TEST_F(ArchiveTest, QErrorTextsAndTitles) {
  struct Case {
    int code, mode;
    bool failure;
    const char* caption;
    const char* text;
  } cases[] = {
      {0, msg_mode::kShow, false, nullptr, nullptr},
      {err::kEntryNotFound, msg_mode::kShow, false, nullptr, nullptr},
      {err::kOutOfMemory, msg_mode::kShow, true, "Fatal error!",
       "Queue access error\r\nInsufficient memory!"},
      {err::kBadFieldType, msg_mode::kShow, true, "Fatal error!",
       "Queue access error\r\nInvalid field type descriptor!"},
      {err::kDriverError, msg_mode::kShow, true, "Warning!", "Queue access error\r\nqueue broken"},
      {err::kDriverError, msg_mode::kRollBack, true, "Fatal error",
       "Queue access error\r\nqueue broken\r\nThe last transaction is rolled back."},
      {err::kDriverError, msg_mode::kSilent, true, nullptr, nullptr},
  };
  for (const Case& c : cases) {
    channel.entries.clear();
    EXPECT_EQ(qError(a, c.code, "queue broken", c.mode), c.failure) << c.code;
    if (c.caption)
      EXPECT_TRUE(channel.saw(c.caption, c.text)) << channel.dump();
    else
      EXPECT_TRUE(channel.entries.empty()) << channel.dump();
  }
}

TEST_F(ArchiveTest, TransactionOverAClosedFileIsAFrameError) {
  EXPECT_FALSE(beginTransaction(a, 5, {file::kSearch}));
  EXPECT_TRUE(channel.sawText("Transaction Frame Error!\r\n")) << channel.dump();
  EXPECT_FALSE(a.engine().inTransaction());
}

}  // namespace
}  // namespace vn::store
