/*
 * Serves the messages of one database to the word index from the record files given to the
 * constructor. `next` walks MsgText in physical order for indexing, continuing from wherever
 * `startAfter` left the walk. `read` and `readSummary` fetch single messages by number.
 * `newestFirst` hands out message numbers backwards in batches. Every message passes through
 * `readHeader`, which adds heading, date and, when asked, the sender from the header, thread and
 * person files. Texts go through the shared `memo_` buffer, so each read overwrites the previous
 * text there.
 */
#include "wordindex/store_message_source.h"

#include "store/schema/records.h"
#include "wordindex/store_index_files.h"

namespace vn::wordindex {

using store::MailRecord;
using store::MsgNmbrRecord;
using store::MsgTextRecord;
using store::PersonRecord;
using store::ThreadsRecord;
namespace err = store::err;

// Position 0 is rejected without a read.
bool StoreMessageSource::positionExists(uint32_t position) {
  MsgTextRecord r;
  return position != 0 && texts_.getByPosition(position, &r) == 0;
}

uint64_t StoreMessageSource::recordsAfter(uint32_t position) {
  // Counts by reading every remaining record, so the cost grows with the records left; a walk that
  // cannot be resumed reports 0, the same as an empty tail.
  if (resumeWalk(texts_, store::kPhysicalOrder, position, true) != 0) return 0;
  uint64_t n = 0;
  MsgTextRecord r;
  while (texts_.next(&r) == 0) ++n;
  return n;
}

bool StoreMessageSource::findText(uint32_t message, uint32_t* position) {
  MsgTextRecord key, r;
  key.msgNumber = message;
  if (texts_.get(MsgTextRecord::kIdKey, &key, &r) != 0) return false;
  *position = static_cast<uint32_t>(texts_.position());
  return true;
}

int StoreMessageSource::startAfter(uint32_t position) {
  // Position 0 skips the existence check and goes straight to resumeWalk; any other position must
  // name an existing record or the call fails with kRecordNotFound.
  if (position != 0 && !positionExists(position)) return err::kRecordNotFound;
  return resumeWalk(texts_, store::kPhysicalOrder, position, true);
}

int StoreMessageSource::next(SourceMessage* msg) {
  MsgTextRecord r;
  if (int rc = texts_.next(&r, &memo_)) return rc;
  msg->number = r.msgNumber;
  msg->position = static_cast<uint32_t>(texts_.position());
  msg->text = memo_;
  // No sender here, so the indexing walk skips the Person lookup.
  readHeader(msg, false);
  return 0;
}

int StoreMessageSource::newestFirst(int64_t* pos, std::size_t max, std::vector<uint32_t>* out, bool* done) {
  out->clear();
  *done = false;
  if (int rc = resumeWalk(texts_, store::kPhysicalOrder, *pos, false)) return rc;
  MsgTextRecord r;
  while (out->size() < max) {
    const int rc = texts_.previous(&r);
    if (rc == err::kNotAvailable) {
      *done = true;
      break;
    }
    if (rc != 0) return rc;
    out->push_back(r.msgNumber);
    *pos = texts_.position();
  }
  return 0;
}

int StoreMessageSource::read(uint32_t message, SourceMessage* msg) {
  MsgTextRecord key, r;
  key.msgNumber = message;
  if (int rc = texts_.get(MsgTextRecord::kIdKey, &key, &r, &memo_)) return rc;
  msg->number = message;
  msg->position = static_cast<uint32_t>(texts_.position());
  msg->text = memo_;
  readHeader(msg, true);
  return 0;
}

int StoreMessageSource::readSummary(uint32_t message, SourceMessage* msg) {
  msg->number = message;
  msg->position = 0;
  msg->text.clear();
  readHeader(msg, true);
  // Without a header this falls back to a full read, which sets number, position and text again
  // and reads the header once more.
  return msg->hasHeader ? 0 : read(message, msg);
}

void StoreMessageSource::readHeader(SourceMessage* msg, bool sender) {
  // Everything is cleared first, so a message without a header ends with empty heading and sender
  // and date 0.
  msg->heading.clear();
  msg->sender.clear();
  msg->date = 0;
  uint32_t fromId = 0;
  if (kind_ == DatabaseKind::Mail) {
    MailRecord key, m;
    key.mailId = msg->number;
    msg->hasHeader = headers_.get(MailRecord::kIdKey, &key, &m) == 0;
    if (!msg->hasHeader) return;
    msg->heading = m.subject.str();
    msg->date = m.date;
    fromId = m.fromId;
  } else {
    MsgNmbrRecord key, m;
    key.msgNumber = msg->number;
    msg->hasHeader = headers_.get(MsgNmbrRecord::kIdKey, &key, &m) == 0;
    if (!msg->hasHeader) return;
    msg->date = m.date;
    fromId = m.fromId;
    ThreadsRecord tkey, t;
    tkey.threadNumber = m.threadNumber;
    // Threads is optional: with no file or no thread record the heading stays empty.
    if (threads_ && threads_->get(ThreadsRecord::kThreadKey, &tkey, &t) == 0) msg->heading = t.heading();
  }
  if (!sender) return;
  PersonRecord pkey, p;
  pkey.personId = fromId;
  if (persons_.get(PersonRecord::kPersonKey, &pkey, &p) == 0) {
    const std::string first = p.firstName.str();
    // The name is "first last", only the last name when the first is empty, and the address when
    // both are empty.
    msg->sender = first.empty() ? p.lastName.str() : first + " " + p.lastName.str();
    if (msg->sender.empty()) msg->sender = p.address.str();
  }
}

}  // namespace vn::wordindex
