#pragma once
// Makes the database catalogue windows startable from the frame: the
// database selection list ("ChangeForum"), the mail database list
// ("BrowseBox") and the database properties ("SetIndex").

namespace vn::app {

class MainWindow;

void registerCatalogueWindows(MainWindow& frame);

}  // namespace vn::app
