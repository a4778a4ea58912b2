// Benchmark of the mbox-family readers.
//
//   bench_mbox gen FILE [MESSAGES]   writes a deterministic Unix mailbox
//   bench_mbox read FILE [FORMAT]    reads it through the reader ("Unix News")
//   bench_mbox [MESSAGES]            both, with a temporary file (default 100,000)
//
// The mailbox is realistic: threads that answer earlier messages through
// References, a share of news articles with Newsgroups headers, mail to and
// from the owner, multipart/alternative bodies, quoted-printable text, a few
// base64 attachments, and bodies from a few hundred bytes to 60 KB. The
// reader runs with the in-memory context (records are counted, not kept);
// the figures are messages/s, MB/s and the peak resident memory.

#include <unistd.h>

#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "bench_random.h"
#include "process_usage.h"
#include "readers/mbox/mbox_readers.h"
#include "support/memory_context.h"

namespace {

using vn::bench::Random;

// The accented words force quoted-printable escapes of multi-byte UTF-8.
constexpr std::string_view kWords[] = {
    "the",    "archive", "message", "thread", "reply",  "import", "news",    "server", "kernel",  "driver",
    "patch",  "version", "build",   "test",   "works",  "fails",  "because", "with",   "without", "from",
    "into",   "about",   "Grüße",   "café",   "naïve",  "über",   "schön",   "déjà",   "vu",      "and",
    "or",     "not",     "but",     "we",     "they",   "it",     "release", "notes",  "bug",     "fix",
    "memory", "disk",    "network", "mail",   "folder", "index",  "search"};
constexpr std::string_view kNames[] = {"Anna Berg", "Bob Ek",     "Carl Dahl", "Dora Fisk",
                                       "Erik Gran", "Frida Holm", "Gustav Is", "Hanna Jung"};
constexpr std::string_view kGroups[] = {"comp.lang.c",         "comp.os.linux.misc", "alt.test",
                                        "rec.crafts.textiles", "de.comp.os.unix",    "sci.physics"};
constexpr std::string_view kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr std::string_view kDays[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

std::string Address(std::size_t person) {
  std::string a(kNames[person % std::size(kNames)]);
  for (char& c : a) c = c == ' ' ? '.' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return a + "@example.org";
}

// Body text of about `bytes` bytes in lines of at most 72 characters.
std::string Text(Random& r, std::size_t bytes) {
  std::string text, line;
  while (text.size() < bytes) {
    std::string_view w = kWords[r.below(std::size(kWords))];
    // A word that would push the line past 72 characters ends it first.
    if (line.size() + w.size() + 1 > 72) {
      // In an mbox, a body line starting with "From " would read as a message separator, so it
      // gets a ">" prefix.
      if (line.starts_with("From ")) line.insert(0, ">");  // mboxrd quoting of body From lines
      text += line + "\n";
      line.clear();
      if (r.chance(8)) text += "\n";
      // Starting a line with "From" makes the next word form "From word", which exercises the
      // quoting.
      if (r.chance(3)) line = "From";
    }
    if (!line.empty()) line += ' ';
    line += w;
  }
  return text + line + "\n";
}

// Quoted-printable encoding of UTF-8 text, lines cut at 76 with soft breaks.
std::string QuotedPrintable(std::string_view text) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  std::size_t col = 0;
  for (unsigned char c : text) {
    if (c == '\n') {
      out += '\n';
      col = 0;
      continue;
    }
    std::string piece;
    // '=' and bytes of 0x80 and up become =XX. For example, 'ü' (C3 BC) becomes "=C3=BC".
    if (c == '=' || c >= 0x80) {
      piece = {'=', hex[c >> 4], hex[c & 15]};
    } else {
      piece = std::string(1, static_cast<char>(c));
    }
    // The soft break comes before an escape, never inside it, so no line exceeds 75 characters
    // plus its "=".
    if (col + piece.size() > 75) {
      out += "=\n";
      col = 0;
    }
    out += piece;
    col += piece.size();
  }
  return out;
}

std::string Base64(Random& r, std::size_t bytes) {
  static const char* alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  // Random characters, not an encoding of real data: 4/3 of the size, with a newline after every
  // 76. For example, 3,000 bytes give 4,000 characters in 53 lines.
  for (std::size_t i = 0; i < bytes * 4 / 3; ++i) {
    out += alphabet[r.below(64)];
    if (i % 76 == 75) out += '\n';
  }
  return out + "\n";
}

// Body length: log-uniform from 300 bytes to 60 KB.
std::size_t BodyLength(Random& r) {
  const double u = static_cast<double>(r.below(1'000'000)) / 1e6;
  // The length is 300 × 200^u with u in [0, 1), so it runs from 300 up to just under 60,000. u =
  // 0.5 gives about 4,243.
  return static_cast<std::size_t>(300.0 * std::pow(200.0, u));
}

bool Generate(const std::string& path, uint32_t messages) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  // A fixed seed makes the mailbox the same on every run.
  Random r(20'260'101);
  std::string m;
  for (uint32_t n = 0; n < messages; ++n) {
    // Values 0 to 7 pick a listed name, and 8 picks the owner.
    const std::size_t sender = r.below(std::size(kNames) + 1);  // the last one is the owner
    const bool owner = sender == std::size(kNames);
    const std::string from = owner ? "me@example.com" : Address(sender);
    const std::string fromName = owner ? "Me Myself" : std::string(kNames[sender]);
    // Only messages from others are news articles.
    const bool news = !owner && r.chance(40);
    const uint32_t day = 1 + r.below(28), month = r.below(12), year = 1996 + r.below(8);
    char date[80];
    std::snprintf(date, sizeof date, "%s, %u %s %u %02u:%02u:%02u +0100", kDays[r.below(7)].data(), day,
                  kMonths[month].data(), year, r.below(24), r.below(60), r.below(60));

    m.clear();
    // The separator line reuses the message's day, month and year (1996 to 2003) with a fixed
    // time.
    m += "From " + from + " " + std::string(kDays[r.below(7)]) + " " + std::string(kMonths[month]) + " " +
         std::to_string(day) + " 12:00:00 " + std::to_string(year) + "\n";
    m += "Return-Path: <" + from + ">\n";
    // A folded Received header, continued with a tab.
    m += "Received: from mail.example.org (mail.example.org [192.0.2.7])\n\tby mx.example.com; " +
         std::string(date) + "\n";
    m += "From: " + fromName + " <" + from + ">\n";
    if (news) {
      m += "Newsgroups: " + std::string(kGroups[r.below(std::size(kGroups))]);
      // Sometimes a second group is added, making a crosspost.
      if (r.chance(20)) m += "," + std::string(kGroups[r.below(std::size(kGroups))]);
      m += "\n";
    } else {
      m +=
          "To: " + (owner ? Address(r.below(std::size(kNames))) : std::string("Me Myself <me@example.com>")) +
          "\n";
    }
    // Subjects repeat every 5,000 messages, and some carry "Re: ".
    m += "Subject: " + std::string(n > 0 && r.chance(45) ? "Re: " : "") + "About the " +
         std::string(kWords[r.below(std::size(kWords))]) + " " + std::to_string(n % 5'000) + "\n";
    m += "Date: " + std::string(date) + "\n";
    m += "Message-ID: <" + std::to_string(n) + ".gen@example.org>\n";
    if (n > 0 && r.chance(45)) {
      m += "References:";
      const uint32_t depth = 1 + r.below(5);
      for (uint32_t d = 0; d < depth && d < n; ++d)
        m += " <" + std::to_string(n - 1 - r.below(n - d)) + ".gen@example.org>";
      m += "\n";
    }
    m += "MIME-Version: 1.0\n";
    const std::string text = Text(r, BodyLength(r));
    const uint32_t kind = r.below(100);
    // Out of 100: 30 multipart/alternative, 3 multipart/mixed with an attachment, 22
    // quoted-printable plain text and 45 plain 8-bit text.
    if (kind < 30) {
      m += "Content-Type: multipart/alternative; boundary=\"alt-" + std::to_string(n) + "\"\n\n";
      m += "This is a multi-part message in MIME format.\n--alt-" + std::to_string(n) + "\n";
      m += "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n";
      m += QuotedPrintable(text);
      m += "--alt-" + std::to_string(n) + "\nContent-Type: text/html; charset=utf-8\n\n<html><body><p>";
      // The HTML part carries the raw text unescaped.
      m += text + "</p></body></html>\n--alt-" + std::to_string(n) + "--\n";
    } else if (kind < 33) {
      m += "Content-Type: multipart/mixed; boundary=\"mix-" + std::to_string(n) + "\"\n\n";
      m += "--mix-" + std::to_string(n) + "\nContent-Type: text/plain; charset=utf-8\n\n" + text;
      m += "--mix-" + std::to_string(n) + "\nContent-Type: application/octet-stream; name=\"data.bin\"\n";
      // The attachment holds 2,000 to 31,999 bytes before encoding.
      m += "Content-Transfer-Encoding: base64\n\n" + Base64(r, 2'000 + r.below(30'000));
      m += "--mix-" + std::to_string(n) + "--\n";
    } else if (kind < 55) {
      m += "Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: quoted-printable\n\n";
      m += QuotedPrintable(text);
    } else {
      m += "Content-Type: text/plain; charset=utf-8\n\n" + text;
    }
    // A blank line ends each message before the next separator.
    m += "\n";
    // A short write counts as failure, and the file is closed before returning.
    if (std::fwrite(m.data(), 1, m.size(), f) != m.size()) {
      std::fclose(f);
      return false;
    }
  }
  // fclose also reports errors from flushing buffered data.
  return std::fclose(f) == 0;
}

