#include "app/window_places.h"

#include <QAbstractItemView>
#include <QGuiApplication>
#include <QScreen>
#include <QHeaderView>
#include <QTableView>
#include <QTreeView>
#include <QWidget>
#include <algorithm>
#include <limits>

#include "app/session.h"
#include "store/settings/window_layout.h"

namespace vn::app {

namespace {

// Slots are positions in these lists; new windows are added at the end so
// that saved places keep their owners.
const QStringList& placeOwners() {
  static const QStringList names{
      "BrowseMsgNmbr", "BrowseMail",   "FindText",    "MailFind",  "ThreadTree",    "BrowseBox",
      "ChangeForum",   "SetIndex",     "ImportMeny",  "ImportProcess", "BrowsePerson", "BrowseTopics",
      "BrowseBatch",   "BrowseTasks",  "About",       "ShowLog",   "SearchWz",      "MergeMeny",
      "RedirectMeny",  "RebuildMeny",  "AutoIndex",   "PurgeMess", "AddressExport", "Duplicates",
      "StopList",      "UserPanel",    "WordList",    "StartTask", "StartUpWizard",
      "Frame"};
  return names;
}

const QStringList& columnOwners() {
  static const QStringList names{"BrowseMsgNmbr", "BrowseMail",  "BrowseBox", "ChangeForum", "BrowsePerson",
                                 "BrowseTopics",  "BrowseBatch", "BrowseTasks", "ShowLog",   "WordList"};
  return names;
}

QHeaderView* firstListHeader(QWidget* window) {
  if (auto* table = window->findChild<QTableView*>()) return table->horizontalHeader();
  if (auto* tree = window->findChild<QTreeView*>()) return tree->header();
  return nullptr;
}

int16_t clamp16(int v) {
  return static_cast<int16_t>(std::clamp(v, 0, static_cast<int>(std::numeric_limits<int16_t>::max())));
}

}  // namespace

int windowPlaceSlot(const QString& threadName) {
  const int i = static_cast<int>(placeOwners().indexOf(threadName));
  return i < store::kWindowPlaceSlots ? i : -1;
}

int columnWidthSlot(const QString& threadName) {
  const int i = static_cast<int>(columnOwners().indexOf(threadName));
  return i < store::kColumnListSlots ? i : -1;
}

void restoreWindowPlace(Session& session, const QString& threadName, QWidget* frameWidget, QWidget* window) {
  store::Archive& a = *session.archive;
  if (!a.hasEngine()) {
    clampToVisibleArea(frameWidget);
    return;
  }
  if (const int slot = windowPlaceSlot(threadName); slot >= 0) {
    const store::WindowPlace p = store::loadWindowPlace(a, slot);
    if (p.saved()) frameWidget->setGeometry(p.x, p.y, p.width, p.height);
  }
  clampToVisibleArea(frameWidget);
  if (const int slot = columnWidthSlot(threadName); slot >= 0) {
    QHeaderView* header = firstListHeader(window);
    if (!header) return;
    const store::ColumnWidths w = store::loadColumnWidths(a, slot);
    for (int c = 0; c < store::kColumnsPerList && c < header->count(); ++c)
      if (w[static_cast<std::size_t>(c)] > 0) header->resizeSection(c, w[static_cast<std::size_t>(c)]);
  }
}

void clampToVisibleArea(QWidget* w) {
  QRect area;
  QSize decoration(0, 0);  // what the window manager adds around a top-level window
  if (!w->isWindow() && w->parentWidget()) {
    // A parent not shown yet has no size of its own to keep to.
    if (!w->parentWidget()->isVisible()) return;
    area = w->parentWidget()->rect();
  } else {
    QScreen* screen = w->screen() ? w->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    area = screen->availableGeometry();
    decoration = w->frameGeometry().size() - w->geometry().size();
  }
  if (area.isEmpty()) return;
  // Never smaller than the window needs to show its controls whole (a place
  // saved with an older layout would clip them), never larger than the area.
  const QSize room = (area.size() - decoration).expandedTo(QSize(1, 1));
  QRect g = w->geometry();
  const QSize size = g.size()
                         .expandedTo(w->minimumSize().expandedTo(w->minimumSizeHint()))
                         .boundedTo(room);
  g.setSize(size);
  const QPoint offset = w->isWindow() ? w->geometry().topLeft() - w->frameGeometry().topLeft() : QPoint();
  const int left = area.left() + offset.x();
  const int top = area.top() + offset.y();
  const int right = area.left() + room.width() + offset.x() - size.width();
  const int bottom = area.top() + room.height() + offset.y() - size.height();
  g.moveTo(std::clamp(g.x(), left, std::max(left, right)), std::clamp(g.y(), top, std::max(top, bottom)));
  if (g != w->geometry()) w->setGeometry(g);
}

void saveWindowPlace(Session& session, const QString& threadName, QWidget* frameWidget, QWidget* window) {
  store::Archive& a = *session.archive;
  if (!a.hasEngine()) return;
  if (const int slot = windowPlaceSlot(threadName); slot >= 0) {
    const QRect g = frameWidget->geometry();
    store::saveWindowPlace(a, slot, {clamp16(g.x()), clamp16(g.y()), clamp16(g.width()), clamp16(g.height())});
  }
  if (const int slot = columnWidthSlot(threadName); slot >= 0) {
    QHeaderView* header = firstListHeader(window);
    if (!header) return;
    store::ColumnWidths w{};
    for (int c = 0; c < store::kColumnsPerList && c < header->count(); ++c)
      w[static_cast<std::size_t>(c)] = clamp16(header->sectionSize(c));
    store::saveColumnWidths(a, slot, w);
  }
}

}  // namespace vn::app
