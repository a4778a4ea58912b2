#include "app/about_window.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_window.h"
#include "store/user_channel.h"

namespace vn::app {

AboutWindow::AboutWindow(WindowRegistry* registry, QWidget* parent)
    : ThreadWindow(registry, {}, "About", parent) {
  setWindowTitle("About Varnolt");
  auto* layout = new QVBoxLayout(this);
  auto* title = new QLabel("<h2>Varnolt</h2>Mail, Forum &amp; Newsgroup Message Archiver", this);
  auto* version = new QLabel(QString("Version %1").arg(VN_VERSION), this);
  auto* support = new QLabel(QString::fromLatin1(kSupportClosingLine), this);
  support->setWordWrap(true);
  auto* ok = new QPushButton("OK", this);
  connect(ok, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  for (QWidget* w : std::initializer_list<QWidget*>{title, version, support}) layout->addWidget(w);
  layout->addWidget(ok, 0, Qt::AlignRight);
}

void registerAboutWindow(MainWindow& frame) {
  frame.registerWindow("About", [&frame](int) { return new AboutWindow(frame.registry()); });
}

}  // namespace vn::app
