// Topics and the address export through the command-line program: topics
// created, attached, listed, renamed and deleted; address books of each
// kind written, an existing file refused unless --append or --force, and
// the topic filter.

#include <gtest/gtest.h>

#include "cli_fixture.h"

namespace {

using vn::test::Cli;
using vn::test::readFile;

class CliTopics : public Cli {
 protected:
  void SetUp() override {
    Cli::SetUp();
    ASSERT_EQ(run(importArgs(dir / "in.mbx")), 0) << err;
    ASSERT_EQ(run("index 'My Mail'"), 0) << err;
  }
  // The message number of the one message the search for `word` finds.
  std::string messageOf(const std::string& word) {
    EXPECT_EQ(run("search 'My Mail' --and " + word), 0) << err;
    return out.substr(0, out.find('\t'));
  }
};

TEST_F(CliTopics, TopicsAreAttachedListedAndDeleted) {
  const std::string first = messageOf("first"), second = messageOf("second");
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(run("topic add 'My Mail' Invoices " + first + " " + second), 0) << err;
  EXPECT_NE(out.find("topic 'Invoices' created"), std::string::npos) << out;
  EXPECT_NE(out.find("2 messages classified under topic 'Invoices' (2 in all)"), std::string::npos) << out;
  ASSERT_EQ(run("topic add 'My Mail' Invoices " + first), 0) << err;  // already there: nothing changes
  EXPECT_NE(out.find("0 messages classified"), std::string::npos) << out;
  ASSERT_EQ(run("topic remove 'My Mail' Invoices " + second), 0) << err;
  ASSERT_EQ(run("topic list 'My Mail'"), 0) << err;
  EXPECT_EQ(out, "       1  Invoices\n");
  ASSERT_EQ(run("topic list 'My Mail' Invoices"), 0) << err;
  EXPECT_EQ(out, first + "\n");
  ASSERT_EQ(run("topic rename 'My Mail' Invoices Bills"), 0) << err;

  EXPECT_EQ(run("topic add 'My Mail' Bills 4000000000"), 1);  // no such message: nothing written
  EXPECT_NE(err.find("has no message 4000000000"), std::string::npos) << err;
  EXPECT_EQ(run("topic list 'My Mail' Nothing"), 1);
  EXPECT_EQ(run("topic add 'My Mail'"), 2);
  EXPECT_EQ(run("topic add 'My Mail' Bills x1"), 2);

  ASSERT_EQ(run("topic remove 'My Mail' Bills"), 0) << err;
  EXPECT_NE(out.find("deleted with 1 links"), std::string::npos) << out;
  ASSERT_EQ(run("topic list 'My Mail'"), 0);
  EXPECT_EQ(out, "");
}

TEST_F(CliTopics, AddressBooksAreWrittenAndNeverOverwrittenUnasked) {
  const std::string book = dir / "book.txt";
  ASSERT_EQ(run("export-addresses 'My Mail' --format eudora '" + book + "'"), 0) << err;
  const std::string eudora = readFile(book);
  EXPECT_NE(eudora.find("alias \"Ann Writer\" ann@example.net\r\n"), std::string::npos) << eudora;
  EXPECT_NE(eudora.find("alias \"Bob Sender\" bob@example.net\r\n"), std::string::npos) << eudora;

  EXPECT_EQ(run("export-addresses 'My Mail' --format eudora '" + book + "'"), 1);
  EXPECT_NE(err.find("exists already"), std::string::npos) << err;
  EXPECT_EQ(readFile(book), eudora);
  ASSERT_EQ(run("export-addresses 'My Mail' --format eudora --append '" + book + "'"), 0) << err;
  EXPECT_EQ(readFile(book), eudora + eudora);
  ASSERT_EQ(run("export-addresses 'My Mail' --format vcard --force '" + book + "'"), 0) << err;
  EXPECT_EQ(readFile(book).find("BEGIN:VCARD\r\nVERSION:3.0\r\n"), 0u);

  // The topic filter keeps the persons of the classified message; with the
  // date of the other message as well, only the person of both (the owner,
  // who received both) stays.
  const std::string first = messageOf("first");
  ASSERT_EQ(run("topic add 'My Mail' Firsts " + first), 0) << err;
  ASSERT_EQ(run("export-addresses 'My Mail' --format generic --topic Firsts --force '" + book + "'"), 0) << err;
  EXPECT_NE(readFile(book).find("Ann Writer"), std::string::npos);
  EXPECT_EQ(readFile(book).find("Bob Sender"), std::string::npos);
  ASSERT_EQ(run("export-addresses 'My Mail' --format generic --topic Firsts --from 2004-03-02 --to 2004-03-02 "
                "--force '" + book + "'"),
            0) << err;
  EXPECT_EQ(readFile(book), "\"Archive Owner\" owner@example.com\r\n");
  EXPECT_EQ(run("export-addresses 'My Mail' --format generic --from 2005-01-01 --force '" + book + "'"), 1);
  EXPECT_NE(err.find("No addresses passed filter."), std::string::npos) << err;
  EXPECT_EQ(readFile(book), "\"Archive Owner\" owner@example.com\r\n");  // left as it was

  EXPECT_EQ(run("export-addresses 'My Mail' --format unixnews '" + book + "'"), 2);  // a Newsgroup format
  EXPECT_NE(err.find("its formats: eudora ozwin tapcis generic dbase vcard csv"), std::string::npos) << err;
  EXPECT_EQ(run("export-addresses 'My Mail' --format eudora --from 2004-02-30 '" + book + "'"), 2);
  EXPECT_EQ(run("export-addresses 'My Mail' --format eudora --append --force '" + book + "'"), 2);
}

}  // namespace
