/*
 * Shows help pages compiled in as Qt resources, mapping topic names to page paths under :/help.
 */
#include "app/help_window.h"

#include <QFile>
#include <QTextBrowser>
#include <QVBoxLayout>

// Resources of a static library must be registered by name.
static void initHelpResources() {
  Q_INIT_RESOURCE(help);
}

namespace vn::app {

HelpWindow::HelpWindow(QWidget* parent) : QWidget(parent, Qt::Window), browser_(new QTextBrowser(this)) {
  // Registers the help resources before the search path and page sources refer to them.
  initHelpResources();
  setObjectName("HelpWindow");
  setWindowTitle("Varnolt Help");
  browser_->setOpenLinks(true);
  browser_->setSearchPaths({":/help"});
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(browser_);
  resize(640, 520);
}

QString HelpWindow::pagePath(const QString& topic) {
  QString name = topic;
  // Example: "~Search" gives ":/help/Search.html".
  if (name.startsWith('~')) name.remove(0, 1);
  // An empty topic, including a bare "~", maps to ":/help/index.html".
  if (name.isEmpty()) name = "index";
  return ":/help/" + name + ".html";
}

bool HelpWindow::showTopic(const QString& topic) {
  QString path = pagePath(topic);
  const bool found = QFile::exists(path);
  // A missing page falls back to the contents page, but false is still returned.
  if (!found) path = pagePath({});
  // Prefixing "qrc" turns ":/help/x.html" into the URL "qrc:/help/x.html".
  browser_->setSource(QUrl("qrc" + path));
  show();
  raise();
  activateWindow();
  return found;
}

}  // namespace vn::app
