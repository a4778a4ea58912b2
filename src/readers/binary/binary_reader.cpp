#include "readers/binary/binary_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/user_channel.h"

namespace vn::readers::binary {

bool BinaryReader::finish(ReaderContext& context, const std::string& path, uint64_t& progress) {
  if (!file_.readOk())
    context.user().message("Warning!", path + " could not be read to its end\r\n" + std::strerror(EIO) +
                                           "\r\nThe messages read before the fault are kept.");
  progress = file_.size();
  file_.close();
  pos_ = 0;
  reset();
  return true;
}

bool BinaryReader::step(ReaderContext& context, uint8_t& phase, const std::string& path, uint64_t& progress) {
  if (phase == 0) {
    progress = 0;
    pos_ = 0;
    reset();
    if (!file_.open(path)) {
      const int error = errno;
      context.user().message("Warning!", path + " cannot be opened\r\n" + std::strerror(error) +
                                             "\r\nThis file will be skipped!");
      return true;
    }
    if (file_.size() == 0 || !begin(context)) return finish(context, path, progress);
    phase = kPhaseReading;
    return false;
  }
  for (uint32_t n = std::max<uint32_t>(1, context.options().recordsPerStep); n > 0; --n)
    if (!next(context) || !file_.readOk()) return finish(context, path, progress);
  progress = std::min(pos_, file_.size());
  return false;
}

}  // namespace vn::readers::binary
