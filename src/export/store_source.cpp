/*
 * Turns a scope of the archive's current database into a stream of ExportMessage values for the
 * export run, and supplies the status-mark action of the status mode. StoreSource picks the
 * records file of the database kind, asks the browse for the rows of the view that scopeContext
 * derives from the scope, and walks them with browse::ViewWalk. Each step fills an ExportMessage
 * by looking up persons, thread, section, message-ID strings and carbon copies through the
 * database's tables, and the text only when loadText is called. A Message scope skips the walk and
 * reads one record by its key. StatusAction groups its record writes into transactions that
 * finish() closes, and ActionSink lets the run drive any SetAction as if it were a writer.
 */
#include "export/store_source.h"

#include <type_traits>
#include <unordered_map>

#include "browse/own_files.h"
#include "browse/views.h"
#include "store/access/archive.h"
#include "store/access/database.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::exporting {
namespace {

using namespace vn::store;
namespace fn = vn::store::file;

// Joins the two name parts with one blank, or gives whichever part is not empty; both empty gives
// an empty name.
std::string nameOf(const PersonRecord& p) {
  const std::string first(p.firstName.view()), last(p.lastName.view());
  if (first.empty()) return last;
  if (last.empty()) return first;
  return first + " " + last;
}

/// The browse context (message or mail) whose view is the scope's: the
/// limited view of the highlighted message's sender, receiver, partner,
/// thread or section, a set view, or the whole database in the order of
/// its first view.
template <class Context>
Context scopeContext(ExportScope s, Context c) {
  using V = decltype(c.view);
  // Mail contexts have a Partner view and a Date order, message contexts have Thread, Section and
  // Number instead; the branches below choose by this flag at compile time.
  constexpr bool mail = std::is_same_v<V, browse::MailView>;
  // The key word or topic is the one the browse shows; from another view
  // there is none, and the set is empty.
  if ((s == ExportScope::KeyWord && c.view != V::KeyWord) || (s == ExportScope::Topic && c.view != V::Topic))
    c.codeId = 0;
  // Sender, Receiver, Partner, Thread and Section are limited views around the highlighted row;
  // every other scope reaches the unlimited views below.
  c.limited = true;
  switch (s) {
    case ExportScope::Sender:
      c.view = V::Sender;
      return c;
    case ExportScope::Receiver:
      c.view = V::Receiver;
      return c;
    default:
      break;
  }
  // Example: a Partner scope on a mail context returns view Partner, limited; on a message context
  // it matches none of these and ends as the unlimited Number order.
  if constexpr (mail) {
    if (s == ExportScope::Partner) return c.view = V::Partner, c;
  } else {
    if (s == ExportScope::Thread) return c.view = V::Thread, c;
    if (s == ExportScope::Section) return c.view = V::Section, c;
  }
  // Unlimited views: the key word, topic or search-result set, or, for Database and any other
  // scope, the whole database by Date (mail) or by Number (messages).
  c.limited = false;
  if (s == ExportScope::KeyWord) {
    c.view = V::KeyWord;
  } else if (s == ExportScope::Topic) {
    c.view = V::Topic;
  } else if (s == ExportScope::SearchResult) {
    c.view = V::SearchResult;
  } else if constexpr (mail) {
    c.view = V::Date;
  } else {
    c.view = V::Number;
  }
  return c;
}

/// The messages of a scope. The walk through the view keeps cursors of its
/// own (browse::OwnFiles), so the browse reading the same files between two
/// steps never moves it; the look-ups go through the database handle's
/// tables, whose direct reads need no place.
class StoreSource : public ExportSource {
 public:
  // A failure here sets failed_ and error_ instead of throwing, so every later next() returns -1.
  StoreSource(Archive& a, ExportScope scope, const ScopeContext& ctx)
      : a_(a),
        db_(currentDatabase(a)),
        kind_(currentKind(a)),
        walkFiles_(a, {kindFile(a), setFile(scope)}) {
    const bool mail = kind_ == DatabaseKind::Mail;
    records_ = walkFiles_.file(mail ? fn::kMail : fn::kMsgNmbr);
    if (!records_) {
      failed_ = true;
      error_ = "The messages of " + a.description + " cannot be read.";
      return;
    }
    // The mail kind needs the carbon-copy table; the other kinds need threads and sections
    // instead.
    persons_ = db_.table<PersonRecord>();
    texts_ = db_.table<MsgTextRecord>();
    strings_ = db_.table<MsgStringRecord>();
    if (mail) {
      copies_ = db_.table<CCRRecord>();
    } else {
      threads_ = db_.table<ThreadsRecord>();
      sections_ = db_.table<SectionsRecord>();
    }
    if (scope == ExportScope::Message) {
      singleScope_ = true;
      // The single id comes from the row of the context that matches the database kind.
      single_ = mail ? ctx.mail.row.mailId : ctx.message.row.msgNumber;
      singleDone_ = single_ == 0;  // no highlighted message: an empty set
      return;
    }
    RecordFile* sindex = walkFiles_.file(fn::kSIndex);
    RecordFile* search = walkFiles_.file(fn::kSearch);
    // rowsOf fills rows_ for the derived view; a non-zero code skips creating the walk and marks
    // the source failed.
    int rc = mail ? browse::rowsOf(scopeContext(scope, ctx.mail), *records_, sindex, search, &rows_)
                  : browse::rowsOf(scopeContext(scope, ctx.message), *records_, sindex, search, &rows_);
    if (rc == 0) {
      walk_ = std::make_unique<browse::ViewWalk>(*records_, mail, rows_);
      rc = walk_->startAtEnd(true);
    }
    if (rc != 0) {
      failed_ = true;
      error_ = "The messages of " + a.description + " cannot be read (error " + std::to_string(rc) + ").";
    }
    // Only a set view has a known count; for any other view total() reports 0.
    total_ = rows_.isSet ? rows_.set.size() : 0;
  }

