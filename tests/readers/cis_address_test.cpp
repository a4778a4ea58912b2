// CompuServe person fields, owner matching and person names.

#include "readers/decode/cis_address.h"

#include <gtest/gtest.h>

#include "fake_context.h"
#include "readers/decode/owner_match.h"

namespace vn::readers {
namespace {

struct CisCase {
  CisKind kind;
  const char* value;
  const char* address;
  const char* name;
};

class FindCisAdressTest : public ::testing::TestWithParam<CisCase> {};
TEST_P(FindCisAdressTest, Splits) {
  const CisCase& c = GetParam();
  const AddressName an = FindCISAdress(c.kind, c.value);
  EXPECT_EQ(an.address, c.address) << c.value;
  EXPECT_EQ(an.name, c.name) << c.value;
}
INSTANTIATE_TEST_SUITE_P(
    Forms, FindCisAdressTest,
    ::testing::Values(CisCase{CisKind::Forum, "Jane Doe 12345.678", "12345,678", "Jane Doe"},
                      CisCase{CisKind::Forum, "Jane Doe [12345,678]", "12345,678", "Jane Doe"},
                      CisCase{CisKind::Forum, "Jane Doe 12345, 678", "12345,678", "Jane Doe"},
                      CisCase{CisKind::Forum,
                              "Jane Doe\xB3"
                              "12345,678",
                              "12345,678", "Jane Doe"},
                      CisCase{CisKind::Forum, "Jane Doe > 12345,678  ", "12345,678", "Jane Doe"},
                      CisCase{CisKind::Forum, "12345,678", "12345,678", ""},
                      // One digit after the comma: plain, with a point, bracketed.
                      CisCase{CisKind::Forum, "Jane Doe 70000,1", "70000,1", "Jane Doe"},
                      CisCase{CisKind::Forum, "70000.1", "70000,1", ""},
                      CisCase{CisKind::Forum, "Jane Doe [70000,1]", "70000,1", "Jane Doe"},
                      // A separator before a last character that is no digit: no number.
                      CisCase{CisKind::Forum, "Jane Doe 70000,x", "", "Jane Doe 70000,x"},
                      CisCase{CisKind::Forum, "Jane [70000,]", "", "Jane [70000,]"},
                      CisCase{CisKind::Mail, "Jane Doe A.B", "A.B", "Jane Doe"},
                      CisCase{CisKind::Forum, "[12345,678]", "12345,678", ""},
                      CisCase{CisKind::Forum, "Sysop", "", "Sysop"},
                      CisCase{CisKind::Forum, "Mr. Jones", "", "Mr. Jones"},
                      CisCase{CisKind::Forum, "Jane Doe 12a45,678", "", "Jane Doe 12a45,678"},
                      CisCase{CisKind::Mail, "Jane Doe >INTERNET:jane@example.com", "jane@example.com",
                              "Jane Doe"},
                      CisCase{CisKind::Mail, "CSINET:12345.678@compuserve.com", "12345.678", ""},
                      CisCase{CisKind::Mail, "Jane CSINET: 12345.678@compuserve.com", "12345.678", "Jane"},
                      CisCase{CisKind::Mail, "Jane Doe jane", "jane", "Jane Doe"},
                      CisCase{CisKind::Mail, "jane", "jane", ""}, CisCase{CisKind::Forum, "", "", ""},
                      CisCase{CisKind::Mail, ",", ",", ""}));

TEST(SplitCisMailFieldTest, InternetForms) {
  AddressName an = SplitCisMailField("\"Jane Doe\" > INTERNET:jane@example.com");
  EXPECT_EQ(an.address, "jane@example.com");
  EXPECT_EQ(an.name, "Jane Doe");
  an = SplitCisMailField("INTERNET:jane@example.com");
  EXPECT_EQ(an.address, "jane@example.com");
  EXPECT_EQ(an.name, "");
  // A name inside the address part is found by a second pass.
  an = SplitCisMailField("INTERNET:Jane Doe 12345,678");
  EXPECT_EQ(an.address, "12345,678");
  EXPECT_EQ(an.name, "Jane Doe");
  an = SplitCisMailField("Jane Doe 12345,678");
  EXPECT_EQ(an.address, "12345,678");
  EXPECT_EQ(an.name, "Jane Doe");
}

class FakeOwnerSource : public OwnerSource {
 public:
  OwnerIdentity loadOwner(uint32_t id) override {
    OwnerIdentity o;
    if (id != 7) return o;  // unreadable entry: blank owner
    o.mainAddress = "Owner@Example.COM";
    o.altAddresses[3] = "76543,210";
    o.name = "Olga Owner";
    return o;
  }
};

TEST(MatchOwnerTest, LoadDecideTest) {
  FakeOwnerSource source;
  const OwnerIdentity owner = MatchOwner::load(source, 7);
  EXPECT_EQ(owner.mainAddress, "owner@example.com");

  FixedString<60> s("76543,210"), r("Jane@Example.com");
  EXPECT_EQ(MatchOwner::decide(owner, s, r), MailType::Sent);
  EXPECT_EQ(s, "owner@example.com");
  EXPECT_EQ(r, "jane@example.com");

  s = "Jane@Example.com";
  r = "whoever";
  EXPECT_EQ(MatchOwner::decide(owner, s, r), MailType::Received);
  EXPECT_EQ(s, "jane@example.com");
  EXPECT_EQ(r, "owner@example.com");

  // Alternatives not filled in are blank, yet an empty sender is nobody's:
  // a mail without a sender is received mail.
  s = "";
  EXPECT_EQ(MatchOwner::decide(owner, s, r), MailType::Received);
  EXPECT_TRUE(MatchOwner::test(owner, "OTHER@example.com"));
  EXPECT_FALSE(MatchOwner::test(owner, "OWNER@example.com"));

  // An owner that cannot be read: everyone is a stranger, a blank sender too.
  const OwnerIdentity blank = MatchOwner::load(source, 8);
  EXPECT_TRUE(MatchOwner::test(blank, "owner@example.com"));
  EXPECT_TRUE(MatchOwner::test(blank, ""));
}

struct NameCase {
  const char* full;
  const char* last;
  const char* first;
};
class ParseNameTest : public ::testing::TestWithParam<NameCase> {};
TEST_P(ParseNameTest, Splits) {
  const PersonName n = ParseName(GetParam().full);
  EXPECT_EQ(n.last, GetParam().last) << GetParam().full;
  EXPECT_EQ(n.first, GetParam().first) << GetParam().full;
}
INSTANTIATE_TEST_SUITE_P(Names, ParseNameTest,
                         ::testing::Values(NameCase{"John Smith", "Smith", "John"},
                                           NameCase{"John Paul Smith  ", "Smith", "John Paul"},
                                           NameCase{"John Smith III", "Smith III", "John"},
                                           NameCase{"John Smith lV", "Smith lV", "John"},
                                           NameCase{"John Smith Jr", "Jr", "John Smith"},
                                           NameCase{"Smith III", "III", "Smith"},
                                           NameCase{"John Smith Ivanov", "Ivanov", "John Smith"},
                                           NameCase{"Madonna", "Madonna", ""}, NameCase{"", "", ""},
                                           NameCase{" X", "X", ""}));

}  // namespace
}  // namespace vn::readers