int Read(const std::string& path, std::string_view format) {
  using namespace vn::readers;
  MemoryReaderContext c;
  c.keepMessages = false;
  c.importOptions.formatName = format;
  // Mail, news and forum are all enabled, so the news articles are read instead of skipped.
  c.importOptions.importMail = c.importOptions.importNewsgroup = c.importOptions.importForum = true;
  c.importOptions.recordsPerStep = 50;
  c.ownerIdentity.mainAddress = "me@example.com";
  c.ownerIdentity.name = "Me Myself";
  c.addTarget("Me Myself", vn::DatabaseKind::Mail);
  // An unknown format name yields no reader, and Read returns 2.
  auto reader = mbox::MakeMboxReader(format);
  if (!reader) {
    std::fprintf(stderr, "no mbox reader for \"%.*s\"\n", static_cast<int>(format.size()), format.data());
    return 2;
  }
  // The peak before reading shows what generation already cost when both run in one process.
  const long before = vn::bench::peakKilobytes();
  const auto t0 = std::chrono::steady_clock::now();
  const double cpu0 = vn::bench::cpuSeconds();
  const std::size_t calls = RunToEnd(*reader, c, path);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = vn::bench::cpuSeconds() - cpu0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const double mb = static_cast<double>(std::ftell(f)) / 1e6;
  std::fclose(f);
  // Every message the reader found is either read or skipped. The rates count both.
  const uint32_t found = c.read + c.skipped;
  std::printf(
      "%-22.*s %u messages (%u read, %u skipped), %zu calls, %.1f MB in, %.1f MB text out\n"
      "  wall %.2f s: %.0f messages/s, %.1f MB/s; CPU %.2f s: %.0f messages/s, %.1f MB/s; "
      "peak RSS %ld KB (%ld KB before reading)\n",
      static_cast<int>(format.size()), format.data(), found, c.read, c.skipped, calls, mb, c.textBytes / 1e6,
      s, found / s, mb / s, cpu, found / cpu, mb / cpu, vn::bench::peakKilobytes(), before);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "gen" && argc > 2) {
    const uint32_t n = argc > 3 ? static_cast<uint32_t>(std::atol(argv[3])) : 100'000;
    const auto t0 = std::chrono::steady_clock::now();
    if (!Generate(argv[2], n)) return 1;
    std::printf("wrote %u messages to %s in %.1f s\n", n, argv[2],
                std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    return 0;
  }
  // "Unix News" is the default format for a read of an existing file.
  if (mode == "read" && argc > 2) return Read(argv[2], argc > 3 ? argv[3] : "Unix News");
  const uint32_t n = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 100'000;
  char dir[] = "/tmp/bench_mbox_XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  const std::string path = std::string(dir) + "/generated.mbox";
  if (!Generate(path, n)) return 1;
  // Both readers go over the same file. A nonzero result from either makes the exit code nonzero.
  int rc = Read(path, "Unix News");
  rc |= Read(path, "Generic Mail Type 2");
  std::remove(path.c_str());
  ::rmdir(dir);
  return rc;
}
