// vrnolt: the desktop program.

#include <QApplication>
#include <cstdio>
#include <string>
#include <vector>

#include "app/about_window.h"
#include "app/address_export_window.h"
#include "app/browse_windows.h"
#include "app/catalogue_windows.h"
#include "app/command_line.h"
#include "app/data_root.h"
#include "app/export_window.h"
#include "app/find_windows.h"
#include "app/index_windows.h"
#include "app/import_windows.h"
#include "app/maint_windows.h"
#include "app/main_window.h"
#include "app/message_box_channel.h"
#include "app/new_path_dialog.h"
#include "app/numbered_event.h"
#include "app/session.h"
#include "app/startup.h"
#include "app/topic_windows.h"
#include "store/backends/data_root.h"

// Exit codes: 0 after an information request, 1 when the data root reports an error or startup
// says not to go on, 2 after a Halt, and otherwise the result of the Qt event loop.
int main(int argc, char** argv) {
  // --help and --version answer before any window (or display) is needed.
  if (const auto info = vn::app::informationRequest(std::vector<std::string>(argv, argv + argc))) {
    std::fputs(info->c_str(), stdout);
    return 0;
  }
  QApplication app(argc, argv);
  QApplication::setApplicationName("Varnolt");
  QApplication::setApplicationVersion(VN_VERSION);
  QApplication::setDesktopFileName("org.varnolt.Varnolt");
  vn::app::MessageBoxChannel channel;
  try {
    // The data root comes from the command-line arguments. A non-empty error is shown and ends the
    // program before any archive is made.
    const vn::store::DataRoot root = vn::store::chooseDataRoot(vn::app::dataRoot(QApplication::arguments()));
    if (!root.error.empty()) {
      channel.message("Warning!", root.error);
      return 1;
    }
    vn::store::Archive archive(channel, root.factory, root.localRoot);
    vn::app::Session session(archive);
    // runStartup may ask for a path through this callback. A cancelled dialog gives std::nullopt
    // and an accepted one gives the entered path.
    const auto askPath = [](int which, const QString& current) -> std::optional<QString> {
      vn::app::NewPathDialog dialog(static_cast<vn::app::NewPathDialog::Which>(which), current);
      if (dialog.exec() != QDialog::Accepted) return std::nullopt;
      return dialog.path();
    };
    // Startup runs before the frame exists, so any dialogs it shows have no parent window.
    const vn::app::StartupResult start = vn::app::runStartup(archive, session, askPath);
    if (!start.proceed) return 1;

    vn::app::MainWindow frame(&session, &channel);
    channel.setParent(&frame);
    vn::app::registerAboutWindow(frame);
    vn::app::registerCatalogueWindows(frame);
    vn::app::registerImportWindows(frame);
    vn::app::registerMaintWindows(frame);
    vn::app::registerBrowseWindows(frame, session);
    vn::app::registerFindWindows(frame, session);
    vn::app::registerTopicWindows(frame, session);
    vn::app::registerAddressExportWindow(frame, session);
    vn::app::registerIndexWindows(frame, session);
    vn::app::registerExportWindows(frame, session, vn::app::classifyTopicProvider(session));
    // The start-up wizard is posted only on a first start where no database was chosen. As a
    // posted event, it is handled once the event loop below runs.
    if (!vn::app::chooseDatabaseAtStart(archive) && start.firstStart)
      vn::app::postNumbered(&frame, vn::app::ev::kStartUpWizard);
    frame.refresh();
    frame.restorePlace();
    frame.show();
    return QApplication::exec();
  } catch (const vn::Halt&) {
    return 2;  // the halt message has been shown; nothing more is written
  }
}
