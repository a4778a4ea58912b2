// Benchmark of the Outlook reader.
//
//   bench_outlook [ITEMS]      the reader over the in-memory client (default 100,000 items)
//   bench_outlook FILE.pst     every offered folder of a real file, through libpff
//
// In-memory items have two "To" recipients and one CC, a 2 KB body (every
// fifth only as HTML) and an Internet header block with a Date line; the
// figures show what the reader itself costs per item. With a file, they add
// what libpff costs to open the file, walk its folders and read its items.
// Records go to the in-memory context (counted, not kept).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "process_usage.h"
#include "support/memory_context.h"
#include "readers/outlook/memory_client.h"
#include "readers/outlook/pff_client.h"

using namespace vn::readers;
using namespace vn::readers::outlook;

namespace {

MemoryReaderContext MakeContext() {
  MemoryReaderContext c;
  c.keepMessages = false;
  c.importOptions.formatName = "Outlook Mail";
  c.ownerIdentity.mainAddress = "me@example.com";
  c.ownerIdentity.name = "My Mail";
  c.addTarget("My Mail", vn::DatabaseKind::Mail);
  return c;
}

void Report(const char* what, std::size_t items, MemoryReaderContext& c, double seconds) {
  std::printf("%s: %zu items, %u records, %u skipped, %.1f MB text in %.3f s: %.0f items/s; peak RSS %.1f MB\n",
              what, items, c.read, c.skipped, double(c.textBytes) / 1e6, seconds, double(items) / seconds,
              double(vn::bench::peakKilobytes()) / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string arg = argc > 1 ? argv[1] : "";
  MemoryReaderContext context = MakeContext();
  const auto start = std::chrono::steady_clock::now();
  auto seconds = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };

  if (!arg.empty() && arg.find_first_not_of("0123456789") != std::string::npos) {
    std::string error;
    const auto folders = ListFileFolders(arg, &error);
    if (!folders) {
      std::fprintf(stderr, "bench_outlook: %s: %s\n", arg.c_str(), error.c_str());
      return 1;
    }
    auto reader = MakeOutlookReader();
    std::size_t items = 0;
    for (const FolderEntry& f : *folders) {
      items += f.itemCount;
      RunToEnd(*reader, context, SourcePath(arg, f.path()));
    }
    Report(arg.c_str(), items, context, seconds());
    return 0;
  }

  const std::size_t count = arg.empty() ? 100'000 : std::strtoull(arg.c_str(), nullptr, 10);
  auto client = std::make_unique<MemoryOutlookClient>();
  const FolderRef inbox = client->addFolder(client->addFolder(kNamespace, "Personal Folders"), "Inbox");
  std::string body;
  while (body.size() < 2000) body += "The archive keeps decades of mail, caf\xC3\xA9 and all. ";
  for (std::size_t i = 0; i < count; ++i) {
    MailItem m;
    m.subject = "Item " + std::to_string(i);
    m.replyAddress = i % 3 == 0 ? "me@example.com" : "ann" + std::to_string(i % 50) + "@example.org";
    m.replyName = "Ann Other";
    if (i % 5 == 0)
      m.htmlBody = "<html><body><p>" + body + "</p></body></html>";
    else
      m.body = body;
    m.internetHeaders = "Received: by example.org\r\nDate: Mon, 15 Mar 2010 10:12:05 -0700\r\n";
    m.recipients = {{kTo, "bob@example.net", "Bob"}, {kTo, "me@example.com", "Me"}, {kCc, "cc@x.org", "C"}};
    client->addItem(inbox, std::move(m));
  }
  const auto built = seconds();
  OutlookReader reader(std::move(client));
  const auto begin = std::chrono::steady_clock::now();
  RunToEnd(reader, context, SourcePath("mail.pst", "Personal Folders::Inbox"));
  const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  std::printf("(items built in %.2f s)\n", built);
  Report("in-memory client", count, context, took);
  return 0;
}
