#pragma once
// Typed access to the 257-byte settings block (CTL:CTLGROUP) of the control
// file. The block's layout depends on the record:
//   record 1   general settings: 32-bit little-endian values at fixed places
//   record 4   two 100-character paths: temporary directory (bytes 0-99) and
//              database root (bytes 100-199)
//   record 9   display settings, record 10 word-index settings: 32-bit values
//              at places their owners choose
//   record 20  one 254-character path: default directory of import files
//   records 2, 3, 5 to 8: window positions and column widths of their owners
// A freshly added record has an all-zero block; a stored 0 stands for the
// setting's default, and an all-zero path reads as empty. Defaults and the
// meaning of the settings are the settings layer's business.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "store/schema/records.h"

namespace vn::store::control {

// CTL:ID of the records.
constexpr uint8_t kGeneralRecord = 1;
constexpr uint8_t kPathsRecord = 4;
constexpr uint8_t kDisplayRecord = 9;
constexpr uint8_t kWordIndexRecord = 10;
constexpr uint8_t kImportDirRecord = 20;

/// CTL:NEXTNUMBER of record 1 is never below this once the general settings
/// are loaded.
constexpr uint32_t kFirstIdentifier = 250000;

constexpr std::size_t kPathWidth = 100;       // each path of record 4
constexpr std::size_t kImportDirWidth = 254;  // the path of record 20

/// The byte place of general setting `setting` (record 1) in the block, or
/// -1 for a number that has no place there.
constexpr int generalSettingPlace(int setting) {
  switch (setting) {
    case 2:
      return 0;
    case 3:
      return 4;
    case 4:
      return 8;
    case 5:
      return 12;
    case 6:
      return 16;
    case 9:
      return 28;
    case 10:
      return 32;
    case 11:
      return 36;
    case 12:
      return 40;
    case 13:
      return 44;
    case 16:
      return 48;
    case 61:
      return 56;
    case 62:
      return 60;
    case 63:
      return 64;
    case 19:
      return 156;
    case 66:
      return 200;
    default:
      return -1;
  }
}

/// The 32-bit value at byte `place` of the block; 0 when it does not fit.
inline int32_t valueAt(const ControlRecord& r, std::size_t place) {
  if (place > ControlRecord::kBlockSize - 4) return 0;
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | r.ctlGroup[place + i];
  return static_cast<int32_t>(v);
}

/// Stores `value` at byte `place`; false (nothing written) when it does not fit.
inline bool setValueAt(ControlRecord& r, std::size_t place, int32_t value) {
  if (place > ControlRecord::kBlockSize - 4) return false;
  uint32_t v = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i, v >>= 8) r.ctlGroup[place + i] = static_cast<uint8_t>(v);
  return true;
}

/// The text of `width` bytes at `place`, without trailing blanks and NULs.
inline std::string_view textAt(const ControlRecord& r, std::size_t place, std::size_t width) {
  if (place > ControlRecord::kBlockSize || width > ControlRecord::kBlockSize - place) return {};
  const char* p = reinterpret_cast<const char*>(r.ctlGroup.data() + place);
  std::size_t n = width;
  while (n > 0 && (p[n - 1] == ' ' || p[n - 1] == '\0')) --n;
  return std::string_view(p, n);
}

/// Stores `text` blank-padded in `width` bytes at `place`. A text longer than
/// the width is refused (false, nothing written): a cut path would name
/// another directory.
inline bool setTextAt(ControlRecord& r, std::size_t place, std::size_t width, std::string_view text) {
  if (place > ControlRecord::kBlockSize || width > ControlRecord::kBlockSize - place || text.size() > width)
    return false;
  for (std::size_t i = 0; i < width; ++i)
    r.ctlGroup[place + i] = static_cast<uint8_t>(i < text.size() ? text[i] : ' ');
  return true;
}

// Record 4 and record 20.
inline std::string_view tempDir(const ControlRecord& r) {
  return textAt(r, 0, kPathWidth);
}
inline bool setTempDir(ControlRecord& r, std::string_view p) {
  return setTextAt(r, 0, kPathWidth, p);
}
inline std::string_view databaseRoot(const ControlRecord& r) {
  return textAt(r, kPathWidth, kPathWidth);
}
inline bool setDatabaseRoot(ControlRecord& r, std::string_view p) {
  return setTextAt(r, kPathWidth, kPathWidth, p);
}
inline std::string_view importDir(const ControlRecord& r) {
  return textAt(r, 0, kImportDirWidth);
}
inline bool setImportDir(ControlRecord& r, std::string_view p) {
  return setTextAt(r, 0, kImportDirWidth, p);
}

}  // namespace vn::store::control
