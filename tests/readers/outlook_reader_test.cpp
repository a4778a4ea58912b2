// The Outlook reader: the folder list and the items of a folder, against the
// in-memory client (every rule of the reader) and against real personal
// folder files read through libpff.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "import/file_selection.h"
#include "import/formats.h"
#include "import/import_job.h"
#include "import/import_process.h"
#include "import/reader.h"
#include "support/memory_context.h"
#include "readers/outlook/memory_client.h"
#include "readers/outlook/outlook_reader.h"
#include "readers/outlook/pff_client.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "store/catalogue/catalogue.h"
#include "base/date_serial.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::readers::outlook {
namespace {

const std::string kData = std::string(VN_TEST_DATA) + "/readers/outlook/";

MailItem Mail(std::string subject, std::vector<Recipient> recipients) {
  MailItem m;
  m.subject = std::move(subject);
  m.replyAddress = "ann@example.org";
  m.replyName = "Ann Other";
  m.senderName = "Ann Other";
  m.body = "Hello";
  m.sentTime = 129131467250000000ULL;  // 15 March 2010 17:12:05 UTC
  m.recipients = std::move(recipients);
  return m;
}

class OutlookReaderTest : public ::testing::Test {
 protected:
  OutlookReaderTest() {
    context.importOptions.formatName = "Outlook Mail";
    context.importOptions.importMail = true;
    context.ownerIdentity.mainAddress = "me@example.com";
    context.ownerIdentity.name = "My Mail";
    mailDb = context.addTarget("My Mail", DatabaseKind::Mail);
    auto c = std::make_unique<MemoryOutlookClient>();
    client = c.get();
    reader = std::make_unique<OutlookReader>(std::move(c));
    store = client->addFolder(kNamespace, "Personal Folders");
    inbox = client->addFolder(store, "Inbox");
  }

  std::size_t Run(const std::string& folderPath, const std::string& file = "mail.pst") {
    return RunToEnd(*reader, context, SourcePath(file, folderPath));
  }

