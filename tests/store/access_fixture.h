#pragma once
// A fresh installation in a temporary directory for the access, settings and
// catalogue tests: a recording channel, an archive over the SQLite engine,
// and helpers to open a second archive on the same data root (as another
// copy of the program would) and to catch halts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "store/access/archive.h"
#include "store/schema/records.h"
#include "store/settings/settings.h"
#include "store/sqlite/sqlite_factory.h"
#include "support/recording_channel.h"
#include "support/temp_dir.h"

namespace vn::test {

/// An archive with its own channel over `root`.
struct ArchiveUnderTest {
  RecordingChannel channel;
  std::unique_ptr<store::Archive> archive;
  explicit ArchiveUnderTest(const std::string& root, bool start = true)
      : archive(std::make_unique<store::Archive>(channel, store::makeSqliteEngine, root)) {
    if (start) store::startArchive(*archive);
  }
  store::Archive& operator*() { return *archive; }
  store::Archive* operator->() { return archive.get(); }
};

/// Runs `f`, which must halt; returns the Halt (caption, text, closing line).
inline Halt expectHalt(const std::function<void()>& f) {
  try {
    f();
  } catch (const Halt& h) {
    return h;
  }
  ADD_FAILURE() << "no halt";
  return Halt("", "", "");
}

class ArchiveTest : public ::testing::Test {
 protected:
  TempDir dir;
  ArchiveUnderTest main{dir.path()};
  RecordingChannel& channel = main.channel;
  store::Archive& a = *main;
};

}  // namespace vn::test
