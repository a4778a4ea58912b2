#pragma once
// The mail browse of Mail databases (thread "BrowseMail"): the mails of the
// Mail file by date, subject, partner, sender and receiver, filtered by key
// word, topic or the last search result; columns Date, Time, Subject, Sender
// and Receiver.

#include "app/browse_names.h"
#include "app/browse_window.h"

namespace vn::app {

class MailBrowseWindow : public BrowseWindow {
  Q_OBJECT
 public:
  MailBrowseWindow(Session& session, WindowRegistry* registry, MainWindow* frame, QWidget* parent = nullptr);

 protected:
  QString findThreadName() const override { return "MailFind"; }
  int viewCount() const override { return 8; }
  const browse::ViewInfo& info(int view) const override;
  QString tabText(int view) const override;
  uint8_t codeClass(int view) const override;
  int dateView() const override { return 1; }
  std::vector<int> filesToOpen() const override;
  std::vector<Column> columns() const override;
  QVariant format(const void* rec, int column, int role) override;
  QString titlePrefix() const override { return " Mail database: "; }
  QString titleCountPrefix() const override { return " ["; }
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
  void clearCaches() override { persons_.clear(); }

 private:
  NameCache persons_;
};

}  // namespace vn::app
