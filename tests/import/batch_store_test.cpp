// Predefined imports: batch, file list, task and link.
#include "import/batch_store.h"

#include <gtest/gtest.h>

#include "import/formats.h"
#include "import_fixture.h"
#include "store/access/access.h"

namespace vn::import::test {
namespace {

// saveBatch returns a nonzero id on success and zero on failure; the test then follows the stored
// records from the batch through its task-item link to its task.
TEST(BatchStore, SavedBatchReadsBackWithItsTaskAndFileListInKeyOrder) {
  ImportFixture fx;
  ImportJob job;
  chooseFormat(job, 15);  // TAPCIS 5.x: "*.MSG;*.OLD"
  // The repeated mask and reversed order are deliberate: the batch reads back with each mask once,
  // sorted by text.
  job.maskList = "*.OLD;*.MSG;*.OLD";
  job.importDir = "/home/user/tapcis";
  job.method = SelectionMethod::Directory;
  job.importForum = true;
  job.targetForum = 4711;
  job.allowReimport = true;
  job.saveAsBatch = true;
  const uint32_t id = saveBatch(fx.archive(), job);
  ASSERT_NE(id, 0u) << fx.user.dump();
  EXPECT_TRUE(job.saveAsBatch);

  ImportJob back;
  ASSERT_TRUE(loadBatch(fx.archive(), id, &back));
  EXPECT_EQ(back.formatName, "TAPCIS 5.x");
  EXPECT_EQ(back.maskList, "*.MSG;*.OLD");  // each mask once, in the order of their text
  EXPECT_EQ(back.importDir, "/home/user/tapcis");
  EXPECT_EQ(back.method, SelectionMethod::Directory);
  EXPECT_TRUE(back.importForum);
  EXPECT_FALSE(back.importMail);
  EXPECT_EQ(back.targetForum, 4711u);
  EXPECT_TRUE(back.allowReimport);
  // An id with no stored batch makes loadBatch return false.
  EXPECT_FALSE(loadBatch(fx.archive(), id + 1000, &back));
  ImportJob tooLong = job;
  // A slash plus kMaxBatchPath characters is one over the limit, so saveBatch returns 0 and clears
  // saveAsBatch.
  tooLong.importDir = "/" + std::string(kMaxBatchPath, 'x');
  EXPECT_EQ(saveBatch(fx.archive(), tooLong), 0u);
  EXPECT_FALSE(tooLong.saveAsBatch);

  store::Archive& a = fx.archive();
  // The three record files must be opened shared before any get, and are released with the same
  // list at the end.
  store::opClose(a, store::open_mode::kShared,
                 {store::file::kBatch, store::file::kTasks, store::file::kTaskItems});
  store::BatchRecord bkey, batch;
  bkey.id = id;
  // A get returns 0 when the key is found; the link record's taskId then leads to the task.
  ASSERT_EQ(a.file(store::file::kBatch)->get(store::BatchRecord::kIdKey, &bkey, &batch), 0);
  EXPECT_TRUE(batch.description.view().starts_with("Saved from ImportWizard  "));
  EXPECT_EQ(batch.type, kImportBatchType);
  store::TaskItemsRecord lkey, link;
  lkey.batchId = id;
  ASSERT_EQ(a.file(store::file::kTaskItems)->get(store::TaskItemsRecord::kBatchKey, &lkey, &link), 0);
  store::TasksRecord tkey, task;
  tkey.id = link.taskId;
  ASSERT_EQ(a.file(store::file::kTasks)->get(store::TasksRecord::kIdKey, &tkey, &task), 0);
  EXPECT_EQ(task.description, batch.description);
  store::opClose(a, store::open_mode::kRelease,
                 {store::file::kBatch, store::file::kTasks, store::file::kTaskItems});
}

TEST(BatchStore, ChosenFilesAndOutlookFolders) {
  ImportFixture fx;
  ImportJob files;
  chooseFormat(files, 6);
  files.method = SelectionMethod::Files;
  files.chosenList = "out.mbx;in.mbx";
  ASSERT_TRUE(storeFileList(fx.archive(), files, 900001));
  ImportJob outlook;
  chooseFormat(outlook, kOutlookMail);
  outlook.method = SelectionMethod::Files;
  // Outlook folder paths joined by "##" come back exactly as given, while plain file names come
  // back sorted.
  outlook.chosenList = "Personal/Inbox##Personal/Sent;old";
  ASSERT_TRUE(storeFileList(fx.archive(), outlook, 900002));

  files.chosenList.clear();
  ASSERT_TRUE(loadFileList(fx.archive(), files, 900001));
  // Stored as "out.mbx;in.mbx", the plain list reads back in name order.
  EXPECT_EQ(files.chosenList, "in.mbx;out.mbx");
  outlook.chosenList.clear();
  ASSERT_TRUE(loadFileList(fx.archive(), outlook, 900002));
  EXPECT_EQ(outlook.chosenList, "Personal/Inbox##Personal/Sent;old");
  // A list id that was never stored makes loadFileList fail.
  EXPECT_FALSE(loadFileList(fx.archive(), files, 900003));
  EXPECT_TRUE(savedBatchDescription().starts_with("Saved from ImportWizard  "));
  // The saved-batch description keeps its fixed opening and fits in 50 characters.
  EXPECT_LE(savedBatchDescription().size(), 50u);
}

}  // namespace
}  // namespace vn::import::test
