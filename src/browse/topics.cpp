/*
 * Keeps topic and key-word codes and their message links consistent through CodeFiles
 * transactions, and reports failures to the user through UserChannel. Recount, change, delete and
 * each link change begin a transaction. At the first failing step they roll back and report,
 * adding the rolled-back line to write errors, while addCode writes without a transaction. Change
 * and delete first re-read the row and abort if another user changed it. TopicClassifier batches
 * link changes over a set of messages and commits them, together with the count update, each time
 * kClassifyCommitEvery changed links are pending. Its destructor rolls back a batch still open, so
 * finish must be called to keep the rest.
 */
#include "browse/topics.h"

#include <algorithm>
#include <unordered_set>

#include "base/date_serial.h"
#include "store/access/database.h"
#include "store/engine/engine.h"
#include "store/schema/records.h"

namespace vn::browse {

namespace {

namespace err = store::err;
namespace file = store::file;
using store::RecordOp;

constexpr const char* kRolledBack = "The last transaction is rolled back.";
constexpr const char* kChangedMeanwhile = "The record has just been changed by another user!\r\nTry again!";

std::string clipped(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Shows the record-access layer's text for a failed write of `op` on file
// `fileNumber`; `rolledBack` adds the line that says the transaction went.
void reportWrite(CodeFiles& files, UserChannel& user, int fileNumber, RecordOp op, int code, bool rolledBack) {
  // The engine error text from `files` is passed so the record-access layer can build the message.
  std::string text = store::recordErrorText(op, code, files.errorText());
  if (rolledBack) text += std::string("\r\n") + kRolledBack;
  user.message(files.fileName(fileNumber), text);
}

void reportRead(CodeFiles& files, UserChannel& user, int fileNumber, int code) {
  user.message(files.fileName(fileNumber), "Record read error!\r\n" +
                                               (code == err::kNotAvailable || code == err::kRecordNotFound
                                                    ? std::string("Record not available!")
                                                    : files.errorText()));
}

// The code files report a transaction that cannot begin themselves.
bool beginOrReport(CodeFiles& files, UserChannel&) {
  // Only 0 from begin counts as success.
  return files.begin(kCodeLockSeconds) == 0;
}

void stamp(Code* c) {
  c->date = todaySerial();
  c->time = nowTimeSerial();
}

// The name as the file keeps it: cut to the field's width, no trailing
// blanks.
std::string storedName(std::string_view name) {
  // "Sports   " becomes "Sports". A name of only blanks becomes empty.
  return clipped(name.substr(0, std::min(name.size(), kCodeNameWidth)));
}

}  // namespace

// --- lists and titles -----------------------------------------------------------

bool recountTopics(CodeFiles& files, UserChannel& user, std::vector<Code>* topics) {
  topics->clear();
  // If no transaction can begin, the list is still read so the window has codes, but the counts
  // are neither checked nor stored, and false is returned.
  if (!beginOrReport(files, user)) {
    files.codesOf(code_type::kTopic, topics);
    return false;
  }
  if (int rc = files.codesOf(code_type::kTopic, topics)) {
    files.rollback();
    reportRead(files, user, file::kCodes, rc);
    return false;
  }
  for (Code& t : *topics) {
    uint64_t n = 0;
    if (int rc = files.countLinks(t.id, &n)) {
      files.rollback();
      reportRead(files, user, file::kSIndex, rc);
      return false;
    }
    // Only topics whose stored count differs from the number of links are rewritten.
    if (n == t.count) continue;
    Code fixed = t;
    // A link count beyond 32 bits is stored as UINT32_MAX.
    fixed.count = static_cast<uint32_t>(std::min<uint64_t>(n, UINT32_MAX));
    if (int rc = files.putCode(t, fixed)) {
      files.rollback();
      reportWrite(files, user, file::kCodes, RecordOp::Put, rc, true);
      return false;
    }
    // The caller's entry is replaced only after its row was written.
    t = fixed;
  }
  // A failed commit is reported as a Put on the codes file.
  if (int rc = files.commit()) {
    files.rollback();
    reportWrite(files, user, file::kCodes, RecordOp::Put, rc, true);
    return false;
  }
  return true;
}

std::string topicsTitle(std::string_view description, std::size_t count) {
  // Description "News  " with count 3 gives " News Topics [3]".
  return " " + clipped(description) + " Topics [" + std::to_string(count) + "]";
}

std::string codeListTitle(std::string_view description, uint8_t type, std::size_t count) {
  return " " + clipped(description) + (type == code_type::kKeyWord ? " List of Key Words [" : " List of Topics [") +
         std::to_string(count) + "]";
}

// --- the topic form ---------------------------------------------------------------

CodeFormTexts codeFormTexts(CodeRequest request) {
  switch (request) {
    case CodeRequest::Insert:
      return {" Add New Topic", " Accept new Topic"};
    case CodeRequest::Change:
      return {" Update Topic", " Accept updated Topic"};
    case CodeRequest::Delete:
      break;
  }
  // Delete, and any value outside the enumerators, give the delete texts.
  return {" Delete Topic", " Confirm deletion of Topic"};
}

bool addCode(CodeFiles& files, UserChannel& user, Code* code) {
  code->name = storedName(code->name);
  if (code->name.empty()) {
    user.message("Entry error", "Enter a name!");
    return false;
  }
  uint32_t id = 0;
  // The id is taken before the row is added; these failures lack the rolled-back line because no
  // transaction is open.
  if (int rc = files.newId(&id)) {
    reportWrite(files, user, file::kCodes, RecordOp::Add, rc, false);
    return false;
  }
  code->id = id;
  code->count = 0;
  // Only key words keep the case and word flags; every other type stores both as 0.
  if (code->type != code_type::kKeyWord) code->charCase = code->wordOnly = 0;
  stamp(code);
  if (int rc = files.addCode(*code)) {
    reportWrite(files, user, file::kCodes, RecordOp::Add, rc, false);
    return false;
  }
  return true;
}

namespace {

// Within an open transaction: reads the row of `kept` again; when it is
// gone or differs, rolls back, shows why, refreshes `kept` and returns
// false.
bool stillAsRead(CodeFiles& files, UserChannel& user, Code* kept) {
  Code now;
  const int rc = files.findCode(kept->type, kept->name, &now);
  // The whole row is compared, so a changed count or stamp also counts as a change.
  if (rc == 0 && now == *kept) return true;
  files.rollback();
  // On a change, the caller's copy is replaced by the current row, so a retry starts from it.
  if (rc == 0) {
    user.message(files.fileName(file::kCodes), kChangedMeanwhile);
    *kept = now;
  } else {
    reportRead(files, user, file::kCodes, rc);
  }
  return false;
}

}  // namespace

bool changeCode(CodeFiles& files, UserChannel& user, Code* kept, const Code& edited) {
  // The row starts from the kept copy, so id, type and count stay as read. Only the name, and for
  // key words the two flags, come from `edited`.
  Code row = *kept;
  row.name = storedName(edited.name);
  if (row.name.empty()) {
    user.message("Entry error", "Enter a name!");
    return false;
  }
  if (row.type == code_type::kKeyWord) {
    row.charCase = edited.charCase;
    row.wordOnly = edited.wordOnly;
  }
  stamp(&row);
  if (!beginOrReport(files, user)) return false;
  // The re-read happens inside the transaction, just before the write.
  if (!stillAsRead(files, user, kept)) return false;
  if (int rc = files.putCode(*kept, row)) {
    files.rollback();
    reportWrite(files, user, file::kCodes, RecordOp::Put, rc, true);
    return false;
  }
  if (int rc = files.commit()) {
    files.rollback();
    reportWrite(files, user, file::kCodes, RecordOp::Put, rc, true);
    return false;
  }
  *kept = row;
  // `kept` takes the new row only after the commit succeeded.
  return true;
}

bool deleteCode(CodeFiles& files, UserChannel& user, Code* kept, uint64_t* linksRemoved) {
  // This is cleared first, so every failure leaves 0.
  if (linksRemoved) *linksRemoved = 0;
  if (!beginOrReport(files, user)) return false;
  if (!stillAsRead(files, user, kept)) return false;
  uint64_t removed = 0;
  // The links go before the code row in the same transaction, so a failure in either leaves both
  // in place.
  if (int rc = files.removeLinksOf(kept->id, &removed)) {
    files.rollback();
    reportWrite(files, user, file::kSIndex, RecordOp::Delete, rc, true);
    return false;
  }
  if (int rc = files.removeCode(kept->type, kept->name)) {
    files.rollback();
    reportWrite(files, user, file::kCodes, RecordOp::Delete, rc, true);
    return false;
  }
  if (int rc = files.commit()) {
    files.rollback();
    reportWrite(files, user, file::kCodes, RecordOp::Delete, rc, true);
    return false;
  }
  if (linksRemoved) *linksRemoved = removed;
  return true;
}

// --- classification of one message ---------------------------------------------------

int classificationLines(CodeFiles& files, const std::vector<Code>& topics, uint32_t message,
                        std::vector<ClassLine>* lines) {
  lines->clear();
  std::vector<uint32_t> ids;
  // Message 0 skips the lookup, so every line comes out unclassified.
  if (message != 0)
    if (int rc = files.codesOfMessage(message, &ids)) return rc;
  const std::unordered_set<uint32_t> linked(ids.begin(), ids.end());
  lines->reserve(topics.size());
  for (const Code& t : topics) {
    // Only topics get a line; key words in the list are skipped.
    if (t.type != code_type::kTopic) continue;
    lines->push_back(ClassLine{t.name, t.id, linked.count(t.id) > 0});
  }
  return 0;
}

namespace {

// Within an open transaction: adds (removes) the link and reports whether
// it changed anything. Returns 0 or the engine error.
int changeLink(CodeFiles& files, uint32_t codeId, uint32_t message, LinkChange change, bool* changed) {
  *changed = false;
  bool has = false;
  if (int rc = files.hasLink(codeId, message, &has)) return rc;
  // If the link is already in the wanted state, nothing is written and `changed` stays false, so
  // the count is not touched.
  if (has == (change == LinkChange::Attach)) return 0;
  if (int rc = change == LinkChange::Attach ? files.addLink(codeId, message) : files.removeLink(codeId, message))
    return rc;
  *changed = true;
  return 0;
}

// Within an open transaction: adds `delta` to the stored count of `topic`
// (never below 0) and stamps it; `topic` receives the stored row.
int addToCount(CodeFiles& files, Code* topic, int64_t delta) {
  Code now;
  // The row is read again by type and name, so the delta is added to the stored count, not to the
  // caller's copy.
  if (int rc = files.findCode(topic->type, topic->name, &now)) return rc;
  Code row = now;
  // A count of 0 with delta -1 stays 0.
  row.count = static_cast<uint32_t>(std::clamp<int64_t>(int64_t{now.count} + delta, 0, UINT32_MAX));
  stamp(&row);
  if (int rc = files.putCode(now, row)) return rc;
  *topic = row;
  return 0;
}

}  // namespace

bool setTopic(CodeFiles& files, UserChannel& user, Code* topic, uint32_t message, LinkChange change,
              bool* changed) {
  if (changed) *changed = false;
  if (!beginOrReport(files, user)) return false;
  bool did = false;
  // This only picks the operation named in a link error report.
  const RecordOp op = change == LinkChange::Attach ? RecordOp::Add : RecordOp::Delete;
  if (int rc = changeLink(files, topic->id, message, change, &did)) {
    files.rollback();
    reportWrite(files, user, file::kSIndex, op, rc, true);
    return false;
  }
  if (did) {
    if (int rc = addToCount(files, topic, change == LinkChange::Attach ? 1 : -1)) {
      files.rollback();
      reportWrite(files, user, file::kCodes, RecordOp::Put, rc, true);
      return false;
    }
  }
  if (int rc = files.commit()) {
    files.rollback();
    reportWrite(files, user, file::kSIndex, op, rc, true);
    return false;
  }
  // `changed` is set only after the commit.
  if (changed) *changed = did;
  return true;
}

bool toggleLine(CodeFiles& files, UserChannel& user, const std::vector<Code>& topics, uint32_t message,
                ClassLine* line) {
  auto it = std::find_if(topics.begin(), topics.end(), [&](const Code& c) { return c.id == line->id; });
  // A line whose id is not among `topics` returns false without a message.
  if (it == topics.end()) return false;
  Code topic = *it;
  const LinkChange change = line->classified ? LinkChange::Remove : LinkChange::Attach;
  if (!setTopic(files, user, &topic, message, change)) return false;
  // The mark flips only when the change was committed.
  line->classified = change == LinkChange::Attach;
  return true;
}

// --- classification of a set ---------------------------------------------------------

TopicClassifier::TopicClassifier(CodeFiles& files, UserChannel& user, const Code& topic, LinkChange change)
    : files_(files), user_(user), topic_(topic), change_(change) {}

TopicClassifier::~TopicClassifier() {
  // Links changed since the last commit are lost unless finish ran.
  if (open_) files_.rollback();
}

void TopicClassifier::fail(int code, int fileNumber, bool add) {
  if (open_) files_.rollback();
  open_ = false;
  // failed_ makes every later apply and finish return false.
  failed_ = true;
  pending_ = 0;
  // A failed add reports Add; otherwise a codes-file failure reports Put and an index failure
  // reports Delete.
  reportWrite(files_, user_, fileNumber, add ? RecordOp::Add : fileNumber == file::kCodes ? RecordOp::Put
                                                                                            : RecordOp::Delete,
              code, true);
}

bool TopicClassifier::apply(uint32_t message) {
  if (failed_) return false;
  if (!open_) {
    // The transaction begins on the first apply after each commit. A failure to begin ends the
    // batch for good.
    if (!beginOrReport(files_, user_)) {
      failed_ = true;
      return false;
    }
    open_ = true;
  }
  bool did = false;
  if (int rc = changeLink(files_, topic_.id, message, change_, &did)) {
    fail(rc, file::kSIndex, change_ == LinkChange::Attach);
    return false;
  }
  // Only links that actually changed are counted, so the count delta matches the writes.
  if (did) ++pending_;
  // At the limit the batch commits, and the next apply opens a new transaction.
  if (pending_ >= kClassifyCommitEvery) return commitPending();
  return true;
}

bool TopicClassifier::commitPending() {
  // With nothing open, this succeeds unless an earlier step failed.
  if (!open_) return !failed_;
  if (pending_ > 0) {
    const int64_t delta = change_ == LinkChange::Attach ? int64_t(pending_) : -int64_t(pending_);
    if (int rc = addToCount(files_, &topic_, delta)) {
      fail(rc, file::kCodes, false);
      return false;
    }
  }
  if (int rc = files_.commit()) {
    fail(rc, file::kSIndex, change_ == LinkChange::Attach);
    return false;
  }
  open_ = false;
  // committed_ keeps the total of changed links over every committed batch.
  committed_ += pending_;
  pending_ = 0;
  return true;
}

bool TopicClassifier::finish() {
  if (failed_) return false;
  // Commits whatever is still pending, along with its count change.
  return commitPending();
}

}  // namespace vn::browse
