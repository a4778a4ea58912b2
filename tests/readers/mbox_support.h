#pragma once
// Running an mbox-family reader over a file with the in-memory context.

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "readers/mbox/mbox_readers.h"
#include "support/memory_context.h"

namespace vn::test {

inline std::string MboxFixture(const std::string& name) {
  return std::string(VN_TEST_DATA) + "/readers/mbox/" + name;
}

/// A context importing every kind of message for the owner "My Mail"
/// (me@example.com), whose Mail database is in the catalogue.
inline void SetUpMboxContext(readers::MemoryReaderContext& c, std::string_view format) {
  c.importOptions.formatName = format;
  c.importOptions.importMail = c.importOptions.importForum = c.importOptions.importNewsgroup = true;
  c.importOptions.recordsPerStep = 2;
  c.ownerIdentity.mainAddress = "me@example.com";
  c.ownerIdentity.name = "My Mail";
  c.addTarget("My Mail", vn::DatabaseKind::Mail);
}

/// Calls the reader of the context's format until it finishes the file;
/// returns the number of calls.
inline int RunMboxReader(readers::MemoryReaderContext& c, const std::string& path) {
  auto reader = readers::mbox::MakeMboxReader(c.importOptions.formatName.view());
  EXPECT_NE(reader, nullptr);
  if (!reader) return 0;
  uint8_t phase = 0;
  uint64_t progress = 0, lastProgress = 0;
  int calls = 1;
  while (!reader->step(c, phase, path, progress)) {
    EXPECT_GE(progress, lastProgress);
    lastProgress = progress;
    if (++calls > 10'000'000) {
      ADD_FAILURE() << "reader does not finish";
      break;
    }
  }
  return calls;
}

}  // namespace vn::test