  uint64_t total() override { return singleScope_ ? 1 : total_; }

  // Returns 1 with `m` filled, 0 at the end of the scope, -1 on a read error with the reason in
  // error_.
  int next(ExportMessage* m) override {
    if (failed_) return -1;
    const bool mail = kind_ == DatabaseKind::Mail;
    if (singleScope_) {
      if (singleDone_) return 0;
      singleDone_ = true;
      if (mail) {
        MailRecord key;
        key.mailId = single_;
        // A highlighted message that no longer exists ends the scope as empty instead of failing.
        if (records_->get(MailRecord::kIdKey, &key, &mail_) != 0) return 0;
      } else {
        MsgNmbrRecord key;
        key.msgNumber = single_;
        if (records_->get(MsgNmbrRecord::kIdKey, &key, &msg_) != 0) return 0;
      }
    } else {
      const int rc = mail ? walk_->next(&mail_) : walk_->next(&msg_);
      // kNotAvailable is the walk's end, not an error.
      if (rc == err::kNotAvailable) return 0;
      if (rc != 0) {
        error_ = "The messages of " + a_.description + " cannot be read (error " + std::to_string(rc) + ").";
        return -1;
      }
    }
    fill(m);
    return 1;
  }

  // Always true; the text is looked up by m->number, so it must follow a successful next() that
  // filled `m`.
  bool loadText(ExportMessage* m) override {
    MsgTextRecord key, r;
    key.msgNumber = m->number;
    m->text.clear();
    // A message without a text is exported with an empty one.
    if (!texts_.get(MsgTextRecord::kIdKey, key, r, &m->text)) m->text.clear();
    return true;
  }

 private:
  static int kindFile(const Archive& a) { return currentKind(a) == DatabaseKind::Mail ? fn::kMail : fn::kMsgNmbr; }
  /// The file a set scope reads its set from (the records file again otherwise).
  static int setFile(ExportScope s) {
    // Key word and topic sets come from the SIndex file, search results from the Search file;
    // other scopes name the message-number file.
    if (s == ExportScope::KeyWord || s == ExportScope::Topic) return fn::kSIndex;
    if (s == ExportScope::SearchResult) return fn::kSearch;
    return fn::kMsgNmbr;
  }

  // Persons are cached by id, including ids not found (cached as empty), so a repeated sender
  // costs one look-up; id 0 gives an empty person without any look-up.
  ExportPerson person(uint32_t id) {
    ExportPerson p;
    if (id == 0) return p;
    if (auto it = personCache_.find(id); it != personCache_.end()) return it->second;
    PersonRecord key, r;
    key.personId = id;
    if (persons_.get(PersonRecord::kPersonKey, key, r)) {
      p.name = nameOf(r);
      p.address = std::string(r.address.view());
    }
    // Once the cache holds more than 20000 entries it is emptied whole before the new entry is
    // added, bounding its memory on large exports.
    if (personCache_.size() > 20000) personCache_.clear();
    personCache_.emplace(id, p);
    return p;
  }

  // Number 0, or a number without a stored string, gives an empty string.
  std::string idString(uint32_t number) {
    MsgStringRecord key, r;
    key.msgNumber = number;
    if (number == 0 || !strings_.get(MsgStringRecord::kIdKey, key, r)) return {};
    return std::string(r.idString.view());
  }

