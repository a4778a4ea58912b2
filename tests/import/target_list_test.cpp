// The target list: catalogue load with redirects, look-up-or-create, prune.
#include "import/target_list.h"

#include <gtest/gtest.h>

namespace vn::import {
namespace {

TEST(TargetList, LoadsCatalogueWithRedirectsAndDirectoryCounter) {
  TargetList list;
  list.load({{10, "comp.lang.c", 3, false, DatabaseKind::Newsgroup, 12},
             {11, "Closed", 7, true, DatabaseKind::Forum, 0},
             {12, "All C groups", 5, false, DatabaseKind::Newsgroup, 0},
             {13, "chain", 2, false, DatabaseKind::Newsgroup, 10},   // target is redirected itself
             {14, "loop", 4, false, DatabaseKind::Newsgroup, 99}});  // target does not exist
  EXPECT_EQ(list.nextDirNumber(), 8u);
  EXPECT_EQ(list.find(10)->redirectId, 12u);
  EXPECT_EQ(list.find(13)->redirectId, 0u);
  EXPECT_EQ(list.find(14)->redirectId, 0u);
  EXPECT_FALSE(list.find(11)->include);

  auto noId = [] { return uint32_t(0); };
  Resolved r = list.lookupOrCreate("COMP.LANG.C  ", true, noId);
  EXPECT_EQ(r.id, 12u);  // redirected into the target database
  EXPECT_EQ(r.kind, DatabaseKind::Newsgroup);
  EXPECT_EQ(r.sectionNumber, 10u);  // but filed as its own section
  EXPECT_EQ(r.sectionName, "comp.lang.c");
  r = list.lookupOrCreate("closed", false, noId);
  EXPECT_EQ(r.id, 11u);
  EXPECT_FALSE(r.include);
}

TEST(TargetList, NewNamesMakeOneEntryEachAndPruneKeepsReceivers) {
  TargetList list;
  list.load({{10, "Existing", 1, false, DatabaseKind::Forum, 0}});
  uint32_t next = 500;
  auto newId = [&] { return next++; };
  const Resolved a = list.lookupOrCreate("alt.test", true, newId);
  const Resolved b = list.lookupOrCreate("ALT.TEST", true, newId);
  EXPECT_EQ(a.id, 500u);
  EXPECT_EQ(b.id, 500u);
  EXPECT_EQ(list.size(), 2u);
  EXPECT_TRUE(list.find(500)->isNew);
  EXPECT_EQ(list.find(500)->dirNumber, 2u);
  EXPECT_EQ(a.sectionNumber, 500u);
  const Resolved f = list.lookupOrCreate("NEWFORUM", false, newId);
  EXPECT_EQ(f.kind, DatabaseKind::Forum);
  EXPECT_EQ(f.sectionNumber, 0u);
  EXPECT_EQ(list.find(501)->dirNumber, 3u);
  EXPECT_EQ(list.lookupOrCreate("nobody", false, [] { return uint32_t(0); }).id, 0u);

  list.markReceived(501);
  list.markReceived(10);
  EXPECT_TRUE(list.prune());
  EXPECT_EQ(list.receivedTargets(), (std::vector<uint32_t>{10, 501}));
  EXPECT_EQ(list.find(500), nullptr);
  TargetList empty;
  EXPECT_FALSE(empty.prune());
}

}  // namespace
}  // namespace vn::import
