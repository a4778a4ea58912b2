#include "app/about_window.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/main_window.h"

namespace vn::app {

AboutWindow::AboutWindow(WindowRegistry* registry, QWidget* parent)
    : ThreadWindow(registry, {}, "About", parent) {
  setWindowTitle("About Varnolt");
  auto* icon = new QLabel(this);
  icon->setPixmap(QApplication::windowIcon().pixmap(64, 64));
  icon->setAlignment(Qt::AlignTop);
  auto* text = new QLabel(
      QString("<h2>Varnolt %1</h2>"
              "<p>Mail, Forum &amp; Newsgroup Message Archiver</p>"
              "<p>Reads the message files that mail programs, newsreaders and online-service clients "
              "leave on disk, and keeps them in one archive to browse, search, classify and export.</p>"
              "<p>Free software under the GNU General Public License, version 3 or later.<br>"
              "Built with Qt %2 and SQLCipher.</p>")
          .arg(VN_VERSION, QString::fromLatin1(qVersion())),
      this);
  text->setObjectName("AboutText");
  text->setWordWrap(true);
  text->setTextFormat(Qt::RichText);
  text->setTextInteractionFlags(Qt::TextSelectableByMouse);
  auto* ok = new QPushButton("OK", this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, [this] { closeAsUser(this); });
  auto* row = new QHBoxLayout;
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addWidget(text, 1);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(ok, 0, Qt::AlignRight);
  resize(460, 260);
}

void registerAboutWindow(MainWindow& frame) {
  frame.registerWindow("About", [&frame](int) { return new AboutWindow(frame.registry()); });
}

}  // namespace vn::app
