// The word index of an archive's current database: options, character
// tables, catalogue state and a run over records written through the access
// layer.
#include "store/sqlite/sqlite_factory.h"
#include "wordindex/database_index.h"

#include <gtest/gtest.h>

#include "store/access/access.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"
#include "wordindex/index_fixup.h"
#include "wordindex/indexer.h"

namespace vn::wordindex {
namespace {

using namespace vn::store;

// Checks the default options and character tables of a fresh archive. It then writes five threads,
// message numbers and texts through the access layer, runs one full index over them, and checks
// that the catalogue state written back makes the next fixup ask for nothing.
TEST(DatabaseIndex, StateOptionsAndARunOnAnArchive) {
  vn::test::TempDir dir;
  vn::test::RecordingChannel user;
  Archive a(user, makeSqliteEngine, dir.path());
  startArchive(a);

  const std::optional<WordIndexOptions> options = loadIndexOptions(a);
  ASSERT_TRUE(options);
  EXPECT_TRUE(options->indexNumbers);
  EXPECT_EQ(options->matchLimit, 10000);
  EXPECT_FALSE(options->forumFooters);
  EXPECT_TRUE(options->newsAutoIgnore);
  EXPECT_EQ(loadIndexTables(a).startWord, CharTables::defaults().startWord);

  NewDatabase nd;
  nd.type = vn::DatabaseKind::Newsgroup;
  nd.description = "comp.test";
  const uint32_t id = registerDatabase(a, nd);
  ASSERT_NE(id, 0u) << user.dump();
  DatabaseInfo db;
  ASSERT_TRUE(findDatabase(a, id, &db));
  loadDatabaseState(a, db);

  // The writes happen between an opClose with kShared and one with kRelease on the same three
  // files.
  opClose(a, open_mode::kShared, {file::kMsgText, file::kMsgNmbr, file::kThreads});
  // Messages 300000 to 300004 each get their own thread heading and the text "shared words and
  // number n", so SHARED and HEADING should each end up in five messages.
  for (uint32_t n = 300000; n < 300005; ++n) {
    ThreadsRecord t;
    t.threadNumber = n;
    t.setHeading("Heading " + std::to_string(n));
    ASSERT_TRUE(writeRecord(a, RecordOp::Add, t, Report::Show));
    MsgNmbrRecord m;
    m.msgNumber = n;
    m.threadNumber = n;
    ASSERT_TRUE(writeRecord(a, RecordOp::Add, m, Report::Show));
    MsgTextRecord text;
    text.msgNumber = n;
    const std::string words = "shared words and number " + std::to_string(n);
    ASSERT_TRUE(writeRecord(a, RecordOp::Add, text, Report::Show, &words));
  }
  opClose(a, open_mode::kRelease, {file::kMsgText, file::kMsgNmbr, file::kThreads});

  IndexState state;
  ASSERT_TRUE(readIndexState(a, id, &state));
  // A database that was never indexed has position zero, which is why the fixup below asks for a
  // full run.
  EXPECT_EQ(state.savedPosition, 0u);
  {
    // This block ends the first DatabaseIndex before the state is written to the catalogue and
    // read back.
    DatabaseIndex index(a);
    EXPECT_EQ(index.kind(), DatabaseKind::Newsgroup);
    EXPECT_EQ(indexFixup(index.files(), index.source(), &state.savedPosition, &state.indexedCount, false),
              kFullIndexing);
    IndexRunParams p;
    p.full = true;
    IndexRun run(index.files(), index.source(), user, loadIndexTables(a), options, p);
    while (run.step()) {
    }
    ASSERT_EQ(run.result().result, 1) << user.dump();
    // The run's result fields are copied into state in the order savedPosition, indexedCount,
    // wordListNeedsKeyRebuild.
    state = {run.result().savedPosition, run.result().indexedCount, run.result().wordListNeedsKeyRebuild};
    WordRecord w;
    ASSERT_EQ(index.files().findWord("SHARED", &w), 0);
    EXPECT_EQ(w.count, 5);
    ASSERT_EQ(index.files().findWord("HEADING", &w), 0);
    EXPECT_EQ(w.count, 5);
  }
  ASSERT_TRUE(writeIndexState(a, id, state));
  IndexState back;
  ASSERT_TRUE(readIndexState(a, id, &back));
  EXPECT_EQ(back.savedPosition, state.savedPosition);
  EXPECT_NE(back.savedPosition, 0u);
  EXPECT_EQ(back.indexedCount, 5u);
  EXPECT_FALSE(back.wordListNeedsKeyRebuild);

  // A new DatabaseIndex with the stored position and count finds nothing unread, so the fixup
  // reports no indexing.
  DatabaseIndex index(a);
  EXPECT_EQ(indexFixup(index.files(), index.source(), &back.savedPosition, &back.indexedCount, false),
            kNoIndexing);
}

}  // namespace
}  // namespace vn::wordindex
