#include "app/address_export_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "app/record_text.h"
#include "app/topic_windows.h"
#include "base/date_serial.h"
#include "export/address_source_store.h"
#include "store/catalogue/catalogue.h"

namespace vn::app {

namespace {

using exporting::AddressExport;

int32_t serialOf(const QDate& d) {
  return d.isValid() ? dateSerial(d.day(), d.month(), d.year()) : 0;
}

}  // namespace

AddressExportWindow::AddressExportWindow(Session& session, WindowRegistry* registry,
                                         std::unique_ptr<exporting::AddressSource> source,
                                         std::unique_ptr<browse::CodeFiles> codes, QWidget* parent)
    : ThreadWindow(registry, kNotToolsGroup, "AddressExport", parent),
      session_(session),
      source_(std::move(source)),
      codes_(std::move(codes)) {
  setWindowTitle(" Export Address Book ");

  format_ = new QComboBox(this);
  for (const exporting::AddressFormatInfo& f : exporting::addressFormatsFor(session_.archive->forumType))
    format_->addItem(QString::fromLatin1(f.name.data(), static_cast<int>(f.name.size())), static_cast<int>(f.format));
  auto* formatBox = new QGroupBox(" Output address book format", this);
  (new QVBoxLayout(formatBox))->addWidget(format_);

  file_ = new QLineEdit(this);
  file_->setToolTip("The name of the file, without a path");
  directory_ = new QLabel(QString::fromStdString(session_.archive->tempDir), this);
  directory_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* fileBox = new QGroupBox(" Address book file name in \\TEMP directory ", this);
  auto* fileLayout = new QVBoxLayout(fileBox);
  fileLayout->addWidget(file_);
  fileLayout->addWidget(directory_);

  topicFilter_ = new QCheckBox(" Process messages classified with selected topic only", this);
  topic_ = new QComboBox(this);
  lookUp_ = new QPushButton("Look up topic", this);
  std::vector<browse::Code> topics;
  if (codes_ && codes_->codesOf(browse::code_type::kTopic, &topics) == 0)
    for (const browse::Code& t : topics) topic_->addItem(fromRecordText(t.name), t.id);
  auto* topicBox = new QGroupBox(" Topic filter ", this);
  auto* topicLayout = new QVBoxLayout(topicBox);
  topicLayout->addWidget(topicFilter_);
  auto* topicRow = new QHBoxLayout;
  topicRow->addWidget(topic_, 1);
  topicRow->addWidget(lookUp_);
  topicLayout->addLayout(topicRow);

  dateFilter_ = new QCheckBox(" Process messages in date range only", this);
  from_ = new QDateEdit(QDate::currentDate().addYears(-1), this);
  to_ = new QDateEdit(QDate::currentDate(), this);
  for (QDateEdit* d : {from_, to_}) {
    d->setCalendarPopup(true);
    d->setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
  }
  auto* dateBox = new QGroupBox(" Date range filter ", this);
  auto* dateLayout = new QVBoxLayout(dateBox);
  dateLayout->addWidget(dateFilter_);
  auto* dates = new QFormLayout;
  dates->addRow("From", from_);
  dates->addRow("To", to_);
  dateLayout->addLayout(dates);

  progress_ = new QProgressBar(this);
  progress_->setRange(0, 100);
  progress_->setValue(0);
  stage_ = new QLabel(this);
  export_ = new QPushButton("&Export", this);
  export_->setDefault(true);
  close_ = new QPushButton("&Close", this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(stage_, 1);
  buttons->addWidget(export_);
  buttons->addWidget(close_);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(formatBox);
  layout->addWidget(fileBox);
  layout->addWidget(topicBox);
  layout->addWidget(dateBox);
  layout->addWidget(progress_);
  layout->addLayout(buttons);

  timer_ = new QTimer(this);
  timer_->setInterval(0);
  connect(timer_, &QTimer::timeout, this, &AddressExportWindow::step);
  connect(format_, &QComboBox::currentIndexChanged, this, &AddressExportWindow::formatChanged);
  connect(topicFilter_, &QCheckBox::toggled, this, &AddressExportWindow::updateControls);
  connect(dateFilter_, &QCheckBox::toggled, this, &AddressExportWindow::updateControls);
  connect(lookUp_, &QPushButton::clicked, this, &AddressExportWindow::chooseTopic);
  connect(export_, &QPushButton::clicked, this, &AddressExportWindow::startExport);
  connect(close_, &QPushButton::clicked, this, [this] {
    if (running()) {
      run_->abort();
      lastState_ = run_->state();
      timer_->stop();
      updateControls();
    } else {
      closeAsUser(this);
    }
  });
  formatChanged();
  resize(440, sizeHint().height());
}

AddressExportWindow::~AddressExportWindow() = default;

void AddressExportWindow::formatChanged() {
  const auto f = static_cast<exporting::AddressFormat>(format_->currentData().toInt());
  for (const exporting::AddressFormatInfo& info : exporting::addressFormatsFor(session_.archive->forumType)) {
    if (info.format != f) continue;
    const QString name = QString::fromLatin1(info.defaultFile.data(), static_cast<int>(info.defaultFile.size()));
    // A name the user typed stays; the default of the old format changes.
    if (file_->text().isEmpty() || file_->text() == defaultName_) file_->setText(name);
    defaultName_ = name;
    break;
  }
  updateControls();
}

void AddressExportWindow::chooseTopic() {
  if (!codes_) return;
  CodeListDialog list(session_, *codes_, browse::code_type::kTopic, this);
  browse::Code chosen;
  if (list.exec() != QDialog::Accepted || !list.chosen(&chosen)) return;
  topic_->setCurrentIndex(topic_->findData(chosen.id));
  topicFilter_->setChecked(true);
}

void AddressExportWindow::updateControls() {
  const bool busy = running();
  for (QWidget* w : std::initializer_list<QWidget*>{format_, file_, topicFilter_, dateFilter_})
    w->setEnabled(!busy && source_);
  topic_->setEnabled(!busy && topicFilter_->isChecked());
  lookUp_->setEnabled(!busy && codes_ != nullptr);
  from_->setEnabled(!busy && dateFilter_->isChecked());
  to_->setEnabled(!busy && dateFilter_->isChecked());
  export_->setEnabled(!busy && source_ != nullptr);
  close_->setText(busy ? "&Abort" : "&Close");
}

exporting::AddressExportOptions AddressExportWindow::options() const {
  exporting::AddressExportOptions o;
  o.format = static_cast<exporting::AddressFormat>(format_->currentData().toInt());
  o.fileName = file_->text().trimmed().toStdString();
  o.directory = session_.archive->tempDir;
  o.topicFilter = topicFilter_->isChecked();
  o.topicId = topic_->currentIndex() >= 0 ? topic_->currentData().toUInt() : 0;
  o.dateFilter = dateFilter_->isChecked();
  o.from = serialOf(from_->date());
  o.to = serialOf(to_->date());
  return o;
}

bool AddressExportWindow::startExport() {
  if (!source_ || running()) return false;
  UserChannel& user = session_.archive->channel();
  exporting::AddressExportOptions o = options();
  // The checks before the question about an existing file, so that a bad
  // name is not asked about.
  o.existing = exporting::ExistingFile::Replace;
  if (!exporting::checkAddressExport(o, user)) return false;
  const std::string path = exporting::addressOutputPath(o);
  o.existing = exporting::ExistingFile::Refuse;
  if (QFileInfo::exists(QString::fromStdString(path))) {
    const Button b = user.ask(" Export Address Book",
                              "The file " + path +
                                  " exists already.\r\nAppend the addresses to it?\r\n(No replaces the file.)",
                              {Button::Yes, Button::No, Button::Cancel}, Button::Cancel);
    if (b == Button::Cancel) return false;
    o.existing = b == Button::Yes ? exporting::ExistingFile::Append : exporting::ExistingFile::Replace;
  }
  run_ = std::make_unique<AddressExport>(*source_, user, o, static_cast<AddressExport::Listener*>(this));
  if (!run_->start()) {
    lastState_ = run_->state();
    run_.reset();
    return false;
  }
  progress_->setValue(0);
  updateControls();
  timer_->start();
  return true;
}

void AddressExportWindow::step() {
  if (!run_ || run_->finished()) {
    timer_->stop();
    return;
  }
  if (run_->step() >= AddressExport::State::Done) {
    timer_->stop();
    lastState_ = run_->state();
    if (lastState_ == AddressExport::State::Done) progress_->setValue(100);
    stage_->setText(lastState_ == AddressExport::State::Done
                        ? QString::number(run_->written()) + " addresses written to file."
                        : QString());
    updateControls();
  }
}

void AddressExportWindow::progress(const char* stage, uint64_t done, uint64_t total) {
  stage_->setText(QString::fromLatin1(stage));
  if (total > 0) {
    if (progress_->maximum() == 0) progress_->setRange(0, 100);
    progress_->setValue(static_cast<int>(std::min<uint64_t>(100, done * 100 / total)));
  } else {
    progress_->setRange(0, 0);  // unknown length: a busy bar
  }
}

void AddressExportWindow::closeEvent(QCloseEvent* e) {
  if (running()) {
    run_->abort();
    lastState_ = run_->state();
    timer_->stop();
  }
  ThreadWindow::closeEvent(e);
}

void registerAddressExportWindow(MainWindow& frame, Session& session,
                                 std::function<std::unique_ptr<exporting::AddressSource>()> openSource,
                                 std::function<std::unique_ptr<browse::CodeFiles>()> openCodes) {
  frame.registerWindow("AddressExport", [&frame, &session, openSource, openCodes](int) -> QWidget* {
    return new AddressExportWindow(session, frame.registry(), openSource(), openCodes());
  });
}

void registerAddressExportWindow(MainWindow& frame, Session& session) {
  registerAddressExportWindow(
      frame, session,
      [&session]() -> std::unique_ptr<exporting::AddressSource> {
        store::Archive& a = *session.archive;
        if (a.forumNumber == 0 || !a.hasEngine()) return nullptr;
        return exporting::openAddressSource(store::currentDatabase(a));
      },
      [&session] { return currentCodeFiles(session); });
}

}  // namespace vn::app
