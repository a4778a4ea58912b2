// The command-line program as users and scripts meet it: exit codes (0
// success, 1 failure, 2 bad arguments), input that is not a message file,
// a data folder copied elsewhere, and the consistency check and recount.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "cli_fixture.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using vn::test::readFile;
using vn::test::writeFile;

using vn::test::Cli;
using vn::test::kMbox;

TEST_F(Cli, ImportCheckRecountAndListSucceed) {
  // The mailbox holds two messages.
  ASSERT_EQ(run(importArgs(dir / "in.mbx")), 0) << err;
  EXPECT_NE(out.find("imported: 2"), std::string::npos) << out;
  // Again: every message is known already, which is no failure.
  EXPECT_EQ(run(importArgs(dir / "in.mbx")), 0) << err;
  EXPECT_NE(out.find("imported: 0"), std::string::npos) << out;
  EXPECT_EQ(run("check"), 0) << out << err;
  EXPECT_EQ(run("recount 'My Mail'"), 0) << err;
  EXPECT_EQ(run("list"), 0) << err;
  // List lines are tab separated: message count, import flag, database name.
  EXPECT_NE(out.find("\t2\timport-on\tMy Mail"), std::string::npos) << out;
}

TEST_F(Cli, FailuresExitOneAndSayWhat) {
  ::mkfifo((dir / "pipe").c_str(), 0600);
  writeFile(dir / "empty.mbx", "");
  // The explicit length of 22 keeps the embedded NULs that a C string would cut off.
  writeFile(dir / "garbage.mbx", std::string("\x01\x02\xff\xfe binary \0\0 junk", 22));
  const struct {
    std::string args;
    std::string says;  // a fragment of stderr
  } cases[] = {
      {importArgs(dir / "missing.mbx"), "missing.mbx cannot be opened"},
      {importArgs(dir / "empty.mbx"), "Import unsuccessful!"},
      {importArgs(dir / "garbage.mbx"), "Import unsuccessful!"},
      {importArgs("/dev/null"), "not a regular file"},
      {importArgs(dir / "pipe"), "not a regular file"},
      {"import --format 'Generic Mail Type 2' --mail-db 'My Mail' --method dir '" + (dir / "nowhere") + "'",
       (dir / "nowhere") + " does not exist"},
      {"recount 'No Such Base'", "no database 'No Such Base'"},
      {"index 'No Such Base'", "no database 'No Such Base'"},
  };
  // Each failing call must exit 1 and put its fragment on stderr.
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 1) << c.args << "\n" << err;
    EXPECT_NE(err.find(c.says), std::string::npos) << c.args << "\n" << err;
  }
  // The data folder holds no archive.
  EXPECT_EQ(run("list", dir / "no-archive-here"), 1);
  EXPECT_NE(err.find("no archive at"), std::string::npos) << err;
}

TEST_F(Cli, BadArgumentsExitTwo) {
  // Each case must exit 2: no command, an unknown command, extra or missing operands, and an
  // unknown format or option.
  for (const std::string args :
       {"", "no-such-command", "list extra", "check extra", "recount", "recount a b", "index",
        "import --format 'Generic Mail Type 2'", "import --format NoSuchFormat x", "import --bogus x", "search"}) {
    EXPECT_EQ(run(args), 2) << args << "\n" << err;
  }
}

TEST_F(Cli, EveryCommandExplainsItselfWithHelp) {
  for (const std::string command : {"add-forum", "add-mail", "check", "import", "index", "init", "list", "recount",
                                    "reset-ids", "search", "setting"}) {
    // Each command's --help exits 0 and prints a usage line naming that command.
    EXPECT_EQ(run(command + " --help"), 0) << command << "\n" << err;
    EXPECT_NE(out.find("usage: vrnolt-cli " + command), std::string::npos) << out;
  }
}

// Every file below `root` with its contents.
std::map<std::string, std::string> snapshot(const std::string& root) {
  // Keys are paths relative to `root`, so snapshots of two trees can be compared.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root))
    if (e.is_regular_file()) files[fs::relative(e.path(), root).string()] = readFile(e.path().string());
  return files;
}

