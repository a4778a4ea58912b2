/*
 * Runs the find dialog's search in bounded steps. start builds the view's rows from the browse
 * context, and begin places a ViewWalk at the context's row or at one end of the view. Each step
 * reads up to perStep_ records into message_ or mail_ and tests each one. A hit stays in place
 * until the next step sets the state back to Running and reads on. The last Threads heading read
 * is cached between records.
 */
#include "browse/find_run.h"

#include <algorithm>

#include "browse/text_pages.h"

namespace vn::browse {

using store::MailRecord;
using store::MsgNmbrRecord;
using store::MsgTextRecord;
using store::ThreadsRecord;
namespace err = store::err;

// perStep is raised to at least 1, so 0 or a negative value still reads one record per step.
FindRun::FindRun(const FindFiles& files, FindOptions options, int perStep)
    : files_(files),
      options_(std::move(options)),
      search_(options_.text, options_.matchCase, options_.wordsOnly),
      perStep_(std::max(1, perStep)) {}

FindState FindRun::start(const MessageContext& ctx) {
  if (!files_.records) return state_ = FindState::Failed;
  if ((error_ = rowsOf(ctx, *files_.records, files_.sindex, files_.search, &rows_)))
    return state_ = FindState::Failed;
  return begin(&ctx.row, false);
}

FindState FindRun::start(const MailContext& ctx) {
  if (!files_.records) return state_ = FindState::Failed;
  if ((error_ = rowsOf(ctx, *files_.records, files_.sindex, files_.search, &rows_)))
    return state_ = FindState::Failed;
  return begin(&ctx.row, true);
}

FindState FindRun::begin(const void* row, bool mail) {
  mailView_ = mail;
  read_ = 0;
  // The progress total is the set's size when the view is an explicit set, otherwise the whole
  // file's record count.
  inView_ = rows_.isSet ? rows_.set.size() : files_.records->records();
  walk_.emplace(*files_.records, mail, rows_);
  const bool forward = !options_.backward;
  error_ = options_.fromRow ? walk_->startFrom(row, forward) : walk_->startAtEnd(forward);
  // kNotAvailable here means there is nothing to read, so the search ends as EndOfView, not as a
  // failure.
  if (error_ == err::kNotAvailable) return state_ = FindState::EndOfView;
  state_ = error_ ? FindState::Failed : FindState::Running;
  return state_;
}

bool FindRun::inRange(int32_t date) const {
  // A 0 leaves that side open. For example, dateFrom 0 with dateTo D accepts any date up to and
  // including D.
  return (options_.dateFrom == 0 || date >= options_.dateFrom) &&
         (options_.dateTo == 0 || date <= options_.dateTo);
}

bool FindRun::subjectOf(const MsgNmbrRecord& m, std::string_view* subject) {
  if (!files_.threads) return false;
  // The heading is reread only when the thread changes, or every time while the cached thread is
  // 0.
  if (m.threadNumber != headingThread_ || headingThread_ == 0) {
    ThreadsRecord key, t;
    key.threadNumber = m.threadNumber;
    headingThread_ = m.threadNumber;
    headingFound_ = files_.threads->get(ThreadsRecord::kThreadKey, &key, &t) == 0;
    heading_ = headingFound_ ? t.heading() : std::string();
  }
  *subject = heading_;
  return headingFound_;
}

bool FindRun::textHit(uint32_t id) {
  if (!files_.text) return false;
  MsgTextRecord key, rec;
  key.msgNumber = id;
  memo_.clear();
  // A missing text counts as no hit.
  if (files_.text->get(MsgTextRecord::kIdKey, &key, &rec, &memo_) != 0) return false;  // missing: empty text
  // Only the first kMaxShownText bytes of the text are searched.
  const std::string_view text(memo_.data(), std::min(memo_.size(), kMaxShownText));
  return search_.find(text) != TextSearch::npos;
}

FindState FindRun::test() {
  if (mailView_) {
    if (!inRange(mail_.date)) return FindState::Running;
    // The subject is tested before the text, so a record matching both reports HitSubject.
    if (search_.find(mail_.subject.view()) != TextSearch::npos) return FindState::HitSubject;
    if (!options_.subjectOnly && textHit(mail_.mailId)) return FindState::HitText;
    return FindState::Running;
  }
  if (!inRange(message_.date)) return FindState::Running;
  std::string_view subject;
  if (subjectOf(message_, &subject) && search_.find(subject) != TextSearch::npos)
    return FindState::HitSubject;
  if (!options_.subjectOnly && textHit(message_.msgNumber)) return FindState::HitText;
  return FindState::Running;
}

FindState FindRun::step() {
  // Leaving the hit state here makes this step continue with the record after the hit.
  if (state_ == FindState::HitSubject || state_ == FindState::HitText) state_ = FindState::Running;
  if (state_ != FindState::Running) return state_;
  // An empty search text ends the search at once.
  if (search_.empty()) return state_ = FindState::EndOfView;
  void* rec = mailView_ ? static_cast<void*>(&mail_) : static_cast<void*>(&message_);
  for (int i = 0; i < perStep_; ++i) {
    const int rc = walk_->next(rec);
    if (rc == err::kNotAvailable) return state_ = FindState::EndOfView;
    if (rc) {
      error_ = rc;
      return state_ = FindState::Failed;
    }
    ++read_;
    const FindState s = test();
    if (s != FindState::Running) return state_ = s;
  }
  return state_;
}

}  // namespace vn::browse
