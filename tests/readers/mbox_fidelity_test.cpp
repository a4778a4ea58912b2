// Shapes of real mail that readers once garbled, split, dropped or misfiled,
// run through every mbox-family reader that can meet them. Each shape is one
// small message (tests/data/readers/fidelity); the test wraps it the way
// each format stores a message (its separator line, a news header for the
// news-only readers) and checks what the reader makes of it.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "mbox_support.h"
#include "base/date_serial.h"
#include "support/temp_dir.h"

namespace vn::test {
namespace {

using readers::MemoryReaderContext;
using Message = MemoryReaderContext::Message;

struct Format {
  const char* name;
  std::string separator;  // line written before each message ("" none)
  bool newsOnly;          // the reader takes newsgroup articles only
};

const Format kFormats[] = {
    {"Generic Mail Type 2", "From carl@example.net Mon Mar 16 10:00:00 1998", false},
    {"Winvn", "From news!carl Mon Mar 16 10:00:00 1998", true},
    {"Unix News", "From carl@example.net Mon Mar 16 10:00:00 1998", false},
    {"Netscape Mail", "From - Mon Mar 16 10:00:00 1998", false},
    {"IE Mail", std::string("\x7F\x00\x7F\x01\x00", 5), false},
    {"Eudora", "From ???@??? Mon Mar 16 10:00:00 1998", false},
    {"Generic Mail Type 1", "", false},
    {"Netscape News", "", true},
    {"Gravity", "", true},
};

std::string ReadFixture(const std::string& name) {
  std::ifstream in(std::string(VN_TEST_DATA) + "/readers/fidelity/" + name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The file the format's program would write for this one message.
std::string Wrap(const Format& f, std::string message) {
  const std::string eol = message.find('\n') == std::string::npos ? "\r" : "\n";
  if (f.newsOnly) message = "Newsgroups: alt.test" + eol + message;
  return f.separator.empty() ? message : f.separator + eol + message + eol;
}

struct Shape {
  const char* file;
  bool mailOnly;  // the shape is about mail (the owner's side)
  std::function<void(const Message&, const MemoryReaderContext&, const Format&)> check;
};

bool Has(const std::string& text, std::string_view part) {
  return text.find(part) != std::string::npos;
}

const Shape kShapes[] = {
    {"base64-utf8-body.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       EXPECT_EQ(m.text, "Caf\xE9 au lait, twice.\r\nSecond line.\r\n");
     }},
    {"folded-headers.eml", false,
     [](const Message& m, const MemoryReaderContext& c, const Format& f) {
       EXPECT_EQ(m.record.heading.view(), "[list] folded subject continues");
       EXPECT_EQ(m.record.sCisAdress.view(), "long@example.net");
       EXPECT_EQ(m.record.sName.view(), "Long Name");
       EXPECT_EQ(m.text, "The text part.\r\n");
       if (f.newsOnly) {
         EXPECT_EQ(c.tempIdOf(m.record.refNumber), "<parent@example.net>");
       }
     }},
    {"equals-at-line-end.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       EXPECT_EQ(m.record.heading.view(), "Header ends in =");
       EXPECT_EQ(m.record.sCisAdress.view(), "carl@example.net");
       EXPECT_EQ(m.text, "Caf\xE9 soft break.\r\n");
     }},
    {"separator-like-body.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       for (const char* line : {"Forwarded below.", ">From - Mon Mar 16", "> From: Someone",
                                "From what I read, do this:\r\nthis:\r\n", "Last line of the text."})
         EXPECT_TRUE(Has(m.text, line)) << line;
     }},
    {"no-sender.eml", true,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       EXPECT_EQ(m.record.mailType, 1);  // received
       EXPECT_EQ(m.record.sName.view(), "Unknown");
       EXPECT_EQ(m.record.rCisAdress.view(), "me@example.com");
     }},
    {"mac-line-ends.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       EXPECT_EQ(m.record.heading.view(), "Mac line ends");
       EXPECT_EQ(m.record.date, dateSerial(16, 3, 1998));
       EXPECT_TRUE(m.text.starts_with("First line.\r\nSecond line.\r\n")) << m.text;
     }},
    {"encoded-words.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       // Decoded before the reply prefix is taken off; Chinese and Cyrillic
       // letters become visible replacements.
       EXPECT_EQ(m.record.heading.view(), "caf\xE9??");
       EXPECT_EQ(m.record.sName.view(), "??????");
       EXPECT_EQ(m.record.sCisAdress.view(), "ivan@example.ru");
     }},
    {"html-only.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       EXPECT_TRUE(m.text.starts_with("Hello,\r\n\r\nFirst paragraph of the mail.")) << m.text;
     }},
    {"pgp-signed.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       EXPECT_EQ(m.text, "The signed text \x80 5.\r\n");
     }},
    {"windows-1256-subject.eml", false,
     [](const Message& m, const MemoryReaderContext&, const Format&) {
       EXPECT_EQ(m.record.heading.view(), "????");
       EXPECT_EQ(m.record.date, dateSerial(16, 3, 1998));
       EXPECT_EQ(m.record.sCisAdress.view(), "ali@example.net");
     }},
};

