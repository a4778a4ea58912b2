#pragma once
// The message browse of Forum and Newsgroup databases (thread
// "BrowseMsgNmbr"): the messages of MsgNmbr by number, thread, section,
// sender, receiver and date, filtered by key word, topic or the last search
// result; columns Date, Thread, Sender, Receiver and, in Forum databases and
// target newsgroup databases, Section. It starts the thread tree (1315) and
// looks up a message number (" Find MsgNo ").

#include "app/browse_names.h"
#include "app/browse_window.h"

namespace vn::app {

class MessageBrowseWindow : public BrowseWindow {
  Q_OBJECT
 public:
  MessageBrowseWindow(Session& session, WindowRegistry* registry, MainWindow* frame,
                      QWidget* parent = nullptr);

  /// Whether the list has the Section column.
  bool hasSectionColumn() const { return showSection_; }
  /// Puts the highlight on message `msgNumber`, in the shown view when it
  /// holds the message, else in the number view. False when there is no
  /// such message (the user is told).
  bool findMessageNumber(uint32_t msgNumber);

  static const char* const kFindNumberTitle;   // " Find MsgNo "
  static const char* const kFindNumberPrompt;  // "Enter message number to look up"

 protected:
  QString findThreadName() const override { return "FindText"; }
  int viewCount() const override { return 9; }
  const browse::ViewInfo& info(int view) const override;
  QString tabText(int view) const override;
  uint8_t codeClass(int view) const override;
  int dateView() const override { return 6; }
  std::vector<int> filesToOpen() const override;
  std::vector<Column> columns() const override;
  QVariant format(const void* rec, int column, int role) override;
  QString titlePrefix() const override;
  QString titleCountPrefix() const override { return " Messages ["; }
  std::vector<StatusChoice> statusChoices() const override;
  uint32_t statusId(const void* rec, browse::StatusTarget target) const override;
  std::vector<std::pair<const char*, browse::SetOrder>> sortChoices() const override;
  uint32_t idOf(const void* rec) const override;
  void setIdOf(void* rec, uint32_t id) const override;
  int idKey() const override;
  void dateKeyRecord(int32_t date, void* rec) const override;
  int rowsOf(const Context& c, browse::ViewRows* rows) override;
  int stepGroupOf(const Context& c, bool forward, void* first) override;
  void storeContext(const Context& c) override;
  Context loadContext() const override;
  std::string subjectOf(const void* rec) override;
  void clearCaches() override;
  void numberedEvent(int number, int param) override;

 private:
  void askMessageNumber();

  bool showSection_ = false;
  NameCache persons_, threads_, sections_;
};

}  // namespace vn::app
