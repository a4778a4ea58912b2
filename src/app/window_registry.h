#pragma once
// The window-thread registry. Every working window of the program (browse
// lists, wizards, maintenance runs, task windows) registers here when it
// opens, under a thread name and usually a group ("NotToolsGroup",
// "FindGroup", "ImportGroup"), and unregisters when it closes. Windows find
// each other by name through the registry and talk only by posting numbered
// events (app/numbered_event.h) to the identifier it hands out.
//
// All windows live on the GUI thread, so the registry needs no lock; the
// "thread identifier" is a number of the registry's own, never reused while
// the program runs, and 0 always means "no such window".

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <map>

class QWidget;

namespace vn::app {

/// The three groups of windows the frame clears before commands.
inline constexpr const char* kNotToolsGroup = "NotToolsGroup";
inline constexpr const char* kFindGroup = "FindGroup";
inline constexpr const char* kImportGroup = "ImportGroup";

class WindowRegistry : public QObject {
  Q_OBJECT
 public:
  using Id = quint32;

  explicit WindowRegistry(QObject* parent = nullptr);

  /// Registers `window` (TmCreate) and returns its identifier. The entry goes
  /// away by itself when the window object is destroyed.
  Id create(QWidget* window, const QString& group, const QString& threadName);
  /// Removes the entry of `id` (TmDestroy); unknown identifiers are ignored.
  void destroy(Id id);
  /// The identifier of the open window registered under `threadName` (and in
  /// `group` when one is given), or 0 (TmGetId).
  Id getId(const QString& threadName, const QString& group = {}) const;
  /// The identifiers of the open windows of `group` (TmQuery: the group has
  /// windows when the list is not empty).
  QList<Id> query(const QString& group) const;
  /// Asks every window of `group` to close as if the user had closed it
  /// (TmDestroyGroup). A window may refuse or close later; callers re-post
  /// their command and ask again. Returns false when a window refused.
  bool destroyGroup(const QString& group);

  /// The window of `id`, or null.
  QWidget* window(Id id) const;
  /// Posts numbered event `number` to the window of `id`; false when no such
  /// window is open.
  bool post(Id id, int number, int param = 0) const;
  /// Brings the window of `id` to the front (inside the multiple-document
  /// area when it lives there).
  void bringToFront(Id id) const;
  /// Number of open windows.
  int size() const { return static_cast<int>(entries_.size()); }

 signals:
  /// Emitted after an entry was added or removed.
  void changed();

 private:
  struct Entry {
    QPointer<QWidget> window;
    QString group;
    QString threadName;
  };
  std::map<Id, Entry> entries_;
  Id nextId_ = 1;
};

/// Closes the top-level frame of `w` as a user would: its sub-window in the
/// multiple-document area when it has one, else the widget itself.
bool closeAsUser(QWidget* w);

}  // namespace vn::app
