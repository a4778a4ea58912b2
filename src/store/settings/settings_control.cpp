/*
 * Record-level access to the control file for the settings code. readControl finds a record by its
 * id key, and addControl fills and adds a new one. writeControlBlock builds an update on both: it
 * adds the record when it is not found, or else holds it, replaces its block, puts it back and
 * releases it. Each of the three returns err::kNotAvailable when the archive has no control file.
 */
#include "store/settings/settings_control.h"

#include <algorithm>

#include "store/access/access.h"
#include "store/settings/settings.h"

namespace vn::store {

Result readControl(Archive& a, uint8_t id, ControlRecord& out) {
  RecordFile* f = a.file(file::kControl);
  if (!f) return Result(err::kNotAvailable);
  ControlRecord key;
  key.id = id;
  return Result(f->get(ControlRecord::kIdKey, &key, &out));
}

Result addControl(Archive& a, uint8_t id, uint32_t nextNumber, std::span<const uint8_t> block) {
  RecordFile* f = a.file(file::kControl);
  if (!f) return Result(err::kNotAvailable);
  ControlRecord c;
  c.id = id;
  c.nextNumber = nextNumber;
  // At most ctlGroup.size() bytes are copied, so a longer block is cut to fit the record.
  std::copy_n(block.begin(), std::min(block.size(), c.ctlGroup.size()), c.ctlGroup.begin());
  return Result(f->add(&c));
}

Result writeControlBlock(Archive& a, uint8_t id, std::span<const uint8_t> block, Report report) {
  RecordFile* f = a.file(file::kControl);
  if (!f) return Result(err::kNotAvailable);
  ControlRecord c;
  const Result read = readControl(a, id, c);
  if (read.notFound()) {
    const Result added = addControl(a, id, 0, block);
    if (!added && report != Report::Silent)
      a.channel().message(f->name(), recordErrorText(RecordOp::Add, f->error(), f->errorText()));
    return added;
  }
  if (!read) return read;
  if (Result held = holdRecord(a, file::kControl, ControlRecord::kIdKey, true, &c); !held) return held;
  // Zeroing first means a shorter block leaves no bytes of the stored record behind it, while
  // CTL:NEXTNUMBER is untouched.
  c.ctlGroup.fill(0);
  std::copy_n(block.begin(), std::min(block.size(), c.ctlGroup.size()), c.ctlGroup.begin());
  // A failed put shown with Report::Show has released the hold already.
  if (Result put = writeRecord(a, RecordOp::Put, c, report); !put) return put;
  f->release();
  return Result();
}

void invalidSetting(Archive& a, int setting) {
  a.channel().halt("Program Failure!", "Internal Error - invalid xType =" + std::to_string(setting));
}

std::string blockText(const uint8_t* block, std::size_t place, std::size_t width) {
  // Trailing blanks and NULs are both dropped, so a zero-filled field and a blank-padded one both
  // read as empty.
  std::string s(reinterpret_cast<const char*>(block + place), width);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

void setBlockText(uint8_t* block, std::size_t place, std::size_t width, const std::string& text) {
  const std::size_t n = std::min(width, text.size());
  std::memcpy(block + place, text.data(), n);
  // n is at most width, so the pad length never wraps: for width 5 and "ab", the field holds "ab"
  // and three blanks.
  std::memset(block + place + n, ' ', width - n);
}

void reportSaveFailure(Archive& a) {
  a.channel().message(callNeo(a, 27), callNeo(a, 28));
}

}  // namespace vn::store
