#include "import/import_process.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "import/disk_space.h"
#include "import/file_selection.h"
#include "import/formats.h"
#include "import/import_session.h"
#include "import/reader.h"
#include "import/target_mover.h"
#include "readers/outlook/outlook_reader.h"
#include "store/access/access.h"
#include "store/access/archive.h"
#include "base/date_serial.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::import {

namespace {

/// Below this many free bytes the import asks whether to go on.
constexpr uint64_t kLowSpace = 5'000'000;

constexpr const char* kReadingSpaceTail =
    "This may be too little for the temporary importfile. Running out of diskspace may corrupt the currently "
    "accessed data file(s).Press OK if you want to continue and Cancel if you want to abort the import!";
constexpr const char* kMovingSpaceTail =
    "This may be too little to allow import. Running out of diskspace may corrupt the currently accessed "
    "data "
    "file(s).Press OK if you want to continue and Cancel if you want to abort the import!";
constexpr const char* kInterruptText =
    "Stopping at this stage will cause message counts \r\nper section, thread and person to be "
    "incorrect.\r\nIf "
    "you do quit, please run the Count Messages process to correct the numbers! Are you sure you want to "
    "quit?";

const char* passLine(ImportState s) {
  switch (s) {
    case ImportState::PersonCounts:
      return "Counting messages per person";
    case ImportState::ThreadCounts:
      return "Counting messages per thread";
    default:
      return "Counting messages per section";
  }
}

}  // namespace

struct ImportProcess::Impl {
  Impl(store::Archive& a, ImportJob j, ImportListener* l)
      : a(a), job(std::move(j)), listener(l), importDate(todaySerial()), importTime(nowTimeSerial()) {
    watch.start(1, importDate, importTime);
  }

  store::Archive& a;
  ImportJob job;
  ImportListener* listener;
  int32_t importDate, importTime;
  store::StopWatch watch;
  ImportState state = ImportState::Start;
  ImportProgress progress;
  ImportResult result;
  uint32_t quantum = 50;
  FreeSpaceProbe freeSpace = freeBytes;

  std::unique_ptr<ImportSession> session;
  std::unique_ptr<readers::ReaderStep> reader;
  std::unique_ptr<TargetMover> mover;
  std::vector<std::string> dirs;
  std::size_t nextDir = 0;
  std::vector<SourceFile> files;
  std::size_t nextFile = 0;
  struct {
    uint8_t phase = 0;
    std::string path;
    uint64_t progress = 0;
    uint64_t total = 0;
  } call;  // the reader's state for the current file
  std::vector<uint32_t> targets;
  std::size_t nextTarget = 0;
  std::vector<int> passes;
  std::size_t nextPass = 0;
  uint64_t imported = 0;
  uint64_t moved = 0;  // temporary records handled by the move, for the progress bar

  bool outlook() const { return job.formatCode == kOutlookMail; }
  bool moving() const {
    switch (state) {
      case ImportState::NextTarget:
      case ImportState::Move:
      case ImportState::CarbonCopies:
      case ImportState::PersonCounts:
      case ImportState::ThreadCounts:
      case ImportState::SectionCounts:
        return true;
      default:
        return false;
    }
  }

  void start();
  void nextDirectory();
  void openNextFile();
  void read();
  void endReading();
  void openNextTarget();
  void move();
  void beginPasses();
  void countPass();
  void finish(ImportOutcome outcome);
  bool spaceLow(const std::string& path, const char* tail);
  void publish();
};

// --- reading half -------------------------------------------------------------------

void ImportProcess::Impl::start() {
  store::loadSpeedValues(a);
  const int32_t q = store::speedValue(a, 30);
  quantum = q > 0 ? uint32_t(q) : 50;
  session = std::make_unique<ImportSession>(a, job, quantum);
  reader = makeReader(job.formatCode);
  if (!reader) {
    a.channel().message("Warning!", "No reader for the format " + std::string(formatName(job.formatCode)) +
                                        " is available.\r\nImport will not proceed!");
    finish(ImportOutcome::Failed);
    return;
  }
  if (!session->begin()) {
    finish(ImportOutcome::Failed);
    return;
  }
  switch (job.method) {
    case SelectionMethod::Tree:
      dirs = walkTree(job.importDir);
      break;
    case SelectionMethod::Directory:
      dirs = {job.importDir};
      break;
    case SelectionMethod::Files:
      dirs = {job.importDir};
      break;
  }
  progress.line = "Reading message files";
  state = ImportState::NextDirectory;
}

void ImportProcess::Impl::nextDirectory() {
  if (nextDir >= dirs.size()) {
    endReading();
    return;
  }
  const std::string& dir = dirs[nextDir++];
  files.clear();
  nextFile = 0;
  if (job.method == SelectionMethod::Files) {
    for (const std::string& name : splitList(job.chosenList, outlook())) {
      SourceFile f;
      // An Outlook folder is read from the personal folder file the import
      // directory names.
      f.path = outlook() ? readers::outlook::SourcePath(dir, name) : name.front() == '/' ? name : joinPath(dir, name);
      files.push_back(std::move(f));
    }
  } else {
    files = collectDirectoryFiles(dir, splitList(job.maskList, false, true));
  }
  state = ImportState::NextFile;
}

