#pragma once
// The export window in its four modes, started by the open browse for its
// current view: export to a file ("ExportProc"), printing ("PrintProc"),
// classifying a set with a topic ("ClassifyProc") and recoding the status
// of a set ("StatusProc"), all in group "FindGroup". The scope, the options
// of the mode and the date range are chosen here; the run itself is an
// exporting::ExportRun stepped from a zero-interval timer, so the window
// stays live and "Abort" stops it between two steps ("Process aborted!").
//
// The window writes no records itself: the run's sinks do (the status
// action, the topics' classifier), and print mode paints on a printer or
// a PDF file.

#include <QDate>
#include <QPointer>
#include <functional>
#include <memory>

#include "app/session.h"
#include "app/thread_window.h"
#include "export/export_run.h"
#include "export/store_source.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QFormLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPagedPaintDevice;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;

namespace vn::app {

class HelpWindow;
class MainWindow;

/// A topic of the classify mode's list.
struct TopicChoice {
  uint32_t id = 0;
  QString name;
};

/// Where classify mode gets its topics and the action that attaches or
/// removes one; the topics module provides them. Without a provider the
/// classify mode shows that topics are not available.
struct TopicProvider {
  std::function<std::vector<TopicChoice>()> topics;
  std::function<std::unique_ptr<exporting::SetAction>(uint32_t topic, bool attach)> action;
};

class ExportWindow : public ThreadWindow {
  Q_OBJECT
 public:
  ExportWindow(Session& session, WindowRegistry* registry, exporting::ExportMode mode, MainWindow* frame,
               TopicProvider topics = {}, QWidget* parent = nullptr);
  ~ExportWindow() override;

  /// The OK button: checks the input and starts the run.
  void start();
  /// The Abort button.
  void abort();
  bool running() const { return run_ != nullptr; }

  /// The request the controls describe.
  exporting::ExportRequest request() const;
  /// The registry name of a mode's window.
  static QString threadNameOf(exporting::ExportMode mode);

  // Controls, for tests and screenshots.
  QButtonGroup* scopeGroup() const { return scope_; }
  QComboBox* formatBox() const { return format_; }
  QLineEdit* firstFileEdit() const { return firstFile_; }
  QLineEdit* secondFileEdit() const { return secondFile_; }
  QRadioButton* appendButton() const { return append_; }
  QCheckBox* ansiBox() const { return ansi_; }
  QCheckBox* hardCRsBox() const { return hardCRs_; }
  QSpinBox* wrapBox() const { return wrap_; }
  QCheckBox* dateRangeBox() const { return dateRange_; }
  QDateEdit* fromDate() const { return from_; }
  QDateEdit* toDate() const { return to_; }
  QCheckBox* pdfBox() const { return pdf_; }
  QLineEdit* pdfFileEdit() const { return pdfFile_; }
  QComboBox* topicBox() const { return topic_; }
  QRadioButton* removeTopicButton() const { return removeTopic_; }
  QButtonGroup* statusGroup() const { return status_; }
  QLabel* statusLine() const { return statusLine_; }
  QProgressBar* progress() const { return progress_; }
  const exporting::ExportResult& lastResult() const { return result_; }

 signals:
  void finished(const QString& status);

 protected:
  void closeEvent(QCloseEvent* e) override;
  void numberedEvent(int number, int param) override;

 private:
  class Listener;
  void buildScope();
  QWidget* buildExportOptions();
  QWidget* buildPrintOptions();
  /// "Use hard CRs" and "Text wrap ... column" with the preferences' values.
  void addTextOptions(QFormLayout* form, QWidget* box);
  QWidget* buildClassifyOptions();
  QWidget* buildStatusOptions();
  void formatChanged();
  void tick();
  void end(const exporting::ExportResult& result);
  bool confirmReplace(const exporting::ExportRequest& r);
  bool confirmDatabaseDeletion();
  std::string pathOf(const std::string& name) const;
  std::unique_ptr<exporting::MessageWriter> makeSink(const exporting::ExportRequest& r);

  Session& session_;
  exporting::ExportMode mode_;
  MainWindow* frame_;
  TopicProvider topics_;
  DatabaseKind kind_;

  QButtonGroup* scope_ = nullptr;
  QComboBox* format_ = nullptr;
  QRadioButton* newFile_ = nullptr;
  QRadioButton* append_ = nullptr;
  QLabel* firstLabel_ = nullptr;
  QLabel* secondLabel_ = nullptr;
  QLineEdit* firstFile_ = nullptr;
  QLineEdit* secondFile_ = nullptr;
  QCheckBox* ansi_ = nullptr;
  QCheckBox* hardCRs_ = nullptr;
  QSpinBox* wrap_ = nullptr;
  QCheckBox* dateRange_ = nullptr;
  QDateEdit* from_ = nullptr;
  QDateEdit* to_ = nullptr;
  QCheckBox* pdf_ = nullptr;
  QLineEdit* pdfFile_ = nullptr;
  QComboBox* topic_ = nullptr;
  QRadioButton* attachTopic_ = nullptr;
  QRadioButton* removeTopic_ = nullptr;
  QButtonGroup* status_ = nullptr;
  QLabel* statusLine_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QPushButton* okButton_ = nullptr;
  QPushButton* abortButton_ = nullptr;
  QPushButton* closeButton_ = nullptr;
  QTimer* timer_ = nullptr;
  QPointer<HelpWindow> help_;

  // The running job and what it works on.
  std::unique_ptr<exporting::ExportSource> source_;
  std::unique_ptr<QPagedPaintDevice> device_;
  std::unique_ptr<exporting::SetAction> action_;
  std::unique_ptr<exporting::MessageWriter> sink_;
  std::unique_ptr<Listener> listener_;
  std::unique_ptr<exporting::ExportRun> run_;
  exporting::DiskFiles files_;
  exporting::ExportResult result_;
};

/// Registers the four export windows with the frame.
void registerExportWindows(MainWindow& frame, Session& session, TopicProvider topics = {});

}  // namespace vn::app
