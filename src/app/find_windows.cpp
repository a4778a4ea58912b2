/*
 * Registers one window factory per thread name with the frame: the standard-search dialog twice
 * (once for the message browse, once for the mail browse), the word search and the thread tree.
 * Each factory ignores its int argument and parents the window to the frame.
 */
#include "app/find_windows.h"

#include "app/browse_window.h"
#include "app/find_dialog.h"
#include "app/main_window.h"
#include "app/thread_tree_window.h"
#include "app/word_search_window.h"

namespace vn::app {

void registerFindWindows(MainWindow& frame, Session& session) {
  frame.registerWindow("FindText", [&frame, &session](int) {
    return new FindDialog(session, frame.registry(), false, &frame);
  });
  frame.registerWindow("MailFind", [&frame, &session](int) {
    return new FindDialog(session, frame.registry(), true, &frame);
  });
  // A word-search window that reports itself not ready is deleted at once, and the factory returns
  // null instead of a half-built window.
  frame.registerWindow(kWordSearchThread, [&frame, &session](int) -> QWidget* {
    auto* w = new WordSearchWindow(session, frame.registry(), &frame);
    if (w->ready()) return w;
    delete w;
    return nullptr;
  });
  frame.registerWindow("ThreadTree", [&frame, &session](int) {
    return new ThreadTreeWindow(session, frame.registry(), &frame);
  });
}

}  // namespace vn::app
