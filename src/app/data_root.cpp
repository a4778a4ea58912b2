#include "app/data_root.h"

#include <QDir>
#include <QFileInfo>
#include <QProcessEnvironment>

#include "store/backends/data_root.h"

namespace vn::app {

std::string dataRoot(const QStringList& arguments) {
  QString root;
  for (qsizetype i = 1; i < arguments.size(); ++i) {
    if (arguments[i] == "--data" && i + 1 < arguments.size())
      root = arguments[i + 1];
    else if (arguments[i].startsWith("--data="))
      root = arguments[i].mid(7);
  }
  const QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  if (root.isEmpty()) root = env.value("VARNOLT_HOME");
  if (root.isEmpty()) {
    QString xdg = env.value("XDG_DATA_HOME");
    if (xdg.isEmpty()) xdg = QDir::homePath() + "/.local/share";
    root = xdg + "/varnolt";
  }
  // A server address passes as it stands (store::chooseDataRoot reads it).
  if (store::isServerRoot(root.toStdString())) return root.toStdString();
  return QDir::cleanPath(QFileInfo(root).absoluteFilePath()).toStdString();
}

}  // namespace vn::app
