#include "app/browse_windows.h"

#include "app/mail_browse_window.h"
#include "app/main_window.h"
#include "app/message_browse_window.h"

namespace vn::app {

namespace {

// A browse that the user told to delete its database on opening never shows.
template <class W>
QWidget* openBrowse(MainWindow& frame, Session& session) {
  auto* w = new W(session, frame.registry(), &frame);
  if (w->opened()) return w;
  delete w;
  return nullptr;
}

}  // namespace

void registerBrowseWindows(MainWindow& frame, Session& session) {
  frame.registerWindow("BrowseMsgNmbr",
                       [&frame, &session](int) { return openBrowse<MessageBrowseWindow>(frame, session); });
  frame.registerWindow("BrowseMail",
                       [&frame, &session](int) { return openBrowse<MailBrowseWindow>(frame, session); });
}

}  // namespace vn::app
