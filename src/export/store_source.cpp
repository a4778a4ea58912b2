#include "export/store_source.h"

#include <unordered_map>

#include "browse/own_files.h"
#include "browse/status_marks.h"
#include "browse/views.h"
#include "store/access/archive.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"

namespace vn::exporting {
namespace {

using namespace vn::store;
namespace fn = vn::store::file;

std::string nameOf(const PersonRecord& p) {
  const std::string first(p.firstName.view()), last(p.lastName.view());
  if (first.empty()) return last;
  if (last.empty()) return first;
  return first + " " + last;
}

/// The message context whose view is the scope's.
browse::MessageContext messageScope(ExportScope s, browse::MessageContext c) {
  using V = browse::MessageView;
  // The key word or topic is the one the browse shows; from another view
  // there is none, and the set is empty.
  if ((s == ExportScope::KeyWord && c.view != V::KeyWord) || (s == ExportScope::Topic && c.view != V::Topic))
    c.codeId = 0;
  c.limited = true;
  switch (s) {
    case ExportScope::Sender:
      c.view = V::Sender;
      break;
    case ExportScope::Receiver:
      c.view = V::Receiver;
      break;
    case ExportScope::Thread:
      c.view = V::Thread;
      break;
    case ExportScope::Section:
      c.view = V::Section;
      break;
    case ExportScope::KeyWord:
      c.limited = false;
      c.view = V::KeyWord;
      break;
    case ExportScope::Topic:
      c.limited = false;
      c.view = V::Topic;
      break;
    case ExportScope::SearchResult:
      c.limited = false;
      c.view = V::SearchResult;
      break;
    default:
      c.limited = false;
      c.view = V::Number;
      break;
  }
  return c;
}

browse::MailContext mailScope(ExportScope s, browse::MailContext c) {
  using V = browse::MailView;
  if ((s == ExportScope::KeyWord && c.view != V::KeyWord) || (s == ExportScope::Topic && c.view != V::Topic))
    c.codeId = 0;
  c.limited = true;
  switch (s) {
    case ExportScope::Partner:
      c.view = V::Partner;
      break;
    case ExportScope::Sender:
      c.view = V::Sender;
      break;
    case ExportScope::Receiver:
      c.view = V::Receiver;
      break;
    case ExportScope::KeyWord:
      c.limited = false;
      c.view = V::KeyWord;
      break;
    case ExportScope::Topic:
      c.limited = false;
      c.view = V::Topic;
      break;
    case ExportScope::SearchResult:
      c.limited = false;
      c.view = V::SearchResult;
      break;
    default:
      c.limited = false;
      c.view = V::Date;
      break;
  }
  return c;
}

class StoreSource : public ExportSource {
 public:
  StoreSource(Archive& a, ExportScope scope, const ScopeContext& ctx)
      : a_(a),
        kind_(currentKind(a)),
        files_(a, {fn::kMsgNmbr, fn::kMail, fn::kThreads, fn::kPerson, fn::kSections, fn::kMsgText, fn::kMsgString,
                   fn::kSIndex, fn::kSearch, fn::kCCR}) {
    const bool mail = kind_ == DatabaseKind::Mail;
    records_ = files_.file(mail ? fn::kMail : fn::kMsgNmbr);
    if (!records_) {
      failed_ = true;
      error_ = "The messages of " + a.description + " cannot be read.";
      return;
    }
    if (scope == ExportScope::Message) {
      singleScope_ = true;
      single_ = mail ? ctx.mail.row.mailId : ctx.message.row.msgNumber;
      singleDone_ = single_ == 0;  // no highlighted message: an empty set
      return;
    }
    int rc = mail ? browse::rowsOf(mailScope(scope, ctx.mail), *records_, files_.file(fn::kSIndex),
                                   files_.file(fn::kSearch), &rows_)
                  : browse::rowsOf(messageScope(scope, ctx.message), *records_, files_.file(fn::kSIndex),
                                   files_.file(fn::kSearch), &rows_);
    if (rc == 0) {
      walk_ = std::make_unique<browse::ViewWalk>(*records_, mail, rows_);
      rc = walk_->startAtEnd(true);
    }
    if (rc != 0) {
      failed_ = true;
      error_ = "The messages of " + a.description + " cannot be read (error " + std::to_string(rc) + ").";
    }
    total_ = rows_.isSet ? rows_.set.size() : 0;
  }

  uint64_t total() override { return singleScope_ ? 1 : total_; }

  int next(ExportMessage* m) override {
    if (failed_) return -1;
    const bool mail = kind_ == DatabaseKind::Mail;
    if (singleScope_) {
      if (singleDone_) return 0;
      singleDone_ = true;
      if (mail) {
        MailRecord key;
        key.mailId = single_;
        if (records_->get(MailRecord::kIdKey, &key, &mail_) != 0) return 0;
      } else {
        MsgNmbrRecord key;
        key.msgNumber = single_;
        if (records_->get(MsgNmbrRecord::kIdKey, &key, &msg_) != 0) return 0;
      }
    } else {
      const int rc = mail ? walk_->next(&mail_) : walk_->next(&msg_);
      if (rc == err::kNotAvailable) return 0;
      if (rc != 0) {
        error_ = "The messages of " + a_.description + " cannot be read (error " + std::to_string(rc) + ").";
        return -1;
      }
    }
    fill(m);
    return 1;
  }

