// Registers the mbox-family readers with the import for their format codes.

#include <memory>

#include "import/formats.h"
#include "import/reader.h"
#include "readers/mbox/mbox_readers.h"

namespace vn::import {

namespace {

/// The import's reader interface over an mbox-family reader step.
class MboxReaderAdapter : public Reader {
 public:
  explicit MboxReaderAdapter(std::unique_ptr<readers::ReaderStep> step) : step_(std::move(step)) {}
  bool step(readers::ReaderContext& context, ReaderCall& call) override {
    return step_->step(context, call.phase, call.path, call.progress);
  }

 private:
  std::unique_ptr<readers::ReaderStep> step_;
};

/// Registers every format of the family whose name the format table knows.
const bool kRegistered = [] {
  for (const std::string_view name : readers::mbox::kMboxFormats) {
    const Format* format = findFormatByName(name);
    if (format == nullptr) continue;
    registerReader(format->code, [name] {
      return std::make_unique<MboxReaderAdapter>(readers::mbox::MakeMboxReader(name));
    });
  }
  return true;
}();

}  // namespace

}  // namespace vn::import
