// The text store (Neo, file 43): numbered captions and message texts that
// other parts of the program show by number. The store is created and
// filled with the texts below on the first start of an installation.

#include <iterator>
#include <utility>

#include "store/access/access.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::store {

namespace {

// Our texts, each at most 100 characters. A caption is followed by its text.
constexpr std::pair<int, const char*> kTexts[] = {
    {27, "Settings not saved"},
    {28, "The settings could not be written to the control file. Please try again later."},
    {29, "No message type selected"},
    {30, "Please select at least one kind of message to import: mail, forum or newsgroup messages."},
    {31, "No mail database selected"},
    {32, "Please select the mail database into which the mail messages shall be imported."},
    {33, "No forum database selected"},
    {34, "The files of this format do not name their forum. Please select the forum database."},
    {35, "Mailbox names are equal"},
    {36, "The in-box and the out-box need different file names. Please change one of them."},
    {51, "Delete database?"},
    {52, "This database is marked for deletion."},
    {53, "Do you want to delete the database with all its messages now?"},
};

}  // namespace

std::string callNeo(Archive& a, int n) {
  Table<NeoRecord> neo = configFiles(a).table<NeoRecord>();
  NeoRecord rec;
  rec.id = static_cast<uint32_t>(n);
  return neo.get(NeoRecord::kIdKey, rec) ? rec.neoGroup.str() : std::string();
}

bool ensureNeoTexts(Archive& a) {
  Table<NeoRecord> neo = configFiles(a).table<NeoRecord>();
  if (neo.count() >= std::size(kTexts)) return true;
  // One transaction for all texts: one write to disk instead of one per text.
  Transaction tx(a, {&neo});
  bool ok = tx.result().ok();
  for (const auto& [id, text] : kTexts) {
    if (!ok) break;
    NeoRecord rec;
    rec.id = static_cast<uint32_t>(id);
    if (neo.get(NeoRecord::kIdKey, rec)) continue;  // texts already there are kept
    rec = NeoRecord();
    rec.id = static_cast<uint32_t>(id);
    rec.neoGroup = text;
    ok = neo.add(rec, nullptr, Report::RollBack).ok();
  }
  return ok && tx.commit();
}

}  // namespace vn::store
