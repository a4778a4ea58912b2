#include "store/settings/settings_control.h"

#include <algorithm>

#include "store/access/access.h"
#include "store/settings/settings.h"

namespace vn::store {

int readControl(Archive& a, uint8_t id) {
  RecordFile* f = a.file(file::kControl);
  if (!f) return err::kNotAvailable;
  ControlRecord key;
  key.id = id;
  return f->get(ControlRecord::kIdKey, &key, &a.rec<ControlRecord>());
}

int addControl(Archive& a, uint8_t id, uint32_t nextNumber, std::span<const uint8_t> block) {
  RecordFile* f = a.file(file::kControl);
  if (!f) return err::kNotAvailable;
  ControlRecord& c = a.rec<ControlRecord>();
  c = ControlRecord();
  c.id = id;
  c.nextNumber = nextNumber;
  std::copy_n(block.begin(), std::min(block.size(), c.ctlGroup.size()), c.ctlGroup.begin());
  return f->add(&c);
}

bool writeControlBlock(Archive& a, uint8_t id, std::span<const uint8_t> block, int mode) {
  RecordFile* f = a.file(file::kControl);
  if (!f) return false;
  const int rc = readControl(a, id);
  if (rc == err::kRecordNotFound || rc == err::kNotAvailable) {
    if (addControl(a, id, 0, block) == err::kNone) return true;
    if (mode == msg_mode::kShow || mode == msg_mode::kRollBack)
      a.channel().message(f->name(), uppDatText(RecordOp::Add, f->error(), f->errorText()));
    return false;
  }
  if (rc != err::kNone || holdRec(a, file::kControl, ControlRecord::kIdKey, true) != 1) return false;
  ControlRecord& c = a.rec<ControlRecord>();
  c.ctlGroup.fill(0);
  std::copy_n(block.begin(), std::min(block.size(), c.ctlGroup.size()), c.ctlGroup.begin());
  if (!uppDat(a, file::kControl, RecordOp::Put, mode)) return false;  // mode 7 has released the hold
  f->release();
  return true;
}

void invalidSetting(Archive& a, int setting) {
  a.channel().halt("Program Failure!", "Internal Error - invalid xType =" + std::to_string(setting));
}

std::string blockText(const uint8_t* block, std::size_t place, std::size_t width) {
  std::string s(reinterpret_cast<const char*>(block + place), width);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  return s;
}

void setBlockText(uint8_t* block, std::size_t place, std::size_t width, const std::string& text) {
  const std::size_t n = std::min(width, text.size());
  std::memcpy(block + place, text.data(), n);
  std::memset(block + place + n, ' ', width - n);
}

void reportSaveFailure(Archive& a) {
  a.channel().message(callNeo(a, 27), callNeo(a, 28));
}

}  // namespace vn::store
