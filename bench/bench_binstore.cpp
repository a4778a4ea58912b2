// Benchmark of the binary mail-store readers: speed and peak memory on large
// generated folder files.
//
//   bench_binstore gen FORMAT FILE [MB]   writes a deterministic folder file of about MB megabytes
//   bench_binstore read FORMAT FILE       reads it through the reader, prints messages/s, MB/s, peak memory
//   bench_binstore [MB]                   both for every format, one temporary file at a time (default 500)
//
// FORMAT is dbx, pegasus, thebat or aol. The files hold mail of a few hundred
// bytes to 20 KB with, every 50th message, a base64 attachment of 300 KB (a
// DBX chain of some 600 blocks, a TheBat record of the same size). AOL
// records keep their bodies zlib-compressed. The generator writes message by
// message, so it holds no more than one message either. Run "read" in a
// process of its own to see the reader's peak memory alone.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "../tests/readers/binary_store_writers.h"
#include "bench_random.h"
#include "process_usage.h"
#include "readers/binary/binary_readers.h"
#include "support/memory_context.h"

namespace {

using namespace vn::test::binstore;

using vn::bench::Random;

constexpr std::string_view kWords[] = {"the",  "archive", "message", "folder", "reply", "import", "mail",
                                       "from", "about",   "memory",  "disk",   "index", "search", "garden"};

std::string Body(Random& r, std::size_t bytes) {
  std::string s;
  std::size_t col = 0;
  while (s.size() < bytes) {
    const std::string_view w = kWords[r.below(std::size(kWords))];
    s += w;
    col += w.size() + 1;
    if (col > 70) {
      s += "\r\n";
      col = 0;
    } else {
      s += ' ';
    }
  }
  return s + "\r\n";
}

std::string Message(Random& r, uint64_t n) {
  const bool out = r.below(4) == 0;
  std::string m = out ? "From: Me <me@example.com>\r\nTo: Partner " + std::to_string(n % 97) + " <p" +
                            std::to_string(n % 97) + "@example.org>\r\n"
                      : "From: Partner " + std::to_string(n % 97) + " <p" + std::to_string(n % 97) +
                            "@example.org>\r\nTo: me@example.com\r\n";
  m += "Date: " + std::to_string(1 + n % 28) + " Mar 2003 10:" + std::to_string(10 + n % 50) + ":00\r\n";
  m += "Subject: Topic " + std::to_string(n % 500) + "\r\n";
  if (n % 50 == 0) {
    m += "Content-Type: multipart/mixed; boundary=\"b1\"\r\n\r\n--b1\r\nContent-Type: text/plain\r\n\r\n";
    m += Body(r, 2000);
    m += "--b1\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n\r\n";
    for (int i = 0; i < 300'000 / 78; ++i) m += std::string(76, 'Q') + "\r\n";
    m += "--b1--\r\n";
  } else {
    m += "\r\n" + Body(r, 300 + r.below(20'000));
  }
  return m;
}

/// One message in the layout of `format`, to be written at file offset `at`.
std::string Encode(std::string_view format, const std::string& m, uint64_t at) {
  if (format == "dbx") {
    std::string chunk;
    const std::size_t blocks = (m.size() + 511) / 512;
    for (std::size_t k = 0; k < blocks; ++k) {
      const uint64_t self = at + k * 528;
      DbxBlock(chunk, k * 528, std::string_view(m).substr(k * 512, 512),
               k + 1 < blocks ? static_cast<uint32_t>(self + 528) : 0, 512, static_cast<int64_t>(self));
    }
    return chunk;
  }
  if (format == "pegasus") return m + "\x1A";
  if (format == "thebat") return TheBatMessage(m);
  // aol: the body compressed in one stream, the header fields from the text
  const std::size_t body = m.find("\r\n\r\n");
  AolFields f;
  f.str(6, "partner").str(7, "me@example.com").str(10, "Topic").str(5, "03/12/2003 10:20:30");
  return AolRecord(f, {AolBlock(256, Deflate(std::string_view(m).substr(body + 4, 60'000)))});
}

std::string FormatName(std::string_view format) {
  if (format == "dbx") return "Outlook Express 5 Mail";
  if (format == "pegasus") return "Pegasus";
  if (format == "thebat") return "TheBat";
  if (format == "aol") return "AOL";
  std::fprintf(stderr, "unknown format %.*s (dbx, pegasus, thebat, aol)\n", int(format.size()),
               format.data());
  std::exit(2);
}

int Generate(std::string_view format, const std::string& path, uint64_t megabytes) {
  FormatName(format);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) {
    std::perror(path.c_str());
    return 1;
  }
  std::string head = format == "dbx"      ? std::string(0x24BC, '\0')
                     : format == "thebat" ? TheBatFileHeader()
                     : format == "aol"    ? AolFileHeader()
                                          : std::string("Inbox\0\0\0\0\0\0\r\n", 13);
  std::fwrite(head.data(), 1, head.size(), f);
  uint64_t size = head.size(), n = 0;
  Random r(42);
  while (size < megabytes * 1'000'000) {
    const std::string bytes = Encode(format, Message(r, ++n), size);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    size += bytes.size();
  }
  std::fclose(f);
  std::printf("%s: %llu messages, %.1f MB\n", path.c_str(), static_cast<unsigned long long>(n), size / 1e6);
  return 0;
}

int Read(std::string_view format, const std::string& path) {
  vn::readers::MemoryReaderContext c;
  c.importOptions.formatName = FormatName(format);
  c.importOptions.importMail = true;
  c.importOptions.recordsPerStep = 50;
  c.ownerIdentity.mainAddress = "me@example.com";
  c.ownerIdentity.name = "My Mail";
  c.addTarget("My Mail", vn::DatabaseKind::Mail);
  c.keepMessages = false;
  auto reader = vn::readers::binary::MakeBinaryReader(c.importOptions.formatName.view());
  const double cpu0 = vn::bench::cpuSeconds();
  const auto t0 = std::chrono::steady_clock::now();
  const std::size_t calls = vn::readers::RunToEnd(*reader, c, path);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  const double cpu = vn::bench::cpuSeconds() - cpu0;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  std::fseek(f, 0, SEEK_END);
  const double mb = std::ftell(f) / 1e6;
  std::fclose(f);
  std::printf(
      "%-8s %8.1f MB  %7u read  %5u skipped  %7zu calls  %6.2f s cpu  %6.2f s wall  %7.0f msg/s  "
      "%6.1f MB/s  peak %ld KB\n",
      std::string(format).c_str(), mb, c.read, c.skipped, calls, cpu, wall, c.read / cpu, mb / cpu,
      vn::bench::peakKilobytes());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::string_view(argv[1]) == "gen")
    return Generate(argv[2], argv[3], argc > 4 ? std::strtoull(argv[4], nullptr, 10) : 500);
  if (argc >= 4 && std::string_view(argv[1]) == "read") return Read(argv[2], argv[3]);
  const uint64_t mb = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 500;
  for (const char* format : {"dbx", "pegasus", "thebat", "aol"}) {
    const std::string path = "/tmp/bench_binstore_" + std::string(format);
    if (Generate(format, path, mb) != 0) return 1;
    Read(format, path);
    std::remove(path.c_str());
  }
  return 0;
}
