#pragma once
// The thread tree window ("ThreadTree", group "FindGroup"): the reply
// structure of the thread of the message the message browse highlights.
// It follows the browse (event 1315 after the browse stored its context),
// and choosing a row makes the browse show that message; cursor keys are
// passed on to the browse list, which moves and tells the tree to follow.

#include "app/session.h"
#include "app/thread_window.h"
#include "browse/own_files.h"
#include "browse/thread_tree.h"
#include "browse/view_context.h"

class QTreeWidget;
class QTreeWidgetItem;

namespace vn::app {

class ThreadTreeWindow : public ThreadWindow {
  Q_OBJECT
 public:
  ThreadTreeWindow(Session& session, WindowRegistry* registry, QWidget* parent = nullptr);

  QTreeWidget* tree() const { return tree_; }
  const browse::ThreadTree& threadTree() const { return thread_; }

  /// Reads the stored message context and follows it: rebuilds the tree
  /// when the message belongs to another thread, selects its row. Nothing
  /// happens when the context has not changed since the last call.
  void follow();
  /// The user chose the row of message `msgNumber`.
  void choose(uint32_t msgNumber);

 protected:
  void numberedEvent(int number, int param) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void rebuild(uint32_t threadNumber);
  void select(uint32_t msgNumber);
  void postToBrowse(int number, int param = 0) const;
  void applyPreferences();

  Session& session_;
  browse::OwnFiles files_;
  browse::ThreadTree thread_;
  bool built_ = false;
  browse::MessageContext followed_;  // the context the tree last followed
  QTreeWidget* tree_;
  bool selecting_ = false;  // the tree selects a row itself: not a choice of the user
};

}  // namespace vn::app
