// End to end: an mbox-family file imported through the import engine into a
// fresh archive, found through the registry by its format code.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "import/formats.h"
#include "import/import_process.h"
#include "import/reader.h"
#include "mbox_support.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::test {
namespace {

using namespace store::file;

template <class R>
std::vector<R> All(store::Archive& a, uint32_t db, int key) {
  std::vector<R> out;
  if (!store::selectDatabase(a, db)) return out;
  store::opClose(a, store::open_mode::kShared, {R::kFile});
  R rec;
  if (a.file(R::kFile)->setStart(key) == 0)
    while (a.file(R::kFile)->next(&rec) == 0) out.push_back(rec);
  store::opClose(a, store::open_mode::kRelease, {R::kFile});
  return out;
}

std::string Text(store::Archive& a, uint32_t db, uint32_t number) {
  store::selectDatabase(a, db);
  store::opClose(a, store::open_mode::kShared, {kMsgText});
  store::MsgTextRecord key, rec;
  key.msgNumber = number;
  std::string memo;
  a.file(kMsgText)->get(store::MsgTextRecord::kIdKey, &key, &rec, &memo);
  store::opClose(a, store::open_mode::kRelease, {kMsgText});
  return memo;
}

TEST(MboxImport, EveryFormatHasAReaderInTheRegistry) {
  for (const std::string_view name : readers::mbox::kMboxFormats) {
    const import::Format* f = import::findFormatByName(name);
    ASSERT_NE(f, nullptr) << name;
    EXPECT_TRUE(import::hasReader(f->code)) << name;
  }
}

TEST(MboxImport, UnixNewsFileIntoAFreshArchive) {
  TempDir dir;
  RecordingChannel user;
  store::Archive archive(user, store::makeSqliteEngine, dir / "data");
  store::startArchive(archive);
  store::NewDatabase mailDb;
  mailDb.type = vn::DatabaseKind::Mail;
  mailDb.description = "My Mail";
  mailDb.mailAddress = "me@example.com";
  mailDb.ownerName = "Me Myself";
  const uint32_t mailId = store::registerDatabase(archive, mailDb);
  ASSERT_NE(mailId, 0u);

  import::ImportJob job;
  import::chooseFormat(job, import::findFormatByName("Unix News")->code);
  job.method = import::SelectionMethod::Files;
  job.importDir = std::string(VN_TEST_DATA) + "/readers/mbox";
  job.chosenList = "unix_news.mbox";
  job.importMail = job.importNewsgroup = true;
  job.targetMail = mailId;
  import::ImportProcess process(archive, job);
  while (process.step()) {
  }
  const import::ImportResult result = process.result();
  EXPECT_EQ(result.imported, 4u) << user.dump();
  EXPECT_EQ(result.skipped, 0u);

  store::DatabaseInfo group;
  ASSERT_TRUE(store::findDatabaseByName(archive, "comp.lang.c", &group)) << user.dump();
  EXPECT_EQ(group.type, vn::DatabaseKind::Newsgroup);
  auto articles = All<store::MsgNmbrRecord>(archive, group.id, store::MsgNmbrRecord::kIdKey);
  ASSERT_EQ(articles.size(), 2u);
  std::sort(articles.begin(), articles.end(), [](auto& x, auto& y) { return x.msgNumber < y.msgNumber; });
  // The reply is threaded to the first article through its References.
  EXPECT_EQ(articles[1].refNumber, articles[0].msgNumber);
  EXPECT_EQ(articles[0].threadNumber, articles[1].threadNumber);
  EXPECT_EQ(Text(archive, group.id, articles[0].msgNumber).substr(0, 30), "Is p + 1 defined past the end?");

  const auto mails = All<store::MailRecord>(archive, mailId, store::MailRecord::kIdKey);
  ASSERT_EQ(mails.size(), 2u);
  for (const auto& m : mails) EXPECT_EQ(m.subject.view(), "Lunch");
}

}  // namespace
}  // namespace vn::test
