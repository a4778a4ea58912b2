// The thread tree: levels, roots for orphans, self-references and cycles,
// the depth-first listing, reading a thread from the archive and the labels.
#include "browse/thread_tree.h"

#include <gtest/gtest.h>

#include "find_fixture.h"

namespace vn::browse {
namespace {

/// The listing as "number/level" entries.
std::vector<std::string> listing(const ThreadTree& t) {
  std::vector<std::string> out;
  for (const TreeRow& r : t.rows())
    out.push_back(std::to_string(t.nodes()[r.node].msgNumber) + "/" + std::to_string(r.level));
  return out;
}

ThreadTree treeOf(std::vector<std::pair<uint32_t, uint32_t>> numberAndParent) {
  std::vector<TreeNode> nodes;
  for (auto [n, p] : numberAndParent) {
    TreeNode node;
    node.msgNumber = n;
    node.parent = p;
    nodes.push_back(node);
  }
  ThreadTree t;
  t.build(std::move(nodes));
  return t;
}

TEST(ThreadTree, RepliesFullyExpandedInMessageNumberOrder) {
  // Given out of order; 8 answers 12 although it has a lower number; 16
  // answers a message that is not in the thread; 17 refers to itself.
  const ThreadTree t =
      treeOf({{15, 12}, {10, 0}, {13, 11}, {12, 10}, {11, 10}, {14, 13}, {8, 12}, {16, 999}, {17, 17}});
  EXPECT_EQ(listing(t), (std::vector<std::string>{"10/1", "11/2", "13/3", "14/4", "12/2", "8/3", "15/3",
                                                  "16/1", "17/1"}));
  EXPECT_TRUE(t.nodes()[1].hasReplies);   // 10
  EXPECT_FALSE(t.nodes()[0].hasReplies);  // 8
  EXPECT_EQ(t.rowOf(12), 4);
  EXPECT_EQ(t.rowOf(99), -1);
}

TEST(ThreadTree, CyclesGetARootAndEveryNodeIsListedOnce) {
  // 20 <-> 21 form a cycle with 22 and 23 hanging below; 30 -> 31 -> 32 -> 30
  // a second one; 5 is an ordinary root.
  const ThreadTree t = treeOf({{20, 21}, {21, 20}, {22, 21}, {23, 22}, {30, 32}, {31, 30}, {32, 31}, {5, 0}});
  EXPECT_EQ(listing(t),
            (std::vector<std::string>{"5/1", "20/1", "21/2", "22/3", "23/4", "30/1", "31/2", "32/3"}));
  EXPECT_TRUE(treeOf({}).rows().empty());
}

TEST(ThreadTree, ReadsOneThreadWithNamesFromTheArchive) {
  test::FindFixture f;
  f.addThread(500001, "Same heading");
  f.addThread(500002, "Same heading");  // same alpha, next thread in key order
  f.addPerson(700001, "Ann", "Archer");
  f.addPerson(700002, std::string(25, 'F'), std::string(25, 'L'));
  f.addMessage(1001, 500001, 70001, 700001);
  f.addMessage(1002, 500001, 70002, 700002, 1001);
  f.addMessage(1003, 500001, 70003, 700099, 1003);  // unknown sender, refers to itself
  f.addMessage(1004, 500002, 70004, 700001, 1001);  // other thread
  f.addMessage(1000, 500002, 70000, 700001);

  ThreadTree t;
  ASSERT_EQ(t.read(f.messages(), f.threads(), &f.persons(), 500001), 0);
  EXPECT_EQ(listing(t), (std::vector<std::string>{"1001/1", "1002/2", "1003/1"}));
  EXPECT_EQ(t.nodes()[0].name, "Ann Archer");
  EXPECT_EQ(t.nodes()[1].name, std::string(25, 'F') + " " + std::string(9, 'L'));  // 35 characters
  EXPECT_EQ(t.nodes()[2].name, "");
  EXPECT_EQ(t.nodes()[1].date, 70002);

  ASSERT_EQ(t.read(f.messages(), f.threads(), &f.persons(), 500002), 0);
  EXPECT_EQ(listing(t), (std::vector<std::string>{"1000/1", "1004/1"}));
  ASSERT_EQ(t.read(f.messages(), f.threads(), &f.persons(), 500077), 0);  // no such thread
  EXPECT_TRUE(t.rows().empty());
}

TEST(ThreadTree, LabelsBySetting) {
  TreeNode n;
  n.name = "Ann Archer";
  n.msgNumber = 1234;
  n.date = 70001;
  auto date = [](int32_t d) { return "D" + std::to_string(d); };
  const std::pair<int, const char*> cases[] = {{1, "Ann Archer"},
                                               {2, "Ann Archer 1234"},
                                               {3, "Ann Archer D70001"},
                                               {4, "Ann Archer 1234 D70001"},
                                               {5, "Ann Archer D70001 1234"},
                                               {0, "Ann Archer"}};
  for (auto [setting, label] : cases) EXPECT_EQ(treeLabel(n, setting, date), label) << setting;
}

}  // namespace
}  // namespace vn::browse
