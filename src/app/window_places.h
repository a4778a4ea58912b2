#pragma once
// Windows open where the user left them: the frame restores a window's
// place (and the column widths of its list) when it opens and saves them
// when it closes. Each thread name owns a fixed slot in the control file;
// windows without a slot simply open at their default place.

#include <QString>

class QWidget;

namespace vn::app {

struct Session;

/// The slot of the window of `threadName` in the window-place store, or -1.
int windowPlaceSlot(const QString& threadName);
/// The slot of its list's column widths, or -1.
int columnWidthSlot(const QString& threadName);

/// Moves and sizes `frameWidget` (the window itself, or the sub-window that
/// holds it in the desk) as saved, clamped to the visible area, and sets the saved column widths on the
/// first list (table or tree) inside `window`.
void restoreWindowPlace(Session& session, const QString& threadName, QWidget* frameWidget, QWidget* window);
/// Moves and shrinks `w` so that it lies wholly inside the visible area: the
/// parent's area for a window inside another (a sub-window of the desk),
/// else the available area of its screen. A window larger than the area
/// takes the area's size. Places saved on a larger screen or in a larger
/// frame thus never open out of reach.
void clampToVisibleArea(QWidget* w);

/// Saves the place of `frameWidget` and the column widths of the first list
/// inside `window`.
void saveWindowPlace(Session& session, const QString& threadName, QWidget* frameWidget, QWidget* window);

}  // namespace vn::app
