// The standard search over the views of a small archive: subject before
// text, the word test, date range, direction, the end of a limited view and
// continuing after a hit.
#include "browse/find_run.h"

#include <gtest/gtest.h>

#include "find_fixture.h"

namespace vn::browse {
namespace {

using store::MsgNmbrRecord;

constexpr uint32_t kAlpha = 500001, kBanana = 500002, kMissingThread = 500003;
constexpr uint32_t kAnn = 700001, kBob = 700002;

struct FindRunTest : ::testing::Test {
  void SetUp() override {
    f.addThread(kAlpha, "Alpha topic");
    f.addThread(kBanana, "Banana split");
    const std::string t1 = "nothing here", t2 = "the word ana alone", t3 = "banana", t4 = "ana";
    rows[1] = f.addMessage(1001, kAlpha, 70001, kAnn, 0, &t1);
    rows[2] = f.addMessage(1002, kBanana, 70002, kBob, 0, &t2);
    rows[3] = f.addMessage(1003, kAlpha, 70003, kAnn, 0, &t3);
    rows[4] = f.addMessage(1004, kMissingThread, 70004, kBob, 0, &t4);
    rows[5] = f.addMessage(1005, kAlpha, 70005, kAnn);  // no text record
  }

  FindFiles files() { return {&f.messages(), &f.threads(), &f.texts(), nullptr, nullptr}; }

  /// Runs to the end of the view; returns "S<number>" / "T<number>" per hit.
  std::vector<std::string> hits(const MessageContext& ctx, const FindOptions& o, int perStep = 2) {
    FindRun run(files(), o, perStep);
    std::vector<std::string> out;
    FindState s = run.start(ctx);
    EXPECT_NE(s, FindState::Failed);
    while (s != FindState::EndOfView && s != FindState::Failed) {
      s = run.step();
      if (s == FindState::HitSubject || s == FindState::HitText)
        out.push_back((s == FindState::HitSubject ? "S" : "T") + std::to_string(run.message().msgNumber));
    }
    EXPECT_EQ(s, FindState::EndOfView) << run.error();
    return out;
  }

  static MessageContext context(MessageView v, const MsgNmbrRecord& row, bool limited = false) {
    MessageContext c;
    c.view = v;
    c.row = row;
    c.limited = limited;
    return c;
  }

