#include "import/import_report.h"

#include <algorithm>
#include <cstdio>
#include <utility>

namespace vn::import {

namespace {
uint64_t Key(uint32_t target, uint32_t number) {
  return (uint64_t(target) << 32) | number;
}
}  // namespace

void ImportReport::beginFile(const std::string& path) {
  FileReport f;
  f.path = path;
  files_.push_back(std::move(f));
  ranges_.emplace_back();
}

void ImportReport::fileUnreadable(const std::string& path, const std::string& error) {
  beginFile(path);
  files_.back().error = error;
}

FileReport* ImportReport::current() {
  if (files_.empty()) beginFile("");  // a reader called before any file (not expected)
  return &files_.back();
}

void ImportReport::numberTaken(uint32_t number) {
  current();
  Range& r = ranges_.back();
  if (number < r.first) r.first = number;
  if (number > r.last) r.last = number;
}

void ImportReport::appended(uint32_t target, uint32_t msgNumber) {
  FileReport* f = current();
  ++f->found;
  ++f->appended;
  const Range& r = ranges_.back();
  if (msgNumber < r.first || msgNumber > r.last) outside_[Key(target, msgNumber)] = uint32_t(files_.size() - 1);
}

void ImportReport::notTaken() {
  FileReport* f = current();
  ++f->found;
  ++f->notTaken;
}

void ImportReport::duplicate() {
  FileReport* f = current();
  ++f->found;
  ++f->duplicates;
  ++f->known;
}

void ImportReport::malformed(uint64_t offset, std::string_view reason) {
  FileReport* f = current();
  ++f->found;
  ++f->malformed;
  if (malformed_.size() < kMaxListed)
    malformed_.push_back({uint32_t(files_.size() - 1), offset, std::string(reason)});
}

FileReport* ImportReport::fileOf(uint32_t target, uint32_t msgNumber) {
  if (const auto it = outside_.find(Key(target, msgNumber)); it != outside_.end()) return &files_[it->second];
  if (spans_.empty()) {
    // Reading is over: the files' ranges, in counter order (the counter only
    // counts up, so they never overlap).
    for (std::size_t k = 0; k < ranges_.size(); ++k)
      if (ranges_[k].first != UINT32_MAX) spans_.push_back({ranges_[k].first, ranges_[k].last, uint32_t(k)});
  }
  auto it = std::upper_bound(spans_.begin(), spans_.end(), msgNumber,
                             [](uint32_t n, const Span& s) { return n < s.first; });
  if (it == spans_.begin()) return nullptr;
  --it;
  return msgNumber <= it->last ? &files_[it->file] : nullptr;
}

void ImportReport::moved(uint32_t target, uint32_t msgNumber, bool duplicate) {
  FileReport* f = fileOf(target, msgNumber);
  if (f == nullptr) return;
  ++(duplicate ? f->duplicates : f->imported);
}

FileReport ImportReport::total() const {
  FileReport t;
  for (const FileReport& f : files_) {
    t.found += f.found;
    t.imported += f.imported;
    t.duplicates += f.duplicates;
    t.malformed += f.malformed;
    t.notTaken += f.notTaken;
    t.appended += f.appended;
    t.known += f.known;
  }
  return t;
}

bool ImportReport::anyUnreadable() const {
  for (const FileReport& f : files_)
    if (!f.error.empty()) return true;
  return false;
}

std::string ImportReport::text() const {
  std::string out;
  char line[256];
  auto counts = [&](const FileReport& f) {
    std::snprintf(line, sizeof line, "found %llu, imported %llu, duplicates %llu, malformed %llu, not taken %llu",
                  (unsigned long long)f.found, (unsigned long long)f.imported, (unsigned long long)f.duplicates,
                  (unsigned long long)f.malformed, (unsigned long long)f.notTaken);
    std::string s = line;
    if (f.notMoved() != 0) s += ", not moved " + std::to_string(f.notMoved());
    return s;
  };
  for (const FileReport& f : files_) {
    out += f.path + ": ";
    out += f.error.empty() ? counts(f) : "cannot be read: " + f.error;
    out += "\n";
  }
  out += "total: " + counts(total()) + "\n";
  for (const MalformedMessage& m : malformed_)
    out += "malformed: " + files_[m.file].path + " at byte " + std::to_string(m.offset) + ": " + m.reason + "\n";
  return out;
}

std::string ImportReport::summary() const {
  const FileReport t = total();
  return "found " + std::to_string(t.found) + ", imported " + std::to_string(t.imported) + ", duplicates " +
         std::to_string(t.duplicates) + ", malformed " + std::to_string(t.malformed) + ", not taken " +
         std::to_string(t.notTaken);
}

std::string ImportReport::LogPath(const std::string& fileDir) {
  if (fileDir.empty()) return "import.log";
  return fileDir.back() == '/' ? fileDir + "import.log" : fileDir + "/import.log";
}

bool ImportReport::writeLog(const std::string& path) const {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const std::string t = text();
  const bool ok = std::fwrite(t.data(), 1, t.size(), f) == t.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace vn::import
