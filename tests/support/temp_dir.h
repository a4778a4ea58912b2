#pragma once
// A fresh directory below the system's temporary directory, removed with
// everything in it when the object goes.

#include <string>

namespace vn::test {

class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::string& path() const { return path_; }
  /// path() + "/" + name
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

/// The whole contents of a file (empty when unreadable).
std::string readFile(const std::string& path);
/// Writes `bytes` to `path`, replacing the file.
void writeFile(const std::string& path, const std::string& bytes);

}  // namespace vn::test
