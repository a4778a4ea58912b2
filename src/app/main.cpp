// vrnolt: the desktop program.

#include <QApplication>

#include "app/about_window.h"
#include "app/data_root.h"
#include "app/main_window.h"
#include "app/message_box_channel.h"
#include "app/session.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName("Varnolt");
  QApplication::setApplicationVersion(VN_VERSION);
  vn::app::MessageBoxChannel channel;
  try {
    vn::store::Archive archive(channel, nullptr, vn::app::dataRoot(QApplication::arguments()));
    vn::app::Session session(archive);
    vn::app::MainWindow frame(&session, &channel);
    channel.setParent(&frame);
    vn::app::registerAboutWindow(frame);
    frame.show();
    return QApplication::exec();
  } catch (const vn::Halt&) {
    return 2;  // the halt message has been shown; nothing more is written
  }
}
