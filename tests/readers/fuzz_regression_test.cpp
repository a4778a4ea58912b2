// Replays the kept fuzz inputs (tests/data/readers/fuzz/) through every
// decoder entry point: each must finish and keep its size limits.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fake_context.h"
#include "readers/decode/body_assembly.h"
#include "readers/decode/cis_address.h"
#include "readers/decode/encoded_word.h"
#include "readers/decode/enriched_text.h"
#include "readers/decode/header_date.h"
#include "readers/decode/html_text.h"
#include "readers/decode/internet_header.h"
#include "readers/decode/mail_header_scan.h"

namespace vn::readers {
namespace {

namespace fs = std::filesystem;
using namespace vn::readers::testing;

TEST(FuzzRegressionTest, KeptInputsDecodeWithinLimits) {
  const fs::path dir = fs::path(VN_TEST_DATA) / "readers" / "fuzz";
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) {
    SCOPED_TRACE(e.path().filename().string());
    std::ifstream in(e.path(), std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), {}};
    ++files;

    OwnerIdentity owner = TestOwner();
    FakeTargets targets;
    FakeCounter counter;
    FakeTempIds tempIds;
    MessageLines lines;
    for (bool news : {false, true}) {
      for (const char* format : {"Generic Mail Type 2", "AOL", "Pegasus", "Outlook Express 5 Mail"}) {
        lines.clear();
        lines.addText(text);
        HeaderServices s{format, owner, targets, counter, tempIds};
        const HeaderResult r = ParseInternetHeader(lines, 0, news, s);
        ASSERT_LE(r.firstBodyLine, lines.size());
        EXPECT_LE(AssembleBody(r.bodyKind, lines, r.firstBodyLine, lines.size(), format).size(),
                  kMaxBodyText);
        lines.clear();
        lines.addText(text);
        const MailHeaderResult m = ScanMailHeader(lines, 0, format, owner);
        ASSERT_LE(m.firstBodyLine, lines.size());
        std::size_t index = 0;
        ScanMimeHeader(lines, lines.size(), index);
        ASSERT_LE(index, lines.size());
      }
    }
    for (auto f : tempIds.rows) EXPECT_LE(f.first.size(), 60u);

    std::string html = text, aol = text, enriched = text;
    HtmlToText(html);
    AolHtmlToText(aol);
    EnrichedToText(enriched);
    EXPECT_LE(html.size(), kMaxBodyText);
    EXPECT_LE(aol.size(), kMaxBodyText);
    EXPECT_LE(enriched.size(), text.size());

    lines.clear();
    lines.addText(text);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const std::string_view l = lines.text(i);
      EXPECT_LE(DecodeEncodedWord(l, 60).size(), 60u);
      FindCISAdress(CisKind::Forum, l);
      FindCISAdress(CisKind::Mail, l);
      SplitCisMailField(l);
      ParseName(l);
      ParseHeaderDate(l);
      ParseMailDate(l, "Pegasus");
    }
  }
  EXPECT_GE(files, 6);
}

}  // namespace
}  // namespace vn::readers
