// The code files on the record store: codes in name order whatever the
// letter case, links walked, removed and rolled back with their
// transaction, and a link never stored without its count when the disk
// fills between the two.

#include "browse/code_files_store.h"

#include <gtest/gtest.h>

#include "browse/topics.h"
#include "store/catalogue/catalogue.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/faulty_engine.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::browse {
namespace {

constexpr uint8_t kTopic = code_type::kTopic;

struct StoreCodeFilesTest : ::testing::Test {
  test::TempDir dir;
  test::RecordingChannel user;
  std::shared_ptr<test::WriteBudget> budget = std::make_shared<test::WriteBudget>();
  store::Archive archive{user, [b = budget] { return test::makeFaultyEngine(b); }, dir.path()};
  std::unique_ptr<CodeFiles> files;

  void SetUp() override {
    store::startArchive(archive);
    store::NewDatabase nd;
    nd.type = vn::DatabaseKind::Forum;
    nd.description = "Garden club";
    const uint32_t id = store::registerDatabase(archive, nd);
    ASSERT_NE(id, 0u) << user.dump();
    files = openCodeFiles(store::openDatabase(archive, id));
    ASSERT_TRUE(files);
  }
  Code topic(const std::string& name) {
    Code c{kTopic, name};
    EXPECT_TRUE(addCode(*files, user, &c)) << user.dump();
    return c;
  }
};

TEST_F(StoreCodeFilesTest, CodesAndLinksKeepTheirKeyOrders) {
  const Code roses = topic("roses");
  const Code apples = topic("Apples");
  Code kw{code_type::kKeyWord, "aphid"};
  ASSERT_TRUE(addCode(*files, user, &kw));
  Code same{kTopic, "ROSES"};
  EXPECT_FALSE(addCode(*files, user, &same));  // names compare without letter case

  std::vector<Code> topics;
  ASSERT_EQ(files->codesOf(kTopic, &topics), 0);
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].name, "Apples");
  EXPECT_EQ(topics[1].name, "roses");
  Code found;
  ASSERT_EQ(files->findCode(kTopic, "ROSES", &found), 0);
  EXPECT_EQ(found.id, roses.id);

  for (uint32_t m : {30u, 10u, 20u}) ASSERT_EQ(files->addLink(roses.id, m), 0);
  ASSERT_EQ(files->addLink(apples.id, 10), 0);
  ASSERT_EQ(files->addLink(kw.id, 10), 0);
  EXPECT_EQ(files->addLink(roses.id, 10), store::err::kDuplicateKey);
  std::vector<uint32_t> ids;
  ASSERT_EQ(files->messagesOf(roses.id, &ids), 0);
  EXPECT_EQ(ids, (std::vector<uint32_t>{30, 20, 10}));  // SIN:IdKey orders messages downwards
  ASSERT_EQ(files->codesOfMessage(10, &ids), 0);
  EXPECT_EQ(ids.size(), 3u);
  bool has = false;
  ASSERT_EQ(files->hasLink(apples.id, 20, &has), 0);
  EXPECT_FALSE(has);
  uint64_t n = 0;
  ASSERT_EQ(files->countLinks(roses.id, &n), 0);
  EXPECT_EQ(n, 3u);

  ASSERT_EQ(files->begin(5), 0);
  ASSERT_EQ(files->addLink(apples.id, 99), 0);
  ASSERT_EQ(files->removeLink(roses.id, 20), 0);
  ASSERT_EQ(files->rollback(), 0);
  ASSERT_EQ(files->countLinks(roses.id, &n), 0);
  EXPECT_EQ(n, 3u);
  ASSERT_EQ(files->hasLink(apples.id, 99, &has), 0);
  EXPECT_FALSE(has);

  Code kept;
  ASSERT_EQ(files->findCode(kTopic, "roses", &kept), 0);
  uint64_t removed = 0;
  ASSERT_TRUE(deleteCode(*files, user, &kept, &removed)) << user.dump();
  EXPECT_EQ(removed, 3u);
  ASSERT_EQ(files->codesOfMessage(10, &ids), 0);
  EXPECT_EQ(ids.size(), 2u);
  EXPECT_NE(files->findCode(kTopic, "roses", &found), 0);
}

TEST_F(StoreCodeFilesTest, ToggleTwiceAndRecountOnTheStore) {
  Code apples = topic("Apples");
  std::vector<Code> topics{apples};
  ClassLine line{"Apples", apples.id, false};
  ASSERT_TRUE(toggleLine(*files, user, topics, 500, &line)) << user.dump();
  Code stored;
  ASSERT_EQ(files->findCode(kTopic, "Apples", &stored), 0);
  EXPECT_EQ(stored.count, 1u);
  ASSERT_TRUE(toggleLine(*files, user, topics, 500, &line));
  ASSERT_EQ(files->findCode(kTopic, "Apples", &stored), 0);
  EXPECT_EQ(stored.count, 0u);

  // A count gone wrong (written behind the code's back) is mended by the recount.
  ASSERT_EQ(files->addLink(apples.id, 7), 0);
  ASSERT_TRUE(recountTopics(*files, user, &topics));
  EXPECT_EQ(topics[0].count, 1u);
}

// The disk fills after the link is written and before its count: the
// transaction never commits, so neither stays.
TEST_F(StoreCodeFilesTest, LinkIsNeverStoredWithoutItsCount) {
  Code apples = topic("Apples");
  budget->left = 1;  // the link's add, then nothing
  bool changed = true;
  EXPECT_FALSE(setTopic(*files, user, &apples, 500, LinkChange::Attach, &changed));
  budget->left = -1;
  bool has = true;
  ASSERT_EQ(files->hasLink(apples.id, 500, &has), 0);
  EXPECT_FALSE(has);
  Code stored;
  ASSERT_EQ(files->findCode(kTopic, "Apples", &stored), 0);
  EXPECT_EQ(stored.count, 0u);
  EXPECT_TRUE(user.sawText("The last transaction is rolled back.")) << user.dump();
}

}  // namespace
}  // namespace vn::browse
