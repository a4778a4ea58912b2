// The format table, the default masks and the checks of an import job.
#include "import/formats.h"

#include <gtest/gtest.h>

#include "import/import_job.h"
#include "support/recording_channel.h"

namespace vn::import {
namespace {

TEST(Formats, FortyOfferedReservedNever) {
  ASSERT_EQ(formats().size(), 40u);
  for (std::size_t i = 0; i < formats().size(); ++i) EXPECT_EQ(formats()[i].code, i + 1);
  for (int code = 41; code <= 50; ++code) {
    EXPECT_EQ(findFormat(uint8_t(code)), nullptr) << code;
    EXPECT_EQ(formatName(uint8_t(code)), "Reserv");
  }
  EXPECT_EQ(formatName(0), "WinCIM");
  EXPECT_EQ(findFormat(0)->code, 17);
  EXPECT_EQ(formatName(3), "CompuServe 3 and 4");
  EXPECT_EQ(findFormatByName("outlook express 5 news")->code, 34);
  EXPECT_EQ(findFormatByName("Nothing"), nullptr);
}

TEST(Formats, MessageKinds) {
  for (const char* news : {"IE News", "Agent News", "Netscape News", "Outlook Express 4 News", "Unix News",
                           "Gravity", "Outlook Express 5 News", "Winvn"})
    EXPECT_EQ(findFormatByName(news)->kinds, MessageKinds::Newsgroup) << news;
  for (const char* mail :
       {"Eudora", "IE Mail", "Pegasus", "Netscape Mail", "Outlook Express 4 Mail", "Outlook Express 5 Mail",
        "Generic Mail Type 1", "Becky Mail", "Agent Mail", "Generic Mail Type 2"})
    EXPECT_EQ(findFormatByName(mail)->kinds, MessageKinds::Mail) << mail;
  EXPECT_EQ(findFormatByName("AOL")->kinds, MessageKinds::OnlineService);
}

TEST(ImportJob, ChoosingAFormatSetsItsMasksButOutlookKeepsThem) {
  ImportJob job;
  chooseFormat(job, 16);
  EXPECT_EQ(job.formatName, "VirtualAccess");
  EXPECT_EQ(job.maskList, "*.");
  chooseFormat(job, 12);
  EXPECT_EQ(job.maskList, "*.MSG;*.PRG;*.OBS");
  chooseFormat(job, kOutlookMail);
  EXPECT_EQ(job.formatName, "Outlook Mail");
  EXPECT_EQ(job.maskList, "*.MSG;*.PRG;*.OBS");
}

TEST(ImportJob, WizardAndWindowTexts) {
  ImportJob job;
  chooseFormat(job, 12);
  job.method = SelectionMethod::Directory;
  EXPECT_EQ(selectionLine(job), " Import OzCIS file(s) with extensions: *.MSG;*.PRG;*.OBS");
  job.method = SelectionMethod::Files;
  job.chosenList = "A.MSG;B.MSG";
  EXPECT_EQ(selectionLine(job), " Import OzCIS file(s): A.MSG;B.MSG");
  EXPECT_STREQ(selectionTexts(SelectionMethod::Tree).directoryLabel, "Top directory for import files: ");
  EXPECT_STREQ(selectionTexts(SelectionMethod::Files).listHeading, "Selected message file names");
  EXPECT_EQ(processingTitle(job, false), "OzCIS Import Processing");
  EXPECT_TRUE(processingTitle(job, true).starts_with("Scheduled import"));
}

TEST(ImportJob, ValidationRefusesWithTextStoreEntries) {
  struct Case {
    bool mail, forum, news;
    uint32_t mailDb, forumDb;
    uint8_t format;
    int expected;
  } cases[] = {
      {false, false, false, 0, 0, 17, 29},  // no message kind
      {true, false, false, 0, 0, 6, 31},    // mail without a Mail database
      {true, false, false, 7, 0, 6, 0},
      {false, true, false, 0, 0, 15, 33},  // TAPCIS files name no forum
      {false, true, false, 0, 9, 15, 0},
      {false, true, false, 0, 0, 17, 0},  // WinCIM files name their forum
      {false, false, true, 0, 0, 18, 0},
  };
  for (const Case& c : cases) {
    ImportJob job;
    chooseFormat(job, c.format);
    job.importMail = c.mail;
    job.importForum = c.forum;
    job.importNewsgroup = c.news;
    job.targetMail = c.mailDb;
    job.targetForum = c.forumDb;
    EXPECT_EQ(validateJob(job), c.expected) << int(c.format);
  }
  test::RecordingChannel user;
  ImportJob job;
  EXPECT_FALSE(acceptJob(job, user, [](int n) { return "text " + std::to_string(n); }));
  EXPECT_TRUE(user.saw("text 29", "text 30")) << user.dump();
}

}  // namespace
}  // namespace vn::import
