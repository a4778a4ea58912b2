#pragma once
// The views of the message browse and of the mail browse: which key orders
// each view, which views can be limited to one thread, section or person,
// the rows a view lists for a context, stepping a limited view to the next
// or previous thread, section or person, and the filtered sets (key word,
// topic, search result) that are held in memory and can be re-sorted.
//
// Everything works on open record files, so the windows, the find run and
// the tests share one definition of what a view shows.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "browse/view_context.h"
#include "store/engine/engine.h"

namespace vn::browse {

/// Texts and order of one view.
struct ViewInfo {
  std::string_view tooltip;       // the tab's tooltip, e.g. "Sort by message thread"
  int key;                        // key of MsgNmbr (Mail) that orders a keyed view; -1 for a set view
  std::string_view limitTooltip;  // "Limit view to chosen thread"; empty when the view cannot be limited
  std::string_view previousText;  // stepping buttons of the limited view
  std::string_view nextText;
  bool isSet;                     // key word, topic or search result: rows held in memory
};

/// The views of each browse, in tab order (index = view number - 1).
const std::vector<MessageView>& messageViews();
const std::vector<MailView>& mailViews();
const ViewInfo& viewInfo(MessageView v);
const ViewInfo& viewInfo(MailView v);

/// The rows of one view. A keyed view lists the records of the message
/// (mail) file in the order of `key`, from the first whose key is not less
/// than `low` (empty: from the start) while `within` holds (null: to the
/// end); `high` is the first key value after the rows (empty: the end of
/// the file), so that setByKey(high) and previous() read the last row. A set
/// view lists the messages (mails) of `set`, in that order.
struct ViewRows {
  int key = store::kPhysicalOrder;
  std::vector<char> low;
  std::vector<char> high;
  std::function<bool(const void* rec)> within;
  bool isSet = false;
  std::vector<uint32_t> set;
};

/// The rows of the context's view. For a limited view the limit is the
/// value of the context's row (its thread, section, sender, receiver or
/// partner). Set views read their set: key-word and topic views from
/// `sindex` (entries of ctx.codeId), the search-result view from `search`
/// (in SEA:SORT order), then put it in ctx.order (see sortSet); a missing
/// `sindex` or `search` file gives an empty set. Returns 0 or the engine
/// error of a failed read.
int rowsOf(const MessageContext& ctx, store::RecordFile& messages, store::RecordFile* sindex,
           store::RecordFile* search, ViewRows* rows);
int rowsOf(const MailContext& ctx, store::RecordFile& mails, store::RecordFile* sindex,
           store::RecordFile* search, ViewRows* rows);

/// Puts a filtered set in `order`: every record of the set is read again
/// and the set rebuilt in the order's sort key (messages: date = MSG:Date
/// descending then MSG:MsgNumber; thread = ThreadAlpha, ThreadNumber, Date
/// descending, MsgNumber; section = SecSysId then as thread; sender =
/// FromAlpha, FromId, Date descending, MsgNumber; receiver likewise with
/// To. Mail: date = Date, Time descending; partner, sender, receiver =
/// alpha, id, Date, Time descending; subject = Subject, Date, Time
/// descending). Names compare without letter case, as the keys do; equal
/// keys keep their order. Messages that no longer exist drop out. Source
/// leaves the set as it is.
int sortSet(store::RecordFile& messages, SetOrder order, std::vector<uint32_t>* set);
int sortMailSet(store::RecordFile& mails, SetOrder order, std::vector<uint32_t>* set);

/// Whether `rec` belongs to the same limit group as `current` in view `v`
/// (same thread, section, sender, receiver or partner). Views that cannot
/// be limited: always true.
bool sameGroup(MessageView v, const store::MsgNmbrRecord& rec, const store::MsgNmbrRecord& current);
bool sameGroup(MailView v, const store::MailRecord& rec, const store::MailRecord& current);

/// Reads into `first` the first record (in the view's key order) of the
/// group after (forward) or before the group of `current` in view `v`.
/// err::kNotAvailable when there is none.
int stepGroup(store::RecordFile& messages, MessageView v, const store::MsgNmbrRecord& current, bool forward,
              store::MsgNmbrRecord* first);
int stepGroup(store::RecordFile& mails, MailView v, const store::MailRecord& current, bool forward,
              store::MailRecord* first);

/// In the section view: the first message of the thread after (forward) or
/// before the thread of `current` within the same section.
/// err::kNotAvailable when `current` is the section's first or last thread.
int stepThreadInSection(store::RecordFile& messages, const store::MsgNmbrRecord& current, bool forward,
                        store::MsgNmbrRecord* first);

/// Walks the rows of a view one record at a time from a given record, in
/// either direction, and reports the end of the view: end of file, the end
/// of a set, or a record outside a limited view. The find run reads the
/// browse's view through it.
class ViewWalk {
 public:
  /// `file` is the message file (MsgNmbr) or, with `mail`, the mail file;
  /// `rows` must outlive the walk.
  ViewWalk(store::RecordFile& file, bool mail, const ViewRows& rows);

  /// Starts after (forward) or before the record `from` (a record buffer
  /// holding at least its identifier). When `from` is not in the view, the
  /// walk starts at the view's first (forward) or last record. Returns 0 or
  /// the engine error.
  int startFrom(const void* from, bool forward);
  /// Starts at the view's first (forward) or last record.
  int startAtEnd(bool forward);
  /// Reads the next record in the walk's direction; err::kNotAvailable at
  /// the end of the view.
  int next(void* rec);

 private:
  int readSetEntry(uint32_t id, void* rec);

  store::RecordFile& file_;
  bool mail_;
  const ViewRows& rows_;
  bool forward_ = true;
  bool ended_ = false;
  long setIndex_ = 0;  // set views: index of the next entry
};

}  // namespace vn::browse
