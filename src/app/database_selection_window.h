#pragma once
// The database selection list (thread "ChangeForum"): every catalogue entry
// with its kind, directory, message count, count state and import state,
// sorted by name or by directory number. Choosing a line makes that database
// the current one; the right-click menu allows or disallows imports into a
// database and renames it.

#include "app/thread_window.h"
#include "store/schema/records.h"

class QLabel;
class QRadioButton;

namespace vn::app {

class RecordListModel;
class RecordListView;
struct Session;

class DatabaseSelectionWindow : public ThreadWindow {
  Q_OBJECT
 public:
  enum class Order { Name, Directory };

  /// `frame` receives the refresh notification after a change of the
  /// current database or of a catalogue name.
  DatabaseSelectionWindow(Session& session, WindowRegistry* registry, QObject* frame,
                          QWidget* parent = nullptr);
  ~DatabaseSelectionWindow() override;

  void setOrder(Order order);
  /// The catalogue entry of `row`; false when the row cannot be read.
  bool entryAt(int row, store::ForumsRecord* out);
  /// The row of the entry named `name` (trailing blanks ignored), or -1.
  int rowOf(const QString& name);

  /// Makes the database of `row` current, remembers it as the last used
  /// one, tells the frame and closes the window.
  bool chooseRow(int row);
  /// Sets FOR:NOIMPORT of the entry of `row` (held while it changes).
  bool setImportAllowed(int row, bool allow);
  /// Gives the entry of `row` a new name (refused when another entry has it
  /// or the entry was changed meanwhile).
  bool rename(int row, const QString& newName);

  RecordListView* list() const { return list_; }
  RecordListModel* model() const { return model_; }

  /// The warning shown before a database is renamed.
  static const char* const kRenameWarning;

 private:
  void showContextMenu(const QPoint& at);
  void askRename(int row);
  void updateTitle();
  void tellFrame();

  Session& session_;
  QObject* frame_;
  RecordListModel* model_;
  RecordListView* list_;
  Order order_ = Order::Name;
};

}  // namespace vn::app
