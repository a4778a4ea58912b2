#pragma once
// Saved window places and list column widths, kept in the control file so
// that every window opens where the user left it. Window places fill the
// blocks of control records 2, 3, 7 and 8 (32 places of 8 bytes each),
// column widths those of records 5 and 6 (16 lists of 8 widths each). The
// windows own their slot numbers; an all-zero entry means "nothing saved"
// and the window takes its default.

#include <array>
#include <cstdint>

#include "store/access/archive.h"

namespace vn::store {

/// Position and size of a window in pixels.
struct WindowPlace {
  int16_t x = 0;
  int16_t y = 0;
  int16_t width = 0;
  int16_t height = 0;
  bool saved() const { return width > 0 && height > 0; }
};

constexpr int kWindowPlaceSlots = 128;
constexpr int kColumnListSlots = 32;
constexpr int kColumnsPerList = 8;
using ColumnWidths = std::array<int16_t, kColumnsPerList>;

/// The place saved in `slot`; nothing saved (or a slot out of range, or an
/// unreadable control file) gives an unsaved place.
WindowPlace loadWindowPlace(Archive& a, int slot);
/// Saves `place` in `slot`. False when it could not be written (not shown:
/// a window place is no data worth a message).
bool saveWindowPlace(Archive& a, int slot, const WindowPlace& place);

/// The column widths saved for list `slot` (0: none saved for that column).
ColumnWidths loadColumnWidths(Archive& a, int slot);
bool saveColumnWidths(Archive& a, int slot, const ColumnWidths& widths);

/// Forgets every saved place and column width.
void resetWindowLayouts(Archive& a);

}  // namespace vn::store
