#include "app/import_windows.h"

#include "app/import_processing_window.h"
#include "app/import_wizard.h"
#include "app/main_window.h"

namespace vn::app {

void registerImportWindows(MainWindow& frame) {
  Session& s = *frame.session();
  frame.registerWindow("ImportProcess",
                       [&frame, &s](int) { return new ImportProcessingWindow(s, frame.registry(), &frame); });
  const auto startImport = [&frame](const import::ImportJob& job) {
    WindowRegistry* reg = frame.registry();
    if (!reg->getId("ImportProcess") && !frame.startWindow("ImportProcess")) return false;
    const WindowRegistry::Id id = reg->getId("ImportProcess");
    auto* w = qobject_cast<ImportProcessingWindow*>(reg->window(id));
    if (!w) return false;
    w->enqueue(job);
    reg->bringToFront(id);
    return true;
  };
  frame.registerWindow("ImportMeny", [&frame, &s, startImport](int) {
    return new ImportWizard(s, frame.registry(), &frame, startImport);
  });
}

}  // namespace vn::app
