#pragma once
// Numbered events posted between the windows of the desktop program and to
// the frame. Each carries the event number (546 restore, 1280 deferred
// command, ...) and one integer parameter (for example a command number).
// They travel as posted Qt events, so the sender never waits for the
// receiver and a window that has closed in the meantime simply never sees
// them.

#include <QEvent>

class QKeyEvent;
class QObject;

namespace vn::app {

/// Event numbers understood by the frame and the working windows.
namespace ev {
constexpr int kRestore = 546;             // bring the window to the front
constexpr int kDeferredCommand = 1280;    // run the command named by the parameter
constexpr int kCommandStart = 1288;       // disable toolbar buttons 47 to 63
constexpr int kDatabaseOpened = 1289;     // enable all commands
constexpr int kCatalogueChanged = 1298;   // refresh title and menus
constexpr int kTaskDatabaseReset = 1299;  // no current database, recompute tasks, refresh
constexpr int kFindStarted = 1300;        // the find dialog started: the browse disables its view controls
constexpr int kFindHitSubject = 1301;     // the find dialog stored a hit in the subject of the context's row
constexpr int kFindHitText = 1302;        // ... a hit in the text
constexpr int kFindStopped = 1303;        // the find dialog stopped: view controls enabled again
constexpr int kFindClosed = 1314;
constexpr int kThreadTree = 1315;
constexpr int kThreadTreeClosed = 1316;
constexpr int kShowContextRow = 1317;     // show the context's row in the current view, clear hit marks
constexpr int kDatabaseDeleted = 1318;
constexpr int kDatabaseRemovedClear = 1319;
constexpr int kListKey = 1328;            // move the browse list by the parameter (ListKey), then store the context
constexpr int kCurrentChanged = 1330;
constexpr int kCurrentChangedTasks = 1331;
constexpr int kCopyToClipboard = 1332;
constexpr int kBrowseOpened = 1345;
constexpr int kBrowseClosed = 1346;
constexpr int kStandardSearch = 1364;
constexpr int kAttachTopics = 1365;
constexpr int kClassifyClosed = 1366;
constexpr int kLoadContext = 1368;        // load the stored context, keep the view shown before as bookmark
constexpr int kStartTasks = 1369;
constexpr int kTaskImport = 1377;
constexpr int kTaskPurge = 1378;
constexpr int kTaskIndex = 1380;
constexpr int kTaskCount = 1381;
constexpr int kTaskDuplicates = 1382;
constexpr int kTaskBatches = 1384;
constexpr int kTaskStep = 1385;
constexpr int kTaskCleanUp3 = 1392;
constexpr int kTaskCleanUp6 = 1393;
constexpr int kTasksEnded = 1394;
constexpr int kWordSearch = 1395;
constexpr int kStartUpWizard = 1396;
constexpr int kExportMessages = 1400;
constexpr int kPrintMessages = 1401;
constexpr int kExportClosed = 1398;
constexpr int kClassifySets = 1408;
constexpr int kMessageStatus = 1409;
constexpr int kRefreshList = 1410;
constexpr int kRecomputeTasks = 1413;
constexpr int kTaskExit = 1416;
constexpr int kTopicsChanged = 1420;    // a topic, its links or its count changed: topic windows reload
}  // namespace ev

/// Parameter of ev::kListKey: the list movement a key of the thread tree asks for.
enum class ListKey { Previous = 1, Next = 2, PageUp = 3, PageDown = 4, First = 5, Last = 6 };

/// The list movement a key pressed in a window that follows the browse (the
/// thread tree, the classification tree) stands for: Up, Down, PageUp,
/// PageDown, and Home or Ctrl+PageUp for the first, End or Ctrl+PageDown for
/// the last row. False for any other key.
bool listKeyOf(const QKeyEvent& e, ListKey* key);

/// A numbered event with its parameter.
class NumberedEvent : public QEvent {
 public:
  NumberedEvent(int number, int param);
  int number() const { return number_; }
  int param() const { return param_; }

  /// The Qt event type of every numbered event.
  static QEvent::Type eventType();

 private:
  int number_;
  int param_;
};

/// Posts event `number` with `param` to `receiver` (queued, never sent
/// synchronously).
void postNumbered(QObject* receiver, int number, int param = 0);

}  // namespace vn::app
