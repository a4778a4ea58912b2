// Benchmark of the CompuServe capture reader.
//
//   bench_cis [MESSAGES]   (default 100,000)
//
// Writes a deterministic OzCIS forum capture (threads by "Sb:" parents,
// sections, bodies of 3 to 60 lines, one line in fifty longer than 1,200
// characters) and a TAPCIS 6.x mail capture of the same size to a temporary
// directory, reads each through the reader with the in-memory context
// (records are counted, not kept) and prints messages/s, MB/s of CPU time
// and the peak resident memory.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "process_usage.h"
#include "readers/cis/cis_reader.h"
#include "support/memory_context.h"

namespace {

// The generator's state, seeded with 42, is shared by Body and Header, so every run writes the
// same bytes as long as the calls happen in the same order.
uint64_t state = 42;
// Advances a 64-bit linear congruential step and returns the top 31 bits modulo n. n must not be
// zero.
uint32_t below(uint32_t n) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return static_cast<uint32_t>((state >> 33) % n);
}

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                               "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kNames[] = {"John Smith 12345,678", "Jane Doe 76543,210", "Ann Other 70000,123",
                              "Carl Cable 71234,567"};

void Body(std::string& out) {
  // below(58) yields 0 to 57, so a body has 3 to 60 lines.
  const uint32_t lines = 3 + below(58);
  for (uint32_t i = 0; i < lines; ++i) {
    // On average one line in fifty is 1,500 characters long. The others are 20 to 74.
    const std::size_t width = below(50) == 0 ? 1'500 : 20 + below(55);
    // Every seventh character is a space, so the text is runs of six random lowercase letters.
    for (std::size_t k = 0; k < width; ++k) out += static_cast<char>(k % 7 == 6 ? ' ' : 'a' + below(26));
    out += "\r\n";
  }
}

std::string Header(uint32_t n, bool forum) {
  char date[64];
  // Produces a date such as "5-Mar-97  14:07". The single year digit gives the years 90 to 99.
  std::snprintf(date, sizeof date, "%d-%s-9%d  %d:%02d", 1 + below(28), kMonths[below(12)], below(10),
                below(24), below(60));
  std::string h = "#: " + std::to_string(n);
  if (forum) {
    const uint32_t section = 1 + below(12);
    h += " S" + std::to_string(section) + "/Section " + std::to_string(section) + " (CIS:BENCH)\r\n " + date +
         "\r\n";
    // After message 1000, two calls in three make a reply to one of the 500 messages before it.
    // For example, n = 1200 refers to a number from 700 to 1199.
    h += n > 1000 && below(3) != 0 ? "Sb: #" + std::to_string(n - 1 - below(500)) + "-Re: topic\r\n"
                                   : "Sb: topic\r\n";
  } else {
    // Mail captures put the date, with seconds, on an indented line of its own before the subject.
    h += std::string("\r\n    ") + date + ":00\r\nSb: mail subject\r\n";
  }
  // Forum messages always come from a listed name, and the short-circuit skips below(2). Half of
  // the mail comes from the owner, whose ID matches the alternative address set in Run.
  h += std::string("Fm: ") + (forum || below(2) ? kNames[below(4)] : "Owner 11111,222") + "\r\n";
  h += std::string("To: ") + kNames[below(4)] + "\r\n\r\n";
  return h;
}

void Run(const char* format, const std::string& path, bool forum, uint32_t messages, uint64_t bytes) {
  vn::readers::MemoryReaderContext context;
  // Records are only counted, so the memory figure reflects the reader and not the stored
  // messages.
  context.keepMessages = false;
  context.importOptions.formatName = format;
  context.importOptions.importForum = forum;
  context.importOptions.importMail = !forum;
  context.importOptions.recordsPerStep = 50;
  context.ownerIdentity.mainAddress = "owner@example.com";
  context.ownerIdentity.altAddresses[0] = "11111,222";
  context.ownerIdentity.name = "Owner";
  context.addTarget("Owner", vn::DatabaseKind::Mail);
  auto reader = vn::readers::cis::MakeCisReader(format);
  const double start = vn::bench::cpuSeconds();
  // RunToEnd returns how many calls it took to read the file. Only process CPU time is measured.
  const std::size_t calls = vn::readers::RunToEnd(*reader, context, path);
  const double seconds = vn::bench::cpuSeconds() - start;
  // The messages/s figure uses the generated count, not context.read, so skipped records still
  // count toward the speed.
  std::printf(
      "%-12s %u messages, %.1f MB: %u read, %u skipped, %zu calls, %.2f s CPU, %.0f messages/s, %.1f MB/s\n",
      format, messages, bytes / 1e6, context.read, context.skipped, calls, seconds, messages / seconds,
      bytes / 1e6 / seconds);
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t messages = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 100'000;
  // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array.
  char dir[] = "/tmp/bench_cis_XXXXXX";
  if (::mkdtemp(dir) == nullptr) return 1;
  for (const bool forum : {true, false}) {
    const std::string path = std::string(dir) + (forum ? "/forum.msg" : "/mail.msg");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    uint64_t bytes = 0;
    std::string chunk;
    for (uint32_t n = 1; n <= messages; ++n) {
      chunk = Header(n, forum);
      Body(chunk);
      // Counts the bytes fwrite reports as written, which is the file size the MB/s figure is
      // based on.
      bytes += std::fwrite(chunk.data(), 1, chunk.size(), f);
    }
    std::fclose(f);
    Run(forum ? "OzCIS" : "TAPCIS 6.x", path, forum, messages, bytes);
    // Each capture is removed before the next one is written, so only one is on disk at a time.
    std::remove(path.c_str());
  }
  ::rmdir(dir);
  // The peak covers the whole process: both generations and both reads.
  std::printf("peak resident memory: %ld KB\n", vn::bench::peakKilobytes());
  return 0;
}
