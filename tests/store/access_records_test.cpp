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
  static bool add(Archive& arc, uint32_t sort, uint32_t id, Report report = Report::Show) {
    SearchRecord r;
    r.sort = sort;
    r.id = id;
    return writeRecord(arc, RecordOp::Add, r, report).ok();
  }
  // Reads the record with sort number `sort` into *out (when not null).
  static int read(Archive& arc, uint32_t sort, SearchRecord* out = nullptr) {
    SearchRecord key, rec;
    key.sort = sort;
    return arc.file(file::kSearch)->get(SearchRecord::kSortKey, &key, out ? out : &rec);
  }
  std::string name() { return a.file(file::kSearch)->name(); }
};

TEST_F(RecordTest, DuplicateAddIsReportedPerMode) {
  struct Case {
    Report mode;
    bool unattended;
    bool shown;
  } cases[] = {{Report::Show, false, true}, {Report::Silent, false, false}, {Report::Show, true, false}};
  for (const Case& c : cases) {
    channel.entries.clear();
    a.setUnattended(c.unattended);
    EXPECT_FALSE(add(a, 1, 99, c.mode));
    EXPECT_EQ(channel.saw(name(), "Record add error!\r\nA record with identical key already exists!"),
              c.shown)
        << "mode " << int(c.mode) << "\n"
        << channel.dump();
    EXPECT_EQ(channel.entries.size(), c.shown ? 1u : 0u);
  }
}

TEST_F(RecordTest, DeleteOfARecordAnotherProcessRemovedIsNotAvailable) {
  ASSERT_EQ(read(a, 2), err::kNone);

  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  ASSERT_EQ(read(*other, 2), err::kNone);
  ASSERT_TRUE(eraseRecord(*other, file::kSearch, Report::Show)) << other.channel.dump();
  opClose(*other, open_mode::kRelease, {file::kSearch});

  EXPECT_FALSE(eraseRecord(a, file::kSearch, Report::Show));
  EXPECT_TRUE(channel.saw(name(), "Record delete error!\r\nRecord not available!")) << channel.dump();
}

TEST_F(RecordTest, RollBackModeUndoesTheTransaction) {
  Transaction tx(a, 5, {file::kSearch});
  ASSERT_TRUE(tx);
  ASSERT_TRUE(add(a, 3, 30));
  EXPECT_FALSE(add(a, 1, 31, Report::RollBack));
  EXPECT_TRUE(channel.saw(name(),
                          "Record add error!\r\nA record with identical key already exists!\r\n"
                          "The last transaction is rolled back."))
      << channel.dump();
  EXPECT_FALSE(a.engine().inTransaction());
  EXPECT_EQ(read(a, 3), err::kRecordNotFound);
  EXPECT_EQ(a.file(file::kSearch)->records(), 2u);
}

TEST(RecordErrorText, LinesByOperationAndCode) {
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
  for (const Case& c : cases) EXPECT_EQ(recordErrorText(c.op, c.code, "disk I/O error"), c.text);
}

TEST_F(RecordTest, SaveRecRefusesWhenAnotherProcessChangedTheRecord) {
  SearchRecord kept;
  ASSERT_EQ(read(a, 1, &kept), err::kNone);
  SearchRecord keptCopy = kept;
  SearchRecord edited = kept;
  edited.id = 11;

  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  SearchRecord theirs;
  ASSERT_EQ(read(*other, 1, &theirs), err::kNone);
  theirs.id = 12;
  ASSERT_TRUE(writeRecord(*other, RecordOp::Put, theirs, Report::Show));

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
  ASSERT_EQ(read(*other, 1, &theirs), err::kNone);
  EXPECT_EQ(theirs.id, 13u);
  EXPECT_TRUE(holdRecord(*other, file::kSearch, SearchRecord::kSortKey, true, &theirs)) << other.channel.dump();
  other->file(file::kSearch)->release();
}

TEST_F(RecordTest, HoldRecReportsARecordHeldElsewhere) {
  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  SearchRecord theirs, ours;
  ASSERT_EQ(read(*other, 2, &theirs), err::kNone);
  ASSERT_TRUE(holdRecord(*other, file::kSearch, SearchRecord::kSortKey, true, &theirs));

  ASSERT_EQ(read(a, 2, &ours), err::kNone);
  EXPECT_TRUE(holdRecord(a, file::kSearch, SearchRecord::kSortKey, true, &ours).held());
  EXPECT_TRUE(channel.saw("The record is not accessible!",
                          "The record is locked by another user!\r\nUpdate is cancelled, try again later!"))
      << channel.dump();
  other->file(file::kSearch)->release();
}

TEST_F(RecordTest, HoldRecReportsARecordDeletedElsewhere) {
  SearchRecord ours;
  ASSERT_EQ(read(a, 2, &ours), err::kNone);
  ArchiveUnderTest other(dir.path());
  opClose(*other, open_mode::kShared, {file::kSearch});
  ASSERT_EQ(read(*other, 2), err::kNone);
  ASSERT_TRUE(eraseRecord(*other, file::kSearch, Report::Show));
  EXPECT_TRUE(holdRecord(a, file::kSearch, SearchRecord::kSortKey, false, &ours).notFound());
  EXPECT_TRUE(channel.saw(name(),
                          "The record has been deleted by another user!\r\n"
                          "                   Update is cancelled!"))
      << channel.dump();
}

TEST_F(ArchiveTest, QErrorTextsAndTitles) {
  struct Case {
    int code;
    Report mode;
    bool failure;
    const char* caption;
    const char* text;
  } cases[] = {
      {0, Report::Show, false, nullptr, nullptr},
      {err::kEntryNotFound, Report::Show, false, nullptr, nullptr},
      {err::kOutOfMemory, Report::Show, true, "Fatal error!",
       "Queue access error\r\nInsufficient memory!"},
      {err::kBadFieldType, Report::Show, true, "Fatal error!",
       "Queue access error\r\nInvalid field type descriptor!"},
      {err::kDriverError, Report::Show, true, "Warning!", "Queue access error\r\nqueue broken"},
      {err::kDriverError, Report::RollBack, true, "Fatal error",
       "Queue access error\r\nqueue broken\r\nThe last transaction is rolled back."},
      {err::kDriverError, Report::Silent, true, nullptr, nullptr},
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
  Transaction tx(a, 5, {file::kSearch});
  EXPECT_FALSE(tx);
  EXPECT_TRUE(channel.sawText("Transaction Frame Error!\r\n")) << channel.dump();
  EXPECT_FALSE(a.engine().inTransaction());
}

}  // namespace
}  // namespace vn::store
