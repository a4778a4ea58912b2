#pragma once
// The address export window (thread "AddressExport", title " Export Address
// Book "): the address-book format the current database's kind offers, the
// file name in the temporary directory, the topic and date-range filters,
// and a progress bar while the run (export/address_export.h) goes slice by
// slice on a zero-interval timer. Close turns into Abort while it runs.
// An existing file is never overwritten unasked: the window asks whether to
// append to it or to replace it.

#include <memory>

#include "app/session.h"
#include "app/thread_window.h"
#include "browse/code_files.h"
#include "export/address_export.h"

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QTimer;

namespace vn::app {

class MainWindow;

class AddressExportWindow : public ThreadWindow, private exporting::AddressExport::Listener {
  Q_OBJECT
 public:
  /// `source` reads the persons and messages of the current database,
  /// `codes` its topics (either may be null: nothing to export, no topics).
  AddressExportWindow(Session& session, WindowRegistry* registry, std::unique_ptr<exporting::AddressSource> source,
                      std::unique_ptr<browse::CodeFiles> codes, QWidget* parent = nullptr);
  ~AddressExportWindow() override;

  QComboBox* formatBox() const { return format_; }
  QLineEdit* fileEdit() const { return file_; }
  QCheckBox* topicFilter() const { return topicFilter_; }
  QComboBox* topicBox() const { return topic_; }
  QCheckBox* dateFilter() const { return dateFilter_; }
  QDateEdit* fromEdit() const { return from_; }
  QDateEdit* toEdit() const { return to_; }
  QPushButton* exportButton() const { return export_; }
  QPushButton* closeButton() const { return close_; }
  QProgressBar* progressBar() const { return progress_; }

  /// The options the controls describe (existing file: Refuse).
  exporting::AddressExportOptions options() const;
  /// The Export button: checks the input, asks about an existing file and
  /// starts the run. False when no run started.
  bool startExport();
  bool running() const { return run_ != nullptr && !run_->finished(); }
  /// The state of the last run (Failed when none ran).
  exporting::AddressExport::State lastState() const { return lastState_; }

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  void progress(const char* stage, uint64_t done, uint64_t total) override;
  void formatChanged();
  void chooseTopic();
  void step();
  void updateControls();

  Session& session_;
  std::unique_ptr<exporting::AddressSource> source_;
  std::unique_ptr<browse::CodeFiles> codes_;
  std::unique_ptr<exporting::AddressExport> run_;
  exporting::AddressExport::State lastState_ = exporting::AddressExport::State::Failed;
  QString defaultName_;

  QComboBox* format_;
  QLineEdit* file_;
  QLabel* directory_;
  QCheckBox* topicFilter_;
  QComboBox* topic_;
  QPushButton* lookUp_;
  QCheckBox* dateFilter_;
  QDateEdit* from_;
  QDateEdit* to_;
  QProgressBar* progress_;
  QLabel* stage_;
  QPushButton* export_;
  QPushButton* close_;
  QTimer* timer_;
};

/// Registers "AddressExport" with the frame; the factories open the current
/// database's persons and messages, and its topics.
void registerAddressExportWindow(MainWindow& frame, Session& session,
                                 std::function<std::unique_ptr<exporting::AddressSource>()> openSource,
                                 std::function<std::unique_ptr<browse::CodeFiles>()> openCodes);
/// The same on the record store: the window reads the current database.
void registerAddressExportWindow(MainWindow& frame, Session& session);

}  // namespace vn::app
