// The readers over real files of other mail and news programs (the shared
// corpora): message counts where the format applies, and every reader over
// every file without a failure.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "mbox_support.h"

namespace vn::test {
namespace {

using readers::MemoryReaderContext;

// The corpora folder: $VN_CORPORA, else beside the source tree, else beside
// the folder that holds the work trees of a checkout.
std::string CorporaRoot() {
  if (const char* env = std::getenv("VN_CORPORA")) return env;
  const std::string beside = VN_CORPORA;
  if (std::filesystem::exists(beside)) return beside;
  const std::size_t up = beside.rfind("/../");
  return beside.substr(0, up) + "/../.." + beside.substr(up + 3);
}

std::string Corpus(const std::string& path) {
  return CorporaRoot() + "/" + path;
}

struct CountCase {
  const char* path;
  const char* format;
  uint32_t messages;  // messages found (read + skipped)
  const char* note;
};

// Counts of "From " lines as the corpus list gives them, where the format
// applies; the notes say why a count differs.
const CountCase kCounts[] = {
    // Unix mailboxes read as "Unix News": From lines must carry an at sign.
    {"mbox/perceval/mbox_complex.mbox", "Unix News", 2, ""},
    {"mbox/perceval/mbox_multipart.mbox", "Unix News", 2, ""},
    {"mbox/perceval/mbox_unknown_encoding.mbox", "Unix News", 1, ""},
    {"mbox/perceval/groupsio/messages.mbox", "Unix News", 49, ""},
    {"mbox/mimekit/issue1189.mbox.txt", "Unix News", 4, ""},
    {"mbox/mime-explode/not-term-bdr.mbx", "Unix News", 3, ""},
    {"mbox/bogofilter/spam.mbx", "Unix News", 21, ""},
    {"mbox/bogofilter/good.mbx", "Unix News", 47,
     "one of 48 From lines has no at sign: its message joins the one before"},
    // The same and the other mailboxes as "Generic Mail Type 2" (From line plus header block).
    {"mbox/perceval/mbox_complex.mbox", "Generic Mail Type 2", 2, ""},
    {"mbox/perceval/mbox_iso8859_encoding.mbox", "Generic Mail Type 2", 1, ""},
    {"mbox/perceval/mbox_multipart.mbox", "Generic Mail Type 2", 2, ""},
    {"mbox/perceval/mbox_no_fields.mbox", "Generic Mail Type 2", 6, ""},
    {"mbox/perceval/mbox_single.mbox", "Generic Mail Type 2", 1, ""},
    {"mbox/perceval/mbox_unixfrom_encoding.mbox", "Generic Mail Type 2", 1, ""},
    {"mbox/perceval/mbox_unknown_encoding.mbox", "Generic Mail Type 2", 1, ""},
    {"mbox/perceval/pipermail/pipermail_2015_november.mbox", "Generic Mail Type 2", 4, ""},
    {"mbox/perceval/pipermail/pipermail_2016_april.mbox", "Generic Mail Type 2", 3, ""},
    {"mbox/perceval/pipermail/pipermail_2016_march.mbox", "Generic Mail Type 2", 1, ""},
    {"mbox/perceval/hyperkitty/hyperkitty_2016_april.mbox", "Generic Mail Type 2", 3, ""},
    {"mbox/perceval/hyperkitty/hyperkitty_2016_march.mbox", "Generic Mail Type 2", 1, ""},
    {"mbox/perceval/groupsio/messages.mbox", "Generic Mail Type 2", 49, ""},
    {"mbox/mimekit/issue1189.mbox.txt", "Generic Mail Type 2", 4, ""},
    {"mbox/mimekit/simple.mbox.txt", "Generic Mail Type 2", 3, ""},
    {"mbox/mimekit/unmunged.mbox.txt", "Generic Mail Type 2", 2,
     "\"From Russia with love\" before \"Year: 1963\" is body text, not a separator (no sender and date)"},
    {"mbox/gmime/substring.mbox", "Generic Mail Type 2", 3, ""},
    {"mbox/thunderbird/mbox_modern", "Generic Mail Type 2", 2, ""},
    {"mbox/thunderbird/mbox_unquoted", "Generic Mail Type 2", 2,
     "the third From line is unescaped body text, no header block follows"},
    {"mbox/thunderbird/mbox_mboxrd", "Generic Mail Type 2", 2, ""},
    {"mbox/thunderbird/movemailspool", "Generic Mail Type 2", 3, ""},
    {"mbox/mime-explode/not-term-bdr.mbx", "Generic Mail Type 2", 3, ""},
    {"mbox/mime-explode/problem.mbx", "Generic Mail Type 2", 3, ""},
    {"mbox/inetsim/spam.mbox", "Generic Mail Type 2", 20, ""},
    {"mbox/bogofilter/good.mbx", "Generic Mail Type 2", 48, ""},
    {"mbox/bogofilter/spam.mbx", "Generic Mail Type 2", 21, ""},
    {"mozilla/thunderbird/bug505221", "Generic Mail Type 2", 1, ""},
    {"mozilla/thunderbird/bugmail/bugmail12", "Generic Mail Type 2", 1,
     "a header line \"noSpace:...\" without a blank after its colon is a header line"},
    // Mozilla folders as "Netscape Mail" ("From - " markers).
    {"mozilla/thunderbird/bugmail-1", "Netscape Mail", 1, ""},
    {"mozilla/thunderbird/bugmail/bugmail2", "Netscape Mail", 1, ""},
    {"mozilla/thunderbird/bugmail/bugmail11", "Netscape Mail", 1, ""},
    {"mozilla/thunderbird/bugmail/bugmail12", "Netscape Mail", 1, ""},
    {"mozilla/thunderbird/bugmail/bugmail19", "Netscape Mail", 1, ""},
    {"mozilla/thunderbird/bug505221", "Netscape Mail", 1, ""},
    {"mozilla/thunderbird/bug513543", "Netscape Mail", 1, ""},
    {"mbox/thunderbird/movemailspool", "Netscape Mail", 3, ""},
    {"mbox/mimekit/simple.mbox.txt", "Netscape Mail", 3, ""},
    // Single news articles as a news spool.
    {"usenet/perceval/nntp_1.txt", "Netscape News", 1, ""},
    {"usenet/perceval/nntp_2.txt", "Netscape News", 1, ""},
    {"usenet/perceval/nntp_parsing_error.txt", "Netscape News", 1, ""},
    {"usenet/thunderbird/post1.eml", "IE News", 1, ""},
    {"usenet/thunderbird/post2.eml", "IE News", 1, ""},
    {"usenet/thunderbird/post3.eml", "Outlook Express 4 News", 1, ""},
    {"usenet/thunderbird/bug403242.eml", "Outlook Express 4 News", 1, ""},
    {"usenet/thunderbird/bug670935.eml", "Netscape News", 1, ""},
    {"usenet/comp.sources.unix/volume1/rn/patch33", "Netscape News", 1, ""},
    {"usenet/comp.sources.unix/volume3/rfs/patches1", "Netscape News", 1, ""},
};

TEST(MboxCorpus, MessageCountsOfRealFiles) {
  if (!std::filesystem::exists(Corpus("SOURCES.md"))) GTEST_SKIP() << "no corpora at " << CorporaRoot();
  for (const auto& c : kCounts) {
    MemoryReaderContext ctx;
    SetUpMboxContext(ctx, c.format);
    RunMboxReader(ctx, Corpus(c.path));
    EXPECT_EQ(ctx.read + ctx.skipped, c.messages) << c.path << " as " << c.format << " " << c.note;
    EXPECT_TRUE(ctx.channel.shown.empty()) << c.path;
    for (const auto& m : ctx.messages) EXPECT_LE(m.text.size(), 64'000u) << c.path;
  }
}

TEST(MboxCorpus, ArticlesOfARealSpoolKeepTheirFields) {
  if (!std::filesystem::exists(Corpus("SOURCES.md"))) GTEST_SKIP();
  MemoryReaderContext ctx;
  SetUpMboxContext(ctx, "Netscape News");
  RunMboxReader(ctx, Corpus("usenet/comp.sources.unix/volume1/rn/patch33"));
  ASSERT_EQ(ctx.messages.size(), 1u);
  const auto& r = ctx.messages[0].record;
  EXPECT_EQ(r.forDescription.view(), "net.news.b");
  EXPECT_EQ(r.heading.view(), "rn 4.3 patch #33");
  EXPECT_EQ(r.sCisAdress.view(), "lwall@sdcrdcf.uucp");
  EXPECT_EQ(r.sName.view(), "Larry Wall");
  EXPECT_EQ(ctx.tempIdOf(r.msgNumber), "<3397@sdcrdcf.UUCP>");
  EXPECT_TRUE(ctx.messages[0].text.starts_with("System: rn version 4.3\r\n"))
      << ctx.messages[0].text.substr(0, 80);
}

TEST(MboxCorpus, EveryReaderOverEveryFile) {
  if (!std::filesystem::exists(Corpus("SOURCES.md"))) GTEST_SKIP();
  std::size_t files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CorporaRoot())) {
    if (!entry.is_regular_file()) continue;
    ++files;
    for (const std::string_view format : readers::mbox::kMboxFormats) {
      MemoryReaderContext ctx;
      SetUpMboxContext(ctx, format);
      ctx.keepMessages = false;
      ctx.importOptions.recordsPerStep = 50;
      RunMboxReader(ctx, entry.path().string());
      EXPECT_TRUE(ctx.channel.shown.empty()) << entry.path();
    }
  }
  EXPECT_GT(files, 100u);
}

}  // namespace
}  // namespace vn::test
