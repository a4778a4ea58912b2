#include "app/catalogue_windows.h"

#include "app/database_properties_window.h"
#include "app/database_selection_window.h"
#include "app/mail_database_list_window.h"
#include "app/main_window.h"

namespace vn::app {

void registerCatalogueWindows(MainWindow& frame) {
  Session& s = *frame.session();
  frame.registerWindow(
      "ChangeForum", [&frame, &s](int) { return new DatabaseSelectionWindow(s, frame.registry(), &frame); });
  frame.registerWindow("BrowseBox",
                       [&frame, &s](int) { return new MailDatabaseListWindow(s, frame.registry(), &frame); });
  frame.registerWindow(
      "SetIndex", [&frame, &s](int) { return new DatabasePropertiesWindow(s, frame.registry(), &frame); });
}

}  // namespace vn::app
