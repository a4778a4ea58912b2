/*
 * Stores window places and list column widths as fixed-size entries packed into the blocks of a
 * few control records. A slot number picks a record by division and a byte offset by remainder.
 * Every access runs between a shared open and a release of the control file through withControl. A
 * save reads the whole block, patches one entry and writes the block back, and skips the write
 * when the bytes are unchanged.
 */
#include "store/settings/window_layout.h"

#include <cstring>

#include "store/access/access.h"
#include "store/settings/settings_control.h"

namespace vn::store {

namespace {

// Records holding window places, in slot order: slot s lives in record kPlaceRecords[s / 32], so
// four records of 32 places cover the 128 slots of kWindowPlaceSlots.
constexpr uint8_t kPlaceRecords[] = {2, 3, 7, 8};
// Records holding column lists: two records of 16 lists cover the 32 slots of kColumnListSlots.
constexpr uint8_t kColumnRecords[] = {5, 6};
constexpr std::size_t kPlaceBytes = sizeof(int16_t) * 4;
constexpr std::size_t kListBytes = sizeof(int16_t) * kColumnsPerList;
constexpr int kPlacesPerRecord = 32;
constexpr int kListsPerRecord = 16;

using Block = std::array<uint8_t, ControlRecord::kBlockSize>;

// The block of control record `id` (all zero when missing or unreadable).
Block readBlock(Archive& a, uint8_t id) {
  Block block{};
  if (ControlRecord c; readControl(a, id, c)) {
    std::memcpy(block.data(), c.ctlGroup.data(), block.size());
  }
  return block;
}

// Runs `f` with the control file open.
template <class F>
auto withControl(Archive& a, F f) {
  opClose(a, open_mode::kShared, {file::kControl});
  auto result = f();
  opClose(a, open_mode::kRelease, {file::kControl});
  return result;
}

// Reads `size` bytes at entry `slot` of the records `ids` (`perRecord`
// entries each) into `out`.
void readEntry(Archive& a, const uint8_t* ids, int perRecord, int slot, std::size_t size, void* out) {
  withControl(a, [&] {
    const Block block = readBlock(a, ids[slot / perRecord]);
    // Worked example: place slot 70 reads record kPlaceRecords[2] = 7 at byte (70 % 32) * 8 = 48,
    // and column slot 20 reads record 6 at byte (20 % 16) * 16 = 64.
    std::memcpy(out, block.data() + static_cast<std::size_t>(slot % perRecord) * size, size);
    return true;
  });
}

bool writeEntry(Archive& a, const uint8_t* ids, int perRecord, int slot, std::size_t size, const void* in) {
  return withControl(a, [&] {
    const uint8_t id = ids[slot / perRecord];
    // The whole block is read first so that the other entries sharing the record are written back
    // unchanged.
    Block block = readBlock(a, id);
    uint8_t* at = block.data() + static_cast<std::size_t>(slot % perRecord) * size;
    if (std::memcmp(at, in, size) == 0) return true;  // unchanged: no write
    std::memcpy(at, in, size);
    return writeControlBlock(a, id, block, Report::Silent).ok();
  });
}

}  // namespace

WindowPlace loadWindowPlace(Archive& a, int slot) {
  WindowPlace p;
  // An out-of-range slot returns the all-zero place, which saved() reports as not saved.
  if (slot < 0 || slot >= kWindowPlaceSlots) return p;
  int16_t v[4];
  readEntry(a, kPlaceRecords, kPlacesPerRecord, slot, kPlaceBytes, v);
  p = WindowPlace{v[0], v[1], v[2], v[3]};
  return p;
}

bool saveWindowPlace(Archive& a, int slot, const WindowPlace& place) {
  if (slot < 0 || slot >= kWindowPlaceSlots) return false;
  const int16_t v[4] = {place.x, place.y, place.width, place.height};
  return writeEntry(a, kPlaceRecords, kPlacesPerRecord, slot, kPlaceBytes, v);
}

ColumnWidths loadColumnWidths(Archive& a, int slot) {
  ColumnWidths w{};
  if (slot < 0 || slot >= kColumnListSlots) return w;
  readEntry(a, kColumnRecords, kListsPerRecord, slot, kListBytes, w.data());
  return w;
}

bool saveColumnWidths(Archive& a, int slot, const ColumnWidths& widths) {
  if (slot < 0 || slot >= kColumnListSlots) return false;
  return writeEntry(a, kColumnRecords, kListsPerRecord, slot, kListBytes, widths.data());
}

void resetWindowLayouts(Archive& a) {
  withControl(a, [&] {
    const Block zero{};
    // Only records that can be read are overwritten with zeros; a missing record stays missing,
    // and it already loads as all zero.
    for (uint8_t id : kPlaceRecords)
      if (ControlRecord c; readControl(a, id, c)) (void)writeControlBlock(a, id, zero, Report::Silent);
    for (uint8_t id : kColumnRecords)
      if (ControlRecord c; readControl(a, id, c)) (void)writeControlBlock(a, id, zero, Report::Silent);
    return true;
  });
}

}  // namespace vn::store
