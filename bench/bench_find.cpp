// Throughput of the standard search and the thread tree on generated
// messages: the Horspool text test alone (MB/s), a whole search run through
// the number view that finds nothing (messages/s, texts read from the
// record store), and building the tree of one long thread. Usage:
// bench_find [messages] (default 20000). Prints figures per second of
// process CPU time.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browse/find_run.h"
#include "browse/text_search.h"
#include "browse/thread_tree.h"
#include "process_usage.h"
#include "store/engine/engine.h"
#include "store/schema/records.h"
#include "store/schema/schema.h"
#include "store/sqlite/sqlite_factory.h"

using namespace vn;
using namespace vn::store;

namespace {

// "ana" and "banana" give overlapping letter patterns. The searched word "zebra" is absent, so
// every text is scanned to the end.
const char* const kWords[] = {"archive", "message", "the",  "forum", "thread", "and", "reply",
                              "section", "a",       "mail", "about", "of",     "ana", "banana"};

// Uses the same linear congruential step as the message text. About one separator in twelve is a
// CRLF instead of a space.
std::string text(unsigned& rng, size_t size) {
  std::string s;
  while (s.size() < size) {
    rng = rng * 1103515245u + 12345u;
    if (!s.empty()) s += (rng >> 8) % 12 ? " " : "\r\n";
    s += kWords[(rng >> 16) % (sizeof kWords / sizeof *kWords)];
  }
  return s;
}

// Creates the file named after its number and then opens it. The result is null if either step
// fails.
std::unique_ptr<RecordFile> create(Engine& e, int number, const std::string& dir) {
  const FileDesc& d = *findFile(number);
  const std::string path = dir + "/" + std::to_string(number) + ".db";
  std::string err;
  int code = 0;
  if (e.create(d, path, &err) != 0) return nullptr;
  return e.open(d, path, Access::ReadWrite, Sharing::Shared, &code, &err);
}

}  // namespace

int main(int argc, char** argv) {
  const int count = argc > 1 ? std::atoi(argv[1]) : 20000;
  // The process ID in the name keeps concurrent runs apart.
  const std::string dir = std::filesystem::temp_directory_path() / ("bench_find_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  {
    auto engine = makeSqliteEngine();
    auto messages = create(*engine, file::kMsgNmbr, dir);
    auto texts = create(*engine, file::kMsgText, dir);
    auto threads = create(*engine, file::kThreads, dir);
    if (!messages || !texts || !threads) {
      std::fprintf(stderr, "cannot create the files in %s\n", dir.c_str());
      return 1;
    }
    unsigned rng = 7;
    RecordFile* all[] = {messages.get(), texts.get(), threads.get()};
    // The whole load runs in one transaction over the three files, committed once the keys are
    // built.
    engine->begin(5, all);
    // One thread per 500 messages plus one. For 20,000 messages that makes 41 threads, the last of
    // them without messages.
    for (int t = 0; t < count / 500 + 1; ++t) {
      ThreadsRecord th;
      th.threadNumber = 500000 + t;
      th.setHeading("Thread heading number " + std::to_string(t));
      threads->append(&th);
    }
    double bytes = 0;
    for (int i = 0; i < count; ++i) {
      MsgNmbrRecord m;
      m.msgNumber = 1000 + i;
      m.threadNumber = 500000 + i / 500;
      m.threadAlpha = "Thread hea";
      // The first message of each thread is its root. Every other message answers the one before
      // it, but every seventh answers one further back. For example, i = 7 gives 1000 + 7 - 1 - 3
      // = 1003.
      m.refNumber = i % 500 ? 1000 + i - 1 - (i % 7 == 0 ? i % 500 / 2 : 0) : 0;
      // Ten messages per day number.
      m.date = 70000 + i / 10;
      messages->append(&m);
      MsgTextRecord r;
      r.msgNumber = m.msgNumber;
      const std::string body = text(rng, 2000);
      bytes += body.size();
      texts->append(&r, &body);
    }
    messages->buildKeys();
    texts->buildKeys();
    threads->buildKeys();
    engine->commit();

    // The text test alone.
    const std::string sample = text(rng, 1 << 20);
    // One 1 MiB sample searched 50 times makes the rate about 50 divided by the CPU seconds. found
    // stays 0 because "zebra" never occurs.
    const browse::TextSearch words("zebra", false, true);
    double t0 = bench::cpuSeconds();
    size_t found = 0;
    for (int i = 0; i < 50; ++i) found += words.find(sample) != browse::TextSearch::npos;
    double cpu = bench::cpuSeconds() - t0;
    // Guards against a zero CPU reading on very fast runs.
    std::printf("text test: %.0f MB/s (%zu found)\n", 50.0 / (cpu > 0 ? cpu : 1e-9), found);

    // A search run that reads every message and its text.
    browse::FindOptions o;
    o.text = "zebra";
    browse::FindRun run({messages.get(), threads.get(), texts.get(), nullptr, nullptr}, o, 40);
    browse::MessageContext ctx;
    ctx.view = browse::MessageView::Number;
    t0 = bench::cpuSeconds();
    browse::FindState s = run.start(ctx);
    while (s == browse::FindState::Running) s = run.step();
    cpu = bench::cpuSeconds() - t0;
    std::printf("search run: %llu messages (%.1f MB of text) in %.2f s CPU: %.0f messages/s\n",
                static_cast<unsigned long long>(run.recordsRead()), bytes / 1e6, cpu,
                run.recordsRead() / (cpu > 0 ? cpu : 1e-9));

    // The tree of one 500-message thread.
    browse::ThreadTree tree;
    t0 = bench::cpuSeconds();
    // Twenty reads of the same thread into one tree object. The row count printed is from the last
    // read.
    for (int i = 0; i < 20; ++i) tree.read(*messages, *threads, nullptr, 500000);
    cpu = bench::cpuSeconds() - t0;
    std::printf("thread tree of %zu messages: %.1f ms CPU each\n", tree.rows().size(), cpu * 1000 / 20);
    std::printf("peak memory: %ld kB\n", bench::peakKilobytes());
  }
  std::filesystem::remove_all(dir);
  return 0;
}
