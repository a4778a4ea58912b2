// Duplicate text match, mail minute cut, identity strings, quantum.
#include "import/move_rules.h"

#include <gtest/gtest.h>

namespace vn::import {
namespace {

TEST(MoveRules, TextMatchAllowsLessThanTwentyMoreBytes) {
  const std::string base = "Hello world\r\nline two";
  EXPECT_TRUE(textMatch(base, base + "   "));
  EXPECT_TRUE(textMatch(base, base + std::string(19, 'x')));
  EXPECT_FALSE(textMatch(base, base + std::string(20, 'x')));
  EXPECT_TRUE(textMatch(base + std::string(19, 'x'), base));
  EXPECT_FALSE(textMatch(base, "Hello World\r\nline two"));
  EXPECT_TRUE(textMatch("", ""));
}

TEST(MoveRules, MinuteCutIdentityAndQuantum) {
  EXPECT_EQ(cutToMinute(4320001 + 4599), 4320001);  // 12:00:45.99 -> 12:00
  EXPECT_EQ(cutToMinute(6000), 6000);
  EXPECT_EQ(personString("John Smith   ", "jsmith@example.com"), "JOHN SMITH JSMITH@EXAMPLE.COM");
  EXPECT_EQ(personString(std::string(120, 'a'), "x").size(), 100u);
  EXPECT_EQ(quantumForLevel(1), 8u);
  EXPECT_EQ(quantumForLevel(4), 50u);
  EXPECT_EQ(quantumForLevel(7), 100u);
  EXPECT_EQ(quantumForLevel(0), 50u);
}

}  // namespace
}  // namespace vn::import
