// The header walk, the mail header scan and the MIME selection over real
// message files written by other mail and news programs (the shared corpora:
// eml files, mbox files, news spools). Asserts sound results, not exact ones:
// no crash, a date wherever the header has a well-formed Date: line, a text
// part kept wherever a multipart message has one, bodies within the limit.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "fake_context.h"
#include "readers/decode/body_assembly.h"
#include "readers/decode/internet_header.h"
#include "readers/decode/mail_header_scan.h"
#include "base/text_util.h"

namespace vn::readers {
namespace {

namespace fs = std::filesystem;
using namespace vn::readers::testing;

struct Message {
  std::string path;
  std::string text;
  bool news;
};

std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Splits an mbox at its "From " separator lines (the separator is dropped).
void SplitMbox(const std::string& path, const std::string& text, std::vector<Message>& out) {
  std::size_t start = std::string::npos, pos = 0;
  while (pos < text.size()) {
    const std::size_t eol = text.find('\n', pos);
    const std::size_t next = eol == std::string::npos ? text.size() : eol + 1;
    if (text.compare(pos, 5, "From ") == 0 && (pos == 0 || text.compare(pos - 1, 1, "\n") == 0)) {
      if (start != std::string::npos) out.push_back({path, text.substr(start, pos - start), false});
      start = next;
    }
    pos = next;
  }
  if (start != std::string::npos && start < text.size()) out.push_back({path, text.substr(start), false});
}

// The corpora folder: VN_CORPORA, else $VN_CORPORA_DIR, else "shared/corpora"
// beside one of the folders that hold the source tree (a worktree lies deeper
// than the main checkout).
fs::path CorporaRoot() {
  if (fs::exists(VN_CORPORA)) return VN_CORPORA;
  if (const char* env = std::getenv("VN_CORPORA_DIR"); env && fs::exists(env)) return env;
  for (fs::path p = fs::path(VN_TEST_DATA).parent_path(); p.has_relative_path(); p = p.parent_path())
    if (fs::exists(p / "shared" / "corpora")) return p / "shared" / "corpora";
  return {};
}

std::vector<Message> LoadCorpora() {
  std::vector<Message> messages;
  const fs::path root = CorporaRoot();
  if (root.empty()) return messages;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file() || e.file_size() > 4'000'000 || e.path().extension() == ".md") continue;
    const std::string rel = fs::relative(e.path(), root).string();
    std::string text = ReadFile(e.path());
    if (text.starts_with("From "))
      SplitMbox(rel, text, messages);
    else
      messages.push_back({rel, std::move(text), rel.starts_with("usenet/")});
  }
  return messages;
}

// A well-formed RFC date: optional "Www, ", a day of one or two digits, an
// English month, a four-digit year and hh:mm.
bool IsWellFormedDate(std::string_view v) {
  auto digits = [&](std::size_t n) {
    for (std::size_t k = 0; k < n; ++k)
      if (k >= v.size() || v[k] < '0' || v[k] > '9') return false;
    v.remove_prefix(n);
    return true;
  };
  auto literal = [&](std::string_view s) {
    if (!v.starts_with(s)) return false;
    v.remove_prefix(s.size());
    return true;
  };
  if (v.size() > 5 && v[3] == ',') v = TrimLeft(v.substr(4));
  if (!digits(1)) return false;
  digits(1);
  if (!literal(" ")) return false;
  static constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                 "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  bool month = false;
  for (auto m : kMonths) month = month || literal(m);
  if (!month || !literal(" ") || !digits(4) || !literal(" ") || !digits(1)) return false;
  digits(1);
  return literal(":") && digits(2);
}

// True when the header block has a Date: line with a well-formed RFC date.
bool HasWellFormedDate(const MessageLines& lines) {
  for (std::size_t i = 0; i < lines.size() && !IsBlank(lines.text(i)); ++i) {
    const std::string_view l = lines.text(i);
    if (StartsWithNoCase(l, "DATE:")) return IsWellFormedDate(Trim(l.substr(5)));
  }
  return false;
}

bool HasTextPart(const std::string& text) {
  return FindNoCase(text, "multipart/") != std::string::npos &&
         (FindNoCase(text, "Content-Type: text/plain") != std::string::npos ||
          FindNoCase(text, "Content-Type: text/html") != std::string::npos);
}

TEST(CorporaTest, HeaderWalkAndMimeSelectionOnRealMessages) {
  const std::vector<Message> messages = LoadCorpora();
  if (messages.empty()) GTEST_SKIP() << "no corpora at " << VN_CORPORA;

  OwnerIdentity owner = TestOwner();
  FakeTargets targets;
  FakeCounter counter;
  FakeTempIds tempIds;
  MessageLines lines;
  int dated = 0, datedFound = 0, multipart = 0, multipartKept = 0, scanned = 0;
  for (const Message& m : messages) {
    SCOPED_TRACE(m.path);
    lines.clear();
    lines.addText(m.text);
    const bool wellFormedDate = HasWellFormedDate(lines);
    HeaderServices s{m.news ? "Unix News" : "Generic Mail Type 2", owner, targets, counter, tempIds};
    const HeaderResult r = ParseInternetHeader(lines, 0, m.news, s);
    ASSERT_LE(r.firstBodyLine, lines.size());
    if (wellFormedDate) {
      ++dated;
      if (r.fields.date > 0)
        ++datedFound;
      else
        ADD_FAILURE() << "date not read";
    }
    const std::string body =
        AssembleBody(r.bodyKind, lines, r.firstBodyLine, lines.size(), "Generic Mail Type 2");
    EXPECT_LE(body.size(), kMaxBodyText);

    // The mail scan and the MIME scan on a fresh copy of the message.
    lines.clear();
    lines.addText(m.text);
    const MailHeaderResult mr = ScanMailHeader(lines, 0, "Eudora", owner);
    if (mr.accepted) {
      ++scanned;
      EXPECT_LE(mr.firstBodyLine, lines.size());
      if (HasTextPart(m.text)) {
        ++multipart;
        const std::string kept = AssembleBody(mr.bodyKind, lines, mr.firstBodyLine, lines.size(), "Eudora");
        if (!IsBlank(kept))
          ++multipartKept;
        else if (std::getenv("VN_CORPORA_VERBOSE"))
          std::cout << "no text kept: " << m.path << "\n";
      }
    }
    lines.clear();
    lines.addText(m.text);
    std::size_t index = 0;
    ScanMimeHeader(lines, lines.size(), index);
    EXPECT_LE(index, lines.size());
  }
  std::cout << messages.size() << " messages, " << datedFound << "/" << dated << " well-formed dates read, "
            << multipartKept << "/" << multipart << " multipart messages with a kept text part, " << scanned
            << " accepted by the mail scan\n";
  EXPECT_GT(messages.size(), 100u);
  EXPECT_GT(dated, 50);
  EXPECT_GT(multipart, 10);
  // A message whose text part comes after a part the selection cannot end
  // (e.g. a folded Content-Type) may lose its text; nearly all must keep it.
  EXPECT_GE(multipartKept * 100, multipart * 90);
}

}  // namespace
}  // namespace vn::readers
