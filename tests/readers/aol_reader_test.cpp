// The reader of AOL and CompuServe 2000 filing cabinets on files built byte
// by byte from the record and block layouts.

#include "readers/binary/aol_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "binary_store_writers.h"
#include "mbox_support.h"
#include "readers/binary/binary_readers.h"
#include "base/date_serial.h"
#include "support/temp_dir.h"

namespace vn::test {
namespace {

using readers::MemoryReaderContext;
using namespace binstore;

MemoryReaderContext ReadCabinet(const std::string& bytes, std::string_view format = "AOL") {
  MemoryReaderContext c;
  SetUpMboxContext(c, format);
  TempDir dir;
  writeFile(dir / "cabinet", bytes);
  auto reader = readers::binary::MakeBinaryReader(format);
  EXPECT_NE(reader, nullptr);
  if (reader) readers::RunToEnd(*reader, c, dir / "cabinet");
  return c;
}

// 3 February 2004 10:20:30 as seconds since 1 January 1980.
constexpr uint32_t kSeconds = 8'799u * 86'400u + 10u * 3600u + 20u * 60u + 30u;

AolFields Fields(std::string_view subject) {
  AolFields f;
  f.str(6, "AnnSmith").str(7, "me@example.com").str(10, subject).num(24, 7, kSeconds);
  return f;
}

TEST(AolReader, CompressedBodyWithLineBreaks) {
  const std::string file =
      AolFileHeader() +
      AolRecord(Fields("Compressed"),
                {AolBlock(256, Deflate("<HTML><FONT SIZE=2>Hello<BR>\nWorld &lt;3&gt;</FONT></HTML>"))});
  for (const std::string_view format : {"AOL", "CompuServe 2000"}) {
    const auto c = ReadCabinet(file, format);
    ASSERT_EQ(c.messages.size(), 1u) << format;
    const auto& m = c.messages[0];
    EXPECT_EQ(m.record.heading.view(), "Compressed");
    EXPECT_EQ(m.record.sCisAdress.view(), "annsmith");  // a screen name
    EXPECT_EQ(m.record.date, dateSerial(3, 2, 2004));
    EXPECT_EQ(m.record.time, timeSerial(10, 20, 30));
    EXPECT_EQ(m.record.mailType, 1);
    EXPECT_EQ(m.text, "Hello\r\nWorld <3>") << format;
  }
}

TEST(AolReader, BlockKinds) {
  struct Case {
    const char* name;
    std::vector<std::string> blocks;
    std::string text;
  };
  const std::string corrupt = Deflate("Some text that was stored").substr(0, 6) + "\xFF\xFF\xFF\xFF\xFF";
  const Case cases[] = {
      {"plain blocks joined",
       {AolBlock(0, "Plain "), AolBlock(0, "text=2C more=3D20here\r\nnext")},
       "Plain text, more here\r\nnext"},
      {"corrupted stream",
       {AolBlock(256, corrupt)},
       "WARNING! Compressed message text corrupted for this message!\r\n"},
      {"two streams", {AolBlock(256, Deflate("first")), AolBlock(256, Deflate("second"))}, "firstsecond"},
      {"stream split over blocks",
       {AolBlock(256, Deflate("one stream").substr(0, 5)), AolBlock(256, Deflate("one stream").substr(5))},
       "one stream"},
      {"quiet section",
       {AolBlock(257, ""), AolBlock(0, "hidden"), AolBlock(260, ""), AolBlock(0, "shown")},
       "shown"},
      {"skipped kinds", {AolBlock(1, "x"), AolBlock(0, "kept"), AolBlock(281, "y")}, "kept"},
      {"unknown kind ends the body",
       {AolBlock(0, "before"), AolBlock(999, "z"), AolBlock(0, "after")},
       "before"},
      {"too long",
       {AolBlock(0, std::string(64'001, 'x')), AolBlock(0, "after")},
       "Too long text (more than 64 kB)\r\nafter"},
  };
  for (const Case& k : cases) {
    const auto c = ReadCabinet(AolFileHeader() + AolRecord(Fields(k.name), k.blocks));
    ASSERT_EQ(c.messages.size(), 1u) << k.name;
    EXPECT_EQ(c.messages[0].text, k.text) << k.name;
  }
}

TEST(AolReader, ForwardedMailShowsTheEmbeddedHeader) {
  AolFields inner;
  inner.str(5, "01/02/03 08:09:10").str(6, "Carl").str(7, "Ann Smith").str(10, "Original");
  const auto c =
      ReadCabinet(AolFileHeader() +
                  AolRecord(Fields("Fwd: Original"), {AolBlock(0, "See below."), AolBlock(258, inner.bytes),
                                                      AolBlock(0, "The old text")}));
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_EQ(c.messages[0].text,
            "See below.\r\nDate: 01/02/03 08:09:10\r\nFrom: Carl\r\nTo: Ann Smith\r\nSubject: Original\r\n"
            "-------------------------\r\n\r\nThe old text");
}

TEST(AolReader, DateFromTheTextWhenTheTimeIsMissing) {
  struct Case {
    const char* text;
    uint8_t order;
    int32_t date;
    int32_t time;
  };
  const Case cases[] = {
      {"03/12/1999 10:20:30", 1, dateSerial(12, 3, 1999), timeSerial(10, 20, 30)},
      {"03/12/1999 10:20:30", 5, dateSerial(3, 12, 1999), timeSerial(10, 20, 30)},
      {"25.12.1998 07:00:00 PM", 1, dateSerial(25, 12, 1998), timeSerial(7, 0, 0)},
      {"12-25-1998", 5, dateSerial(25, 12, 1998), timeSerial(0, 0, 0)},
      {"1998/02/03", 9, 0, 0},  // the year part must stand last
      {"03/12/199", 1, 0, 0},
      {"", 1, 0, 0},
  };
  for (const Case& k : cases) {
    AolFields f;
    f.str(5, k.text).str(6, "Ann").str(7, "me@example.com").str(10, "Dated");
    MemoryReaderContext c;
    SetUpMboxContext(c, "AOL");
    c.importOptions.compactDateOrder = k.order;
    TempDir dir;
    writeFile(dir / "cabinet", AolFileHeader() + AolRecord(f, {AolBlock(0, "x")}));
    readers::binary::AolReader reader;
    readers::RunToEnd(reader, c, dir / "cabinet");
    ASSERT_EQ(c.messages.size(), 1u) << k.text;
    EXPECT_EQ(c.messages[0].record.date, k.date) << k.text;
    EXPECT_EQ(c.messages[0].record.time, k.time) << k.text;
  }
}

TEST(AolReader, RecordsThatAreNoMailOrAreDamaged) {
  AolFields unknownTag = Fields("Bad tag");
  unknownTag.num(99, 2, 1);
  const std::string good = AolRecord(Fields("Good"), {AolBlock(0, "ok")});
  struct Case {
    const char* name;
    std::string file;
    std::size_t read;
    uint32_t skipped;
  };
  const Case cases[] = {
      {"A is 117", AolFileHeader() + AolRecord(Fields("x"), {}, 117, 100) + good, 1, 0},
      {"B above A", AolFileHeader() + AolRecord(Fields("x"), {}, 100, 101) + good, 1, 0},
      {"unknown tag abandons the record", AolFileHeader() + AolRecord(unknownTag, {AolBlock(0, "y")}) + good,
       1, 1},
      {"record cut off by the end of the file", AolFileHeader() + good + good.substr(0, 30), 1, 1},
      {"no signature", "AOLVM101" + AolFileHeader().substr(8) + good, 0, 0},
      {"value at 16 not below the size", AolFileHeader(1'000'000) + good, 0, 0},
      {"block length past the end",
       AolFileHeader() + AolRecord(Fields("Cut"), {AolBlock(0, "short").substr(0, 30)}), 1, 0},
  };
  for (const Case& k : cases) {
    const auto c = ReadCabinet(k.file);
    EXPECT_EQ(c.messages.size(), k.read) << k.name;
    EXPECT_EQ(c.skipped, k.skipped) << k.name;
  }
}

}  // namespace
}  // namespace vn::test
