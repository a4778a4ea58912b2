/*
 * Adapts the generic BrowseWindow to the Mail file. Each override answers one question the base
 * class asks: which files to open, what each view's tab says, how a record shows per column and
 * role, which id a status choice applies to, and how rows, date positions and group steps are read
 * through the browse functions. Records arrive as untyped pointers and are read as MailRecord
 * through the local mail() helper. Sender and receiver names go through persons_, a NameCache that
 * clearCaches empties.
 */
#include "app/mail_browse_window.h"

#include <climits>
#include <cstring>

#include "app/session.h"
#include "store/access/access.h"
#include "store/schema/records.h"

namespace vn::app {

using browse::MailView;
using browse::SetOrder;
using browse::StatusTarget;
using store::MailRecord;
namespace file = store::file;
namespace mark = store::mark;

namespace {

// Precondition: `rec` points at a MailRecord. There is no check, so every caller must hand over
// records of the Mail file only.
const MailRecord& mail(const void* rec) {
  return *static_cast<const MailRecord*>(rec);
}

}  // namespace

MailBrowseWindow::MailBrowseWindow(Session& session, WindowRegistry* registry, MainWindow* frame,
                                   QWidget* parent)
    : BrowseWindow(session, registry, frame, "BrowseMail", file::kMail, parent) {
  open();
}

const browse::ViewInfo& MailBrowseWindow::info(int view) const {
  return browse::viewInfo(static_cast<MailView>(view));
}

QString MailBrowseWindow::tabText(int view) const {
  static const char* const kTexts[] = {"Date",     "Subject",  "Partner", "Sender",
                                       "Receiver", "Key Word", "Topic",   "Search Result"};
  // Views are numbered 1 to 8 and index the table from 0. Out-of-range numbers clamp to the
  // nearest end, so view 0 gives "Date" and view 9 gives "Search Result".
  return kTexts[std::clamp(view, 1, 8) - 1];
}

uint8_t MailBrowseWindow::codeClass(int view) const {
  // By the tab table, view 6 is "Key Word" and view 7 is "Topic". They get code classes 1 and 2;
  // every other view gets 0.
  return view == 6 ? 1 : view == 7 ? 2 : 0;
}

std::vector<int> MailBrowseWindow::filesToOpen() const {
  return {file::kMail, file::kMsgText, file::kPerson, file::kSIndex, file::kCodes, file::kSearch};
}

std::vector<BrowseWindow::Column> MailBrowseWindow::columns() const {
  return {{"Date", 40}, {"Time", 20}, {"Subject", 115}, {"Sender", 180}, {"Receiver", 180}};
}

QVariant MailBrowseWindow::format(const void* rec, int column, int role) {
  const MailRecord& r = mail(rec);
  // The foreground colour comes from the record's status byte for every column. The status mark
  // and its tool tip only show in column 0, and any other role beyond display returns an empty
  // QVariant.
  if (role == Qt::ForegroundRole) return statusColour(r.dummy);
  if (column == 0 && (role == Qt::DecorationRole || role == Qt::ToolTipRole)) return statusMark(r.dummy, role);
  if (role != Qt::DisplayRole) return {};
  store::Archive& a = *session_.archive;
  switch (column) {
    case 0:
      return dateText(r.date);
    case 1:
      return timeText(r.time);
    case 2:
      return fromRecordText(r.subject.str());
    case 3:
    case 4:
      // Column 3 names the sender (fromId) and column 4 the receiver (toId). The lambda is what
      // persons_ is given to produce the text for an id, reading the Person file of the archive.
      return persons_.get(column == 3 ? r.fromId : r.toId,
                          [&a](uint32_t id) { return personText(a.file(file::kPerson), id, true, 95); });
    default:
      return {};
  }
}

std::vector<BrowseWindow::StatusChoice> MailBrowseWindow::statusChoices() const {
  return {{"Normal Message", StatusTarget::Mail, mark::kNormal},
          {"Keep Message", StatusTarget::Mail, mark::kKeep},
          {"Delete Message", StatusTarget::Mail, mark::kDelete},
          {nullptr, StatusTarget::Mail, 0},
          {"Normal Partner", StatusTarget::Person, mark::kNormal},
          {"Keep Partner", StatusTarget::Person, mark::kKeep},
          {"Delete Partner", StatusTarget::Person, mark::kDelete},
          {nullptr, StatusTarget::Person, 0},
          {"Normal MailBox", StatusTarget::Database, mark::kNormal},
          {"Keep MailBox", StatusTarget::Database, mark::kKeep},
          {"Delete MailBox", StatusTarget::Database, mark::kDelete}};
}

// A person status applies to the mail's partner pair (pairId), not to the sender or receiver id. A
// database status gets id 0, and any other target takes the mail's own id.
uint32_t MailBrowseWindow::statusId(const void* rec, StatusTarget target) const {
  switch (target) {
    case StatusTarget::Person:
      return mail(rec).pairId;
    case StatusTarget::Database:
      return 0;
    default:
      return mail(rec).mailId;
  }
}

std::vector<std::pair<const char*, SetOrder>> MailBrowseWindow::sortChoices() const {
  return {{"Sort by date", SetOrder::Date},
          {"Sort by partner", SetOrder::Partner},
          {"Sort by sender", SetOrder::Sender},
          {"Sort by receiver", SetOrder::Receiver},
          {"Sort by subject", SetOrder::Subject}};
}

uint32_t MailBrowseWindow::idOf(const void* rec) const {
  return mail(rec).mailId;
}

void MailBrowseWindow::setIdOf(void* rec, uint32_t id) const {
  static_cast<MailRecord*>(rec)->mailId = id;
}

int MailBrowseWindow::idKey() const {
  return MailRecord::kIdKey;
}

void MailBrowseWindow::dateKeyRecord(int32_t date, void* rec) const {
  auto* r = static_cast<MailRecord*>(rec);
  // The three fields together form a key for the top of `date`. With time descending, INT32_MAX
  // and UINT32_MAX sort ahead of every real mail of that date.
  r->date = date;
  r->time = INT32_MAX;  // descending: the date's first row
  r->mailId = UINT32_MAX;
}

int MailBrowseWindow::rowsOf(const Context& c, browse::ViewRows* rows) {
  store::Archive& a = *session_.archive;
  // The Mail file is dereferenced here, so it must be open; filesToOpen lists it together with the
  // SIndex and Search files passed alongside.
  return browse::rowsOf(c.typed<browse::MailContext>(), *a.file(file::kMail), a.file(file::kSIndex),
                        a.file(file::kSearch), rows);
}

int MailBrowseWindow::stepGroupOf(const Context& c, bool forward, void* first) {
  const browse::MailContext m = c.typed<browse::MailContext>();
  return browse::stepGroup(*session_.archive->file(file::kMail), m.view, m.row, forward,
                           static_cast<MailRecord*>(first));
}

void MailBrowseWindow::storeContext(const Context& c) {
  // What is stored here through session_.contexts is what loadContext reads back with loadMail.
  session_.contexts.store(c.typed<browse::MailContext>());
}

BrowseWindow::Context MailBrowseWindow::loadContext() const {
  return Context::from(session_.contexts.loadMail());
}

std::string MailBrowseWindow::subjectOf(const void* rec) {
  return mail(rec).subject.str();
}

}  // namespace vn::app
