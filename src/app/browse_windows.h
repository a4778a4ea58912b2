#pragma once
// Makes the message browse ("BrowseMsgNmbr") and the mail browse
// ("BrowseMail") startable from the frame.

namespace vn::app {

class MainWindow;
struct Session;

void registerBrowseWindows(MainWindow& frame, Session& session);

}  // namespace vn::app
