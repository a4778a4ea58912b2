#pragma once
// Reading and writing single records of the control file (Control, file 8)
// for the settings code. The control file must be open (opClose mode 1).

#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "store/access/archive.h"
#include "store/access/database.h"
#include "store/schema/records.h"

namespace vn::store {

/// Reads control record `id` into `out` (err::kRecordNotFound when the
/// record does not exist).
Result readControl(Archive& a, uint8_t id, ControlRecord& out);

/// Adds control record `id` with `nextNumber` and `block` (the rest of the
/// block zero).
Result addControl(Archive& a, uint8_t id, uint32_t nextNumber, std::span<const uint8_t> block);

/// Writes `block` into the stored control record `id` (its CTL:NEXTNUMBER is
/// kept): reads the record, holds it, puts it back and releases it. A missing
/// record is added with CTL:NEXTNUMBER 0. Reports a failed write per
/// `report`.
Result writeControlBlock(Archive& a, uint8_t id, std::span<const uint8_t> block, Report report);

/// Halts with "Internal Error - invalid xType =" and the setting number.
[[noreturn]] void invalidSetting(Archive& a, int setting);

/// 32-bit values and fixed-width texts at a place in a settings block.
inline int32_t blockLong(const uint8_t* block, std::size_t place) {
  int32_t v;
  std::memcpy(&v, block + place, sizeof v);
  return v;
}
inline void setBlockLong(uint8_t* block, std::size_t place, int32_t v) {
  std::memcpy(block + place, &v, sizeof v);
}
/// The text of `width` bytes at `place`, without trailing blanks and zeros.
std::string blockText(const uint8_t* block, std::size_t place, std::size_t width);
/// Stores `text` cut to `width` bytes and padded with blanks.
void setBlockText(uint8_t* block, std::size_t place, std::size_t width, const std::string& text);

/// Shows Neo texts 27 and 28 (a setting could not be saved).
void reportSaveFailure(Archive& a);

}  // namespace vn::store
