// The views of the browses over real record files: key orders, limited
// views and their stepping, filtered sets and their re-sorting, and the view
// walk that the find dialog reads the browse's view with.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "browse/views.h"
#include "store/schema/records.h"
#include "store/schema/schema.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/temp_dir.h"

namespace vn::browse {
namespace {

using store::MailRecord;
using store::MsgNmbrRecord;
using store::SearchRecord;
using store::SIndexRecord;
namespace err = store::err;
using Numbers = std::vector<uint32_t>;

// Owns one temporary directory and one SQLite engine for a test. Each open call creates a new file
// from the schema's description for that file number, then opens it read-write and shared. A
// failed create returns null. The open's error number and text are dropped.
struct Files {
  vn::test::TempDir dir;
  std::unique_ptr<store::Engine> engine = store::makeSqliteEngine();

  std::unique_ptr<store::RecordFile> open(int number, const char* name) {
    std::string text;
    const store::FileDesc& desc = *store::findFile(number);
    const std::string path = dir.path() + "/" + name;
    if (engine->create(desc, path, &text) != 0) return nullptr;
    int error = 0;
    return engine->open(desc, path, store::Access::ReadWrite, store::Sharing::Shared, &error, &text);
  }
};

// Builds a message record. Every message goes to receiver 900 "ALL", so the receiver key holds a
// single run of equal values.
MsgNmbrRecord message(uint32_t number, uint32_t thread, const char* alpha, uint32_t section, uint32_t from,
                      const char* fromAlpha, int32_t date) {
  MsgNmbrRecord m;
  m.msgNumber = number;
  m.threadNumber = thread;
  m.threadAlpha = alpha;
  m.secSysId = section;
  m.fromId = from;
  m.fromAlpha = fromAlpha;
  m.toId = 900;
  m.toAlpha = "ALL";
  m.date = date;
  return m;
}

// Six messages over thread numbers 10, 11, 20 and 30, with dates 500 to 530. Messages 103 and 105
// share date 505, which makes a tie in every date order below.
class MessageViews : public ::testing::Test {
 protected:
  void SetUp() override {
    messages = files.open(store::file::kMsgNmbr, "IDX003.TPS");
    sindex = files.open(store::file::kSIndex, "IDX009.TPS");
    search = files.open(store::file::kSearch, "IDX032.TPS");
    ASSERT_TRUE(messages && sindex && search);
    // Threads "apple" (10, 11 in section 1) and "Pear" (20 in section 1,
    // 30 in section 2); senders Adams (1), Baker (2), Clark (3).
    for (const MsgNmbrRecord& m : {message(101, 10, "apple", 1, 2, "Baker", 500),
                                   message(102, 10, "apple", 1, 1, "Adams", 510),
                                   message(103, 20, "Pear", 1, 3, "Clark", 505),
                                   message(104, 10, "apple", 1, 2, "Baker", 520),
                                   message(105, 30, "Pear", 2, 1, "Adams", 505),
                                   message(106, 11, "apple", 1, 2, "Baker", 530)})
      ASSERT_EQ(messages->add(&m), 0) << messages->errorText();
  }

  // Returns the view's message numbers in view order. A set view comes back as rowsOf gave it. A
  // keyed view is read with a ViewWalk from startAtEnd(true), calling next until it stops
  // returning 0.
  Numbers list(const MessageContext& ctx) {
    ViewRows rows;
    EXPECT_EQ(rowsOf(ctx, *messages, sindex.get(), search.get(), &rows), 0);
    if (rows.isSet) return rows.set;
    Numbers out;
    ViewWalk walk(*messages, false, rows);
    EXPECT_EQ(walk.startAtEnd(true), 0);
    MsgNmbrRecord m;
    while (walk.next(&m) == 0) out.push_back(m.msgNumber);
    return out;
  }
  // A nonzero row number fetches that message by the id key into c.row, so a limited view knows
  // whose group to keep. Zero leaves the row default, which is what the set views below pass.
  MessageContext context(MessageView v, uint32_t rowNumber, bool limited = false) {
    MessageContext c;
    c.view = v;
    c.limited = limited;
    MsgNmbrRecord k;
    k.msgNumber = rowNumber;
    if (rowNumber) {
      EXPECT_EQ(messages->get(MsgNmbrRecord::kIdKey, &k, &c.row), 0);
    }
    return c;
  }

