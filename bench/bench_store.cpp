// Throughput of the record store engine on a message file with seven keys
// (several with descending components): adds in transactions of 400, a scan in
// key order, reads by key, and a bulk load by append followed by one key
// build. Usage: bench_store [records] (default 100000).

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <span>
#include <string>
#include <vector>

#include "store/engine/engine.h"
#include "base/fixed_string.h"
#include "store/sqlite/sqlite_factory.h"

namespace {

using namespace vn::store;

struct Msg {
  uint32_t number, secId, refNumber, threadNumber;
  vn::FixedString<10> threadAlpha;
  uint32_t fromId;
  vn::FixedString<10> fromAlpha;
  uint32_t toId;
  vn::FixedString<10> toAlpha;
  int32_t date;
  uint8_t mark, flags;
};

#define FIELD(n, t, w, m) \
  { .name = n, .type = FieldType::t, .width = w, .count = 1, .offset = offsetof(Msg, m) }
constexpr FieldDesc kFields[] = {
    FIELD("MSG:MSGNUMBER", ULong, 4, number),
    FIELD("MSG:SECSYSID", ULong, 4, secId),
    FIELD("MSG:REFNUMBER", ULong, 4, refNumber),
    FIELD("MSG:THREADNUMBER", ULong, 4, threadNumber),
    FIELD("MSG:THREADALPHA", String, 10, threadAlpha),
    FIELD("MSG:FROMID", ULong, 4, fromId),
    FIELD("MSG:FROMALPHA", String, 10, fromAlpha),
    FIELD("MSG:TOID", ULong, 4, toId),
    FIELD("MSG:TOALPHA", String, 10, toAlpha),
    FIELD("MSG:DATE", Date, 4, date),
    FIELD("MSG:DUMMY", Byte, 1, mark),
    FIELD("MSG:FG", Byte, 1, flags),
};
#undef FIELD
constexpr KeyComponent asc(uint16_t f) {
  return {.field = f, .descending = false};
}
constexpr KeyComponent desc(uint16_t f) {
  return {.field = f, .descending = true};
}
constexpr KeyComponent kId[] = {desc(0)};
constexpr KeyComponent kThread[] = {asc(4), asc(3), asc(0)};
constexpr KeyComponent kSec[] = {asc(1), asc(4), asc(3), asc(0)};
constexpr KeyComponent kFrom[] = {asc(6), asc(5), desc(0)};
constexpr KeyComponent kTo[] = {asc(8), asc(7), desc(0)};
constexpr KeyComponent kDate[] = {desc(9), desc(0)};
constexpr KeyComponent kStatus[] = {asc(10)};
constexpr KeyDesc kKeys[] = {
    {.name = "MSG:IdKey", .unique = true, .components = kId},
    {.name = "MSG:Threadkey", .unique = false, .components = kThread},
    {.name = "MSG:SECkey", .unique = false, .components = kSec},
    {.name = "MSG:FromKey", .unique = false, .components = kFrom},
    {.name = "MSG:ToKey", .unique = false, .components = kTo},
    {.name = "MSG:DateKey", .unique = false, .components = kDate},
    {.name = "MSG:StatusKey", .unique = false, .components = kStatus},
};
const FileDesc kFile = {.number = 3,
                        .label = "MsgNmbr",
                        .prefix = "MSG",
                        .dir = DirClass::Database,
                        .datContainer = false,
                        .fields = kFields,
                        .memo = nullptr,
                        .keys = kKeys,
                        .password = "",
                        .recordSize = sizeof(Msg)};

const char* const kNames[] = {"Andersson", "Berg", "Carlsson", "Dahl", "Ek", "Falk", "Gran", "Holm"};

Msg makeRecord(uint32_t number, std::mt19937& random) {
  Msg m{};
  m.number = number;
  m.secId = random() % 20;
  m.threadNumber = random() % 5000;
  m.threadAlpha = std::string(kNames[random() % 8]) + std::to_string(m.threadNumber % 97);
  m.fromId = random() % 3000;
  m.fromAlpha = kNames[m.fromId % 8];
  m.toId = random() % 3000;
  m.toAlpha = kNames[m.toId % 8];
  m.date = 70000 + static_cast<int32_t>(random() % 4000);
  return m;
}

struct Timer {
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

void report(const char* what, std::size_t n, const Timer& t) {
  std::printf("%-44s %9zu records %8.2f s %10.0f records/s\n", what, n, t.seconds(), n / t.seconds());
}

bool check(int rc, const RecordFile* f, const char* what) {
  if (rc == 0) return true;
  std::fprintf(stderr, "%s failed: %d %s\n", what, rc, f ? f->errorText().c_str() : "");
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  const std::size_t n = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 100000;
  const auto dir = std::filesystem::temp_directory_path() / ("bench_store." + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "IDX003.TPS").string(), bulkPath = (dir / "IDX103.TPS").string();
  auto engine = makeSqliteEngine();
  std::string text;
  int error = 0;
  std::mt19937 random(42);
  std::vector<uint32_t> numbers(n);
  for (std::size_t i = 0; i < n; ++i) numbers[i] = static_cast<uint32_t>(i + 1);
  std::shuffle(numbers.begin(), numbers.end(), random);

  if (!check(engine->create(kFile, path, &text), nullptr, "create")) return 1;
  auto file = engine->open(kFile, path, Access::ReadWrite, Sharing::Shared, &error, &text);
  if (!file) return std::fprintf(stderr, "open: %s\n", text.c_str()), 1;
  {
    Timer t;
    RecordFile* files[] = {file.get()};
    for (std::size_t i = 0; i < n; i += 400) {
      if (!check(engine->begin(5, files), file.get(), "begin")) return 1;
      for (std::size_t j = i; j < std::min(n, i + 400); ++j) {
        const Msg m = makeRecord(numbers[j], random);
        if (!check(file->add(&m), file.get(), "add")) return 1;
      }
      if (!check(engine->commit(), file.get(), "commit")) return 1;
    }
    report("add, 7 keys, transactions of 400", n, t);
  }
  for (int key : {0, 1, 3}) {
    Timer t;
    Msg m;
    std::size_t count = 0;
    file->setStart(key);
    while (file->next(&m) == 0) ++count;
    report(("scan " + std::string(kKeys[key].name) + " forward").c_str(), count, t);
  }
  {
    Timer t;
    Msg m;
    std::size_t count = 0;
    file->setStart(5);
    while (file->previous(&m) == 0) ++count;
    report("scan MSG:DateKey backward", count, t);
  }
  {
    Timer t;
    Msg key{}, m;
    for (std::size_t i = 0; i < n; ++i) {
      key.number = numbers[(i * 7919) % n];
      if (!check(file->get(0, &key, &m), file.get(), "get")) return 1;
    }
    report("get by MSG:IdKey, random order", n, t);
  }
  {
    Timer t;
    Msg m;
    std::size_t count = 0;
    for (std::size_t i = 0; i < n / 10; ++i) {
      Msg from{};
      from.fromAlpha = kNames[i % 8];
      from.fromId = static_cast<uint32_t>(i % 3000);
      from.number = UINT32_MAX;
      file->setByKey(3, &from);
      if (file->next(&m) == 0) ++count;
    }
    report("setByKey + next on MSG:FromKey", n / 10, t);
  }
  file.reset();

  {
    // The same adds to a temporary file in buffered mode: no journal on disk,
    // no sync, so this is the engine's own cost of keeping seven keys.
    FileDesc tempFile = kFile;
    tempFile.dir = DirClass::Temp;
    const std::string tempPath = (dir / "IDX110.TPS").string();
    if (!check(engine->create(tempFile, tempPath, &text), nullptr, "create")) return 1;
    auto temp = engine->open(tempFile, tempPath, Access::ReadWrite, Sharing::Exclusive, &error, &text);
    if (!temp) return std::fprintf(stderr, "open: %s\n", text.c_str()), 1;
    Timer t;
    temp->setBuffered(true);
    for (std::size_t i = 0; i < n; ++i) {
      const Msg m = makeRecord(numbers[i], random);
      if (!check(temp->add(&m), temp.get(), "add")) return 1;
    }
    temp->setBuffered(false);
    report("add, 7 keys, temporary file, buffered", n, t);
  }

  if (!check(engine->create(kFile, bulkPath, &text), nullptr, "create")) return 1;
  auto bulk = engine->open(kFile, bulkPath, Access::ReadWrite, Sharing::Exclusive, &error, &text);
  if (!bulk) return std::fprintf(stderr, "open: %s\n", text.c_str()), 1;
  {
    Timer t;
    bulk->setBuffered(true);
    for (std::size_t i = 0; i < n; ++i) {
      const Msg m = makeRecord(numbers[i], random);
      if (!check(bulk->append(&m), bulk.get(), "append")) return 1;
    }
    bulk->setBuffered(false);
    report("append, buffered", n, t);
    Timer k;
    if (!check(bulk->buildKeys(), bulk.get(), "buildKeys")) return 1;
    report("buildKeys, 7 keys", n, k);
    report("append + buildKeys", n, t);
  }
  bulk.reset();

  // The same bulk load through appendBatch, 2,000 records a batch.
  const std::string batchPath = bulkPath + ".batch";
  if (!check(engine->create(kFile, batchPath, &text), nullptr, "create")) return 1;
  auto batched = engine->open(kFile, batchPath, Access::ReadWrite, Sharing::Exclusive, &error, &text);
  if (!batched) return std::fprintf(stderr, "open: %s\n", text.c_str()), 1;
  {
    constexpr std::size_t kBatch = 2000;
    std::vector<Msg> batch;
    batch.reserve(kBatch);
    Timer t;
    batched->setBuffered(true);
    for (std::size_t i = 0; i < n; i += kBatch) {
      batch.clear();
      for (std::size_t j = i; j < std::min(n, i + kBatch); ++j) batch.push_back(makeRecord(numbers[j], random));
      if (!check(batched->appendBatch(batch.data(), batch.size()), batched.get(), "appendBatch")) return 1;
    }
    batched->setBuffered(false);
    report("appendBatch of 2000, buffered", n, t);
  }
  batched.reset();

  // Cost of gathering files on one connection: empty transactions over one
  // fixed group of files, then alternately over two groups with different
  // first files, so that every begin() detaches and attaches files. The files
  // are temporary ones (nothing synced), so the figures show the moving alone.
  {
    FileDesc tempFile = kFile;
    tempFile.dir = DirClass::Temp;
    std::vector<std::unique_ptr<RecordFile>> files;
    for (int i = 0; i < 12; ++i) {
      const std::string p = (dir / ("IDX2" + std::to_string(i) + ".TPS")).string();
      if (!check(engine->create(tempFile, p, &text), nullptr, "create")) return 1;
      files.push_back(engine->open(tempFile, p, Access::ReadWrite, Sharing::Shared, &error, &text));
      if (!files.back()) return std::fprintf(stderr, "open: %s\n", text.c_str()), 1;
    }
    RecordFile* groupA[] = {files[0].get(), files[1].get(), files[2].get(), files[3].get(), files[4].get()};
    RecordFile* groupB[] = {files[5].get(), files[4].get(), files[3].get(), files[2].get(), files[1].get()};
    const int rounds = 400;
    for (int moving = 0; moving < 2; ++moving) {
      Timer t;
      for (int i = 0; i < rounds; ++i) {
        auto group =
            moving && i % 2 ? std::span<RecordFile* const>(groupB) : std::span<RecordFile* const>(groupA);
        if (!check(engine->begin(5, group), nullptr, "begin") || !check(engine->commit(), nullptr, "commit"))
          return 1;
      }
      std::printf(
          "%-44s %9d begins  %8.2f s %10.3f ms each\n",
          moving ? "begin+commit, 5 files moving every time" : "begin+commit, 5 files already together",
          rounds, t.seconds(), 1000 * t.seconds() / rounds);
    }
  }
  std::filesystem::remove_all(dir);
  return 0;
}