TEST_F(Cli, ACopiedDataFolderNeverWritesIntoTheOriginal) {
  ASSERT_EQ(run(importArgs(dir / "in.mbx")), 0) << err;
  const std::string copy = dir / "copy";
  // The copy is taken after the first import, so both archives hold two messages.
  fs::copy(root, copy, fs::copy_options::recursive);
  const auto before = snapshot(root);

  writeFile(dir / "more.mbx",
            "From cy@example.net Wed Mar  3 12:00:00 2004\nFrom: Cy <cy@example.net>\n"
            "To: Archive Owner <owner@example.com>\nSubject: Third\nDate: Wed, 3 Mar 2004 12:00:00 +0000\n\n"
            "The third body.\n");
  // The second argument makes the copy the data folder for this call.
  ASSERT_EQ(run(importArgs(dir / "more.mbx"), copy), 0) << err;
  ASSERT_EQ(run("add-mail 'Second Mail' --address two@example.com", copy), 0) << err;
  EXPECT_EQ(run("check", copy), 0) << out << err;

  // Every file of the original must be unchanged, byte for byte.
  EXPECT_EQ(snapshot(root), before) << "the original archive was changed";
  ASSERT_EQ(run("list", copy), 0);
  // The copy now counts three messages and the original still two.
  EXPECT_NE(out.find("\t3\timport-on\tMy Mail"), std::string::npos) << out;
  EXPECT_NE(out.find("Second Mail"), std::string::npos) << out;
  ASSERT_EQ(run("list"), 0);
  EXPECT_NE(out.find("\t2\timport-on\tMy Mail"), std::string::npos) << out;
  EXPECT_EQ(out.find("Second Mail"), std::string::npos) << out;
}