  test::FindFixture f;
  MsgNmbrRecord rows[6];
};

TEST_F(FindRunTest, SubjectBeforeTextAndTheWordTest) {
  FindOptions o;
  o.text = "ana";
  const MessageContext numbers = context(MessageView::Number, rows[5]);
  // Newest first through the number view; 1004's thread is missing, its text is still tested.
  EXPECT_EQ(hits(numbers, o), (std::vector<std::string>{"T1004", "T1003", "S1002"}));
  o.wordsOnly = true;  // "banana" and "Banana split" no longer count
  EXPECT_EQ(hits(numbers, o), (std::vector<std::string>{"T1004", "T1002"}));
  o.wordsOnly = false;
  o.subjectOnly = true;
  EXPECT_EQ(hits(numbers, o), (std::vector<std::string>{"S1002"}));
  o.subjectOnly = false;
  o.matchCase = true;
  o.text = "ANA";
  EXPECT_TRUE(hits(numbers, o).empty());
}

TEST_F(FindRunTest, DirectionAndStartingRow) {
  FindOptions o;
  o.text = "a";
  o.subjectOnly = true;
  const MessageContext numbers = context(MessageView::Number, rows[5]);
  o.backward = true;  // from the oldest end
  EXPECT_EQ(hits(numbers, o), (std::vector<std::string>{"S1001", "S1002", "S1003", "S1005"}));
  // Toward the oldest from the first row of the view: nothing to read.
  o.fromRow = true;
  FindRun run(files(), o, 10);
  FindState s = run.start(numbers);
  if (s == FindState::Running) s = run.step();
  EXPECT_EQ(s, FindState::EndOfView);
  EXPECT_EQ(run.recordsRead(), 0u);
  // Forward from a row continues after it.
  o.backward = false;
  EXPECT_EQ(hits(context(MessageView::Number, rows[3]), o), (std::vector<std::string>{"S1002", "S1001"}));
}

TEST_F(FindRunTest, LimitedViewEndsAtTheSendersLastMessage) {
  // Ann's messages come first in the sender order, Bob's after them.
  FindOptions o;
  o.text = "alone";  // only in Bob's message 1002
  FindRun forward(files(), o, 100);
  ASSERT_EQ(forward.start(context(MessageView::Sender, rows[1], true)), FindState::Running);
  EXPECT_EQ(forward.step(), FindState::EndOfView);
  EXPECT_EQ(forward.recordsRead(), 3u);  // Ann's three, none of Bob's

  o.text = "nothing";  // only in Ann's message 1001
  o.backward = true;
  FindRun backward(files(), o, 100);
  ASSERT_EQ(backward.start(context(MessageView::Sender, rows[2], true)), FindState::Running);
  EXPECT_EQ(backward.step(), FindState::EndOfView);
  EXPECT_EQ(backward.recordsRead(), 2u);

  o.backward = false;
  EXPECT_EQ(hits(context(MessageView::Sender, rows[5], true), o), (std::vector<std::string>{"T1001"}));
}

TEST_F(FindRunTest, DateRangeAndStepSize) {
  FindOptions o;
  o.text = "ana";
  o.dateFrom = 70002;
  o.dateTo = 70003;
  EXPECT_EQ(hits(context(MessageView::Date, rows[5]), o), (std::vector<std::string>{"T1003", "S1002"}));
  // One record per step: a step without a hit stays Running.
  o.dateFrom = o.dateTo = 0;
  FindRun run(files(), o, 1);
  ASSERT_EQ(run.start(context(MessageView::Number, rows[5])), FindState::Running);
  EXPECT_EQ(run.step(), FindState::Running);  // 1005: no hit
  EXPECT_EQ(run.step(), FindState::HitText);  // 1004
  EXPECT_EQ(run.recordsRead(), 2u);
}

TEST_F(FindRunTest, OnlyTheFirst64000CharactersOfATextAreSearched) {
  const std::string longText = std::string(63995, 'x') + " needle";
  f.addThread(500009, "Long");
  f.addMessage(1009, 500009, 70009, kAnn, 0, &longText);
  FindOptions o;
  o.text = "needle";
  EXPECT_TRUE(hits(context(MessageView::Number, rows[5]), o).empty());
  o.text = "need";
  EXPECT_EQ(hits(context(MessageView::Number, rows[5]), o), (std::vector<std::string>{"T1009"}));
}

TEST_F(FindRunTest, SearchResultSetInItsOwnOrder) {
  uint32_t sort = 1;
  for (uint32_t id : {1003u, 9999u, 1001u, 1002u}) {  // 9999: removed since the search
    store::SearchRecord r;
    r.sort = sort++;
    r.id = id;
    ASSERT_EQ(f.searchSet().add(&r), 0);
  }
  FindFiles withSet = files();
  withSet.search = &f.searchSet();
  FindOptions o;
  o.text = "a";
  o.subjectOnly = true;
  const MessageContext ctx = context(MessageView::SearchResult, rows[1]);
  for (bool backward : {false, true}) {
    o.backward = backward;
    FindRun run(withSet, o, 10);
    ASSERT_EQ(run.start(ctx), FindState::Running);
    std::vector<uint32_t> found;
    for (FindState s = run.step(); s != FindState::EndOfView; s = run.step()) {
      ASSERT_EQ(s, FindState::HitSubject);
      found.push_back(run.message().msgNumber);
    }
    EXPECT_EQ(found, backward ? (std::vector<uint32_t>{1002, 1001, 1003})
                              : (std::vector<uint32_t>{1003, 1001, 1002}));
  }
}

TEST(FindRunMail, SearchesSubjectAndTextOfMail) {
  test::FindFixture f(vn::DatabaseKind::Mail);
  const std::string text = "Meet me at noon";
  f.addMail(260001, 70001, "Lunch on Friday", 1, &text);
  const store::MailRecord newest = f.addMail(260002, 70002, "Report", 2);
  FindFiles files{&f.mails(), nullptr, &f.texts(), nullptr, nullptr};
  MailContext ctx;
  ctx.view = MailView::Date;
  ctx.row = newest;
  for (const auto& [text, state] :
       {std::pair{"friday", FindState::HitSubject}, {"NOON", FindState::HitText}}) {
    FindOptions o;
    o.text = text;
    FindRun run(files, o, 10);
    ASSERT_EQ(run.start(ctx), FindState::Running);
    EXPECT_EQ(run.step(), state) << text;
    EXPECT_EQ(run.mail().mailId, 260001u);
    EXPECT_EQ(run.step(), FindState::EndOfView);
  }
}

}  // namespace
}  // namespace vn::browse