void ImportProcess::Impl::openNextFile() {
  if (nextFile >= files.size()) {
    state = ImportState::NextDirectory;
    return;
  }
  const SourceFile& f = files[nextFile++];
  call = {};
  call.path = f.path;
  call.total = f.size;
  if (!outlook()) {
    // Only regular files are read: opening a named pipe or a device would
    // wait for a writer or read without end.
    struct stat st {};
    if (::stat(f.path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
      a.channel().message("Warning!", f.path + " is not a regular file (" +
                                          (S_ISDIR(st.st_mode) ? "a folder" : "a named pipe, socket or device") +
                                          ").\r\nOnly message files can be imported. This file will be skipped!");
      return;
    }
    std::FILE* probe = std::fopen(f.path.c_str(), "rb");
    if (probe == nullptr) {
      const std::string why = std::strerror(errno);
      session->report().fileUnreadable(f.path, why);
      a.channel().message("Warning!", f.path + " cannot be opened\r\n" + why + "\r\n" +
                                          "This file will be skipped!");
      return;
    }
    if (call.total == 0 && std::fseek(probe, 0, SEEK_END) == 0)
      call.total = uint64_t(std::max(0L, std::ftell(probe)));
    std::fclose(probe);
  }
  session->report().beginFile(f.path);
  progress.file = f.path;
  state = ImportState::Read;
}

void ImportProcess::Impl::read() {
  const bool finished = reader->step(*session, call.phase, call.path, call.progress);
  progress.done = call.progress;
  progress.total = call.total;
  progress.line = call.phase == kPhaseFirstPass    ? "Pre-import first pass"
                  : call.phase == kPhaseConversion ? "Pre-import message conversion"
                                                   : "Reading message files";
  if (spaceLow(a.tempDir, kReadingSpaceTail)) {
    session->releaseCounter();
    finish(ImportOutcome::Cancelled);
    return;
  }
  if (finished) state = ImportState::NextFile;
}

void ImportProcess::Impl::endReading() {
  progress.line = "Building Temporary File Index!";
  publish();
  if (!session->finishReading()) {
    finish(ImportOutcome::Failed);
    return;
  }
  if (checkSpaceWith(store::getFSize(a.fullName(store::file::kNewHR)), freeSpace(a.fileDir), a.fileDir,
                     a.channel())) {
    finish(ImportOutcome::Cancelled);
    return;
  }
  if (!session->targets().prune()) {
    a.channel().message("Warning!", "No messages found in selected file(s)!\r\nImport unsuccessful!");
    finish(ImportOutcome::NothingFound);
    return;
  }
  targets = session->targets().receivedTargets();
  MoveSettings settings;
  settings.allowReimport = job.allowReimport;
  settings.mailTopic = job.mailTopic;
  settings.importDate = importDate;
  settings.importTime = importTime;
  mover = std::make_unique<TargetMover>(a, settings);
  mover->setMoveObserver([report = &session->report()](const store::NewHRRecord& nhr, MoveResult r) {
    report->moved(nhr.internal, nhr.msgNumber, r == MoveResult::Duplicate);
  });
  state = ImportState::NextTarget;
}

// --- moving half --------------------------------------------------------------------

void ImportProcess::Impl::openNextTarget() {
  if (nextTarget >= targets.size()) {
    state = ImportState::RegisterKeys;
    return;
  }
  TargetEntry* entry = session->targets().find(targets[nextTarget++]);
  if (entry == nullptr) return;
  readers::OwnerIdentity owner;
  if (entry->kind == DatabaseKind::Mail) owner = session->loadOwner(entry->id);
  if (!mover->open(*entry, session->targets(), owner)) {
    finish(ImportOutcome::Failed);
    return;
  }
  progress.target = entry->name;
  progress.line = "Importing messages";
  state = ImportState::Move;
}

void ImportProcess::Impl::move() {
  uint64_t skipped = 0;
  const uint64_t before = imported;
  const PassStatus s = mover->moveStep(quantum, &imported, &skipped);
  session->addSkipped(skipped);
  moved += imported - before + skipped;
  progress.done = moved;
  progress.total = session->readCount();
  if (s == PassStatus::Failed) {
    finish(ImportOutcome::Failed);
    return;
  }
  if (spaceLow(a.fileDir, kMovingSpaceTail)) {
    finish(mover->commitOpen() ? ImportOutcome::Cancelled : ImportOutcome::Failed);
    return;
  }
  if (s != PassStatus::Done) return;
  if (mover->wantsCarbonCopies()) {
    progress.line = "Adding InBox CarbonCopies";
    state = ImportState::CarbonCopies;
  } else {
    beginPasses();
  }
}

void ImportProcess::Impl::beginPasses() {
  passes = mover->countPasses();
  nextPass = 0;
  state = ImportState(passes[nextPass++]);
  progress.line = passLine(state);
}

void ImportProcess::Impl::countPass() {
  const PassStatus s = mover->countStep(int(state), quantum);
  if (s == PassStatus::Failed) {
    finish(ImportOutcome::Failed);
    return;
  }
  if (s != PassStatus::Done) return;
  if (nextPass < passes.size()) {
    state = ImportState(passes[nextPass++]);
    progress.line = passLine(state);
    return;
  }
  if (!mover->finish()) {
    finish(ImportOutcome::Failed);
    return;
  }
  progress.line = "Importing messages";
  state = ImportState::NextTarget;
}

// --- the end ------------------------------------------------------------------------------

bool ImportProcess::Impl::spaceLow(const std::string& path, const char* tail) {
  const auto free = freeSpace(path);
  if (!free || *free >= kLowSpace) return false;
  if (a.unattended()) return true;
  const Button b = a.channel().ask("Warning", lowSpaceText(*free, path, tail, false),
                                   {Button::Ok, Button::Cancel}, Button::Ok);
  return b != Button::Ok;
}

void ImportProcess::Impl::finish(ImportOutcome outcome) {
  if (mover) {
    if (!mover->commitOpen()) outcome = ImportOutcome::Failed;
    // Messages of a transaction that was rolled back are not in the archive.
    imported -= std::min(imported, mover->uncommittedImports());
    mover->close();
  }
  if (session) {
    session->releaseCounter();
    result.skipped = session->skippedCount();
    result.report = session->report();
    session->closeFiles();
    session->targets().clear();
  }
  result.outcome = outcome;
  result.imported = imported;
  result.seconds = watch.elapsed(1, todaySerial(), nowTimeSerial());
  result.status = outcome == ImportOutcome::Failed ? "The import process has stopped after a failure!"
                  : imported > 0                   ? "The import process has finished!"
                                                   : "No messages to import!";
  progress.line = result.status;
  state = ImportState::Finished;
  if (!a.unattended()) {
    int32_t completionMessage = 0;
    if (store::displaySetting(a, store::kShowCompletionTime, &completionMessage) && completionMessage != 0)
      a.channel().message(" Import Processing ",
                          "The time for completion was: " + std::to_string(result.seconds) + " seconds");
  }
  publish();
  if (listener) listener->finished(result);
}

void ImportProcess::Impl::publish() {
  progress.state = state;
  progress.imported = imported;
  if (session) {
    progress.skipped = session->skippedCount();
    progress.read = session->readCount();
  }
  if (listener) listener->progress(progress);
}

// --- the public face ----------------------------------------------------------------------

ImportProcess::ImportProcess(store::Archive& a, ImportJob job, ImportListener* listener)
    : impl_(std::make_unique<Impl>(a, std::move(job), listener)) {}

ImportProcess::~ImportProcess() {
  if (!done()) impl_->finish(ImportOutcome::Cancelled);
}

bool ImportProcess::step() {
  Impl& m = *impl_;
  switch (m.state) {
    case ImportState::Start:
      m.start();
      break;
    case ImportState::NextDirectory:
      m.nextDirectory();
      break;
    case ImportState::NextFile:
      m.openNextFile();
      break;
    case ImportState::Read:
      m.read();
      break;
    case ImportState::NextTarget:
      m.openNextTarget();
      break;
    case ImportState::Move:
      m.move();
      break;
    case ImportState::CarbonCopies:
      if (const PassStatus s = m.mover->carbonCopyStep(m.quantum); s == PassStatus::Failed)
        m.finish(ImportOutcome::Failed);
      else if (s == PassStatus::Done)
        m.beginPasses();
      break;
    case ImportState::PersonCounts:
    case ImportState::ThreadCounts:
    case ImportState::SectionCounts:
      m.countPass();
      break;
    case ImportState::RegisterKeys:
      // The register is kept keyed as messages are moved; nothing is left to build.
      m.finish(ImportOutcome::Completed);
      return false;
    case ImportState::Finished:
      return false;
  }
  if (m.state == ImportState::Finished) return false;
  m.publish();
  return true;
}

bool ImportProcess::stop() {
  Impl& m = *impl_;
  if (done()) return true;
  if (m.moving()) {
    const Button b = m.a.channel().ask("Import process interrupted", kInterruptText,
                                       {Button::Yes, Button::No}, Button::No);
    if (b != Button::Yes) return false;
  }
  m.finish(ImportOutcome::Cancelled);
  return true;
}

void ImportProcess::setFreeSpaceProbe(FreeSpaceProbe probe) {
  impl_->freeSpace = std::move(probe);
}

bool ImportProcess::done() const {
  return impl_->state == ImportState::Finished;
}
ImportState ImportProcess::state() const {
  return impl_->state;
}
const ImportProgress& ImportProcess::progress() const {
  return impl_->progress;
}
const ImportResult& ImportProcess::result() const {
  return impl_->result;
}

}  // namespace vn::import
