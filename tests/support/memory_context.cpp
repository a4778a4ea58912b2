/*
 * Implements the in-memory reader context. Targets sit in a map keyed by the upper-cased,
 * right-trimmed name, are numbered from a private counter, and are made on demand by
 * lookupOrCreate. Messages, identifier strings and carbon copies are appended to public vectors
 * only while keepMessages is set. RunToEnd calls a reader's step until it reports completion.
 */
#include "support/memory_context.h"

#include "base/text_util.h"

namespace vn::readers {

void RecordingUserChannel::show(const std::string& caption, const std::string& text) {
  shown.push_back(caption + ": " + text);
}

uint32_t MemoryReaderContext::addTarget(std::string_view name, DatabaseKind kind, bool include) {
  TargetInfo t;
  t.id = nextTargetId_++;
  t.include = include;
  t.kind = kind;
  if (kind == DatabaseKind::Newsgroup) {
    // Only newsgroups get a section, and its number reuses the target identifier.
    t.sectionNumber = t.id;
    t.sectionName = name;
  }
  // Adding the same name again replaces the earlier target, but still uses up a new identifier.
  targets_[Upper(TrimRight(name))] = t;
  return t.id;
}

const TargetInfo* MemoryReaderContext::findTarget(std::string_view name) const {
  const auto it = targets_.find(Upper(TrimRight(name)));
  return it == targets_.end() ? nullptr : &it->second;
}

std::string MemoryReaderContext::tempIdOf(uint32_t number) const {
  for (const auto& t : tempIds)
    if (t.msgNumber == number) return t.idString;
  return {};
}

bool MemoryReaderContext::hasTarget(std::string_view upperName) const {
  // Unlike findTarget, this does not upper-case the name, so a lower-case argument finds nothing.
  return targets_.count(std::string(TrimRight(upperName))) != 0;
}

TargetInfo MemoryReaderContext::lookupOrCreate(std::string_view name, DatabaseKind expected) {
  if (const TargetInfo* t = findTarget(name)) return *t;
  // Any expected kind other than Newsgroup is made as a forum.
  const DatabaseKind kind =
      expected == DatabaseKind::Newsgroup ? DatabaseKind::Newsgroup : DatabaseKind::Forum;
  addTarget(name, kind);
  // addTarget has just stored the target under this same key, so the lookup cannot return null.
  return *findTarget(name);
}

bool MemoryReaderContext::writeTempId(std::string_view idString, uint32_t msgNumber) {
  if (keepMessages) tempIds.push_back({std::string(idString), msgNumber});
  return true;
}

bool MemoryReaderContext::appendNewHR(const NewHRRecord& record, std::string_view text) {
  // Text bytes are counted even when keepMessages is false.
  textBytes += text.size();
  if (keepMessages) messages.push_back({record, std::string(text)});
  return true;
}

bool MemoryReaderContext::writeCarbonCopy(uint32_t mailId, std::string_view name, std::string_view address,
                                          std::string_view recipType) {
  if (keepMessages)
    carbonCopies.push_back({mailId, std::string(name), std::string(address), std::string(recipType)});
  return true;
}

std::size_t RunToEnd(ReaderStep& reader, ReaderContext& context, const std::string& path) {
  uint8_t phase = 0;
  uint64_t progress = 0;
  // Starts at 1 so the final step, the one returning true, is counted too. A reader that finishes
  // on its first step gives 1.
  std::size_t calls = 1;
  while (!reader.step(context, phase, path, progress)) ++calls;
  return calls;
}

}  // namespace vn::readers