TEST_F(Cli, AReadOnlyArchiveCanBeListedCheckedAndSearched) {
  ASSERT_EQ(run(importArgs(dir / "in.mbx")), 0) << err;
  ASSERT_EQ(run("index 'My Mail'"), 0) << err;
  // Root can write into read-only folders, so the runs go through setpriv as user and group 65534;
  // without setpriv the test is skipped.
  if (::geteuid() == 0) {
    // Root writes into read-only folders: read as nobody instead.
    if (std::system("setpriv --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "no setpriv to drop root";
    // Others need read and search rights on the temporary folder to reach the data.
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
    runAs = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
  }
  std::vector<fs::path> paths;
  // Every path below the data folder, then the folder itself.
  for (const auto& e : fs::recursive_directory_iterator(root)) paths.push_back(e.path());
  paths.push_back(root);
  for (const auto& p : paths) {
    // Write permission is taken from everyone; others get read, and search too on directories.
    fs::permissions(p, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    fs::permissions(p, fs::perms::others_read | (fs::is_directory(p) ? fs::perms::others_exec : fs::perms::none),
                    fs::perm_options::add);
  }
  EXPECT_EQ(run("list"), 0) << err;
  EXPECT_NE(out.find("My Mail"), std::string::npos) << out;
  EXPECT_EQ(run("check"), 0) << out << err;
  // Search has to work from the index built before the folders were made read-only.
  EXPECT_EQ(run("search 'My Mail' --and second"), 0) << err;
  EXPECT_NE(out.find("Second"), std::string::npos) << out;
  // Clearing `runAs` and restoring owner write lets the temporary folder be removed afterwards.
  runAs.clear();
  for (const auto& p : paths) fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace

namespace {

TEST_F(Cli, IndexAndSearchEveryDatabaseInOneCommand) {
  ASSERT_EQ(run(importArgs(dir / "in.mbx")), 0) << err;
  ASSERT_EQ(run("add-mail 'Second Mail' --address two@example.com --owner 'Two Owner'"), 0) << err;
  ASSERT_EQ(run("add-mail 'Empty Mail' --address three@example.com"), 0) << err;
  writeFile(dir / "two.mbx",
            "From cy@example.net Wed Mar  3 12:00:00 2004\nFrom: Cy <cy@example.net>\n"
            "To: Two Owner <two@example.com>\nSubject: Another second thought\n"
            "Date: Wed, 3 Mar 2004 12:00:00 +0000\n\nSecondly a body.\n");
  ASSERT_EQ(run("import --format 'Generic Mail Type 2' --mail-db 'Second Mail' '" + (dir / "two.mbx") + "'"), 0)
      << err;

  // The first run fully indexes both databases that have messages. The second finds nothing to do
  // for the one indexed just before.
  ASSERT_EQ(run("index --all"), 0) << out << err;
  EXPECT_NE(out.find("My Mail: Full indexing needed!"), std::string::npos) << out;
  EXPECT_NE(out.find("Second Mail: Full indexing needed!"), std::string::npos) << out;
  ASSERT_EQ(run("index --all"), 0) << out << err;
  EXPECT_NE(out.find("Second Mail: No indexing needed!"), std::string::npos) << out;

  // Newest first over both databases, each line naming its database; the
  // whole word matches SECOND and not SECONDLY.
  ASSERT_EQ(run("search --all --and second --whole-word"), 0) << err;
  // The newest result is the Second Mail message from 3 March.
  const std::string first = out.substr(0, out.find('\n'));
  EXPECT_EQ(first.rfind("Second Mail\t", 0), 0u) << out;
  EXPECT_NE(first.find("Another second thought"), std::string::npos) << out;
  EXPECT_NE(out.find("\nMy Mail\t"), std::string::npos) << out;
  // Two lines, one message from each database; "Secondly" does not count as the whole word.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 2) << out;
  EXPECT_EQ(run("search --all --and secondly --whole-word"), 0) << err;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  // No match exits 1 without "No matches" on stderr.
  EXPECT_EQ(run("search --all --and nowhere --whole-word"), 1) << out;
  EXPECT_EQ(err.find("No matches"), std::string::npos) << err;

  // --all together with a database name is a bad argument.
  EXPECT_EQ(run("search --all 'My Mail' --and second"), 2);
  EXPECT_EQ(run("index --all 'My Mail'"), 2);
  EXPECT_EQ(run("check"), 0) << out << err;
}

TEST_F(Cli, WordIndexAdministration) {
  ASSERT_EQ(run(importArgs(dir / "in.mbx")), 0) << err;
  // A word on the ignore list before indexing is never indexed.
  EXPECT_EQ(run("ignore add second"), 0) << err;
  ASSERT_EQ(run("index 'My Mail'"), 0) << err;

  // The word list in both orders: BODY is in both messages, FIRST in one.
  ASSERT_EQ(run("words 'My Mail'"), 0) << err;
  // The default list is alphabetical.
  EXPECT_LT(out.find("\tBODY\n"), out.find("\tFIRST\n")) << out;
  ASSERT_EQ(run("words 'My Mail' --by-count"), 0) << err;
  // With --by-count each line carries the count; FIRST with 1 comes before BODY with 2.
  EXPECT_GT(out.find("\t2\tBODY\n"), out.find("\t1\tFIRST\n")) << out;
  EXPECT_EQ(run("words 'No such'"), 1);

  // The ignore list: a word is refused twice, and a search for a word on it
  // says why it finds nothing.
  EXPECT_EQ(run("ignore add SECOND"), 1);
  EXPECT_NE(err.find("on the list already"), std::string::npos) << err;
  ASSERT_EQ(run("ignore list"), 0);
  // Words are stored in upper case.
  EXPECT_EQ(out, "SECOND\n");
  EXPECT_EQ(run("search 'My Mail' --whole-word --and second"), 1);
  EXPECT_NE(err.find("is on the list of non-indexed words"), std::string::npos) << err;
  EXPECT_EQ(err.find("No matches"), std::string::npos) << err;
  EXPECT_EQ(run("ignore remove second"), 0) << err;
  // Removing a word that is no longer on the list fails.
  EXPECT_EQ(run("ignore remove second"), 1);
  EXPECT_EQ(run("ignore"), 2);

  // The options: a search pause below 1,000 is stored as 1,000.
  EXPECT_EQ(run("index-setup set search-pause 500"), 0) << err;
  ASSERT_EQ(run("index-setup get search-pause"), 0);
  // The name and its tab are 13 characters, so the next tab ends the value.
  EXPECT_EQ(out.substr(0, out.find('\t', 13)), "search-pause\t1000");
  EXPECT_EQ(run("index-setup set numbers no"), 0) << err;
  ASSERT_EQ(run("index-setup get 49"), 0);
  EXPECT_EQ(out.rfind("numbers\tno\t", 0), 0u) << out;
  // Only yes or no is accepted for this option, and an unknown option is a bad argument too.
  EXPECT_EQ(run("index-setup set numbers maybe"), 2);
  EXPECT_EQ(run("index-setup set bogus 1"), 2);
}

}  // namespace
