/*
 * Keeps a map from registry-issued identifiers to windows with their group and thread name, so
 * windows can be looked up by name or group, closed by group, raised, or sent numbered events.
 * Each entry holds a QPointer, so lookups skip windows already gone, and the window's destroyed
 * signal removes its entry.
 */
#include "app/window_registry.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

#include "app/numbered_event.h"

namespace vn::app {

namespace {

// Walks up the parent chain from w itself and returns the first QMdiSubWindow, or null for a
// window outside the multiple-document area.
QMdiSubWindow* subWindowOf(QWidget* w) {
  for (QWidget* p = w; p; p = p->parentWidget())
    if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub;
  return nullptr;
}

}  // namespace

bool closeAsUser(QWidget* w) {
  if (!w) return true;
  // A null widget counts as closed; otherwise the result is whatever close() reports, false when
  // the window refused.
  if (QMdiSubWindow* sub = subWindowOf(w)) return sub->close();
  return w->close();
}

WindowRegistry::WindowRegistry(QObject* parent) : QObject(parent) {}

WindowRegistry::Id WindowRegistry::create(QWidget* window, const QString& group, const QString& threadName) {
  // Identifiers start at 1 and only grow, so 0 never names an entry.
  const Id id = nextId_++;
  entries_[id] = Entry{window, group, threadName};
  connect(window, &QObject::destroyed, this, [this, id] { destroy(id); });
  emit changed();
  return id;
}

void WindowRegistry::destroy(Id id) {
  if (entries_.erase(id) > 0) emit changed();
}

WindowRegistry::Id WindowRegistry::getId(const QString& threadName, const QString& group) const {
  // std::map iterates in identifier order, so with several matches the oldest registration wins;
  // an empty group matches any group.
  for (const auto& [id, e] : entries_)
    if (e.window && e.threadName == threadName && (group.isEmpty() || e.group == group)) return id;
  return 0;
}

QList<WindowRegistry::Id> WindowRegistry::query(const QString& group) const {
  QList<Id> ids;
  for (const auto& [id, e] : entries_)
    if (e.window && e.group == group) ids.append(id);
  return ids;
}

bool WindowRegistry::destroyGroup(const QString& group) {
  // Closing may remove entries (and run arbitrary window code), so collect
  // the windows first.
  QList<QPointer<QWidget>> windows;
  for (const auto& [id, e] : entries_)
    if (e.window && e.group == group) windows.append(e.window);
  bool allClosed = true;
  // A window removed by an earlier close leaves a null pointer here and is skipped; an empty group
  // returns true.
  for (const QPointer<QWidget>& w : windows)
    if (w && !closeAsUser(w)) allClosed = false;
  return allClosed;
}

QWidget* WindowRegistry::window(Id id) const {
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : it->second.window.data();
}

bool WindowRegistry::post(Id id, int number, int param) const {
  QWidget* w = window(id);
  if (!w) return false;
  postNumbered(w, number, param);
  return true;
}

void WindowRegistry::bringToFront(Id id) const {
  QWidget* w = window(id);
  if (!w) return;
  if (QMdiSubWindow* sub = subWindowOf(w)) {
    if (sub->isMinimized()) sub->showNormal();
    if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
    sub->raise();
    return;
  }
  if (w->isMinimized()) w->showNormal();
  w->show();
  w->raise();
  w->activateWindow();
}

}  // namespace vn::app
