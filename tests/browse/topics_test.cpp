// Topics against the in-memory code files: the recount of the topics list,
// the form's add, change and delete, the classification lines, the toggle,
// and the set classification of the export window.

#include "browse/topics.h"

#include <gtest/gtest.h>

#include "support/memory_code_files.h"
#include "support/recording_channel.h"

namespace vn::browse {
namespace {

using test::MemoryCodeFiles;
using test::RecordingChannel;
constexpr uint8_t kTopic = code_type::kTopic;
constexpr uint8_t kKeyWord = code_type::kKeyWord;

// Each test gets a fresh in-memory store whose links set holds (code id, message number) pairs and
// whose fail fields make one kind of write return the given error.
struct TopicsTest : ::testing::Test {
  MemoryCodeFiles files;
  RecordingChannel user;
};

TEST_F(TopicsTest, RecountCorrectsWrongCountsOfTopicsOnly) {
  const Code a = files.add(kTopic, "Alpha", 7);  // wrong: 2 links
  const Code b = files.add(kTopic, "Beta", 1);   // right
  const Code k = files.add(kKeyWord, "word", 9); // key words are not recounted here
  // Alpha is linked to messages 10 and 11, Beta to 10 and the key word to 10, so the recount must
  // give 2 and 1 and leave the key word at 9.
  files.links = {{a.id, 10}, {a.id, 11}, {b.id, 10}, {k.id, 10}};

  std::vector<Code> topics;
  ASSERT_TRUE(recountTopics(files, user, &topics)) << user.dump();
  ASSERT_EQ(topics.size(), 2u);
  EXPECT_EQ(topics[0].name, "Alpha");
  EXPECT_EQ(topics[0].count, 2u);
  EXPECT_EQ(topics[1].count, 1u);
  EXPECT_EQ(files.get(kTopic, "Alpha").count, 2u);
  EXPECT_EQ(files.get(kKeyWord, "word").count, 9u);
  // Trailing spaces of the name are cut and a space put before it: "Mail box   " with 2 topics
  // gives " Mail box Topics [2]".
  EXPECT_EQ(topicsTitle("Mail box   ", topics.size()), " Mail box Topics [2]");
}

TEST_F(TopicsTest, RecountThatCannotWriteStoresNothing) {
  files.add(kTopic, "Alpha", 5);
  files.add(kTopic, "Beta", 5);
  // Every count write now fails with disk full, so the recount must keep Alpha's stored 5.
  files.failPutCode = store::err::kDiskFull;
  std::vector<Code> topics;
  EXPECT_FALSE(recountTopics(files, user, &topics));
  EXPECT_EQ(files.get(kTopic, "Alpha").count, 5u);
  EXPECT_TRUE(user.sawText("Record update error!")) << user.dump();
  // The failed recount must end its transaction, not leave it open.
  EXPECT_FALSE(files.inTransaction);
}

TEST_F(TopicsTest, AddDrawsIdentifierAndClearsTopicFlags) {
  Code c;
  c.type = kTopic;
  c.name = std::string(45, 'x');  // cut to the field
  c.count = 12;
  c.charCase = 1;
  ASSERT_TRUE(addCode(files, user, &c)) << user.dump();
  // The add writes back into c, so after it c holds the drawn identifier, the cleared count and
  // case flag and a date, and equals the stored row.
  EXPECT_GE(c.id, 250000u);
  EXPECT_EQ(c.name.size(), kCodeNameWidth);
  EXPECT_EQ(c.count, 0u);
  EXPECT_EQ(c.charCase, 0);
  EXPECT_NE(c.date, 0);
  EXPECT_EQ(files.get(kTopic, c.name), c);

  Code k{kKeyWord, "needle"};
  k.charCase = 1;
  // For a key word the word-only flag is kept as given.
  k.wordOnly = 1;
  ASSERT_TRUE(addCode(files, user, &k));
  EXPECT_EQ(files.get(kKeyWord, "needle").wordOnly, 1);
  EXPECT_NE(k.id, c.id);

  // A second row with the same name is refused as a duplicate key, a blank name as an entry error;
  // two rows show neither refused add stored anything.
  Code same{kTopic, c.name};
  EXPECT_FALSE(addCode(files, user, &same));
  EXPECT_TRUE(user.sawText("A record with identical key already exists!")) << user.dump();
  Code blank{kTopic, "   "};
  EXPECT_FALSE(addCode(files, user, &blank));
  EXPECT_TRUE(user.saw("Entry error", "Enter a name!"));
  EXPECT_EQ(files.codes.size(), 2u);
}

TEST_F(TopicsTest, ChangeIsRefusedWhenTheRowChangedSinceItWasRead) {
  Code kept = files.add(kTopic, "Old name");
  Code edited = kept;
  edited.name = "New name";
  // Another window classifies a message meanwhile: the count changes.
  Code other = kept;
  // Attaching message 42 through a copy raises the stored count to 1 while kept still holds 0, so
  // kept no longer matches the stored row.
  ASSERT_TRUE(setTopic(files, user, &other, 42, LinkChange::Attach));

  // The refused change reloads kept from the file, which is why the same edit succeeds on the
  // second try.
  EXPECT_FALSE(changeCode(files, user, &kept, edited));
  EXPECT_TRUE(user.saw("IDX001.TPS", "The record has just been changed by another user!\r\nTry again!"));
  EXPECT_EQ(kept.count, 1u);  // refreshed from the file
  EXPECT_EQ(files.codes.count({kTopic, "Old name"}), 1u);

  // The rename drops the old key and writes the row under the new name, carrying the stored count.
  ASSERT_TRUE(changeCode(files, user, &kept, edited)) << user.dump();
  EXPECT_EQ(files.codes.count({kTopic, "Old name"}), 0u);
  EXPECT_EQ(files.get(kTopic, "New name").count, 1u);  // the count goes with the new name
  EXPECT_EQ(kept.name, "New name");
}

TEST_F(TopicsTest, DeleteRemovesEveryLinkWithTheRow) {
  Code big = files.add(kTopic, "Big");
  const Code other = files.add(kTopic, "Other");
  for (uint32_t m = 1; m <= 5000; ++m) files.links.insert({big.id, m});
  files.links.insert({other.id, 7});
  // The count is written back to 5000 so the row agrees with its links; otherwise the delete would
  // be refused as a stale row.
  big.count = 5000;
  files.codes[{kTopic, "Big"}] = big;

  uint64_t removed = 0;
  ASSERT_TRUE(deleteCode(files, user, &big, &removed)) << user.dump();
  EXPECT_EQ(removed, 5000u);
  EXPECT_EQ(files.codes.count({kTopic, "Big"}), 0u);
  EXPECT_EQ(files.links.size(), 1u);  // only the other topic's link
}

TEST_F(TopicsTest, DeleteThatFailsHalfwayKeepsRowAndLinks) {
  Code t = files.add(kTopic, "Keep me", 3);
  files.links = {{t.id, 1}, {t.id, 2}, {t.id, 3}};
  // Link removal fails with disk full; the whole delete is rolled back, so the row and all three
  // links stay.
  files.failRemoveLink = store::err::kDiskFull;
  EXPECT_FALSE(deleteCode(files, user, &t));
  EXPECT_EQ(files.links.size(), 3u);
  EXPECT_EQ(files.codes.count({kTopic, "Keep me"}), 1u);
  EXPECT_TRUE(user.sawText("The last transaction is rolled back.")) << user.dump();

  // A copy whose count differs from the stored 3 is refused before any link is removed.
  Code stale = t;
  stale.count = 2;  // read before the last change
  EXPECT_FALSE(deleteCode(files, user, &stale));
  EXPECT_EQ(files.links.size(), 3u);
}

TEST_F(TopicsTest, LinesListTopicsOnlyMarkedFromAllLinks) {
  const Code a = files.add(kTopic, "A");
  const Code b = files.add(kTopic, "B");
  const Code k = files.add(kKeyWord, "kw");
  // Message 5 is linked to A and the key word, B only to message 6; lines come from the topics
  // list alone, so the key word link makes no line.
  files.links = {{a.id, 5}, {k.id, 5}, {b.id, 6}};
  std::vector<Code> topics;
  files.codesOf(kTopic, &topics);
  std::vector<ClassLine> lines;
  ASSERT_EQ(classificationLines(files, topics, 5, &lines), 0);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_TRUE(lines[0].name == "A" && lines[0].classified);
  EXPECT_TRUE(lines[1].name == "B" && !lines[1].classified);
}

TEST_F(TopicsTest, ToggleTwiceReturnsLinkAndCountToTheirFirstState) {
  // Starting with count 1 and a link to message 99 shows that the toggles add and remove only the
  // link to message 5.
  files.add(kTopic, "A", 1);
  const Code a = files.get(kTopic, "A");
  files.links = {{a.id, 99}};
  std::vector<Code> topics;
  files.codesOf(kTopic, &topics);
  ClassLine line{"A", a.id, false};

  ASSERT_TRUE(toggleLine(files, user, topics, 5, &line)) << user.dump();
  EXPECT_TRUE(line.classified);
  EXPECT_EQ(files.get(kTopic, "A").count, 2u);
  EXPECT_EQ(files.links.count({a.id, 5}), 1u);

  ASSERT_TRUE(toggleLine(files, user, topics, 5, &line));
  EXPECT_FALSE(line.classified);
  EXPECT_EQ(files.get(kTopic, "A").count, 1u);
  // The whole set is compared, so the unrelated link to 99 must survive both toggles.
  EXPECT_EQ(files.links, (std::set<std::pair<uint32_t, uint32_t>>{{a.id, 99}}));
}

// The link and the count are one write: a count that cannot be stored
// takes the link back with it, and the mark stays.
TEST_F(TopicsTest, AttachWhoseCountCannotBeWrittenLeavesNoLink) {
  const Code a = files.add(kTopic, "A");
  std::vector<Code> topics{a};
  ClassLine line{"A", a.id, false};
  files.failPutCode = store::err::kDiskFull;
  EXPECT_FALSE(toggleLine(files, user, topics, 5, &line));
  // The failed attach leaves the line unmarked.
  EXPECT_FALSE(line.classified);
  EXPECT_TRUE(files.links.empty());
  EXPECT_EQ(files.get(kTopic, "A").count, 0u);
  EXPECT_TRUE(user.sawText("Record update error!")) << user.dump();
}

TEST_F(TopicsTest, SetAttachOfAMessageAlreadyLinkedChangesNothing) {
  Code a = files.add(kTopic, "A", 1);
  files.links = {{a.id, 5}};
  bool changed = true;
  // Attaching a link that exists and removing one that does not both report no change and leave
  // the count at 1.
  ASSERT_TRUE(setTopic(files, user, &a, 5, LinkChange::Attach, &changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(files.get(kTopic, "A").count, 1u);
  ASSERT_TRUE(setTopic(files, user, &a, 6, LinkChange::Remove, &changed));
  EXPECT_FALSE(changed);
  EXPECT_EQ(files.get(kTopic, "A").count, 1u);
}

TEST_F(TopicsTest, ClassifierCommitsLinksWithTheirCountInSlices) {
  const Code a = files.add(kTopic, "A", 10);
  // Ten links already exist, so of the 1000 applies only 990 add a link: two slices of 400 commit
  // during apply and the last 190 at finish.
  for (uint32_t m = 1; m <= 10; ++m) files.links.insert({a.id, m});
  {
    TopicClassifier c(files, user, a, LinkChange::Attach);
    for (uint32_t m = 1; m <= 1000; ++m) ASSERT_TRUE(c.apply(m)) << m;
    ASSERT_TRUE(c.finish());
    // committed counts only the new links, 990 and not 1000.
    EXPECT_EQ(c.committed(), 990u);
  }
  EXPECT_EQ(files.links.size(), 1000u);
  EXPECT_EQ(files.get(kTopic, "A").count, 1000u);
  EXPECT_EQ(files.commits, 3);  // 400, 400, 190

  // The classifier is given the stored row, so its count starts at 1000 and ends at 500 after 500
  // removals.
  TopicClassifier r(files, user, files.get(kTopic, "A"), LinkChange::Remove);
  for (uint32_t m = 1; m <= 500; ++m) ASSERT_TRUE(r.apply(m));
  ASSERT_TRUE(r.finish());
  EXPECT_EQ(files.get(kTopic, "A").count, 500u);
  EXPECT_EQ(files.links.size(), 500u);
}

TEST_F(TopicsTest, ClassifierFailureKeepsWhatWasCommittedAndCountsItRight) {
  const Code a = files.add(kTopic, "A");
  TopicClassifier c(files, user, a, LinkChange::Attach);
  // After 450 applies the first 400 are committed and 50 sit in the open slice.
  for (uint32_t m = 1; m <= 450; ++m) ASSERT_TRUE(c.apply(m));
  files.failAddLink = store::err::kDiskFull;
  // The failed add rolls back the open slice of 50, leaving the 400 committed links with a
  // matching count.
  EXPECT_FALSE(c.apply(451));
  EXPECT_FALSE(c.apply(452));  // takes no more after a failure
  EXPECT_FALSE(c.finish());
  EXPECT_EQ(files.links.size(), 400u);
  EXPECT_EQ(files.get(kTopic, "A").count, 400u);
  EXPECT_TRUE(user.sawText("Record add error!")) << user.dump();
}

TEST_F(TopicsTest, ClassifierDroppedUnfinishedRollsBackTheOpenSlice) {
  const Code a = files.add(kTopic, "A");
  {
    // Ten applies stay inside one slice and finish is never called, so leaving the scope must roll
    // the slice back and close the transaction.
    TopicClassifier c(files, user, a, LinkChange::Attach);
    for (uint32_t m = 1; m <= 10; ++m) ASSERT_TRUE(c.apply(m));
  }
  EXPECT_TRUE(files.links.empty());
  EXPECT_EQ(files.get(kTopic, "A").count, 0u);
  EXPECT_FALSE(files.inTransaction);
}

TEST(TopicTextsTest, TitlesAndFormTexts) {
  // Trailing spaces of the name are cut and the type picks the plural: 3 key words give " News
  // List of Key Words [3]".
  EXPECT_EQ(codeListTitle("News  ", kKeyWord, 3), " News List of Key Words [3]");
  EXPECT_EQ(codeListTitle("News", kTopic, 0), " News List of Topics [0]");
  EXPECT_STREQ(codeFormTexts(CodeRequest::Insert).title, " Add New Topic");
  EXPECT_STREQ(codeFormTexts(CodeRequest::Change).acceptTip, " Accept updated Topic");
  EXPECT_STREQ(codeFormTexts(CodeRequest::Delete).acceptTip, " Confirm deletion of Topic");
}

}  // namespace
}  // namespace vn::browse
