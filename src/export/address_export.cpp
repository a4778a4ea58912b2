#include "export/address_export.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <sys/stat.h>

#include "base/date_serial.h"
#include "export/address_dbf.h"

namespace vn::exporting {

namespace {

bool fileExists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

std::string systemError() {
  return std::strerror(errno);
}

}  // namespace

std::string addressOutputPath(const AddressExportOptions& o) {
  std::string dir = o.directory;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir + o.fileName;
}

bool checkAddressExport(const AddressExportOptions& o, UserChannel& user) {
  if (o.fileName.find_first_of("/\\:") != std::string::npos) {
    user.message("Filename error", "Do not include the path, just the filename!");
    return false;
  }
  if (o.fileName.empty() || o.fileName == "." || o.fileName == "..") {
    user.message("Filename error", "Enter the name of the address book file!");
    return false;
  }
  if (o.topicFilter && o.topicId == 0) {
    user.message("Selection error", "No topic selected!");
    return false;
  }
  if (o.dateFilter && o.from <= 0) {
    user.message("Date range filter error", "A valid From-date must be entered to apply a date range filter.");
    return false;
  }
  if (o.existing == ExistingFile::Refuse && fileExists(addressOutputPath(o))) {
    user.message("Filename error", "The file " + addressOutputPath(o) +
                                       " exists already.\r\nChoose to append to it or to replace it.");
    return false;
  }
  return true;
}

AddressExport::AddressExport(AddressSource& source, UserChannel& user, AddressExportOptions options,
                             Listener* listener)
    : source_(source), user_(user), o_(std::move(options)), listener_(listener) {}

AddressExport::~AddressExport() {
  closeOutput();
}

bool AddressExport::start() {
  started_ = true;
  if (!checkAddressExport(o_, user_)) {
    state_ = State::Failed;
    return false;
  }
  personTotal_ = source_.personCount();
  pos_ = 0;
  state_ = o_.dateFilter ? State::Range : o_.topicFilter ? State::Topic : State::Persons;
  return true;
}

AddressExport::State AddressExport::step() {
  switch (state_) {
    case State::Range:
      stepRange();
      break;
    case State::Topic:
      stepTopic();
      break;
    case State::Persons:
      stepPersons();
      break;
    default:
      break;
  }
  return state_;
}

AddressExport::State AddressExport::run() {
  if (!started_ && !start()) return state_;
  while (!finished()) step();
  return state_;
}

void AddressExport::abort() {
  if (finished()) return;
  closeOutput();
  state_ = State::Aborted;
  user_.message(" Warning", "Address export aborted.");
}

void AddressExport::fail(const std::string& caption, const std::string& text) {
  closeOutput();
  state_ = State::Failed;
  user_.message(caption, text);
}

void AddressExport::keep(uint32_t person, std::unordered_set<uint32_t>* set) {
  if (person != 0) set->insert(person);
}

void AddressExport::stepRange() {
  std::vector<MessageParties> batch;
  bool done = false;
  const int32_t to = o_.to > 0 ? o_.to : INT32_MAX;
  if (int rc = source_.readDateRange(o_.from, to, &pos_, kMessagesPerStep, &batch, &done)) {
    fail("Warning!", "Record read error!\r\n" + source_.errorText() + " (" + std::to_string(rc) + ")");
    return;
  }
  for (const MessageParties& m : batch) {
    keep(m.from, &inRange_);
    keep(m.to, &inRange_);
  }
  messagesRead_ += batch.size();
  if (listener_) listener_->progress("Reading messages", messagesRead_, 0);
  if (!done) return;
  pos_ = 0;
  if (o_.topicFilter) {
    state_ = State::Topic;
    return;
  }
  afterFilters();
}

void AddressExport::stepTopic() {
  if (topicIndex_ == 0 && topicMessages_.empty()) {
    if (int rc = source_.messagesOfTopic(o_.topicId, &topicMessages_)) {
      fail("Warning!", "Record read error!\r\n" + source_.errorText() + " (" + std::to_string(rc) + ")");
      return;
    }
  }
  const std::size_t end = std::min(topicMessages_.size(), topicIndex_ + kMessagesPerStep);
  for (; topicIndex_ < end; ++topicIndex_) {
    MessageParties m;
    const int rc = source_.partiesOf(topicMessages_[topicIndex_], &m);
    if (rc == 35 || rc == 33) continue;  // a link to a message purged since: nobody to find
    if (rc) {
      fail("Warning!", "Record read error!\r\n" + source_.errorText() + " (" + std::to_string(rc) + ")");
      return;
    }
    keep(m.from, &onTopic_);
    keep(m.to, &onTopic_);
  }
  if (listener_) listener_->progress("Reading messages", topicIndex_, topicMessages_.size());
  if (topicIndex_ < topicMessages_.size()) return;
  afterFilters();
}

void AddressExport::afterFilters() {
  // With both filters only the persons found by both stay.
  if (o_.dateFilter && o_.topicFilter) {
    std::unordered_set<uint32_t> both;
    for (uint32_t p : inRange_)
      if (onTopic_.count(p)) both.insert(p);
    inRange_.swap(both);
    onTopic_.clear();
  } else if (o_.topicFilter) {
    inRange_.swap(onTopic_);
  }
  if (inRange_.empty()) {
    state_ = State::Empty;
    user_.message(" Warning!", "No addresses passed filter.");
    return;
  }
  pos_ = 0;
  state_ = State::Persons;
}

void AddressExport::stepPersons() {
  if (!out_ && !openOutput()) return;
  batch_.clear();
  bool done = false;
  if (int rc = source_.readPersons(&pos_, kPersonsPerStep, &batch_, &done)) {
    fail("Warning!", "Record read error!\r\n" + source_.errorText() + " (" + std::to_string(rc) + ")");
    return;
  }
  const bool filtered = o_.dateFilter || o_.topicFilter;
  std::string bytes;
  uint64_t records = 0;
  for (const AddressPerson& p : batch_) {
    ++personsRead_;
    if (filtered && !inRange_.count(p.id)) continue;
    if (p.address.empty()) {
      ++skipped_;
      continue;
    }
    bytes += o_.format == AddressFormat::DBase ? addressDbfRecord(p) : addressRecord(o_.format, p);
    ++records;
  }
  if (records && !writeOut(bytes, records)) return;
  written_ += records;
  if (listener_) listener_->progress("Writing addresses", personsRead_, personTotal_);
  if (!done) return;
  closeOutput();
  state_ = State::Done;
  user_.message(" Address export", std::to_string(written_) + " addresses written to file.");
}

bool AddressExport::openOutput() {
  const std::string path = addressOutputPath(o_);
  const bool exists = fileExists(path);
  const bool append = exists && o_.existing == ExistingFile::Append;
  if (exists && o_.existing == ExistingFile::Refuse) {
    fail("Filename error", "The file " + path + " exists already.\r\nChoose to append to it or to replace it.");
    return false;
  }
  if (o_.format == AddressFormat::DBase) {
    out_ = std::fopen(path.c_str(), append ? "r+b" : "w+b");
    if (!out_) {
      fail("File error", "The file " + path + " cannot be written.\r\n" + systemError());
      return false;
    }
    if (append) {
      std::string header(kAddressDbfHeaderSize, '\0');
      std::string why;
      if (std::fread(header.data(), 1, header.size(), out_) != header.size() ||
          !readAddressDbfHeader(header, &dbfRecords_, &why)) {
        if (why.empty()) why = "The file is not a dBase III table.";
        fail("File error", "Cannot append to " + path + ".\r\n" + why);
        return false;
      }
    } else {
      dbfRecords_ = 0;
    }
    return writeOut({}, 0);  // a new table gets its header; an old one is checked by seeking
  }
  // A CSV file gets its header line when it starts empty.
  const bool startEmpty = !append || [&] {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && st.st_size == 0;
  }();
  out_ = std::fopen(path.c_str(), append ? "ab" : "wb");
  if (!out_) {
    fail("File error", "The file " + path + " cannot be written.\r\n" + systemError());
    return false;
  }
  const std::string start = startEmpty ? addressFileStart(o_.format) : std::string();
  return start.empty() || writeOut(start, 0);
}

bool AddressExport::writeOut(const std::string& bytes, uint64_t records) {
  const std::string path = addressOutputPath(o_);
  bool ok = true;
  if (o_.format == AddressFormat::DBase) {
    // Records go after the last one counted (over a stale end-of-file
    // byte), then the end-of-file byte, then the header with the new count.
    const long at = static_cast<long>(kAddressDbfHeaderSize + uint64_t{dbfRecords_} * kAddressDbfRecordSize);
    const uint32_t count = dbfRecords_ + static_cast<uint32_t>(records);
    const std::string header = addressDbfHeader(count, todaySerial());
    ok = std::fseek(out_, at, SEEK_SET) == 0 && std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size() &&
         std::fputc(0x1A, out_) != EOF && std::fseek(out_, 0, SEEK_SET) == 0 &&
         std::fwrite(header.data(), 1, header.size(), out_) == header.size();
    if (ok) dbfRecords_ = count;
  } else {
    ok = std::fwrite(bytes.data(), 1, bytes.size(), out_) == bytes.size();
  }
  ok = ok && std::fflush(out_) == 0;
  if (!ok) fail("File error", "The file " + path + " cannot be written.\r\n" + systemError());
  return ok;
}

void AddressExport::closeOutput() {
  if (out_) std::fclose(out_);
  out_ = nullptr;
}

}  // namespace vn::exporting
