#pragma once
// Makes the import wizard ("ImportMeny") and the import processing window
// ("ImportProcess") startable from the frame. The wizard hands each job to
// the processing window, starting it when it is not open yet.

namespace vn::app {

class MainWindow;

void registerImportWindows(MainWindow& frame);

}  // namespace vn::app
