/*
 * Fits the generic BrowseWindow to the MsgNmbr message file. It supplies the nine views, their tab
 * texts and code classes, the columns and the formatting of a record through three name caches,
 * the status and sort menus, the key helpers, and context storage in the session. Row reading and
 * group stepping are handed to browse:: functions on the opened files. It adds a Find MsgNo button
 * that positions on a message number, and routes the thread-tree event either to an open tree
 * window or to a new one.
 */
#include "app/message_browse_window.h"

#include <QHBoxLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QPushButton>
#include <cstring>

#include "app/main_window.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "store/catalogue/catalogue.h"
#include "store/schema/records.h"

namespace vn::app {

using browse::MessageView;
using browse::SetOrder;
using browse::StatusTarget;
using store::MsgNmbrRecord;
namespace file = store::file;
namespace mark = store::mark;

const char* const MessageBrowseWindow::kFindNumberTitle = " Find MsgNo ";
const char* const MessageBrowseWindow::kFindNumberPrompt = "Enter message number to look up";

namespace {

// Record buffers given to these overrides are read as MsgNmbrRecord, the record of the file passed
// to the base constructor.
const MsgNmbrRecord& msg(const void* rec) {
  return *static_cast<const MsgNmbrRecord*>(rec);
}

// Whether the current database shows sections: every Forum database, and
// Newsgroup databases that collect redirected newsgroups.
bool databaseShowsSections(store::Archive& a) {
  if (KindOf(a.forumType) == DatabaseKind::Forum) return true;
  store::DatabaseInfo db;
  // A failed database lookup counts as having no sections.
  return store::findDatabase(a, a.forumNumber, &db) && db.targetNewsgroup;
}

}  // namespace

MessageBrowseWindow::MessageBrowseWindow(Session& session, WindowRegistry* registry, MainWindow* frame,
                                         QWidget* parent)
    : BrowseWindow(session, registry, frame, "BrowseMsgNmbr", file::kMsgNmbr, parent),
      showSection_(databaseShowsSections(*session.archive)) {
  auto* find = new QPushButton(kFindNumberTitle, this);
  find->setToolTip(kFindNumberPrompt);
  // Inserted before the last item of the tool row, which stays at the end.
  toolRow()->insertWidget(toolRow()->count() - 1, find);
  connect(find, &QPushButton::clicked, this, &MessageBrowseWindow::askMessageNumber);
  open();
}

const browse::ViewInfo& MessageBrowseWindow::info(int view) const {
  return browse::viewInfo(static_cast<MessageView>(view));
}

QString MessageBrowseWindow::tabText(int view) const {
  static const char* const kTexts[] = {"Number", "Thread",   "Section", "Sender",       "Receiver",
                                       "Date",   "Key Word", "Topic",   "Search Result"};
  // Views run 1 to 9 and are clamped: 0 gives "Number" and 12 gives "Search Result".
  return kTexts[std::clamp(view, 1, 9) - 1];
}

uint8_t MessageBrowseWindow::codeClass(int view) const {
  // Key Word (7) gets class 1, Topic (8) class 2, and every other view 0.
  return view == 7 ? 1 : view == 8 ? 2 : 0;
}

std::vector<int> MessageBrowseWindow::filesToOpen() const {
  return {file::kMsgNmbr, file::kMsgText, file::kPerson, file::kSections,
          file::kThreads, file::kSIndex,  file::kCodes,  file::kSearch};
}

std::vector<BrowseWindow::Column> MessageBrowseWindow::columns() const {
  // Column indices used by format: 0 date, 1 thread, 2 sender, 3 receiver, and 4 section only when
  // showSection_ is set.
  std::vector<Column> c{{"Date", 40}, {"Thread", 120}, {"Sender", 120}, {"Receiver", 120}};
  if (showSection_) c.push_back({"Section", 100});
  return c;
}

QVariant MessageBrowseWindow::format(const void* rec, int column, int role) {
  const MsgNmbrRecord& r = msg(rec);
  // The status colour applies to every column; column 0 also carries the status mark and its
  // tooltip.
  if (role == Qt::ForegroundRole) return statusColour(r.dummy);
  if (column == 0 && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) return statusMark(r.dummy, role);
  if (role != Qt::DisplayRole) return {};
  store::Archive& a = *session_.archive;
  switch (column) {
    case 0:
      return dateText(r.date);
    case 1:
      // The cache is given the thread number and a loader that reads the heading; a thread that
      // cannot be read gives empty text.
      return threads_.get(r.threadNumber, [&a](uint32_t id) {
        store::ThreadsRecord k, t;
        k.threadNumber = id;
        return a.file(file::kThreads)->get(store::ThreadsRecord::kThreadKey, &k, &t) == 0
                   ? fromRecordText(t.heading())
                   : QString();
      });
    case 2:
    case 3:
      // Sender and receiver share one person cache keyed by person id.
      return persons_.get(column == 2 ? r.fromId : r.toId,
                          [&a](uint32_t id) { return personText(a.file(file::kPerson), id, false, 50); });
    case 4:
      return sections_.get(r.secSysId, [&a](uint32_t id) {
        store::SectionsRecord k, s;
        k.secSysId = id;
        return a.file(file::kSections)->get(store::SectionsRecord::kSysIdKey, &k, &s) == 0
                   ? fromRecordText(s.description.str())
                   : QString();
      });
    default:
      return {};
  }
}

QString MessageBrowseWindow::titlePrefix() const {
  return KindOf(session_.archive->forumType) == DatabaseKind::Forum ? " Forum database: " : " Newsgroup database: ";
}

std::vector<BrowseWindow::StatusChoice> MessageBrowseWindow::statusChoices() const {
  // Entries with a null text sit between the message, thread, section and database groups.
  return {{"Normal Message", StatusTarget::Message, mark::kNormal},
          {"Keep Message", StatusTarget::Message, mark::kKeep},
          {"Delete Message", StatusTarget::Message, mark::kDelete},
          {nullptr, StatusTarget::Message, 0},
          {"Normal Thread", StatusTarget::Thread, mark::kNormal},
          {"Keep Thread", StatusTarget::Thread, mark::kKeep},
          {"Delete Thread", StatusTarget::Thread, mark::kDelete},
          {nullptr, StatusTarget::Thread, 0},
          {"Normal Section", StatusTarget::Section, mark::kNormal},
          {"Keep Section", StatusTarget::Section, mark::kKeep},
          {"Delete Section", StatusTarget::Section, mark::kDelete},
          {nullptr, StatusTarget::Section, 0},
          {"Normal Database", StatusTarget::Database, mark::kNormal},
          {"Keep Database", StatusTarget::Database, mark::kKeep},
          {"Delete Database", StatusTarget::Database, mark::kDelete}};
}

uint32_t MessageBrowseWindow::statusId(const void* rec, StatusTarget target) const {
  switch (target) {
    case StatusTarget::Thread:
      return msg(rec).threadNumber;
    case StatusTarget::Section:
      return msg(rec).secSysId;
    case StatusTarget::Database:
      // The database target takes no id from the record.
      return 0;
    default:
      return msg(rec).msgNumber;
  }
}

std::vector<std::pair<const char*, SetOrder>> MessageBrowseWindow::sortChoices() const {
  return {{"Sort by date", SetOrder::Date},
          {"Sort by thread", SetOrder::Thread},
          {"Sort by section", SetOrder::Section},
          {"Sort by sender", SetOrder::Sender},
          {"Sort by receiver", SetOrder::Receiver}};
}

uint32_t MessageBrowseWindow::idOf(const void* rec) const {
  return msg(rec).msgNumber;
}

void MessageBrowseWindow::setIdOf(void* rec, uint32_t id) const {
  static_cast<MsgNmbrRecord*>(rec)->msgNumber = id;
}

int MessageBrowseWindow::idKey() const {
  return MsgNmbrRecord::kIdKey;
}

void MessageBrowseWindow::dateKeyRecord(int32_t date, void* rec) const {
  auto* r = static_cast<MsgNmbrRecord*>(rec);
  r->date = date;
  r->msgNumber = UINT32_MAX;  // descending: the date's first row
}

int MessageBrowseWindow::rowsOf(const Context& c, browse::ViewRows* rows) {
  store::Archive& a = *session_.archive;
  return browse::rowsOf(c.typed<browse::MessageContext>(), *a.file(file::kMsgNmbr), a.file(file::kSIndex),
                        a.file(file::kSearch), rows);
}

int MessageBrowseWindow::stepGroupOf(const Context& c, bool forward, void* first) {
  const browse::MessageContext m = c.typed<browse::MessageContext>();
  store::RecordFile& f = *session_.archive->file(file::kMsgNmbr);
  auto* out = static_cast<MsgNmbrRecord*>(first);
  // The limited section view steps between the threads of its section.
  if (m.view == MessageView::Section) return browse::stepThreadInSection(f, m.row, forward, out);
  return browse::stepGroup(f, m.view, m.row, forward, out);
}

void MessageBrowseWindow::storeContext(const Context& c) {
  session_.contexts.store(c.typed<browse::MessageContext>());
}

BrowseWindow::Context MessageBrowseWindow::loadContext() const {
  return Context::from(session_.contexts.loadMessage());
}

std::string MessageBrowseWindow::subjectOf(const void* rec) {
  store::ThreadsRecord k, t;
  k.threadNumber = msg(rec).threadNumber;
  store::RecordFile* threads = session_.archive->file(file::kThreads);
  // A missing Threads file or thread gives an empty subject.
  return threads && threads->get(store::ThreadsRecord::kThreadKey, &k, &t) == 0 ? t.heading() : std::string();
}

// All three name caches are dropped together, so every name is read again on next display.
void MessageBrowseWindow::clearCaches() {
  persons_.clear();
  threads_.clear();
  sections_.clear();
}

bool MessageBrowseWindow::findMessageNumber(uint32_t msgNumber) {
  MsgNmbrRecord k, r;
  k.msgNumber = msgNumber;
  // Zero is reported as not found without a lookup; askMessageNumber passes 0 for unreadable
  // input, so "12x" reports message number 0.
  if (msgNumber == 0 ||
      session_.archive->file(file::kMsgNmbr)->get(MsgNmbrRecord::kIdKey, &k, &r) != store::err::kNone) {
    session_.archive->channel().message(kFindNumberTitle,
                                        "Message number " + std::to_string(msgNumber) + " cannot be found!");
    return false;
  }
  // The shown view is tried first; if it does not hold the message, the number view is tried next.
  if (positionOn(&r)) return true;
  setView(static_cast<int>(MessageView::Number));
  return positionOn(&r);
}

void MessageBrowseWindow::askMessageNumber() {
  bool ok = false;
  const QString text =
      QInputDialog::getText(this, kFindNumberTitle, kFindNumberPrompt, QLineEdit::Normal, {}, &ok);
  // A cancelled or blank entry does nothing.
  if (!ok || text.trimmed().isEmpty()) return;
  // Message numbers use the whole unsigned range; anything else finds nothing.
  const uint32_t n = text.trimmed().toUInt(&ok);
  // For example, "4294967296" fails toUInt, so 0 is looked up and reported.
  findMessageNumber(ok ? n : 0);
}

void MessageBrowseWindow::numberedEvent(int number, int param) {
  // Every other event goes to the base class.
  if (number != ev::kThreadTree) {
    BrowseWindow::numberedEvent(number, param);
    return;
  }
  // The tree follows the highlighted message: it is open already, or it
  // starts with the context stored here.
  WindowRegistry::Id tree = registry() ? registry()->getId("ThreadTree") : 0;
  if (tree) {
    // The current context is published before the tree is sent kThreadTree.
    publish();
    registry()->post(tree, ev::kThreadTree);
  } else {
    startFrameWindow("ThreadTree");
  }
}

}  // namespace vn::app
