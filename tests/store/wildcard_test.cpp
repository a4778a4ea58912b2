// The shared file-name wildcard matcher used by import masks, the directory
// dialogs and the access layer's file searches and removals.

#include "base/wildcard.h"

#include <gtest/gtest.h>

#include <ostream>

namespace vn::store {
namespace {

struct MaskCase {
  const char* mask;
  const char* name;
  bool match;
};

std::ostream& operator<<(std::ostream& os, const MaskCase& c) {
  return os << '"' << c.mask << "\" vs \"" << c.name << '"';
}

class WildcardTest : public ::testing::TestWithParam<MaskCase> {};

TEST_P(WildcardTest, Matches) {
  const MaskCase& c = GetParam();
  EXPECT_EQ(wildcardMatch(c.mask, c.name), c.match);
}

const MaskCase kCases[] = {
    // "*.*" is every name, with or without an extension.
    {"*.*", "README", true},
    {"*.*", "a.b.c", true},
    {"*.*", ".profile", true},
    // "*." is names without an extension; one trailing dot does not count as one.
    {"*.", "README", true},
    {"*.", "readme.txt", false},
    {"*.", "trailing.", true},
    {"*.", ".profile", false},
    {"*.", "a.b.", false},
    {"NEWS*.", "news01", true},
    {"NEWS*.", "news01.idx", false},
    // Case ignored both ways; the extension must match whole.
    {"*.MBX", "inbox.mbx", true},
    {"*.mbx", "INBOX.MBX", true},
    {"*.MBX", "inbox.mbxx", false},
    {"*.MBX", "mbx", false},
    {"*.MBX", "inbox.old.mbx", true},
    {"*.DBX", "folders.dbx.bak", false},
    {"FCABINET.DAT", "fcabinet.dat", true},
    {"RECV.DBF", "HRECV.DBF", false},
    // "?" is exactly one character.
    {"?.ATO", "A.ato", true},
    {"?.ATO", "AB.ato", false},
    {"?.ATO", ".ato", false},
    {"??.*", "ab.c", true},
    {"??.*", "ab", false},
    // Several "*" with backtracking.
    {"a*b*c", "aXbYc", true},
    {"a*b*c", "aXbY", false},
    {"*a*", "bab", true},
    // Brackets and backslashes are plain characters in these masks.
    {"[a].txt", "[a].txt", true},
    {"[a].txt", "a.txt", false},
    {"a\\*.txt", "a\\b.txt", true},
    // Lists separated by ";" match when any mask does; blank entries are skipped.
    {"*.MSG;*.PRG", "x.prg", true},
    {"*.MSG;*.PRG", "x.doc", false},
    {"*.MSG;;*.OLD", "x.old", true},
    {"*.THD; *.MSG ", "forum.msg", true},
    // Stored masks come blank-padded.
    {"*.MBX      ", "inbox.mbx", true},
    {"  *.       ", "README", true},
    {"*.*        ", "README", true},
    // Empty masks match nothing; an empty name only matches masks that allow it.
    {"", "x", false},
    {"   ", "x", false},
    {";", "x", false},
    {"", "", false},
    {"*", "", true},
    {"?", "", false},
    {"*.", "", true},
};

INSTANTIATE_TEST_SUITE_P(Masks, WildcardTest, ::testing::ValuesIn(kCases));

}  // namespace
}  // namespace vn::store
