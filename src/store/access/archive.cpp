#include "store/access/archive.h"

#include <cstring>

#include "store/access/database.h"

namespace vn::store {

Archive::Archive(UserChannel& channel, EngineFactory factory, std::string dataRoot)
    : Archive(channel, factory ? factory() : nullptr, std::move(dataRoot)) {
  factory_ = std::move(factory);
}

Archive::Archive(UserChannel& channel, std::unique_ptr<Engine> engine, std::string dataRoot)
    : net(std::move(dataRoot)), channel_(&channel), engine_(std::move(engine)) {
  while (net.size() > 1 && net.back() == '/') net.pop_back();
  fileDir = net;
  tempDir = net + "/TEMP";
  masIdxPath = fileDir;
  for (int n = 1; n <= kMaxFileNumber; ++n) slots_[static_cast<std::size_t>(n)].desc = findFile(n);
}

Archive::~Archive() {
  // Close the files before the engine that made them goes.
  for (Slot& s : slots_) s.shared.reset();
}

Paths Archive::paths() const {
  Paths p;
  p.dataRoot = net;
  p.databaseRoot = fileDir;
  p.tempDir = tempDir;
  p.wordIndexRoot = masIdxPath.empty() ? fileDir : masIdxPath;
  p.dirName = dirName;
  return p;
}

std::string Archive::fullName(int number) const {
  return recordFileName(number, paths(), fileTmpName);
}

namespace {

// "File no N not defined!" / "Varnolt will terminate!", each line cut and
// centred in 40 characters.
std::string centred40(std::string line) {
  if (line.size() > 40) line.resize(40);
  const std::size_t pad = (40 - line.size()) / 2;
  return std::string(pad, ' ') + line + std::string(40 - pad - line.size(), ' ');
}

}  // namespace

Archive::Slot& Archive::slot(int number) {
  if (number < 1 || number > kMaxFileNumber || !slots_[static_cast<std::size_t>(number)].desc) {
    channel_->halt("Program Failure!", centred40("File no " + std::to_string(number) + " not defined!") +
                                           "\r\n" + centred40("Varnolt will terminate!"));
  }
  return slots_[static_cast<std::size_t>(number)];
}

std::shared_ptr<SharedFile> Archive::openFileNamed(const std::string& name) const {
  auto it = openFiles_.find(name);
  return it == openFiles_.end() ? nullptr : it->second.lock();
}

RecordFile* Archive::file(int number) {
  SharedFile* s = slot(number).shared.get();
  if (!s) return nullptr;
  // The caller may move the cursor or read a record: tables on the file
  // find their place again before their next step.
  s->placeOwner = 0;
  s->readOwner = 0;
  return s->file.get();
}

void* Archive::buffer(int number) {
  Slot& s = slot(number);
  if (!s.buffer) {
    // Record structs are implicit-lifetime types: the byte array holds one
    // once it holds its bytes. Blank means zero numbers and blank strings.
    const FileDesc& desc = *s.desc;
    s.buffer = std::make_unique<std::byte[]>(desc.recordSize);
    for (const FieldDesc& f : desc.fields)
      if (f.type == FieldType::String)
        std::memset(s.buffer.get() + f.offset, ' ', static_cast<std::size_t>(f.width) * f.count);
  }
  return s.buffer.get();
}

}  // namespace vn::store
