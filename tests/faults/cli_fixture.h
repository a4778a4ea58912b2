#pragma once
// The command-line program run as a user or a script would: an archive with
// one Mail database ("My Mail") in a temporary directory, a small mailbox
// beside it, and run() with the exit code, stdout and stderr of one call.

#include <sys/wait.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "support/temp_dir.h"

namespace vn::test {

const char* const kMbox =
    "From ann@example.net Mon Mar  1 10:00:00 2004\n"
    "From: Ann Writer <ann@example.net>\n"
    "To: Archive Owner <owner@example.com>\n"
    "Subject: First\n"
    "Date: Mon, 1 Mar 2004 10:00:00 +0000\n"
    "Message-ID: <1@example.net>\n"
    "\n"
    "The first body.\n"
    "\n"
    "From bob@example.net Tue Mar  2 11:00:00 2004\n"
    "From: Bob Sender <bob@example.net>\n"
    "To: Archive Owner <owner@example.com>\n"
    "Subject: Second\n"
    "Date: Tue, 2 Mar 2004 11:00:00 +0000\n"
    "Message-ID: <2@example.net>\n"
    "\n"
    "The second body.\n";

class Cli : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(run("init"), 0) << err;
    ASSERT_EQ(run("add-mail 'My Mail' --address owner@example.com --owner 'Archive Owner'"), 0) << err;
    vn::test::writeFile(dir / "in.mbx", kMbox);
  }

  /// Runs vrnolt-cli on `data` with `args` (shell words); keeps its output.
  int run(const std::string& args, const std::string& data = {}) {
    const std::string cmd = "timeout 60 " + runAs + std::string(VN_CLI) + " --data '" + (data.empty() ? root : data) +
                            "' " + args + " >'" + (dir / "out") + "' 2>'" + (dir / "err") + "' </dev/null";
    const int status = std::system(cmd.c_str());
    out = vn::test::readFile(dir / "out");
    err = vn::test::readFile(dir / "err");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string importArgs(const std::string& path) {
    return "import --format 'Generic Mail Type 2' --mail-db 'My Mail' '" + path + "'";
  }

  vn::test::TempDir dir;
  std::string root = dir / "data";
  std::string runAs;  // a prefix that runs the program as another user
  std::string out, err;
};

}  // namespace vn::test
