#pragma once
// The topic windows of the current database:
//
//   TopicsWindow    (thread "BrowseTopics") the topics with their counts,
//                   recounted when it opens; Insert, Change and Delete open
//                   the topic form, Show turns the open browse to the
//                   topic's messages
//   CodeForm        the form that adds, changes or deletes one topic (or key
//                   word); accepted (response 1) when the change was made
//   CodeListDialog  picks a key word or topic from the list of one kind
//   ClassifyWindow  (thread "ClassifyTopics", group "FindGroup") a small tree
//                   beside the browse: every topic with a mark for the
//                   message the browse highlights; a double-click attaches or
//                   removes the topic, a right click takes the line out of
//                   this window, a right double-click reloads the topics, and
//                   the cursor keys move the browse
//
// The windows write nothing themselves: browse/topics.h does, on the code
// files each window is given. After a change they tell each other with
// ev::kTopicsChanged so that counts and marks stay current.

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "app/session.h"
#include "app/export_window.h"
#include "app/thread_window.h"
#include "browse/code_files.h"
#include "browse/topics.h"
#include "browse/view_context.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace vn::app {

class MainWindow;

/// Opens the code files of the current database for one window (null when
/// there is no current database).
using CodeFilesFactory = std::function<std::unique_ptr<browse::CodeFiles>()>;

class TopicsWindow : public ThreadWindow {
  Q_OBJECT
 public:
  TopicsWindow(Session& session, WindowRegistry* registry, std::unique_ptr<browse::CodeFiles> files,
               QWidget* parent = nullptr);
  ~TopicsWindow() override;

  QTreeWidget* list() const { return list_; }
  const std::vector<browse::Code>& topics() const { return topics_; }
  /// The topic of the highlighted row, null when none.
  const browse::Code* current() const;
  /// Reads the topics again (with the recount when `recount`) and
  /// highlights the topic `highlight` (0: the one highlighted before).
  void reload(bool recount, uint32_t highlight = 0);
  /// Runs the form for `request` on the highlighted topic (a new one for
  /// Insert). `prepare` (tests) fills and accepts the form instead of the
  /// user; returns true when the change was made.
  bool runForm(browse::CodeRequest request, const std::function<void(class CodeForm&)>& prepare = {});
  /// The Show button: the open browse shows the highlighted topic's
  /// messages (its topic view). False when no browse is open.
  bool showMessages();

 protected:
  void numberedEvent(int number, int param) override;

 private:
  void updateButtons();
  WindowRegistry::Id browseId() const;

  Session& session_;
  std::unique_ptr<browse::CodeFiles> files_;
  std::vector<browse::Code> topics_;
  QTreeWidget* list_;
  QPushButton* insert_;
  QPushButton* change_;
  QPushButton* delete_;
  QPushButton* show_;
};

class CodeForm : public QDialog {
  Q_OBJECT
 public:
  /// `code` is the row to change or delete (for Insert: its type).
  CodeForm(browse::CodeFiles& files, UserChannel& user, browse::CodeRequest request, browse::Code code,
           QWidget* parent = nullptr);

  QLineEdit* nameEdit() const { return name_; }
  QCheckBox* matchCase() const { return matchCase_; }
  QCheckBox* matchWord() const { return matchWord_; }
  QPushButton* acceptButton() const { return accept_; }
  /// The row as stored after a successful save.
  const browse::Code& code() const { return code_; }
  /// Makes the change; closes the form with response 1 on success, else
  /// stays open with the name selected.
  bool save();

 private:
  browse::CodeFiles& files_;
  UserChannel& user_;
  browse::CodeRequest request_;
  browse::Code code_;
  QLineEdit* name_;
  QCheckBox* matchCase_;
  QCheckBox* matchWord_;
  QPushButton* accept_;
};

class CodeListDialog : public QDialog {
  Q_OBJECT
 public:
  /// The codes of `type` (1 key words, 2 topics) of the current database.
  CodeListDialog(Session& session, browse::CodeFiles& files, uint8_t type, QWidget* parent = nullptr);
  QTreeWidget* list() const { return list_; }
  /// The code of the highlighted row; false when none.
  bool chosen(browse::Code* code) const;

 private:
  std::vector<browse::Code> codes_;
  QTreeWidget* list_;
};

class ClassifyWindow : public ThreadWindow {
  Q_OBJECT
 public:
  ClassifyWindow(Session& session, WindowRegistry* registry, std::unique_ptr<browse::CodeFiles> files,
                 QWidget* parent = nullptr);
  ~ClassifyWindow() override;

  QTreeWidget* tree() const { return tree_; }
  /// The message (mail) the lines are marked for; 0 when the browse shows none.
  uint32_t message() const { return message_; }
  const std::vector<browse::ClassLine>& lines() const { return lines_; }
  /// Reads the browse's context and rebuilds the marks when it changed.
  void follow();
  /// Loads the topics again and rebuilds the lines.
  void reload();
  /// Attaches or removes the topic of line `index` (the double-click).
  bool toggle(int index);
  /// Takes line `index` out of this window (the right click).
  void hideLine(int index);

 protected:
  void numberedEvent(int number, int param) override;
  void closeEvent(QCloseEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  void rebuild();
  void postToBrowse(int number, int param = 0) const;
  QString browseThread() const;

  Session& session_;
  std::unique_ptr<browse::CodeFiles> files_;
  std::vector<browse::Code> topics_;
  std::vector<browse::ClassLine> lines_;
  uint32_t message_ = 0;
  bool followedOnce_ = false;
  browse::MessageContext messageContext_;
  browse::MailContext mailContext_;
  QTreeWidget* tree_;
  QTimer* poll_;
};

/// Registers "BrowseTopics" and "ClassifyTopics" with the frame.
void registerTopicWindows(MainWindow& frame, Session& session, CodeFilesFactory openFiles);
/// The same on the record store: each window opens the code files of the
/// current database.
void registerTopicWindows(MainWindow& frame, Session& session);

/// The topics of the current database and the set classifier, for the
/// export window's classify mode.
TopicProvider classifyTopicProvider(Session& session);
/// The same over the code files `openFiles` opens (tests).
TopicProvider classifyTopicProvider(Session& session, CodeFilesFactory openFiles);
/// Opens the code files of the session's current database (null when none).
std::unique_ptr<browse::CodeFiles> currentCodeFiles(Session& session);

}  // namespace vn::app
