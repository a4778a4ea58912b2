#pragma once
// The mail database list (thread "BrowseBox"): the Mail databases of the
// catalogue, from which one is opened (made current), a new one added, or
// the addresses of one updated.

#include "app/thread_window.h"

namespace vn::app {

class RecordListModel;
class RecordListView;
struct Session;

class MailDatabaseListWindow : public ThreadWindow {
  Q_OBJECT
 public:
  MailDatabaseListWindow(Session& session, WindowRegistry* registry, QObject* frame,
                         QWidget* parent = nullptr);
  ~MailDatabaseListWindow() override;

  RecordListModel* model() const { return model_; }
  /// FOR:ID of the database of `row`, 0 when none.
  uint32_t idAt(int row);
  /// Makes the database of `row` current and tells the frame.
  bool openRow(int row);

 public slots:
  void addDatabase();
  void updateAddresses();

 private:
  void reload();

  Session& session_;
  QObject* frame_;
  RecordListModel* model_;
  RecordListView* list_;
};

}  // namespace vn::app
