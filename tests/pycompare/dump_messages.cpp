// Prints what an mbox-family reader makes of a file, one message a line, as
// tab-separated UTF-8 fields: subject, sender address, sender name, date
// (yyyy-mm-dd, empty when none), the first 200 characters of the text (line
// breaks as blanks). compare_with_python.py checks these lines against what
// Python's email package decodes from the same file.
//
// usage: vn_dump_messages FORMAT FILE

#include <cstdio>
#include <string>
#include <string_view>

#include "readers/decode/charset.h"
#include "readers/mbox/mbox_readers.h"
#include "support/memory_context.h"
#include "base/date_serial.h"

namespace {

// Windows-1252 bytes as UTF-8; tabs and line breaks become blanks.
std::string Utf8(std::string_view s) {
  std::string out;
  for (const char ch : s) {
    const auto c = static_cast<unsigned char>(ch);
    char32_t u = c;
    if (c == '\t' || c == '\r' || c == '\n') u = ' ';
    if (c >= 0x80 && c < 0xA0) u = vn::readers::kWindows1252High[c - 0x80] ? vn::readers::kWindows1252High[c - 0x80] : '?';
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: vn_dump_messages FORMAT FILE\n", stderr);
    return 2;
  }
  vn::readers::MemoryReaderContext c;
  c.importOptions.formatName = argv[1];
  c.importOptions.importMail = c.importOptions.importForum = c.importOptions.importNewsgroup = true;
  c.ownerIdentity.mainAddress = "owner@invalid";
  c.ownerIdentity.name = "Owner";
  c.addTarget("Owner", vn::DatabaseKind::Mail);
  auto reader = vn::readers::mbox::MakeMboxReader(argv[1]);
  if (!reader) {
    std::fprintf(stderr, "unknown format %s\n", argv[1]);
    return 2;
  }
  vn::readers::RunToEnd(*reader, c, argv[2]);
  for (const auto& m : c.messages) {
    const auto& r = m.record;
    std::string date;
    if (r.date > 0) {
      const vn::CivilDate d = vn::civilDate(r.date);
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
      date = buf;
    }
    // The received side of a mail is the owner: the sender fields tell who wrote it.
    std::printf("%s\t%s\t%s\t%s\t%s\n", Utf8(r.heading.view()).c_str(), Utf8(r.sCisAdress.view()).c_str(),
                Utf8(r.sName.view()).c_str(), date.c_str(),
                Utf8(std::string_view(m.text).substr(0, 200)).c_str());
  }
  std::printf("#found\t%u\t%u\n", c.read, c.skipped);
  return 0;
}
