// Subjects, address splitters, the newsgroup choice and the keyword test.

#include "readers/decode/header_address.h"

#include <gtest/gtest.h>

#include "fake_context.h"

namespace vn::readers {
namespace {

using testing::FakeTargets;
using testing::TestOwner;

TEST(StripReplyPrefixTest, RemovesOnePrefix) {
  EXPECT_EQ(StripReplyPrefix("  Re: Re: lunch "), "Re: lunch");
  EXPECT_EQ(StripReplyPrefix("RE:lunch"), "lunch");
  EXPECT_EQ(StripReplyPrefix("Reply"), "Reply");
  EXPECT_EQ(StripReplyPrefix(""), "");
}

struct SplitCase {
  const char* value;
  const char* address;
  const char* name;
};

class NewsAddressTest : public ::testing::TestWithParam<SplitCase> {};
TEST_P(NewsAddressTest, Splits) {
  const AddressName an = SplitNewsAddress(GetParam().value);
  EXPECT_EQ(an.address, GetParam().address) << GetParam().value;
  EXPECT_EQ(an.name, GetParam().name) << GetParam().value;
}
INSTANTIATE_TEST_SUITE_P(
    Forms, NewsAddressTest,
    ::testing::Values(SplitCase{"\"Jane Doe\" <Jane.Doe@Example.COM>", "jane.doe@example.com", "Jane Doe"},
                      SplitCase{"Jane.Doe@Example.COM (Jane Doe)", "jane.doe@example.com", "Jane Doe"},
                      SplitCase{"Jane Doe jane@example.com", "jane@example.com", "Jane Doe"},
                      SplitCase{"jane@example.com", "jane@example.com", ""},
                      SplitCase{"Jane Doe", "jane doe", ""}, SplitCase{"odd@host>", "odd@host>", ""},
                      // without an at sign: hidden addresses, bounces, an encoded name alone
                      SplitCase{"jane at example.com (Jane Doe)", "jane at example.com", "Jane Doe"},
                      SplitCase{"MAILER DAEMON <>", "", "MAILER DAEMON"},
                      SplitCase{"=?koi8-r?b?8NLJ18XU?=", "", "=?koi8-r?b?8NLJ18XU?="}, SplitCase{"", "", ""},
                      SplitCase{"  ", "", ""}));

class MailAddressTest : public ::testing::TestWithParam<SplitCase> {};
TEST_P(MailAddressTest, Splits) {
  const AddressName an = SplitMailAddressPair(GetParam().value);
  EXPECT_EQ(an.address, GetParam().address) << GetParam().value;
  EXPECT_EQ(an.name, GetParam().name) << GetParam().value;
}
INSTANTIATE_TEST_SUITE_P(
    Forms, MailAddressTest,
    ::testing::Values(SplitCase{"\"Jane Doe\" <Jane@Example.com>", "Jane@Example.com", "Jane Doe"},
                      SplitCase{"<jane@example.com>", "jane@example.com", "jane"},
                      SplitCase{"jane@example.com", "jane@example.com", "jane"},
                      SplitCase{"jane@example.com (Jane Doe)", "jane@example.com", "jane"},
                      SplitCase{"Jane Doe jane@example.com", "jane@example.com", "Jane Doe"},
                      SplitCase{"Jane Doe INTERNET:jane@example.com", "jane@example.com", "Jane Doe"},
                      SplitCase{"Jane <@example.com>", "@example.com", "Jane <@example.com>"},
                      // without an at sign the CompuServe forms apply
                      SplitCase{"Jane Doe 12345,678", "12345,678", "Jane Doe"}));

TEST(SplitMailAddressTest, MailFromAStrangerIsReceived) {
  HeaderFields f;
  const OwnerIdentity owner = TestOwner();
  SplitMailAddress("\"Jane Doe\" <Jane@Example.com>", Side::Sender, MessageKind::Mail, owner, f);
  SplitMailAddress("Someone <someone@example.org>", Side::Receiver, MessageKind::Mail, owner, f);
  EXPECT_EQ(f.mailType, MailType::Received);
  EXPECT_EQ(f.sAddress, "jane@example.com");
  EXPECT_EQ(f.sName, "Jane Doe");
  EXPECT_EQ(f.rAddress, "owner@example.com");
  EXPECT_EQ(f.rName, "Olga Owner");
}

TEST(SplitMailAddressTest, MailFromAnAlternativeAddressIsSent) {
  HeaderFields f;
  const OwnerIdentity owner = TestOwner();
  SplitMailAddress("Olga <Old.Owner@example.net>", Side::Sender, MessageKind::Mail, owner, f);
  SplitMailAddress("Jane Doe <Jane@Example.com>", Side::Receiver, MessageKind::Mail, owner, f);
  EXPECT_EQ(f.mailType, MailType::Sent);
  EXPECT_EQ(f.sAddress, "owner@example.com");
  EXPECT_EQ(f.sName, "Olga Owner");
  EXPECT_EQ(f.rAddress, "jane@example.com");
  EXPECT_EQ(f.rName, "Jane Doe");
}

TEST(SplitMailAddressTest, CompuServeNumberOfTheOwnerIsSent) {
  HeaderFields f;
  SplitMailAddress("Olga Owner 76543,210", Side::Sender, MessageKind::Mail, TestOwner(), f);
  EXPECT_EQ(f.mailType, MailType::Sent);
  EXPECT_EQ(f.sAddress, "owner@example.com");
}

TEST(SplitMailAddressTest, NewsKindStoresWithoutOwner) {
  HeaderFields f;
  SplitMailAddress("Jane <Jane@Example.com>", Side::Sender, MessageKind::News, TestOwner(), f);
  EXPECT_EQ(f.mailType, MailType::Undecided);
  EXPECT_EQ(f.sAddress, "jane@example.com");
  EXPECT_EQ(f.sName, "Jane");
}

TEST(PickNewsgroupTest, PrefersAKnownGroup) {
  FakeTargets targets;
  targets.names = {"COMP.LANG.C"};
  EXPECT_EQ(PickNewsgroup("alt.test, comp.lang.c", targets), "comp.lang.c");
  EXPECT_EQ(PickNewsgroup("alt.test,misc.test", targets), "alt.test");
  EXPECT_EQ(PickNewsgroup(" alt.test ", targets), "alt.test");
}

TEST(IsHeaderKeywordLineTest, SevenKeywords) {
  for (const char* yes :
       {"Sender: x", "RECEIVED: from", "Message-ID: <a@b>", "from: x", "Date: x", "Subject: x", "To: x"})
    EXPECT_TRUE(IsHeaderKeywordLine(yes)) << yes;
  for (const char* no : {"Send: x", "Subj: x", "Receive: x", "Message: x", "Dear John", "", "Newsgroups: a"})
    EXPECT_FALSE(IsHeaderKeywordLine(no)) << no;
}

}  // namespace
}  // namespace vn::readers
