// What the message browse costs on a large database: opening its first view
// (the view's rows and the first page of the list with the thread, person
// and section names beside each row, as the list model and its formatter
// read them), switching to each view, limiting a view to a thread, section,
// sender and receiver (the list keeps the positions of the limited rows),
// finding the row of a record in every keyed view, and re-sorting a search
// result set of 10,000 messages in every order.
//
// The archive is written straight into MsgNmbr, Threads, Person and
// Sections through the engine (append, then one key build) in a directory
// that is kept for the next run. Usage: bench_browse [messages] [directory]
// (defaults 100000 and /tmp/vn_bench_browse).

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "browse/view_position.h"
#include "browse/views.h"
#include "process_usage.h"
#include "store/engine/engine.h"
#include "store/schema/records.h"
#include "store/sqlite/sqlite_factory.h"

namespace {

using namespace vn;
using namespace vn::store;
using browse::MessageView;
using Clock = std::chrono::steady_clock;

constexpr int kPage = 64;  // rows of the list model's page

double msSince(Clock::time_point t) {
  return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

void report(const std::string& what, uint64_t rows, double ms) {
  std::printf("%-40s %8llu rows %9.2f ms\n", what.c_str(), static_cast<unsigned long long>(rows), ms);
}

struct Files {
  std::unique_ptr<Engine> engine = makeSqliteEngine();
  std::unique_ptr<RecordFile> messages, threads, persons, sections, search;

  std::unique_ptr<RecordFile> open(int number, const std::string& dir, bool create, bool quiet = false) {
    const FileDesc& desc = *findFile(number);
    char name[16];
    std::snprintf(name, sizeof name, "/IDX%03d.TPS", number);
    std::string text;
    if (create && engine->create(desc, dir + name, &text) != 0) return nullptr;
    int error = 0;
    auto f = engine->open(desc, dir + name, Access::ReadWrite, Sharing::Shared, &error, &text);
    if (!f && !quiet) std::fprintf(stderr, "cannot open %s: %s\n", name, text.c_str());
    return f;
  }
};

// Writes `count` messages in 2,000-odd threads of 20 sections by 5,000
// persons over 3,000 days.
bool build(Files& f, uint32_t count) {
  std::mt19937 rng(7);
  const uint32_t threads = std::max(1u, count / 50), persons = 5000, sections = 20;
  auto name = [](const char* prefix, uint32_t n) {
    return std::string(prefix) + std::to_string(n * 7919 % 100000);
  };
  // A bulk load: no commit per record.
  for (RecordFile* file : {f.sections.get(), f.threads.get(), f.persons.get(), f.messages.get()})
    if (file->setBuffered(true)) return false;
  for (uint32_t s = 1; s <= sections; ++s) {
    SectionsRecord r;
    r.secSysId = s;
    r.sectionNumber = s;
    r.description = name("Section ", s);
    if (f.sections->append(&r)) return false;
  }
  std::vector<uint32_t> threadSection(threads + 1);
  for (uint32_t t = 1; t <= threads; ++t) {
    ThreadsRecord r;
    r.threadNumber = t;
    r.secSysId = threadSection[t] = 1 + rng() % sections;
    r.setHeading(name("Topic ", t) + " of the day");
    if (f.threads->append(&r)) return false;
  }
  for (uint32_t p = 1; p <= persons; ++p) {
    PersonRecord r;
    r.personId = p;
    r.lastName = name("Name", p);
    r.firstName = "First";
    r.address = name("user", p) + "@example.org";
    r.personString = r.lastName.str() + " " + r.address.str();
    if (f.persons->append(&r)) return false;
  }
  for (uint32_t n = 1; n <= count; ++n) {
    MsgNmbrRecord m;
    m.msgNumber = 250000 + n;
    m.threadNumber = 1 + rng() % threads;
    m.threadAlpha = name("Topic ", m.threadNumber).substr(0, 10);
    m.secSysId = threadSection[m.threadNumber];
    m.fromId = 1 + rng() % persons;
    m.fromAlpha = name("Name", m.fromId).substr(0, 10);
    m.toId = rng() % 4 == 0 ? 0 : 1 + rng() % persons;
    if (m.toId) m.toAlpha = name("Name", m.toId).substr(0, 10);
    m.date = 70000 + static_cast<int32_t>(rng() % 3000);
    if (f.messages->append(&m)) return false;
  }
  for (RecordFile* file : {f.sections.get(), f.threads.get(), f.persons.get(), f.messages.get()})
    if (file->setBuffered(false) || file->buildKeys()) return false;
  return true;
}

// The names the list shows beside one row.
void readNames(Files& f, const MsgNmbrRecord& m) {
  ThreadsRecord tk, t;
  tk.threadNumber = m.threadNumber;
  f.threads->get(ThreadsRecord::kThreadKey, &tk, &t);
  PersonRecord pk, p;
  pk.personId = m.fromId;
  f.persons->get(PersonRecord::kPersonKey, &pk, &p);
  pk.personId = m.toId;
  if (m.toId) f.persons->get(PersonRecord::kPersonKey, &pk, &p);
  SectionsRecord sk, s;
  sk.secSysId = m.secSysId;
  f.sections->get(SectionsRecord::kSysIdKey, &sk, &s);
}

// What the list does to show a view: its row count (the positions of the
// rows of a limited view, the set of a set view) and the first page with
// its names. Returns the number of rows.
uint64_t showView(Files& f, const browse::MessageContext& ctx) {
  browse::ViewRows rows;
  if (browse::rowsOf(ctx, *f.messages, nullptr, f.search.get(), &rows)) return 0;
  MsgNmbrRecord m;
  uint64_t count = 0;
  if (rows.isSet) {
    count = rows.set.size();
    for (std::size_t i = 0; i < rows.set.size() && i < kPage; ++i) {
      MsgNmbrRecord k;
      k.msgNumber = rows.set[i];
      if (f.messages->get(MsgNmbrRecord::kIdKey, &k, &m) == 0) readNames(f, m);
    }
    return count;
  }
  if (rows.low.empty()) {
    count = f.messages->records();
    f.messages->setStart(rows.key);
    for (int i = 0; i < kPage && f.messages->next(&m) == 0; ++i) readNames(f, m);
    return count;
  }
  std::vector<Position> positions;
  f.messages->setByKey(rows.key, rows.low.data());
  while (f.messages->next(&m) == 0 && rows.within(&m)) positions.push_back(f.messages->position());
  for (std::size_t i = 0; i < positions.size() && i < kPage; ++i)
    if (f.messages->getByPosition(positions[i], &m) == 0) readNames(f, m);
  return positions.size();
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t count = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 100000;
  const std::string dir = argc > 2 ? argv[2] : "/tmp/vn_bench_browse";
  std::filesystem::create_directories(dir);

  Files f;
  f.messages = f.open(file::kMsgNmbr, dir, false, true);  // an archive of an earlier run
  const bool reuse = f.messages && f.messages->records() == count;
  if (!reuse) {
    f.messages.reset();
    const auto t = Clock::now();
    f.messages = f.open(file::kMsgNmbr, dir, true);
    f.threads = f.open(file::kThreads, dir, true);
    f.persons = f.open(file::kPerson, dir, true);
    f.sections = f.open(file::kSections, dir, true);
    if (!f.messages || !f.threads || !f.persons || !f.sections || !build(f, count)) {
      std::fprintf(stderr, "building the archive failed\n");
      return 1;
    }
    std::printf("built %u messages in %.0f ms\n", count, msSince(t));
  } else {
    f.threads = f.open(file::kThreads, dir, false);
    f.persons = f.open(file::kPerson, dir, false);
    f.sections = f.open(file::kSections, dir, false);
    std::printf("reused %u messages in %s\n", count, dir.c_str());
  }
  f.search = f.open(file::kSearch, dir, true);
  if (!f.threads || !f.persons || !f.sections || !f.search) return 1;

  const double cpu0 = bench::cpuSeconds();
  browse::MessageContext ctx;
  ctx.view = MessageView::Number;
  auto t = Clock::now();
  uint64_t rows = showView(f, ctx);
  report("open, first view (first page)", rows, msSince(t));

  for (MessageView v : {MessageView::Thread, MessageView::Section, MessageView::Sender, MessageView::Receiver,
                        MessageView::Date, MessageView::Number}) {
    ctx.view = v;
    t = Clock::now();
    rows = showView(f, ctx);
    report("switch to view " + std::to_string(static_cast<int>(v)), rows, msSince(t));
  }

  // Limited views on the message in the middle of the number view.
  MsgNmbrRecord middle;
  f.messages->setStart(MsgNmbrRecord::kIdKey);
  f.messages->skip(static_cast<int>(count / 2));
  f.messages->next(&middle);
  ctx.row = middle;
  ctx.limited = true;
  for (MessageView v :
       {MessageView::Thread, MessageView::Section, MessageView::Sender, MessageView::Receiver}) {
    ctx.view = v;
    t = Clock::now();
    rows = showView(f, ctx);
    report("limited view " + std::to_string(static_cast<int>(v)), rows, msSince(t));
  }

  for (MessageView v : {MessageView::Number, MessageView::Thread, MessageView::Section, MessageView::Sender,
                        MessageView::Receiver, MessageView::Date}) {
    uint64_t before = 0;
    t = Clock::now();
    browse::recordsBefore(*f.messages, browse::viewInfo(v).key, &middle, &before);
    report("row of a record in view " + std::to_string(static_cast<int>(v)) + " (row)", before, msSince(t));
  }

  // A search result of 10,000 messages, every tenth.
  f.search->empty();
  f.search->setBuffered(true);
  const uint32_t setSize = std::min<uint32_t>(10000, count);
  for (uint32_t i = 0; i < setSize; ++i) {
    SearchRecord s;
    s.sort = i + 1;
    s.id = 250001 + static_cast<uint32_t>(static_cast<uint64_t>(i) * count / setSize);
    f.search->append(&s);
  }
  f.search->setBuffered(false);
  f.search->buildKeys();
  ctx.limited = false;
  ctx.view = MessageView::SearchResult;
  for (auto [order, name] : {std::pair{browse::SetOrder::Source, "as found"},
                             {browse::SetOrder::Date, "date"},
                             {browse::SetOrder::Thread, "thread"},
                             {browse::SetOrder::Section, "section"},
                             {browse::SetOrder::Sender, "sender"},
                             {browse::SetOrder::Receiver, "receiver"}}) {
    ctx.order = order;
    t = Clock::now();
    rows = showView(f, ctx);
    report(std::string("search set sorted by ") + name, rows, msSince(t));
  }
  std::printf("cpu %.2f s, peak memory %ld kB\n", bench::cpuSeconds() - cpu0, bench::peakKilobytes());
  return 0;
}
