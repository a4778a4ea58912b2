/*
 * Drives one run through its states, pulling messages from an ExportSource and handing those in
 * the date range to a MessageWriter sink. step() dispatches on progress_.state, walk() moves up to
 * kQuantum messages per call, and both finish() and fail() end in end(), which sets Finished and
 * tells the listener once. MemorySource serves messages from a vector.
 */
#include "export/export_run.h"

namespace vn::exporting {

int MemorySource::next(ExportMessage* m) {
  // The text is cleared so that, as with any source, a sink sees text only after loadText.
  if (at_ >= messages_.size()) return 0;
  *m = messages_[at_++];
  m->text.clear();
  return 1;
}

bool MemorySource::loadText(ExportMessage* m) {
  // Searched by number; with duplicate numbers the first message's text is used.
  for (const ExportMessage& e : messages_)
    if (e.number == m->number) {
      m->text = e.text;
      return true;
    }
  error_ = "Message " + std::to_string(m->number) + " has no text";
  return false;
}

bool inDateRange(const ExportRequest& r, int32_t date) {
  if (!r.dateRange) return true;
  // Example: from 100 with to 0 takes every date from 100 on; an undated message (0) falls outside
  // whenever fromDate is above 0.
  return date >= r.fromDate && (r.toDate <= 0 || date <= r.toDate);
}

ExportRun::ExportRun(const ExportRequest& request, ExportSource& source, MessageWriter& sink, UserChannel* user,
                     ExportListener* listener)
    : request_(request), source_(source), sink_(sink), user_(user), listener_(listener) {}

bool ExportRun::step() {
  switch (progress_.state) {
    case ExportState::Start:
      progress_.total = source_.total();
      // The failure reaches fail() still in Start, so finish is not called on an output that never
      // opened.
      if (!sink_.start()) {
        fail(sink_.error());
        break;
      }
      progress_.state = ExportState::Walk;
      break;
    case ExportState::Walk:
      // A stop is seen only at the start of a slice; going to Finish lets the sink complete its
      // files before the run reports Cancelled.
      if (stopRequested_) {
        result_.outcome = ExportOutcome::Cancelled;
        progress_.state = ExportState::Finish;
        break;
      }
      walk();
      break;
    case ExportState::Finish:
      finish();
      break;
    case ExportState::Finished:
      return false;
  }
  if (listener_ && progress_.state != ExportState::Finished) listener_->progress(progress_);
  return progress_.state != ExportState::Finished;
}

void ExportRun::walk() {
  for (std::size_t n = 0; n < kQuantum; ++n) {
    const int rc = source_.next(&message_);
    if (rc == 0) {
      progress_.state = ExportState::Finish;
      return;
    }
    if (rc < 0) return fail(source_.error());
    ++progress_.done;
    if (!inDateRange(request_, message_.date)) {
      ++result_.outOfRange;
      continue;
    }
    if (sink_.needsText() && !source_.loadText(&message_)) return fail(source_.error());
    bool written = false;
    // A successful write with written false means the output already held the message, so it
    // counts as present.
    if (!sink_.write(message_, &written)) return fail(sink_.error());
    if (written) {
      ++progress_.written;
      ++result_.written;
    } else {
      ++result_.present;
    }
  }
}

void ExportRun::finish() {
  // A sink failure here turns even a cancelled run into Failed.
  if (!sink_.finish()) return fail(sink_.error());
  if (result_.outcome == ExportOutcome::Cancelled) {
    result_.status = kAbortedText;
  } else {
    result_.status = completionText(request_);
  }
  end();
}

void ExportRun::fail(const std::string& cause) {
  result_.outcome = ExportOutcome::Failed;
  result_.status = cause.empty() ? std::string("The export could not be completed.") : cause;
  // Whatever was buffered is still written, so the files end after a whole
  // message; a second failure there changes nothing.
  if (progress_.state == ExportState::Walk) sink_.finish();
  if (user_) user_->message("Warning!", result_.status);
  end();
}

void ExportRun::end() {
  progress_.state = ExportState::Finished;
  if (listener_) listener_->finished(result_);
}

const ExportResult& ExportRun::runAll() {
  while (step()) {
  }
  return result_;
}

}  // namespace vn::exporting
