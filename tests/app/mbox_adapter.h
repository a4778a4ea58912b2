#pragma once
// The mbox-family reader of a format behind the import's reader contract,
// registered for a format code while the object lives: the window tests run
// whole imports of real mailbox files with it.

#include <memory>
#include <string>

#include "import/reader.h"
#include "readers/mbox/mbox_readers.h"

namespace vn::test {

class MboxAdapter : public import::Reader {
 public:
  explicit MboxAdapter(std::string_view format) : step_(readers::mbox::MakeMboxReader(format)) {}
  bool step(readers::ReaderContext& c, import::ReaderCall& call) override {
    return !step_ || step_->step(c, call.phase, call.path, call.progress);
  }

 private:
  std::unique_ptr<readers::ReaderStep> step_;
};

class MboxRegistration {
 public:
  MboxRegistration(uint8_t code, std::string format)
      : code_(code),
        previous_(import::registerReader(code, [format] { return std::make_unique<MboxAdapter>(format); })) {}
  ~MboxRegistration() { import::registerReader(code_, previous_); }

 private:
  uint8_t code_;
  import::ReaderFactory previous_;
};

}  // namespace vn::test