  MemoryReaderContext context;
  uint32_t mailDb = 0;
  MemoryOutlookClient* client = nullptr;
  std::unique_ptr<OutlookReader> reader;
  FolderRef store = 0, inbox = 0;
};

TEST_F(OutlookReaderTest, OffersOnlyMailFoldersThatHoldItems) {
  client->addItem(inbox, Mail("a", {}));
  const FolderRef empty = client->addFolder(store, "Drafts");
  const FolderRef contacts = client->addFolder(store, "Contacts", kContactItem);
  client->addItem(contacts, Mail("card", {}));
  const FolderRef calendar = client->addFolder(store, "Calendar", kAppointmentItem);
  client->addItem(calendar, Mail("meeting", {}));
  // A folder that cannot be read is left out; its sub folders are still walked.
  const FolderRef broken = client->addFolder(store, "Broken");
  client->addItem(broken, Mail("b", {}));
  client->at(broken).unreadable = true;
  const FolderRef below = client->addFolder(broken, "Below");
  client->addItem(below, Mail("c", {}));
  const FolderRef lists = client->addFolder(inbox, "Lists");
  client->addItem(lists, Mail("d", {}));
  client->addItem(lists, Mail("e", {}));
  (void)empty;

  std::vector<std::string> paths;
  std::vector<uint32_t> counts;
  for (const FolderEntry& f : ListMailFolders(*client)) {
    paths.push_back(f.path());
    counts.push_back(f.itemCount);
  }
  // "Below" has a parent whose name cannot be read: it is not offered either.
  EXPECT_EQ(paths, (std::vector<std::string>{"Personal Folders::Inbox", "Inbox::Lists"}));
  EXPECT_EQ(counts, (std::vector<uint32_t>{1, 2}));
}

TEST_F(OutlookReaderTest, SourcePathSplitsAtItsLastSeparator) {
  const SourceParts p = SplitSourcePath(SourcePath("/home/x/a##b.pst", "Top::In##box"));
  EXPECT_EQ(p.file, "/home/x/a##b.pst##Top::In");  // folder names hold no "##": the last one splits
  EXPECT_EQ(p.folderPath, "box");
  const SourceParts q = SplitSourcePath(SourcePath("/home/x/a##b.pst", "Top::Inbox"));
  EXPECT_EQ(q.file, "/home/x/a##b.pst");
  EXPECT_EQ(q.folderPath, "Top::Inbox");
}

TEST_F(OutlookReaderTest, OneRecordPerToRecipientWithTheSameSubjectAndText) {
  client->addItem(inbox, Mail("Plans", {{kTo, "bob@example.net", "Bob"},
                                        {kCc, "cc@example.net", "Carbon"},
                                        {kTo, "me@example.com", "Me"}}));
  Run("Personal Folders::Inbox");
  ASSERT_EQ(context.messages.size(), 2u);
  const NewHRRecord& a = context.messages[0].record;
  const NewHRRecord& b = context.messages[1].record;
  EXPECT_EQ(a.rCisAdress.view(), "me@example.com");  // received: the owner is the receiver
  EXPECT_EQ(a.rName.view(), "My Mail");
  EXPECT_EQ(b.rCisAdress.view(), "me@example.com");
  for (const auto& m : context.messages) {
    EXPECT_EQ(m.record.heading.view(), "Plans");
    EXPECT_EQ(m.text, "Hello");
    EXPECT_EQ(m.record.internal, mailDb);
    EXPECT_EQ(m.record.msgNumber, m.record.refNumber);
    EXPECT_EQ(m.record.mailType, 1);
    EXPECT_EQ(m.record.recipType.view(), "TO");
    EXPECT_EQ(m.record.forDescription.view(), "My Mail");
    EXPECT_EQ(m.record.sCisAdress.view(), "ann@example.org");
    EXPECT_EQ(m.record.sName.view(), "Ann Other");
    EXPECT_EQ(m.record.date, dateSerial(15, 3, 2010));
    EXPECT_EQ(m.record.time, timeSerial(17, 12, 5));
    EXPECT_NE(m.record.impDate, 0);
  }
  EXPECT_NE(a.msgNumber, b.msgNumber);
  EXPECT_EQ(context.read, 2u);
  EXPECT_EQ(context.skipped, 0u);
}

TEST_F(OutlookReaderTest, SentMailGoesToEachReceiver) {
  MailItem m = Mail("Report", {{kTo, "bob@example.net", "Bob"}, {kTo, "eve@example.net", "Eve"}});
  m.replyAddress = "ME@example.com";
  client->addItem(inbox, m);
  Run("Personal Folders::Inbox");
  ASSERT_EQ(context.messages.size(), 2u);
  EXPECT_EQ(context.messages[0].record.rCisAdress.view(), "bob@example.net");
  EXPECT_EQ(context.messages[1].record.rCisAdress.view(), "eve@example.net");
  EXPECT_EQ(context.messages[1].record.rName.view(), "Eve");
  for (const auto& r : context.messages) {
    EXPECT_EQ(r.record.mailType, 2);
    EXPECT_EQ(r.record.sCisAdress.view(), "me@example.com");
    EXPECT_EQ(r.record.sName.view(), "My Mail");
  }
}

struct SenderCase {
  const char* what;
  const char* replyAddress;
  const char* replyName;
  const char* senderName;
  const char* wantAddress;
  const char* wantName;
  int wantType;
};

class OutlookSenderTest : public OutlookReaderTest, public ::testing::WithParamInterface<SenderCase> {};

TEST_P(OutlookSenderTest, SenderFields) {
  const SenderCase& c = GetParam();
  MailItem m = Mail("s", {{kTo, "bob@example.net", "Bob"}});
  m.replyAddress = c.replyAddress;
  m.replyName = c.replyName;
  m.senderName = c.senderName;
  client->addItem(inbox, m);
  Run("Personal Folders::Inbox");
  ASSERT_EQ(context.messages.size(), 1u);
  const NewHRRecord& r = context.messages[0].record;
  EXPECT_EQ(r.sCisAdress.view(), c.wantAddress);
  EXPECT_EQ(r.sName.view(), c.wantName);
  EXPECT_EQ(r.mailType, c.wantType);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OutlookSenderTest,
    ::testing::Values(
        // An internal directory name stands for the owner: filed as sent by the owner.
        SenderCase{"internal", "/O=EXAMPLE/OU=FIRST/CN=RECIPIENTS/CN=ME", "Me at work", "Me", "me@example.com",
                   "My Mail", 2},
        // No address: the name moves to the address, the name becomes "Unknown".
        SenderCase{"name only", "", "Ann Other", "Ann", "ann other", "Unknown", 1},
        // Neither: "Unknown" and the item's sender name.
        SenderCase{"nothing", "", "", "Ann Sender", "unknown", "Ann Sender", 1},
        SenderCase{"nothing at all", "", "", "", "unknown", "Unknown", 1}),
    [](const auto& info) {
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST_F(OutlookReaderTest, ItemsThatGiveNoMailAreCountedAsSkipped) {
  client->addItem(inbox, Mail("cc only", {{kCc, "cc@example.net", "Carbon"}}));
  client->addItem(inbox, std::nullopt);  // cannot be read
  client->addItem(inbox, Mail("fine", {{kTo, "bob@example.net", "Bob"}}));
  Run("Personal Folders::Inbox");
  ASSERT_EQ(context.messages.size(), 1u);
  EXPECT_EQ(context.messages[0].record.heading.view(), "fine");
  EXPECT_EQ(context.skipped, 2u);
}

TEST_F(OutlookReaderTest, BodyTextDateAndCharacters) {
  MailItem html = Mail("Gr\xC3\xBC\xC3\x9F\x65", {{kTo, "bob@example.net", "Bob"}});
  html.body.clear();
  html.htmlBody = "<html><body><p>Caf\xC3\xA9 &amp; more</p></body></html>";
  html.internetHeaders =
      "Received: by x\r\nDate: Mon, 15 Mar 2010\r\n 10:12:05 -0700\r\nSubject: s\r\n\r\nDate: Tue, 1 Jan 2019\r\n";
  client->addItem(inbox, html);
  MailItem dateless = Mail("no dates", {{kTo, "bob@example.net", "Bob"}});
  dateless.sentTime = 0;
  client->addItem(inbox, dateless);
  MailItem received = Mail("received", {{kTo, "bob@example.net", "Bob"}});
  received.sentTime = 0;
  received.receivedTime = 116444736000000000ULL + 86400ULL * 10'000'000ULL;  // 2 January 1970
  received.creationTime = 129131467250000000ULL;
  client->addItem(inbox, received);
  MailItem huge = Mail("huge", {{kTo, "bob@example.net", "Bob"}});
  huge.body = std::string(300'000, 'x');
  client->addItem(inbox, huge);
  Run("Personal Folders::Inbox");
  ASSERT_EQ(context.messages.size(), 4u);
  EXPECT_EQ(context.messages[3].text, std::string(64'000, 'x'));
  const NewHRRecord& h = context.messages[0].record;
  EXPECT_EQ(h.heading.view(), "Gr\xFC\xDF\x65");
  EXPECT_NE(context.messages[0].text.find("Caf\xE9 & more"), std::string::npos) << context.messages[0].text;
  EXPECT_EQ(context.messages[0].text.find('<'), std::string::npos);
  // The folded Date header, as written (no zone conversion).
  EXPECT_EQ(h.date, dateSerial(15, 3, 2010));
  EXPECT_EQ(h.time, timeSerial(10, 12, 5));
  EXPECT_EQ(context.messages[1].record.date, 0);
  EXPECT_EQ(context.messages[1].record.time, 0);
  EXPECT_EQ(context.messages[2].record.date, dateSerial(2, 1, 1970));
  EXPECT_EQ(context.messages[2].record.time, 1);
}

TEST_F(OutlookReaderTest, TenItemsPerCallAndTheFileOpensOnce) {
  for (int i = 0; i < 25; ++i) client->addItem(inbox, Mail("m" + std::to_string(i), {{kTo, "b@x.org", "B"}}));
  const FolderRef sent = client->addFolder(store, "Sent Items");
  client->addItem(sent, Mail("out", {{kTo, "b@x.org", "B"}}));
  uint8_t phase = 0;
  uint64_t progress = 0;
  const std::string source = SourcePath("mail.pst", "Personal Folders::Inbox");
  EXPECT_FALSE(reader->step(context, phase, source, progress));  // prepare
  EXPECT_EQ(phase, kPhaseItems);
  EXPECT_FALSE(reader->step(context, phase, source, progress));
  EXPECT_EQ(context.messages.size(), 10u);
  EXPECT_EQ(progress, 10u);
  EXPECT_FALSE(reader->step(context, phase, source, progress));
  EXPECT_TRUE(reader->step(context, phase, source, progress));
  EXPECT_EQ(context.messages.size(), 25u);
  EXPECT_EQ(Run("Personal Folders::Sent Items"), 2u);
  EXPECT_EQ(context.messages.size(), 26u);
  EXPECT_EQ(client->opened.size(), 1u);
}

TEST_F(OutlookReaderTest, FolderFoundByItsRecordTextName) {
  const FolderRef deleted = client->addFolder(store, "Gel\xC3\xB6scht");
  client->addItem(deleted, Mail("x", {{kTo, "b@x.org", "B"}}));
  Run(" Personal Folders::Gel\xF6scht ");  // Windows-1252, as a stored import keeps it
  EXPECT_EQ(context.messages.size(), 1u);
  EXPECT_TRUE(context.channel.shown.empty());
}

TEST_F(OutlookReaderTest, FailuresEndTheSourceWithTheirMessage) {
  client->addItem(inbox, Mail("a", {{kTo, "b@x.org", "B"}}));
  // A folder that has gone since it was picked.
  EXPECT_EQ(Run("Personal Folders::Old"), 1u);
  // A file that cannot be read: reported once for all its folders.
  EXPECT_EQ(Run("Personal Folders::Inbox", "other.pst"), 1u);
  EXPECT_EQ(Run("Personal Folders::Sent", "other.pst"), 1u);
  ASSERT_EQ(context.channel.shown.size(), 2u);
  EXPECT_EQ(context.channel.shown[0], "Warning!: Selected Outlook folders no longer exist.\r\nPersonal Folders::Old");
  EXPECT_EQ(context.channel.shown[1],
            "Warning!: other.pst cannot be read as a personal folder file: not a personal folder file\r\n"
            "Outlook cannot be run");
  // No client at all.
  client->installed = false;
  EXPECT_EQ(Run("Personal Folders::Inbox", "third.pst"), 1u);
  EXPECT_EQ(context.channel.shown.back(), "Outlook Is Not Installed: Fatal error. Outlook cannot be initialized.");
  // An owner without a Mail database: the folder is not read.
  client->installed = true;
  context.ownerIdentity.name = "";
  EXPECT_EQ(Run("Personal Folders::Inbox"), 1u);
  EXPECT_TRUE(context.messages.empty());
}

// --- real files through libpff ---------------------------------------------------------

struct FileCase {
  const char* file;
  const char* folder;
  const char* bodyStart;
};

class OutlookFileTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(OutlookFileTest, ReadsTheMailOfARealFile) {
  const FileCase& c = GetParam();
  std::string error;
  const auto folders = ListFileFolders(kData + c.file, &error);
  ASSERT_TRUE(folders) << error;
  ASSERT_EQ(folders->size(), 1u);
  EXPECT_EQ((*folders)[0].path(), std::string("Top of Outlook data file::") + c.folder);
  EXPECT_EQ((*folders)[0].itemCount, 1u);

  MemoryReaderContext context;
  context.importOptions.formatName = "Outlook Mail";
  context.ownerIdentity.mainAddress = "terrymah@microsoft.com";
  context.ownerIdentity.name = "Terry";
  context.addTarget("Terry", DatabaseKind::Mail);
  auto reader = MakeOutlookReader();
  RunToEnd(*reader, context, SourcePath(kData + c.file, (*folders)[0].path()));
  ASSERT_EQ(context.messages.size(), 1u) << (context.channel.shown.empty() ? "" : context.channel.shown[0]);
  const NewHRRecord& r = context.messages[0].record;
  EXPECT_EQ(r.heading.view(), "Here is a sample message");
  EXPECT_EQ(r.sCisAdress.view(), "terrymah@microsoft.com");
  EXPECT_EQ(r.sName.view(), "Terry");
  EXPECT_EQ(r.rCisAdress.view(), "terrymah@microsoft.com");
  EXPECT_EQ(r.mailType, 2);  // the owner's own address: sent
  EXPECT_EQ(r.date, dateSerial(15, 3, 2010));  // "Date: Mon, 15 Mar 2010 10:12:05 -0700"
  EXPECT_EQ(r.time, timeSerial(10, 12, 5));
  EXPECT_EQ(context.messages[0].text.substr(0, std::string(c.bodyStart).size()), c.bodyStart);
}

INSTANTIATE_TEST_SUITE_P(Files, OutlookFileTest,
                         ::testing::Values(
                             // 64-bit file, UTF-16 strings: the typographic apostrophe becomes 0x92.
                             FileCase{"sample1.pst", "Sample1", "With a sample attachment. It\x92s my daughter"},
                             // 32-bit file, 8-bit strings.
                             FileCase{"sample2.pst", "Sample2", "With a sample attachment. It"}));

TEST(OutlookFile, DamagedFilesFailOrReadWithoutCrashing) {
  test::TempDir dir;
  std::ifstream in(kData + "sample1.pst", std::ios::binary);
  const std::string good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(good.size(), 100'000u);
  struct Damage {
    const char* name;
    std::string bytes;
  };
  std::string flipped = good;
  for (std::size_t i = 0x4400; i < flipped.size(); i += 997) flipped[i] = char(flipped[i] ^ 0x5A);
  const std::vector<Damage> cases{
      {"empty", ""}, {"header only", good.substr(0, 512)}, {"cut", good.substr(0, good.size() / 2)},
      {"flipped", flipped}, {"text", "From me\nnot a personal folder file\n"}};
  for (const Damage& d : cases) {
    const std::string path = dir / "damaged.pst";
    std::ofstream(path, std::ios::binary) << d.bytes;
    std::string error;
    const auto folders = ListFileFolders(path, &error);
    if (!folders) {
      EXPECT_FALSE(error.empty()) << d.name;
      continue;
    }
    MemoryReaderContext context;
    context.ownerIdentity.name = "Me";
    context.addTarget("Me", DatabaseKind::Mail);
    auto reader = MakeOutlookReader();
    for (const FolderEntry& f : *folders) RunToEnd(*reader, context, SourcePath(path, f.path()));
    EXPECT_LE(context.messages.size(), 1u) << d.name;
  }
  // The first three cannot be opened at all.
  for (int i = 0; i < 3; ++i) {
    std::string error;
    const std::string path = dir / "damaged.pst";
    std::ofstream(path, std::ios::binary) << cases[std::size_t(i)].bytes;
    EXPECT_FALSE(ListFileFolders(path, &error)) << cases[std::size_t(i)].name;
  }
}

// --- end to end through the import ---------------------------------------------------------

TEST(OutlookImport, PstFolderIntoAFreshArchive) {
  test::TempDir dir;
  test::RecordingChannel user;
  store::Archive archive(user, store::makeSqliteEngine, dir / "data");
  store::startArchive(archive);
  store::NewDatabase mailDb;
  mailDb.type = vn::DatabaseKind::Mail;
  mailDb.description = "Terry";
  mailDb.mailAddress = "someone.else@example.com";
  mailDb.ownerName = "Terry";
  const uint32_t mailId = store::registerDatabase(archive, mailDb);
  ASSERT_NE(mailId, 0u);
  ASSERT_TRUE(import::hasReader(import::kOutlookMail));

  import::ImportJob job;
  import::chooseFormat(job, import::kOutlookMail);
  job.method = import::SelectionMethod::Files;
  job.importDir = kData + "sample1.pst";
  job.chosenList = import::joinList({"Top of Outlook data file::Sample1", "Top of Outlook data file::Gone"}, true);
  job.importMail = true;
  job.targetMail = mailId;
  import::ImportProcess process(archive, job);
  while (process.step()) {
  }
  EXPECT_EQ(process.result().imported, 1u) << user.dump();
  EXPECT_NE(user.dump().find("Selected Outlook folders no longer exist."), std::string::npos) << user.dump();

  ASSERT_TRUE(store::selectDatabase(archive, mailId));
  store::opClose(archive, store::open_mode::kShared, {store::file::kMail});
  store::MailRecord m;
  ASSERT_EQ(archive.file(store::file::kMail)->setStart(store::MailRecord::kIdKey), 0);
  ASSERT_EQ(archive.file(store::file::kMail)->next(&m), 0);
  EXPECT_EQ(m.subject.view(), "Here is a sample message");
  EXPECT_EQ(m.date, dateSerial(15, 3, 2010));
  store::opClose(archive, store::open_mode::kRelease, {store::file::kMail});
}

}  // namespace
}  // namespace vn::readers::outlook
