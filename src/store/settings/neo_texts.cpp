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
  opClose(a, open_mode::kShared, {file::kNeo});
  NeoRecord key;
  key.id = static_cast<uint32_t>(n);
  NeoRecord& rec = a.rec<NeoRecord>();
  const int rc = a.file(file::kNeo)->get(NeoRecord::kIdKey, &key, &rec);
  std::string text = rc == err::kNone ? rec.neoGroup.str() : std::string();
  opClose(a, open_mode::kRelease, {file::kNeo});
  return text;
}

bool ensureNeoTexts(Archive& a) {
  opClose(a, open_mode::kShared, {file::kNeo});
  RecordFile* f = a.file(file::kNeo);
  NeoRecord& rec = a.rec<NeoRecord>();
  if (f->records() >= std::size(kTexts)) {
    opClose(a, open_mode::kRelease, {file::kNeo});
    return true;
  }
  // One transaction for all texts: one write to disk instead of one per text.
  bool ok = beginTransaction(a, 5, {file::kNeo});
  for (const auto& [id, text] : kTexts) {
    if (!ok) break;
    NeoRecord key;
    key.id = static_cast<uint32_t>(id);
    if (f->get(NeoRecord::kIdKey, &key, &rec) == err::kNone) continue;  // texts already there are kept
    rec = NeoRecord();
    rec.id = static_cast<uint32_t>(id);
    rec.neoGroup = text;
    ok = uppDat(a, file::kNeo, RecordOp::Add, msg_mode::kRollBack);
  }
  if (ok) ok = a.engine().commit() == err::kNone;
  if (!ok && a.engine().inTransaction()) a.engine().rollback();
  opClose(a, open_mode::kRelease, {file::kNeo});
  return ok;
}

}  // namespace vn::store
