#pragma once
// The standard search of the find dialog as a step machine: it walks the
// browse's current view (as the browse published it in its context) from a
// record or from one end of the view, tests each record whose date lies in
// the chosen range (subject first, then, unless the search is for subjects
// only, the message text) and stops at the first hit or at the end of the
// view. Each step reads at most a fixed number of records, so the dialog
// drives it from a timer and stays responsive.
//
// Direction: "Start search with newest message" reads the view forward (the
// order the browse lists it: newest first in the number and date views),
// "Start search with oldest message" backward.

#include <cstdint>
#include <optional>
#include <string>

#include "browse/text_search.h"
#include "browse/view_context.h"
#include "browse/views.h"
#include "store/engine/engine.h"
#include "store/schema/records.h"

namespace vn::browse {

/// What and how to search.
struct FindOptions {
  std::string text;          // at most 20 characters, Windows-1252
  bool matchCase = false;    // "Text with matching character case only"
  bool wordsOnly = false;    // "Matching words only"
  bool subjectOnly = false;  // subject only, else subject and text
  bool backward = false;     // toward the oldest: previous records of the view
  bool fromRow = false;      // "Find next occurance of text": continue from the context's row
  int32_t dateFrom = 0;      // date range (date serials); 0: open at that side
  int32_t dateTo = 0;

  SearchMark mark() const { return SearchMark{text, matchCase, wordsOnly, {}}; }
};

/// The open files a search reads. `records` is MsgNmbr (message browse) or
/// Mail (mail browse); the others may be null (a missing Threads gives no
/// subjects, a missing MsgText empty texts, missing SIndex or Search empty
/// sets).
struct FindFiles {
  store::RecordFile* records = nullptr;
  store::RecordFile* threads = nullptr;
  store::RecordFile* text = nullptr;
  store::RecordFile* sindex = nullptr;
  store::RecordFile* search = nullptr;
};

/// Where a step left the search.
enum class FindState { Running, HitSubject, HitText, EndOfView, Failed };

class FindRun {
 public:
  /// `perStep`: records read per step at most (speed value 29).
  FindRun(const FindFiles& files, FindOptions options, int perStep);
  FindRun(const FindRun&) = delete;  // the walk refers to the run's own rows
  FindRun& operator=(const FindRun&) = delete;

  /// Starts a search through the view of a message (mail) browse context.
  /// Running on success, Failed when the view cannot be read (error()).
  FindState start(const MessageContext& ctx);
  FindState start(const MailContext& ctx);

  /// Reads up to perStep records. After a hit the next step continues
  /// with the record after the hit.
  FindState step();

  FindState state() const { return state_; }
  /// The record of the last hit.
  const store::MsgNmbrRecord& message() const { return message_; }
  const store::MailRecord& mail() const { return mail_; }
  /// Records read so far and the number the view may hold (for progress).
  uint64_t recordsRead() const { return read_; }
  uint64_t recordsInView() const { return inView_; }
  /// The engine error after Failed.
  int error() const { return error_; }
  const FindOptions& options() const { return options_; }

 private:
  FindState begin(const void* row, bool mail);
  bool inRange(int32_t date) const;
  bool subjectOf(const store::MsgNmbrRecord& m, std::string_view* subject);
  bool textHit(uint32_t id);
  FindState test();

  FindFiles files_;
  FindOptions options_;
  TextSearch search_;
  int perStep_;
  bool mailView_ = false;
  ViewRows rows_;
  std::optional<ViewWalk> walk_;
  FindState state_ = FindState::Failed;
  int error_ = 0;
  uint64_t read_ = 0;
  uint64_t inView_ = 0;
  store::MsgNmbrRecord message_;
  store::MailRecord mail_;
  uint32_t headingThread_ = 0;  // thread whose heading is in heading_ (0: none)
  bool headingFound_ = false;
  std::string heading_;
  std::string memo_;  // text buffer reused for every record
};

}  // namespace vn::browse
