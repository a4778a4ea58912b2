#include "browse/views.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstring>

namespace vn::browse {

using store::MailRecord;
using store::MsgNmbrRecord;
using store::SearchRecord;
using store::SIndexRecord;
namespace err = store::err;

namespace {

constexpr uint32_t kMaxId = UINT32_MAX;
constexpr int32_t kMaxDate = INT32_MAX;

// --- view tables -------------------------------------------------------------

const ViewInfo kMessageInfo[] = {
    {"Sort by message number", MsgNmbrRecord::kIdKey, "", "", "", false},
    {"Sort by message thread", MsgNmbrRecord::kThreadKey, "Limit view to chosen thread", "Previous Thread",
     "Next Thread", false},
    {"Sort by message section", MsgNmbrRecord::kSecKey, "Limit view to chosen section",
     "Previous Thread within Section", "Next Thread within Section", false},
    {"Sort by message sender", MsgNmbrRecord::kFromKey, "Limit view to chosen sender", "Previous Sender",
     "Next Sender", false},
    {"Sort by message receiver", MsgNmbrRecord::kToKey, "Limit view to chosen receiver", "Previous Receiver",
     "Next Receiver", false},
    {"Sort by message date", MsgNmbrRecord::kDateKey, "", "", "", false},
    {"Filter by key word", -1, "", "", "", true},
    {"Filter by topic", -1, "", "", "", true},
    {"Show search result set - right click to sort", -1, "", "", "", true},
};

const ViewInfo kMailInfo[] = {
    {"Sort by mail date", MailRecord::kDateKey, "", "", "", false},
    {"Sort by mail subject", MailRecord::kSubjectKey, "", "", "", false},
    {"Sort by mail partner", MailRecord::kPairKey, "Limit view to chosen mail partner",
     "Previous Mail Partner", "Next Mail Partner", false},
    {"Sort by mail sender", MailRecord::kFromKey, "Limit view to chosen sender", "Previous Sender",
     "Next Sender", false},
    {"Sort by mail receiver", MailRecord::kToKey, "Limit view to chosen receiver", "Previous Receiver",
     "Next Receiver", false},
    {"Filter by key word string", -1, "", "", "", true},
    {"Filter by topic", -1, "", "", "", true},
    {"Show search result set - right click to sort", -1, "", "", "", true},
};

template <class R>
std::vector<char> bytesOf(const R& r) {
  std::vector<char> v(sizeof(R));
  std::memcpy(v.data(), &r, sizeof(R));
  return v;
}

template <class T>
int compareValues(T a, T b) {
  return a < b ? -1 : (a > b ? 1 : 0);
}

// --- group keys of the limited views ------------------------------------------
//
// A group's key record names the group's fields and puts the rest of the key
// at its smallest value in key order (the group's first row); the record of
// the next group is the same with the last group field raised by one.

MsgNmbrRecord groupStart(MessageView v, const MsgNmbrRecord& r, uint32_t raise) {
  MsgNmbrRecord k;
  switch (v) {
    case MessageView::Thread:
      k.threadAlpha = r.threadAlpha;
      k.threadNumber = r.threadNumber + raise;
      k.msgNumber = 0;
      break;
    case MessageView::Section:
      k.secSysId = r.secSysId + raise;
      k.msgNumber = 0;
      break;
    case MessageView::Sender:
      k.fromAlpha = r.fromAlpha;
      k.fromId = r.fromId + raise;
      k.msgNumber = kMaxId;
      break;
    case MessageView::Receiver:
      k.toAlpha = r.toAlpha;
      k.toId = r.toId + raise;
      k.msgNumber = kMaxId;
      break;
    default:
      break;
  }
  return k;
}

MailRecord groupStart(MailView v, const MailRecord& r, uint32_t raise) {
  MailRecord k;
  k.date = kMaxDate;
  k.time = kMaxDate;
  k.mailId = kMaxId;
  switch (v) {
    case MailView::Partner:
      k.pairAlpha = r.pairAlpha;
      k.pairId = r.pairId + raise;
      break;
    case MailView::Sender:
      k.fromAlpha = r.fromAlpha;
      k.fromId = r.fromId + raise;
      break;
    case MailView::Receiver:
      k.toAlpha = r.toAlpha;
      k.toId = r.toId + raise;
      break;
    default:
      break;
  }
  return k;
}

uint32_t groupId(MessageView v, const MsgNmbrRecord& r) {
  switch (v) {
    case MessageView::Thread:
      return r.threadNumber;
    case MessageView::Section:
      return r.secSysId;
    case MessageView::Sender:
      return r.fromId;
    case MessageView::Receiver:
      return r.toId;
    default:
      return 0;
  }
}

uint32_t groupId(MailView v, const MailRecord& r) {
  switch (v) {
    case MailView::Partner:
      return r.pairId;
    case MailView::Sender:
      return r.fromId;
    case MailView::Receiver:
      return r.toId;
    default:
      return 0;
  }
}

// --- filtered sets ----------------------------------------------------------

int readCodeSet(store::RecordFile* sindex, uint32_t codeId, std::vector<uint32_t>* set) {
  set->clear();
  if (!sindex) return 0;
  SIndexRecord k, r;
  k.id = codeId;
  k.msgNumber = kMaxId;
  if (int rc = sindex->setByKey(SIndexRecord::kIdKey, &k)) return rc;
  for (;;) {
    const int rc = sindex->next(&r);
    if (rc == err::kNotAvailable || (rc == 0 && r.id != codeId)) return 0;
    if (rc) return rc;
    set->push_back(r.msgNumber);
  }
}

int readSearchSet(store::RecordFile* search, std::vector<uint32_t>* set) {
  set->clear();
  if (!search) return 0;
  SearchRecord r;
  if (int rc = search->setStart(SearchRecord::kSortKey)) return rc;
  for (;;) {
    const int rc = search->next(&r);
    if (rc == err::kNotAvailable) return 0;
    if (rc) return rc;
    set->push_back(r.id);
  }
}

// Reads every record of the set (dropping missing ones), sorts them stably
// with `less` and writes the identifiers back.
template <class R, class Less>
int resort(store::RecordFile& file, std::vector<uint32_t>* set, uint32_t R::*id, Less less) {
  std::vector<R> recs;
  recs.reserve(set->size());
  R k, r;
  for (uint32_t n : *set) {
    k.*id = n;
    const int rc = file.get(R::kIdKey, &k, &r);
    if (rc == err::kRecordNotFound) continue;
    if (rc) return rc;
    recs.push_back(r);
  }
  std::stable_sort(recs.begin(), recs.end(), less);
  set->clear();
  for (const R& x : recs) set->push_back(x.*id);
  return 0;
}

}  // namespace

// --- view tables -------------------------------------------------------------

const std::vector<MessageView>& messageViews() {
  static const std::vector<MessageView> v{
      MessageView::Number,  MessageView::Thread,   MessageView::Section,
      MessageView::Sender,  MessageView::Receiver, MessageView::Date,
      MessageView::KeyWord, MessageView::Topic,    MessageView::SearchResult};
  return v;
}

const std::vector<MailView>& mailViews() {
  static const std::vector<MailView> v{MailView::Date,   MailView::Subject,     MailView::Partner,
                                       MailView::Sender, MailView::Receiver,    MailView::KeyWord,
                                       MailView::Topic,  MailView::SearchResult};
  return v;
}

const ViewInfo& viewInfo(MessageView v) {
  const int i = std::clamp(static_cast<int>(v), 1, 9) - 1;
  return kMessageInfo[i];
}

const ViewInfo& viewInfo(MailView v) {
  const int i = std::clamp(static_cast<int>(v), 1, 8) - 1;
  return kMailInfo[i];
}

// --- rows of a view -----------------------------------------------------------

namespace {

// The rows of a view of either browse; `sort` puts a set in the context's order.
template <class Ctx, class Sort>
int rowsOfView(const Ctx& ctx, store::RecordFile& file, store::RecordFile* sindex, store::RecordFile* search,
               ViewRows* rows, Sort sort) {
  using R = decltype(ctx.row);
  *rows = ViewRows{};
  const ViewInfo& info = viewInfo(ctx.view);
  if (info.isSet) {
    rows->isSet = true;
    const int rc = ctx.view == decltype(ctx.view)::SearchResult ? readSearchSet(search, &rows->set)
                                                                : readCodeSet(sindex, ctx.codeId, &rows->set);
    if (rc) return rc;
    return sort(file, ctx.order, &rows->set);
  }
  rows->key = info.key;
  if (ctx.limited && !info.limitTooltip.empty()) {
    const auto v = ctx.view;
    const uint32_t id = groupId(v, ctx.row);
    rows->low = bytesOf(groupStart(v, ctx.row, 0));
    rows->high = bytesOf(groupStart(v, ctx.row, 1));
    rows->within = [v, id](const void* rec) { return groupId(v, *static_cast<const R*>(rec)) == id; };
  }
  return 0;
}

}  // namespace

int rowsOf(const MessageContext& ctx, store::RecordFile& messages, store::RecordFile* sindex,
           store::RecordFile* search, ViewRows* rows) {
  return rowsOfView(ctx, messages, sindex, search, rows, sortSet);
}

int rowsOf(const MailContext& ctx, store::RecordFile& mails, store::RecordFile* sindex,
           store::RecordFile* search, ViewRows* rows) {
  return rowsOfView(ctx, mails, sindex, search, rows, sortMailSet);
}

// --- sorting a set -------------------------------------------------------------

int sortSet(store::RecordFile& messages, SetOrder order, std::vector<uint32_t>* set) {
  using R = MsgNmbrRecord;
  // Date descending, then message number: the tail of every message order.
  auto byDate = [](const R& a, const R& b) {
    if (a.date != b.date) return a.date > b.date;
    return a.msgNumber < b.msgNumber;
  };
  auto byThread = [byDate](const R& a, const R& b) {
    if (int c = compareNoCase(a.threadAlpha.view(), b.threadAlpha.view())) return c < 0;
    if (a.threadNumber != b.threadNumber) return a.threadNumber < b.threadNumber;
    return byDate(a, b);
  };
  switch (order) {
    case SetOrder::Date:
      return resort<R>(messages, set, &R::msgNumber, byDate);
    case SetOrder::Thread:
      return resort<R>(messages, set, &R::msgNumber, byThread);
    case SetOrder::Section:
      return resort<R>(messages, set, &R::msgNumber, [byThread](const R& a, const R& b) {
        if (a.secSysId != b.secSysId) return a.secSysId < b.secSysId;
        return byThread(a, b);
      });
    case SetOrder::Sender:
      return resort<R>(messages, set, &R::msgNumber, [byDate](const R& a, const R& b) {
        if (int c = compareNoCase(a.fromAlpha.view(), b.fromAlpha.view())) return c < 0;
        if (a.fromId != b.fromId) return a.fromId < b.fromId;
        return byDate(a, b);
      });
    case SetOrder::Receiver:
      return resort<R>(messages, set, &R::msgNumber, [byDate](const R& a, const R& b) {
        if (int c = compareNoCase(a.toAlpha.view(), b.toAlpha.view())) return c < 0;
        if (a.toId != b.toId) return a.toId < b.toId;
        return byDate(a, b);
      });
    default:
      return 0;
  }
}

int sortMailSet(store::RecordFile& mails, SetOrder order, std::vector<uint32_t>* set) {
  using R = MailRecord;
  auto byDate = [](const R& a, const R& b) {
    if (a.date != b.date) return a.date > b.date;
    return a.time > b.time;
  };
  auto byPerson = [byDate](std::string_view aa, uint32_t ai, std::string_view ba, uint32_t bi, const R& a,
                           const R& b) {
    if (int c = compareNoCase(aa, ba)) return c < 0;
    if (ai != bi) return ai < bi;
    return byDate(a, b);
  };
  switch (order) {
    case SetOrder::Date:
      return resort<R>(mails, set, &R::mailId, byDate);
    case SetOrder::Partner:
      return resort<R>(mails, set, &R::mailId, [byPerson](const R& a, const R& b) {
        return byPerson(a.pairAlpha.view(), a.pairId, b.pairAlpha.view(), b.pairId, a, b);
      });
    case SetOrder::Sender:
      return resort<R>(mails, set, &R::mailId, [byPerson](const R& a, const R& b) {
        return byPerson(a.fromAlpha.view(), a.fromId, b.fromAlpha.view(), b.fromId, a, b);
      });
    case SetOrder::Receiver:
      return resort<R>(mails, set, &R::mailId, [byPerson](const R& a, const R& b) {
        return byPerson(a.toAlpha.view(), a.toId, b.toAlpha.view(), b.toId, a, b);
      });
    case SetOrder::Subject:
      return resort<R>(mails, set, &R::mailId, [byDate](const R& a, const R& b) {
        if (int c = compareNoCase(a.subject.view(), b.subject.view())) return c < 0;
        return byDate(a, b);
      });
    default:
      return 0;
  }
}

// --- limit groups ------------------------------------------------------------

bool sameGroup(MessageView v, const MsgNmbrRecord& rec, const MsgNmbrRecord& current) {
  return groupId(v, rec) == groupId(v, current);
}

bool sameGroup(MailView v, const MailRecord& rec, const MailRecord& current) {
  return groupId(v, rec) == groupId(v, current);
}

namespace {

template <class R, class V>
int stepGroupOf(store::RecordFile& file, V v, const R& current, bool forward, R* first) {
  const int key = viewInfo(v).key;
  if (viewInfo(v).limitTooltip.empty()) return err::kNotAvailable;
  R k = groupStart(v, current, forward ? 1 : 0);
  if (forward && groupId(v, current) == kMaxId) return err::kNotAvailable;
  if (int rc = file.setByKey(key, &k)) return rc;
  R r;
  if (forward) {
    // The first record after the group; a record of the same group (a stale
    // name part of the key) is passed over.
    for (;;) {
      if (int rc = file.next(&r)) return rc;
      if (!sameGroup(v, r, current)) break;
    }
    *first = r;
    return 0;
  }
  for (;;) {
    if (int rc = file.previous(&r)) return rc;
    if (!sameGroup(v, r, current)) break;
  }
  // r is the last record of the previous group: read its group's first.
  k = groupStart(v, r, 0);
  if (int rc = file.setByKey(key, &k)) return rc;
  return file.next(first);
}

}  // namespace

int stepGroup(store::RecordFile& messages, MessageView v, const MsgNmbrRecord& current, bool forward,
              MsgNmbrRecord* first) {
  return stepGroupOf(messages, v, current, forward, first);
}

int stepGroup(store::RecordFile& mails, MailView v, const MailRecord& current, bool forward,
              MailRecord* first) {
  return stepGroupOf(mails, v, current, forward, first);
}

int stepThreadInSection(store::RecordFile& messages, const MsgNmbrRecord& current, bool forward,
                        MsgNmbrRecord* first) {
  auto start = [](const MsgNmbrRecord& r, uint32_t raise) {
    MsgNmbrRecord k;
    k.secSysId = r.secSysId;
    k.threadAlpha = r.threadAlpha;
    k.threadNumber = r.threadNumber + raise;
    k.msgNumber = 0;
    return k;
  };
  MsgNmbrRecord k = start(current, forward ? 1 : 0), r;
  if (int rc = messages.setByKey(MsgNmbrRecord::kSecKey, &k)) return rc;
  if (int rc = forward ? messages.next(&r) : messages.previous(&r)) return rc;
  if (r.secSysId != current.secSysId) return err::kNotAvailable;
  if (forward) {
    *first = r;
    return 0;
  }
  k = start(r, 0);
  if (int rc = messages.setByKey(MsgNmbrRecord::kSecKey, &k)) return rc;
  return messages.next(first);
}

// --- walking a view -------------------------------------------------------------

ViewWalk::ViewWalk(store::RecordFile& file, bool mail, const ViewRows& rows)
    : file_(file), mail_(mail), rows_(rows) {}

int ViewWalk::readSetEntry(uint32_t id, void* rec) {
  if (mail_) {
    MailRecord k;
    k.mailId = id;
    return file_.get(MailRecord::kIdKey, &k, rec);
  }
  MsgNmbrRecord k;
  k.msgNumber = id;
  return file_.get(MsgNmbrRecord::kIdKey, &k, rec);
}

int ViewWalk::startAtEnd(bool forward) {
  forward_ = forward;
  ended_ = false;
  if (rows_.isSet) {
    setIndex_ = forward ? 0 : static_cast<long>(rows_.set.size()) - 1;
    return 0;
  }
  const std::vector<char>& bound = forward ? rows_.low : rows_.high;
  return bound.empty() ? file_.setStart(rows_.key) : file_.setByKey(rows_.key, bound.data());
}

int ViewWalk::startFrom(const void* from, bool forward) {
  forward_ = forward;
  ended_ = false;
  const uint32_t id = mail_ ? static_cast<const MailRecord*>(from)->mailId
                            : static_cast<const MsgNmbrRecord*>(from)->msgNumber;
  if (rows_.isSet) {
    auto it = std::find(rows_.set.begin(), rows_.set.end(), id);
    if (it == rows_.set.end()) return startAtEnd(forward);
    setIndex_ = (it - rows_.set.begin()) + (forward ? 1 : -1);
    return 0;
  }
  std::vector<char> rec(file_.desc().recordSize);
  int rc = readSetEntry(id, rec.data());
  if (rc == err::kRecordNotFound || (rc == 0 && rows_.within && !rows_.within(rec.data())))
    return startAtEnd(forward);
  if (rc) return rc;
  // Stand on the record itself: the next read in either direction leaves it.
  if ((rc = file_.setByPosition(rows_.key, file_.position()))) return rc;
  return file_.next(rec.data());
}

int ViewWalk::next(void* rec) {
  if (ended_) return err::kNotAvailable;
  if (rows_.isSet) {
    while (setIndex_ >= 0 && setIndex_ < static_cast<long>(rows_.set.size())) {
      const uint32_t id = rows_.set[static_cast<std::size_t>(setIndex_)];
      setIndex_ += forward_ ? 1 : -1;
      const int rc = readSetEntry(id, rec);
      if (rc == err::kRecordNotFound) continue;  // removed since the set was read
      return rc;
    }
    ended_ = true;
    return err::kNotAvailable;
  }
  const int rc = forward_ ? file_.next(rec) : file_.previous(rec);
  if (rc == 0 && rows_.within && !rows_.within(rec)) {
    ended_ = true;
    return err::kNotAvailable;
  }
  if (rc == err::kNotAvailable) ended_ = true;
  return rc;
}

}  // namespace vn::browse