  bool loadText(ExportMessage* m) override {
    MsgTextRecord key, r;
    key.msgNumber = m->number;
    m->text.clear();
    if (RecordFile* t = files_.file(fn::kMsgText)) t->get(MsgTextRecord::kIdKey, &key, &r, &m->text);
    return true;  // a message without a text is exported with an empty one
  }

 private:
  ExportPerson person(uint32_t id) {
    ExportPerson p;
    if (id == 0) return p;
    if (auto it = persons_.find(id); it != persons_.end()) return it->second;
    PersonRecord key, r;
    key.personId = id;
    if (RecordFile* f = files_.file(fn::kPerson); f && f->get(PersonRecord::kPersonKey, &key, &r) == 0) {
      p.name = nameOf(r);
      p.address = std::string(r.address.view());
    }
    if (persons_.size() > 20000) persons_.clear();
    persons_.emplace(id, p);
    return p;
  }

  std::string idString(uint32_t number) {
    MsgStringRecord key, r;
    key.msgNumber = number;
    RecordFile* f = files_.file(fn::kMsgString);
    if (number == 0 || !f || f->get(MsgStringRecord::kIdKey, &key, &r) != 0) return {};
    return std::string(r.idString.view());
  }

  void fill(ExportMessage* m) {
    *m = ExportMessage();
    m->kind = kind_;
    m->database = std::string(readersTrim(a_.description));
    if (kind_ == DatabaseKind::Mail) {
      m->number = mail_.mailId;
      m->subject = std::string(mail_.subject.view());
      m->from = person(mail_.fromId);
      m->to = person(mail_.toId);
      m->date = mail_.date;
      m->time = mail_.time;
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
    if (RecordFile* f = files_.file(fn::kThreads); f && f->get(ThreadsRecord::kThreadKey, &tkey, &t) == 0)
      m->subject = t.heading();
    SectionsRecord skey, s;
    skey.secSysId = msg_.secSysId;
    if (RecordFile* f = files_.file(fn::kSections); f && f->get(SectionsRecord::kSysIdKey, &skey, &s) == 0) {
      m->sectionNumber = s.sectionNumber;
      m->section = std::string(s.description.view());
    }
    if (kind_ == DatabaseKind::Newsgroup) {
      m->messageId = idString(msg_.msgNumber);
      m->references = idString(msg_.refNumber);
    }
  }

  void copies(ExportMessage* m) {
    RecordFile* f = files_.file(fn::kCCR);
    if (!f) return;
    CCRRecord key, r;
    key.mailId = m->number;
    if (f->setByKey(CCRRecord::kIdKey, &key) != 0) return;
    while (f->next(&r) == 0 && r.mailId == m->number)
      m->copies.push_back({std::string(r.rName.view()), std::string(r.rCisAdress.view())});
  }

  static std::string_view readersTrim(std::string_view s) {
    while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
    return s;
  }

  Archive& a_;
  DatabaseKind kind_;
  browse::OwnFiles files_;
  RecordFile* records_ = nullptr;
  browse::ViewRows rows_;
  std::unique_ptr<browse::ViewWalk> walk_;
  bool singleScope_ = false;
  uint32_t single_ = 0;
  bool singleDone_ = false;
  bool failed_ = false;
  uint64_t total_ = 0;
  MsgNmbrRecord msg_;
  MailRecord mail_;
  std::unordered_map<uint32_t, ExportPerson> persons_;
};

class StatusAction : public SetAction {
 public:
  StatusAction(Archive& a, uint8_t mark) : a_(a), mark_(mark) {}
  bool apply(uint32_t message) override {
    return browse::setStatus(a_,
                             currentKind(a_) == DatabaseKind::Mail ? browse::StatusTarget::Mail
                                                                   : browse::StatusTarget::Message,
                             message, mark_);
  }
  bool finish() override { return true; }

 private:
  Archive& a_;
  uint8_t mark_;
};

}  // namespace

DatabaseKind currentKind(const Archive& a) {
  switch (a.forumType) {
    case dbkind::kMail:
      return DatabaseKind::Mail;
    case dbkind::kNewsgroup:
      return DatabaseKind::Newsgroup;
    default:
      return DatabaseKind::Forum;
  }
}

std::unique_ptr<ExportSource> makeStoreSource(Archive& a, ExportScope scope, const ScopeContext& ctx) {
  return std::make_unique<StoreSource>(a, scope, ctx);
}

bool contextFor(Archive& a, ExportScope scope, uint32_t id, ScopeContext* ctx) {
  *ctx = ScopeContext();
  if (scope == ExportScope::Database || scope == ExportScope::SearchResult) return true;
  if (scope == ExportScope::KeyWord || scope == ExportScope::Topic) {
    const bool topic = scope == ExportScope::Topic;
    ctx->message.view = topic ? browse::MessageView::Topic : browse::MessageView::KeyWord;
    ctx->mail.view = topic ? browse::MailView::Topic : browse::MailView::KeyWord;
    ctx->message.codeId = ctx->mail.codeId = id;
    return true;
  }
  browse::OwnFiles files(a, {fn::kMsgNmbr, fn::kMail});
  if (currentKind(a) == DatabaseKind::Mail) {
    MailRecord key;
    key.mailId = id;
    RecordFile* f = files.file(fn::kMail);
    return f && f->get(MailRecord::kIdKey, &key, &ctx->mail.row) == 0;
  }
  MsgNmbrRecord key;
  key.msgNumber = id;
  RecordFile* f = files.file(fn::kMsgNmbr);
  return f && f->get(MsgNmbrRecord::kIdKey, &key, &ctx->message.row) == 0;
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