  // Starting from a default ExportMessage keeps nothing of the previous message; the database name
  // is the archive description without trailing blanks.
  void fill(ExportMessage* m) {
    *m = ExportMessage();
    m->kind = kind_;
    m->database = std::string(trimRight(a_.description));
    if (kind_ == DatabaseKind::Mail) {
      m->number = mail_.mailId;
      m->subject = std::string(mail_.subject.view());
      m->from = person(mail_.fromId);
      m->to = person(mail_.toId);
      m->date = mail_.date;
      m->time = mail_.time;
      // A mail counts as outbox only when the archive has a person id and that person sent it;
      // with person id 0 no mail is outbox.
      m->outbox = a_.personId != 0 && mail_.fromId == a_.personId;
      m->messageId = idString(mail_.mailId);
      if (mail_.ccr) copies(m);
      return;
    }
    m->number = msg_.msgNumber;
    m->refNumber = msg_.refNumber;
    m->from = person(msg_.fromId);
    m->to = person(msg_.toId);
    m->date = msg_.date;
    ThreadsRecord tkey, t;
    tkey.threadNumber = msg_.threadNumber;
    // Forum and newsgroup subjects come from the thread heading; a missing thread or section
    // leaves those fields at their defaults.
    if (threads_.get(ThreadsRecord::kThreadKey, tkey, t)) m->subject = t.heading();
    SectionsRecord skey, sec;
    skey.secSysId = msg_.secSysId;
    if (sections_.get(SectionsRecord::kSysIdKey, skey, sec)) {
      m->sectionNumber = sec.sectionNumber;
      m->section = std::string(sec.description.view());
    }
    // Only newsgroup messages carry message IDs; references is the ID string of the message this
    // one refers to.
    if (kind_ == DatabaseKind::Newsgroup) {
      m->messageId = idString(msg_.msgNumber);
      m->references = idString(msg_.refNumber);
    }
  }

  // Positions at the mail's first carbon-copy row and collects rows in key order while their
  // mailId still matches.
  void copies(ExportMessage* m) {
    CCRRecord key, r;
    key.mailId = m->number;
    if (!copies_.setByKey(CCRRecord::kIdKey, &key)) return;
    while (copies_.next(r) && r.mailId == m->number)
      m->copies.push_back({std::string(r.rName.view()), std::string(r.rCisAdress.view())});
  }

  // Removes trailing blanks only, not tabs or other white space.
  static std::string_view trimRight(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  Archive& a_;
  Database db_;
  DatabaseKind kind_;
  browse::OwnFiles walkFiles_;
  // Points into walkFiles_, which owns the file; it stays null when the records file cannot be
  // read.
  RecordFile* records_ = nullptr;
  Table<PersonRecord> persons_;
  Table<MsgTextRecord> texts_;
  Table<MsgStringRecord> strings_;
  Table<ThreadsRecord> threads_;
  Table<SectionsRecord> sections_;
  Table<CCRRecord> copies_;
  browse::ViewRows rows_;
  std::unique_ptr<browse::ViewWalk> walk_;
  // singleScope_, single_ and singleDone_ drive the one-record Message scope; rows_ and walk_
  // serve every other scope.
  bool singleScope_ = false;
  uint32_t single_ = 0;
  bool singleDone_ = false;
  bool failed_ = false;
  uint64_t total_ = 0;
  // The current record of a step; only the one of the database kind is filled.
  MsgNmbrRecord msg_;
  MailRecord mail_;
  std::unordered_map<uint32_t, ExportPerson> personCache_;
};

/// Sets the status mark of each message of the set, in transactions of at
/// most kStatusCommitEvery changes (a failure rolls back the open one and
/// is shown by the record-access layer; what was committed stays).
class StatusAction : public SetAction {
 public:
  // Example: 1000 applies commit after the 400th and the 800th, and finish() commits the last 200.
  static constexpr int kStatusCommitEvery = 400;

  StatusAction(Archive& a, uint8_t mark) : a_(a), db_(currentDatabase(a)), mark_(mark) {
    if (currentKind(a) == DatabaseKind::Mail)
      mails_ = db_.table<MailRecord>();
    else
      messages_ = db_.table<MsgNmbrRecord>();
  }

