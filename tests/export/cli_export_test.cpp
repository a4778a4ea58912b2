// The command-line export: refusing to replace files, append and force,
// printing to PDF (read back with pdftotext), and mbox and .eml files read
// by Python's mailbox module.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/temp_dir.h"

namespace vn::exporting {
namespace {

// The mailbox comes from the test corpora; SetUp skips every test when it is absent, so machines
// without the corpora do not fail.
const std::string kMailbox = std::string(VN_CORPORA) + "/mbox/bogofilter/good.mbx";

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class CliExport : public ::testing::Test {
 protected:
  // Each test gets a fresh data directory, which is initialised, given the mail database 'My Mail'
  // and filled from the corpus mailbox; every later export reads that database.
  void SetUp() override {
    if (!std::filesystem::exists(kMailbox)) GTEST_SKIP() << "no corpora";
    ASSERT_EQ(run("init"), 0) << out;
    ASSERT_EQ(run("add-mail 'My Mail' --address me@example.com --owner Me"), 0) << out;
    ASSERT_EQ(run("import --format 'Generic Mail Type 2' --method files '" + kMailbox + "' --mail-db 'My Mail' --mail"),
              0)
        << out;
  }

  /// Runs vrnolt-cli with `args` (shell words); keeps its output in `out`.
  int run(const std::string& args) {
    // Standard output and standard error both go to this one file, so an assertion can print
    // everything the command said.
    const std::string log = dir / "out.txt";
    // Arguments are pasted into the shell line as given, so callers quote names with single quotes
    // themselves; timeout stops a hung command after 120 seconds.
    const std::string cmd = "timeout 120 " + std::string(VN_CLI) + " --data '" + (dir / "data") + "' " + args +
                            " >'" + log + "' 2>&1";
    const int status = std::system(cmd.c_str());
    out = readAll(log);
    // A process ended by a signal has no exit status, so run reports -1 for it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  test::TempDir dir;
  std::string out;
};

// Exit code 1 means the target exists and nothing was given to allow writing; the existing content
// must stay byte for byte.
TEST_F(CliExport, NeverReplacesWithoutConsent) {
  const std::string file = dir / "SaveMail.Txt";
  { std::ofstream(file) << "precious"; }
  EXPECT_EQ(run("export 'My Mail' --format tapcis '" + file + "'"), 1);
  EXPECT_NE(out.find("exists; give --append"), std::string::npos) << out;
  EXPECT_EQ(readAll(file), "precious");

  EXPECT_EQ(run("export 'My Mail' --format tapcis --append '" + file + "'"), 0) << out;
  const std::string appended = readAll(file);
  // With --append the first export header "#: " must follow the old content directly, so the old
  // bytes are kept and nothing is put between them; the corpus mailbox yields 48 messages.
  EXPECT_EQ(appended.rfind("precious#: ", 0), 0u);
  EXPECT_NE(out.find("48 messages written"), std::string::npos) << out;

  EXPECT_EQ(run("export 'My Mail' --format tapcis --force '" + file + "'"), 0) << out;
  // --force replaces the file, so it must now begin with the first header.
  EXPECT_EQ(readAll(file).rfind("#: ", 0), 0u);

  // A companion file counts too: the table of contents of an Eudora mailbox.
  { std::ofstream(dir / "In.toc") << "x"; }
  // An existing In.toc next to the target is enough to refuse, and the mailbox itself must not be
  // created.
  EXPECT_EQ(run("export 'My Mail' --format eudora '" + (dir / "In.MBX") + "'"), 1);
  EXPECT_FALSE(std::filesystem::exists(dir / "In.MBX"));

  // Exit code 2 marks rejected arguments, as opposed to the refusal to replace files: a format not
  // offered for mail, and month 13 in a date.
  EXPECT_EQ(run("export 'My Mail' --format 'Unix News' x"), 2) << out;  // not offered for mail
  EXPECT_EQ(run("export 'My Mail' --format mbox --from 2002-13-01 x"), 2) << out;
}

TEST_F(CliExport, PrintsToPdf) {
  // The check needs the external tool to turn the PDF back into text, so the test skips without
  // it.
  if (std::system("command -v pdftotext >/dev/null 2>&1") != 0) GTEST_SKIP() << "no pdftotext";
  const std::string pdf = dir / "mail.pdf";
  ASSERT_EQ(run("export 'My Mail' --pdf '" + pdf + "'"), 0) << out;
  EXPECT_NE(out.find("Messages printed!"), std::string::npos) << out;
  ASSERT_EQ(std::system(("pdftotext -layout '" + pdf + "' '" + (dir / "mail.txt") + "'").c_str()), 0);
  const std::string text = readAll(dir / "mail.txt");
  // Subjects, a line of message text and the header labels must all survive into the printed
  // output.
  for (const char* expected : {"[MDLUG] mail filter + Mail::Audit", "Have you ever looked at Mail::Audit?",
                               "The hidden gotcha of spam [TECH UPDATE]", "Subject:", "From:"})
    EXPECT_NE(text.find(expected), std::string::npos) << expected;
}

// The helper script receives the source mailbox, the mbox export and the directory of .eml files;
// a nonzero exit fails the test and its output is shown.
TEST_F(CliExport, MboxAndEmlReadByPythonsMailboxModule) {
  if (std::system("command -v python3 >/dev/null 2>&1") != 0) GTEST_SKIP() << "no python3";
  ASSERT_EQ(run("export 'My Mail' --format mbox '" + (dir / "all.mbox") + "'"), 0) << out;
  ASSERT_EQ(run("export 'My Mail' --format eml '" + (dir / "eml") + "'"), 0) << out;
  const std::string cmd = "python3 '" + std::string(VN_EXPORT_SCRIPTS) + "/check_mailbox.py' '" + kMailbox + "' '" +
                          (dir / "all.mbox") + "' '" + (dir / "eml") + "' >'" + (dir / "py.txt") + "' 2>&1";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << readAll(dir / "py.txt");
}

}  // namespace
}  // namespace vn::exporting
