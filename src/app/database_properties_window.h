#pragma once
// The database properties window (thread "SetIndex") of the current
// database: its name (renamed with the usual warning), whether it is word
// indexed, and the switch of automatic word indexing by the Task Manager.

#include "app/thread_window.h"
#include "store/access/archive.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace vn::app {

struct Session;

class DatabasePropertiesWindow : public ThreadWindow {
  Q_OBJECT
 public:
  DatabasePropertiesWindow(Session& session, WindowRegistry* registry, QObject* frame,
                           QWidget* parent = nullptr);

  /// True when the current database's master index file holds records.
  static bool wordIndexed(store::Archive& a);

  QLabel* indexState() const { return indexState_; }
  QLabel* autoState() const { return autoState_; }
  QPushButton* autoButton() const { return autoButton_; }

 public slots:
  /// Toggles FOR:INDEXTYPE of the current database between 0 and 1.
  bool toggleAutoIndexing();
  /// Saves the name typed in the name field.
  bool saveName();

 private:
  void showState();

  Session& session_;
  QObject* frame_;
  QLineEdit* name_;
  QLabel* indexState_;
  QLabel* autoState_;
  QPushButton* autoButton_;
};

}  // namespace vn::app