  bool apply(uint32_t message) override {
    // A transaction is opened on the first apply after construction or after a commit, over
    // whichever table the constructor opened.
    if (!tx_) {
      tx_ = std::make_unique<Transaction>(a_, std::initializer_list<TableBase*>{
                                                  mails_.isOpen() ? static_cast<TableBase*>(&mails_) : &messages_});
      if (!*tx_) return false;
    }
    bool ok = true;
    if (mails_.isOpen()) {
      MailRecord r;
      r.mailId = message;
      // A missing record, or one that already carries the mark, writes nothing but still counts
      // toward the commit interval.
      if (mails_.get(MailRecord::kIdKey, r) && r.dummy != mark_) {
        r.dummy = mark_;
        ok = static_cast<bool>(mails_.put(r, nullptr, Report::RollBack));
      }
    } else {
      MsgNmbrRecord r;
      r.msgNumber = message;
      if (messages_.get(MsgNmbrRecord::kIdKey, r) && r.dummy != mark_) {
        r.dummy = mark_;
        ok = static_cast<bool>(messages_.put(r, nullptr, Report::RollBack));
      }
    }
    if (!ok) {
      // Dropping the transaction after a failed put leaves nothing open, so a later finish()
      // returns true.
      tx_.reset();
      return false;
    }
    // Reaching the interval commits at once through finish(), which also resets the count, so the
    // commit's result becomes this apply's result.
    return ++pending_ < kStatusCommitEvery || finish();
  }

  bool finish() override {
    pending_ = 0;
    // With no open transaction there is nothing to commit and the result is true.
    if (!tx_) return true;
    const Result r = tx_->commit();
    tx_.reset();
    return static_cast<bool>(r);
  }

 private:
  Archive& a_;
  Database db_;
  uint8_t mark_;
  Table<MsgNmbrRecord> messages_;
  Table<MailRecord> mails_;
  std::unique_ptr<Transaction> tx_;
  int pending_ = 0;
};

}  // namespace

DatabaseKind currentKind(const Archive& a) {
  const DatabaseKind kind = KindOf(a.forumType);
  // A forumType that maps to no kind is treated as a Forum database.
  return kind == DatabaseKind::None ? DatabaseKind::Forum : kind;
}

std::unique_ptr<ExportSource> makeStoreSource(Archive& a, ExportScope scope, const ScopeContext& ctx) {
  return std::make_unique<StoreSource>(a, scope, ctx);
}

bool contextFor(Archive& a, ExportScope scope, uint32_t id, ScopeContext* ctx) {
  *ctx = ScopeContext();
  // Database and SearchResult need no context; key word and topic put `id` into both contexts as
  // the code; the remaining scopes load message or mail `id` as the highlighted row, false when it
  // is missing.
  if (scope == ExportScope::Database || scope == ExportScope::SearchResult) return true;
  if (scope == ExportScope::KeyWord || scope == ExportScope::Topic) {
    const bool topic = scope == ExportScope::Topic;
    ctx->message.view = topic ? browse::MessageView::Topic : browse::MessageView::KeyWord;
    ctx->mail.view = topic ? browse::MailView::Topic : browse::MailView::KeyWord;
    ctx->message.codeId = ctx->mail.codeId = id;
    return true;
  }
  Database db = currentDatabase(a);
  if (currentKind(a) == DatabaseKind::Mail) {
    ctx->mail.row.mailId = id;
    return static_cast<bool>(db.table<MailRecord>().get(MailRecord::kIdKey, ctx->mail.row));
  }
  ctx->message.row.msgNumber = id;
  return static_cast<bool>(db.table<MsgNmbrRecord>().get(MsgNmbrRecord::kIdKey, ctx->message.row));
}

TextOptions preferredTextOptions(Archive& a) {
  int32_t wrap = 0, hard = 0, ascii = 0;
  konfig(a, konfig_op::kGetDisplay, 58, &wrap);
  konfig(a, konfig_op::kGetDisplay, 60, &hard);
  konfig(a, konfig_op::kGetDisplay, 65, &ascii);
  TextOptions o;
  o.wrapColumn = effectiveWrapColumn(wrap);
  o.hardCRs = hard != 0;
  o.ansiToAscii = ascii != 0;
  return o;
}

bool readMessage(Archive& a, uint32_t id, ExportMessage* m) {
  ScopeContext ctx;
  // The id goes into both rows so the Message scope finds it whichever kind the current database
  // is; a missing message makes next() return 0 and so the result false.
  ctx.message.row.msgNumber = id;
  ctx.mail.row.mailId = id;
  StoreSource source(a, ExportScope::Message, ctx);
  return source.next(m) == 1 && source.loadText(m);
}

bool ActionSink::write(const ExportMessage& m, bool* written) {
  *written = action_.apply(m.number);
  if (!*written) error_ = failure_;
  return *written;
}

bool ActionSink::finish() {
  if (action_.finish()) return true;
  error_ = failure_;
  return false;
}

std::unique_ptr<SetAction> makeStatusAction(Archive& a, uint8_t mark) {
  return std::make_unique<StatusAction>(a, mark);
}

}  // namespace vn::exporting