TEST(ImportFidelity, EveryReaderReadsEveryShape) {
  TempDir dir;
  for (const Format& f : kFormats) {
    for (const Shape& s : kShapes) {
      if (s.mailOnly && f.newsOnly) continue;
      SCOPED_TRACE(std::string(f.name) + " / " + s.file);
      const std::string path = dir / "box";
      writeFile(path, Wrap(f, ReadFixture(s.file)));
      MemoryReaderContext c;
      SetUpMboxContext(c, f.name);
      RunMboxReader(c, path);
      // One message in, one message out: no split, nothing dropped.
      EXPECT_EQ(c.skipped, 0u);
      EXPECT_EQ(c.messages.size(), 1u);
      if (c.messages.size() == 1) s.check(c.messages[0], c, f);
    }
  }
}

TEST(ImportFidelity, AFileWithoutMessagesIsNamedOnce) {
  TempDir dir;
  for (const Format& f : kFormats) {
    SCOPED_TRACE(f.name);
    const std::string path = dir / "script.sh";
    writeFile(path, ReadFixture("not-a-mail-file.txt"));
    MemoryReaderContext c;
    SetUpMboxContext(c, f.name);
    RunMboxReader(c, path);
    EXPECT_TRUE(c.messages.empty());
    ASSERT_EQ(c.malformed.size(), 1u);
    EXPECT_EQ(c.malformed[0].offset, 0u);
    EXPECT_EQ(c.malformed[0].reason, "not a mail file");
    EXPECT_EQ(c.skipped, 1u);
    EXPECT_EQ(c.findTarget("junk text fragment"), nullptr);  // no newsgroup made of a fragment
  }
}

TEST(ImportFidelity, AnArticleWithoutANewsgroupIsMalformedAtItsOffset) {
  TempDir dir;
  const std::string path = dir / "spool";
  // A real article, then a fragment that begins like a header but names no
  // newsgroup (a script line "Date: ..." in a shar file).
  writeFile(path, std::string("Newsgroups: alt.test\nFrom: a@b.c\nSubject: one\nLines: 1\n\nbody\n") +
                      "Date: `date`\necho done\n");
  MemoryReaderContext c;
  SetUpMboxContext(c, "Netscape News");
  RunMboxReader(c, path);
  ASSERT_EQ(c.messages.size(), 1u);
  ASSERT_EQ(c.malformed.size(), 1u);
  EXPECT_EQ(c.malformed[0].reason, "no Newsgroups header");
  EXPECT_EQ(c.malformed[0].offset, 61u);  // where "Date:" begins
}

}  // namespace
}  // namespace vn::test