  Files files;
  std::unique_ptr<store::RecordFile> messages, sindex, search;
};

// Sender view: Adams has 105 and 102, Baker has 106, 104 and 101, and Clark has 103. Each sender's
// messages run highest number first, giving 105, 102, 106, 104, 101, 103. Limiting the view to row
// 104 keeps only Baker's three.
TEST_F(MessageViews, EveryKeyedViewInItsOrderAndLimitedToTheRowsGroup) {
  // Thread order follows thread numbers 10, 11, 20, 30, with lower numbers first inside a thread.
  // So limiting to 105 keeps only thread 30. Limiting Receiver to 101 keeps all six, since
  // message() gives each one receiver 900.
  struct Case {
    MessageView view;
    bool limited;
    uint32_t row;
    Numbers expected;
  } cases[] = {
      {MessageView::Number, false, 0, {106, 105, 104, 103, 102, 101}},
      {MessageView::Thread, false, 0, {101, 102, 104, 106, 103, 105}},
      {MessageView::Section, false, 0, {101, 102, 104, 106, 103, 105}},
      {MessageView::Sender, false, 0, {105, 102, 106, 104, 101, 103}},
      {MessageView::Date, false, 0, {106, 104, 102, 105, 103, 101}},
      {MessageView::Thread, true, 102, {101, 102, 104}},
      {MessageView::Thread, true, 105, {105}},
      {MessageView::Section, true, 103, {101, 102, 104, 106, 103}},
      {MessageView::Sender, true, 104, {106, 104, 101}},
      {MessageView::Receiver, true, 101, {106, 105, 104, 103, 102, 101}},
      {MessageView::Date, true, 101, {106, 104, 102, 105, 103, 101}},  // cannot be limited
  };
  // Date goes newest first: 530, 520, 510, then 105 before 103 at 505, then 101 at 500. It gives
  // the same six rows whether limited or not.
  for (const Case& c : cases)
    EXPECT_EQ(list(context(c.view, c.row, c.limited)), c.expected)
        << viewInfo(c.view).tooltip << (c.limited ? " limited" : "");
}

TEST_F(MessageViews, StepsToThePreviousAndNextGroup) {
  // Forward from 104 (thread 10) lands on 106, the only row of thread 11, then on 103 in thread
  // 20. Back from 103 returns to 106.
  MsgNmbrRecord first;
  // Threads in key order: apple/10, apple/11, Pear/20, Pear/30.
  ASSERT_EQ(stepGroup(*messages, MessageView::Thread, context(MessageView::Thread, 104).row, true, &first), 0);
  EXPECT_EQ(first.msgNumber, 106u);
  ASSERT_EQ(stepGroup(*messages, MessageView::Thread, first, true, &first), 0);
  EXPECT_EQ(first.msgNumber, 103u);
  ASSERT_EQ(stepGroup(*messages, MessageView::Thread, first, false, &first), 0);
  EXPECT_EQ(first.msgNumber, 106u);
  ASSERT_EQ(stepGroup(*messages, MessageView::Thread, first, false, &first), 0);
  EXPECT_EQ(first.msgNumber, 101u);  // the group's first row, not the row before
  // 101 already heads the first thread, so there is no group before it.
  EXPECT_EQ(stepGroup(*messages, MessageView::Thread, first, false, &first), err::kNotAvailable);
  // 105 is in thread 30, the last group, so stepping forward has nowhere to go.
  EXPECT_EQ(stepGroup(*messages, MessageView::Thread, context(MessageView::Thread, 105).row, true, &first),
            err::kNotAvailable);

  // Senders: Adams, Baker, Clark; newest message of each first.
  ASSERT_EQ(stepGroup(*messages, MessageView::Sender, context(MessageView::Sender, 102).row, true, &first), 0);
  EXPECT_EQ(first.msgNumber, 106u);
  ASSERT_EQ(stepGroup(*messages, MessageView::Sender, context(MessageView::Sender, 103).row, false, &first), 0);
  EXPECT_EQ(first.msgNumber, 106u);

  // Threads within section 1 end at the section's last thread.
  ASSERT_EQ(stepThreadInSection(*messages, context(MessageView::Section, 101).row, true, &first), 0);
  EXPECT_EQ(first.msgNumber, 106u);
  ASSERT_EQ(stepThreadInSection(*messages, first, true, &first), 0);
  EXPECT_EQ(first.msgNumber, 103u);
  EXPECT_EQ(stepThreadInSection(*messages, first, true, &first), err::kNotAvailable);
  ASSERT_EQ(stepThreadInSection(*messages, context(MessageView::Section, 103).row, false, &first), 0);
  EXPECT_EQ(first.msgNumber, 106u);
}

// Code 7 lists 101, 105, 103 and 999. The entry with code 8 must not show up. The search file
// gives each id a sort number from 1 to 5, in the order 104, 102, 105, 103, 101.
TEST_F(MessageViews, SetsComeFromTheirFilesAndReSortByEveryChoice) {
  for (uint32_t n : {101u, 105u, 103u, 999u}) {  // 999 no longer exists
    SIndexRecord s;
    s.id = 7;
    s.msgNumber = n;
    ASSERT_EQ(sindex->add(&s), 0);
  }
  SIndexRecord other;
  other.id = 8;
  other.msgNumber = 102;
  ASSERT_EQ(sindex->add(&other), 0);
  uint32_t sort = 1;
  for (uint32_t n : {104u, 102u, 105u, 103u, 101u}) {
    SearchRecord r;
    r.sort = sort++;
    r.id = n;
    ASSERT_EQ(search->add(&r), 0);
  }

  MessageContext keyWord = context(MessageView::KeyWord, 0);
  keyWord.codeId = 7;
  // Re-sorting by date drops 999, because no message has that number. The rest run by date: 103
  // and 105 at 505, then 101 at 500.
  EXPECT_EQ(list(keyWord), (Numbers{999, 105, 103, 101}));  // the entries' order, as read
  keyWord.order = SetOrder::Date;
  EXPECT_EQ(list(keyWord), (Numbers{103, 105, 101}));  // 103 and 105 share a date: number order

  MessageContext result = context(MessageView::SearchResult, 0);
  EXPECT_EQ(list(result), (Numbers{104, 102, 105, 103, 101}));
  // Date: 520, 510, then 103 and 105 at 505, then 500. Thread: 104, 102, 101 of thread 10, then
  // 103 (20), then 105 (30). Sender: Adams's 102 and 105, Baker's 104 and 101, then Clark's 103.
  // Receiver matches Date here, because all five messages share receiver 900.
  struct Case {
    SetOrder order;
    Numbers expected;
  } cases[] = {
      {SetOrder::Date, {104, 102, 103, 105, 101}},
      {SetOrder::Thread, {104, 102, 101, 103, 105}},
      {SetOrder::Section, {104, 102, 101, 103, 105}},
      {SetOrder::Sender, {102, 105, 104, 101, 103}},
      {SetOrder::Receiver, {104, 102, 103, 105, 101}},
  };
  for (const Case& c : cases) {
    result.order = c.order;
    EXPECT_EQ(list(result), c.expected) << static_cast<int>(c.order);
  }
}

TEST_F(MessageViews, WalkStopsAtTheEndOfTheViewInEitherDirection) {
  ViewRows rows;
  // Baker's three messages: 106, 104, 101.
  const MessageContext bySender = context(MessageView::Sender, 104, true);  // Baker: 106, 104, 101
  ASSERT_EQ(rowsOf(bySender, *messages, nullptr, nullptr, &rows), 0);
  ViewWalk walk(*messages, false, rows);
  MsgNmbrRecord m;
  // A forward walk from 104 returns the row after it, not 104 itself. It ends at the end of the
  // group even though 103 follows in the file. Once ended, further next calls keep returning
  // kNotAvailable.
  ASSERT_EQ(walk.startFrom(&bySender.row, true), 0);
  ASSERT_EQ(walk.next(&m), 0);
  EXPECT_EQ(m.msgNumber, 101u);
  EXPECT_EQ(walk.next(&m), err::kNotAvailable);  // Clark's message follows in the file
  EXPECT_EQ(walk.next(&m), err::kNotAvailable);

  ASSERT_EQ(walk.startFrom(&bySender.row, false), 0);
  ASSERT_EQ(walk.next(&m), 0);
  EXPECT_EQ(m.msgNumber, 106u);
  EXPECT_EQ(walk.next(&m), err::kNotAvailable);  // Adams's messages come before

  // From the first row toward the start: nothing at all.
  const MessageContext byNumber = context(MessageView::Number, 106);
  // Refills rows for the number view. In this view 106 is the first row, so walking back from it
  // returns nothing.
  ASSERT_EQ(rowsOf(byNumber, *messages, nullptr, nullptr, &rows), 0);
  ViewWalk all(*messages, false, rows);
  ASSERT_EQ(all.startFrom(&byNumber.row, false), 0);
  EXPECT_EQ(all.next(&m), err::kNotAvailable);

  // A row outside the limited view: the walk starts at the view's end.
  ASSERT_EQ(rowsOf(bySender, *messages, nullptr, nullptr, &rows), 0);
  ViewWalk fromOutside(*messages, false, rows);
  const MsgNmbrRecord adams = context(MessageView::Number, 105).row;
  ASSERT_EQ(fromOutside.startFrom(&adams, false), 0);
  ASSERT_EQ(fromOutside.next(&m), 0);
  EXPECT_EQ(m.msgNumber, 101u);

  // Sets: in set order, the removed entry passed over.
  rows = ViewRows{};
  rows.isSet = true;
  rows.set = {103, 999, 101, 105};
  ViewWalk set(*messages, false, rows);
  MsgNmbrRecord from;
  from.msgNumber = 103;
  ASSERT_EQ(set.startFrom(&from, true), 0);
  ASSERT_EQ(set.next(&m), 0);
  EXPECT_EQ(m.msgNumber, 101u);
  ASSERT_EQ(set.next(&m), 0);
  EXPECT_EQ(m.msgNumber, 105u);
  EXPECT_EQ(set.next(&m), err::kNotAvailable);
}

// The partner is also set as the sender, and the receiver is the owner, id 1.
MailRecord mail(uint32_t id, int32_t date, int32_t time, const char* subject, uint32_t pair, const char* pairAlpha) {
  MailRecord m;
  m.mailId = id;
  m.date = date;
  m.time = time;
  m.subject = subject;
  m.pairId = pair;
  m.pairAlpha = pairAlpha;
  m.fromId = pair;
  m.fromAlpha = pairAlpha;
  m.toId = 1;
  m.toAlpha = "OWNER";
  return m;
}

// Partners sort Jones (2), Smith (1, 3), Young (4). Limiting to Smith's mail 3 gives 1 then 3,
// newest date first: 700 before 690. Stepping back from Smith reaches Jones and forward reaches
// Young. Subject has no groups to step, so it gives kNotAvailable.
TEST(MailViews, PartnerViewLimitsStepsAndSetsSortByTheMailKeys) {
  Files files;
  auto mails = files.open(store::file::kMail, "IDX013.TPS");
  ASSERT_TRUE(mails);
  for (const MailRecord& m : {mail(1, 700, 10, "Lunch", 5, "Smith"), mail(2, 700, 20, "budget", 6, "Jones"),
                              mail(3, 690, 5, "Re: Lunch", 5, "Smith"), mail(4, 710, 0, "agenda", 7, "Young")})
    ASSERT_EQ(mails->add(&m), 0) << mails->errorText();

  MailContext ctx;
  ctx.view = MailView::Partner;
  ctx.limited = true;
  ctx.row = mail(3, 690, 5, "Re: Lunch", 5, "Smith");
  ViewRows rows;
  ASSERT_EQ(rowsOf(ctx, *mails, nullptr, nullptr, &rows), 0);
  ViewWalk walk(*mails, true, rows);
  ASSERT_EQ(walk.startAtEnd(true), 0);
  Numbers got;
  MailRecord m;
  while (walk.next(&m) == 0) got.push_back(m.mailId);
  EXPECT_EQ(got, (Numbers{1, 3}));  // Smith's mail, newest first

  MailRecord first;
  ASSERT_EQ(stepGroup(*mails, MailView::Partner, ctx.row, false, &first), 0);
  EXPECT_EQ(first.mailId, 2u);  // Jones comes before Smith
  ASSERT_EQ(stepGroup(*mails, MailView::Partner, ctx.row, true, &first), 0);
  EXPECT_EQ(first.mailId, 4u);
  EXPECT_EQ(stepGroup(*mails, MailView::Subject, ctx.row, true, &first), err::kNotAvailable);

  // Date: mail 4 (710), then 2 and 1 (both 700, time 20 before 10), then 3 (690). Subject: agenda,
  // budget, Lunch, Re: Lunch. Partner: Jones, then Smith's 1 and 3, then Young.
  struct Case {
    SetOrder order;
    Numbers expected;
  } cases[] = {
      {SetOrder::Date, {4, 2, 1, 3}},
      {SetOrder::Subject, {4, 2, 1, 3}},  // letter case ignored
      {SetOrder::Partner, {2, 1, 3, 4}},
  };
  for (const Case& c : cases) {
    Numbers set{1, 2, 3, 4};
    ASSERT_EQ(sortMailSet(*mails, c.order, &set), 0);
    EXPECT_EQ(set, c.expected) << static_cast<int>(c.order);
  }
}

}  // namespace
}  // namespace vn::browse
