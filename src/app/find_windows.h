#pragma once
// Makes the find windows of the browses startable from the frame: the
// standard search of the message browse ("FindText") and of the mail browse
// ("MailFind"), the word search ("WordSearch") and the thread tree
// ("ThreadTree").

namespace vn::app {

class MainWindow;
struct Session;

void registerFindWindows(MainWindow& frame, Session& session);

}  // namespace vn::app
