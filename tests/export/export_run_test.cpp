// The export run: the date range, the stop, failures of the sink, the
// input checks and the texts the run ends with.

#include <gtest/gtest.h>

#include <functional>

#include "export/export_run.h"
#include "export_fixture.h"
#include "support/recording_channel.h"

namespace vn::exporting {
namespace {

// Builds n copies of the sample inbox mail numbered 1000 upwards, with mail k dated k days after 1
// January 2000.
std::vector<ExportMessage> mails(int n) {
  std::vector<ExportMessage> v;
  for (int k = 0; k < n; ++k) {
    ExportMessage m = testing::inboxMail();
    m.number = 1000 + k;
    m.date = dateSerial(1, 1, 2000) + k;  // one a day from 1 January 2000
    v.push_back(m);
  }
  return v;
}

// A mail request for a format with two mailbox files; the paths carry a directory, which CheckTest
// replaces with bare names.
ExportRequest mailRequest() {
  ExportRequest r;
  r.kind = DatabaseKind::Mail;
  r.format = ExportFormat::GenericMail2;
  r.firstFile = "/d/InBox.MBX";
  r.secondFile = "/d/OutBox.MBX";
  return r;
}

// Counts occurrences by restarting the search one byte after each hit, so overlapping matches are
// counted too.
int countOf(const std::string& s, const std::string& what) {
  int n = 0;
  for (std::size_t at = s.find(what); at != std::string::npos; at = s.find(what, at + 1)) ++n;
  return n;
}

TEST(ExportRun, DateRangeIsInclusiveAndAnOpenEndHasNoLimit) {
  ExportRequest r = mailRequest();
  r.dateRange = true;
  r.fromDate = dateSerial(3, 1, 2000);
  r.toDate = dateSerial(5, 1, 2000);
  MemoryFiles files;
  MemorySource source(mails(10));
  auto w = makeWriter(r.format, r.kind, {r.firstFile, r.secondFile, false}, r.text, files);
  ExportRun run(r, source, *w, nullptr);
  const ExportResult& res = run.runAll();
  EXPECT_EQ(res.outcome, ExportOutcome::Completed);
  EXPECT_EQ(res.written, 3u);
  EXPECT_EQ(res.outOfRange, 7u);
  EXPECT_EQ(res.status, "Messages exported to /d/InBox.MBX and /d/OutBox.MBX");
  EXPECT_EQ(countOf(files.files[r.firstFile], "From ???@???"), 3);
  EXPECT_NE(files.files[r.firstFile].find("Mon Jan 03"), std::string::npos);
  EXPECT_NE(files.files[r.firstFile].find("Wed Jan 05"), std::string::npos);

  // A toDate of 0 removes the upper bound, while fromDate still excludes 2 January.
  r.toDate = 0;
  EXPECT_TRUE(inDateRange(r, dateSerial(1, 1, 2100)));
  EXPECT_FALSE(inDateRange(r, dateSerial(2, 1, 2000)));
}

// step returns true while the run continues: the first call starts the run, and each later call
// writes at most kQuantum messages. After stop, the remaining steps only end the run.
TEST(ExportRun, StopKeepsWhatWasWrittenAsWholeMessages) {
  const ExportRequest r = mailRequest();
  MemoryFiles files;
  MemorySource source(mails(200));
  auto w = makeWriter(r.format, r.kind, {r.firstFile, r.secondFile, false}, r.text, files);
  ExportRun run(r, source, *w, nullptr);
  ASSERT_TRUE(run.step());  // start
  ASSERT_TRUE(run.step());  // one quantum
  run.stop();
  // Drains the run until step reports that it has ended.
  while (run.step()) {
  }
  EXPECT_EQ(run.result().outcome, ExportOutcome::Cancelled);
  EXPECT_EQ(run.result().status, "Process aborted!");
  // Only the one quantum written before stop counts; no message is cut off, so the output ends
  // with a message's closing blank line.
  EXPECT_EQ(run.result().written, ExportRun::kQuantum);
  const std::string& out = files.files[r.firstFile];
  EXPECT_EQ(countOf(out, "From ???@???"), static_cast<int>(ExportRun::kQuantum));
  EXPECT_EQ(out.substr(out.size() - 4), "\r\n\r\n");
}

TEST(ExportRun, AFailingSinkEndsTheRunWithAWarningNamingTheCause) {
  const ExportRequest r = mailRequest();
  MemoryFiles files;
  // With failAppendsAfter set to 0 the very first append fails, which must end the run as Failed.
  files.failAppendsAfter = 0;
  MemorySource source(mails(3));
  auto w = makeWriter(r.format, r.kind, {r.firstFile, r.secondFile, false}, r.text, files);
  test::RecordingChannel user;
  ExportRun run(r, source, *w, &user);
  EXPECT_EQ(run.runAll().outcome, ExportOutcome::Failed);
  // The failure is reported once, as a warning whose text names the file that could not be
  // written.
  ASSERT_EQ(user.entries.size(), 1u);
  EXPECT_EQ(user.entries[0].caption, "Warning!");
  EXPECT_NE(user.entries[0].text.find("/d/InBox.MBX"), std::string::npos);
}

/// A sink that counts what it is given and never needs texts (like the
/// classify and status actions).
struct CountingSink : MessageWriter {
  bool start() override { return true; }
  // Records each message number and notes whether any message arrived with text; it reports every
  // message as written.
  bool write(const ExportMessage& m, bool* written) override {
    ids.push_back(m.number);
    textSeen |= !m.text.empty();
    *written = true;
    return true;
  }
  bool finish() override { return true; }
  // Returning false here tells the run not to load message texts, which the test checks through
  // textSeen.
  bool needsText() const override { return false; }
  std::vector<uint32_t> ids;
  bool textSeen = false;
};

// In Classify mode with attachTopic false the run ends with the removal text; the progress and
// completion texts depend on mode and attachTopic.
TEST(ExportRun, ModesEndWithTheirTextsAndActionsGetNoTexts) {
  ExportRequest r = mailRequest();
  r.mode = ExportMode::Classify;
  r.topicId = 9;
  r.attachTopic = false;
  MemorySource source(mails(3));
  CountingSink sink;
  ExportRun run(r, source, sink, nullptr);
  EXPECT_EQ(run.runAll().status, "Topics removed!");
  EXPECT_EQ(sink.ids, (std::vector<uint32_t>{1000, 1001, 1002}));
  EXPECT_FALSE(sink.textSeen);
  EXPECT_EQ(progressText(r), "Removing topics ... please wait!");
  r.attachTopic = true;
  EXPECT_EQ(completionText(r), "Topics attached!");
  r.mode = ExportMode::Status;
  EXPECT_EQ(completionText(r), "Message status recoded!");
  r.mode = ExportMode::Print;
  EXPECT_EQ(completionText(r), "Messages printed!");
}

// namesOnly selects whether a path in a file name is refused; an empty caption means checkRequest
// must accept the request.
struct CheckCase {
  const char* name;
  ExportRequest request;
  bool namesOnly;
  std::string caption;  // empty: the request passes
  std::string text;
};

// Starts from the mail request with bare file names, so each case changes only the one field it
// tests.
ExportRequest changed(std::function<void(ExportRequest&)> f) {
  ExportRequest r = mailRequest();
  r.firstFile = "InBox.MBX";
  r.secondFile = "OutBox.MBX";
  f(r);
  return r;
}

class CheckTest : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckTest, Messages) {
  test::RecordingChannel user;
  // The caption and text passed here are the ones reported when the two mailbox names are equal,
  // as the EqualMailboxes case checks.
  const bool ok = checkRequest(GetParam().request, GetParam().namesOnly, "Equal", "Names are equal", user);
  // A rejected request must produce exactly one message, with the expected caption and text.
  EXPECT_EQ(ok, GetParam().caption.empty());
  if (!ok) {
    ASSERT_EQ(user.entries.size(), 1u);
    EXPECT_EQ(user.entries[0].caption, GetParam().caption);
    EXPECT_EQ(user.entries[0].text, GetParam().text);
  }
}

// The same path is refused when only names are allowed and accepted otherwise. Classify needs a
// topic, and a date range needs a From date.
INSTANTIATE_TEST_SUITE_P(
    Inputs, CheckTest,
    ::testing::Values(
        CheckCase{"Valid", changed([](ExportRequest&) {}), true, "", ""},
        CheckCase{"PathInWindow", changed([](ExportRequest& r) { r.firstFile = "/tmp/In.MBX"; }), true,
                  "Filename error", "Do not include the path, just the filename!"},
        CheckCase{"PathOnCommandLine", changed([](ExportRequest& r) { r.firstFile = "/tmp/In.MBX"; }), false, "",
                  ""},
        CheckCase{"EqualMailboxes", changed([](ExportRequest& r) { r.secondFile = r.firstFile; }), true, "Equal",
                  "Names are equal"},
        CheckCase{"OneFileFormatsIgnoreTheSecond",
                  changed([](ExportRequest& r) {
                    // The Tapcis format writes one file, so its empty second name is not checked.
                    r.format = ExportFormat::Tapcis;
                    r.secondFile.clear();
                  }),
                  true, "", ""},
        CheckCase{"ClassifyWithoutTopic", changed([](ExportRequest& r) { r.mode = ExportMode::Classify; }), true,
                  "Selection error", "No topic selected!"},
        CheckCase{"DateRangeWithoutFrom", changed([](ExportRequest& r) { r.dateRange = true; }), true,
                  "Date range filter error",
                  "A valid From-date must be entered to apply a date range filter."}),
    [](const auto& info) { return std::string(info.param.name); });

// The same number means different formats for different kinds, and number 2 has none for
// newsgroups. Names match without regard to case. The OzWin forum file name is the first eight
// characters of the description plus ".SAV", so "IBM Hardware Forum  " gives "IBM Hard.SAV".
TEST(Formats, ListsNumbersAndDefaultNamesByKind) {
  EXPECT_EQ(formatOfNumber(DatabaseKind::Mail, 5), ExportFormat::GenericMail2);
  EXPECT_EQ(formatOfNumber(DatabaseKind::Newsgroup, 5), ExportFormat::UnixNews);
  EXPECT_FALSE(formatOfNumber(DatabaseKind::Newsgroup, 2));
  EXPECT_EQ(formatOfName(DatabaseKind::Mail, "generic mail type 2"), ExportFormat::GenericMail2);
  EXPECT_EQ(formatOfName(DatabaseKind::Forum, "ozwin"), ExportFormat::OzWin);
  EXPECT_FALSE(formatOfName(DatabaseKind::Forum, "eudora"));
  EXPECT_EQ(defaultFileNames(ExportFormat::OzWin, DatabaseKind::Forum, "IBM Hardware Forum  ").first,
            "IBM Hard.SAV");
  EXPECT_EQ(defaultFileNames(ExportFormat::OzWin, DatabaseKind::Mail, "x").second, "CISMAIL.OUT");
  EXPECT_EQ(defaultFileNames(ExportFormat::DBase, DatabaseKind::Mail, "x").first, "Mail.DBF");
  EXPECT_TRUE(hasTwoMailboxes(ExportFormat::Eudora, DatabaseKind::Mail));
  EXPECT_FALSE(hasTwoMailboxes(ExportFormat::Tapcis, DatabaseKind::Mail));
}

}  // namespace
}  // namespace vn::exporting
