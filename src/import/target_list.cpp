#include "import/target_list.h"

#include <algorithm>

#include "base/text_util.h"

namespace vn::import {

namespace {
std::string cutName(std::string_view name) {
  name = readers::TrimRight(name);
  if (name.size() > kTargetNameWidth) name = readers::TrimRight(name.substr(0, kTargetNameWidth));
  return std::string(name);
}
}  // namespace

void TargetList::load(const std::vector<CatalogueRow>& rows) {
  clear();
  uint32_t highestDir = 0;
  for (const CatalogueRow& r : rows) {
    TargetEntry e;
    e.id = r.id;
    e.name = cutName(r.name);
    e.upperName = readers::UpperAscii(e.name);
    e.dirNumber = r.dirNumber;
    e.include = !r.noImport;
    e.kind = r.kind;
    entries_.push_back(std::move(e));
    highestDir = std::max(highestDir, r.dirNumber);
  }
  // A redirect counts only when it names an existing entry that is not
  // redirected itself (no chains, no loops).
  for (std::size_t i = 0; i < rows.size(); ++i) {
    if (rows[i].redirNow == 0 || rows[i].redirNow == rows[i].id) continue;
    const auto target = std::find_if(rows.begin(), rows.end(),
                                     [&](const CatalogueRow& r) { return r.id == rows[i].redirNow; });
    if (target == rows.end() || target->redirNow != 0) continue;
    entries_[i].redirectId = target->id;
    entries_[i].redirectName = cutName(target->name);
  }
  nextDir_ = highestDir + 1;
}

const TargetEntry* TargetList::find(uint32_t id) const {
  for (const auto& e : entries_)
    if (e.id == id) return &e;
  return nullptr;
}

TargetEntry* TargetList::find(uint32_t id) {
  return const_cast<TargetEntry*>(static_cast<const TargetList*>(this)->find(id));
}

const TargetEntry* TargetList::findByName(std::string_view name) const {
  const std::string key = readers::UpperAscii(cutName(name));
  for (const auto& e : entries_)
    if (e.upperName == key) return &e;
  return nullptr;
}

Resolved TargetList::lookupOrCreate(std::string_view name, bool newsgroup,
                                    const std::function<uint32_t()>& newId) {
  Resolved out;
  const TargetEntry* entry = findByName(name);
  if (entry == nullptr) {
    TargetEntry e;
    e.id = newId();
    if (e.id == 0) return out;
    e.name = cutName(name);
    e.upperName = readers::UpperAscii(e.name);
    e.dirNumber = nextDir_++;
    e.isNew = true;
    e.include = true;
    e.kind = newsgroup ? DatabaseKind::Newsgroup : DatabaseKind::Forum;
    entries_.push_back(std::move(e));
    entry = &entries_.back();
  }
  if (entry->kind == DatabaseKind::Newsgroup) {
    out.sectionNumber = entry->id;
    out.sectionName = entry->name;
  }
  if (entry->redirectId != 0) {
    if (const TargetEntry* target = findByName(entry->redirectName)) entry = target;
  }
  out.id = entry->id;
  out.include = entry->include;
  out.kind = entry->kind;
  return out;
}

bool TargetList::prune() {
  std::erase_if(entries_, [&](const TargetEntry& e) { return !received_.count(e.id); });
  return !entries_.empty();
}

std::vector<uint32_t> TargetList::receivedTargets() const {
  std::vector<uint32_t> ids;
  for (const auto& e : entries_)
    if (received_.count(e.id)) ids.push_back(e.id);
  std::sort(ids.begin(), ids.end());
  return ids;
}

void TargetList::markCreated(uint32_t id) {
  if (TargetEntry* e = find(id)) e->isNew = false;
}

void TargetList::clear() {
  entries_.clear();
  received_.clear();
  nextDir_ = 1;
}

}  // namespace vn::import
