#pragma once
// The files an export writes, as the writers see them: whole-file reads for
// the small files they merge with (descmap.pce, an existing table of
// contents), appends for the text formats, and writes at an offset for the
// dBase header and memo blocks. DiskFiles is the file system; MemoryFiles
// is its twin in memory for the tests.
//
// Every call returns false on failure and leaves the reason in error().

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace vn::exporting {

class OutputFiles {
 public:
  virtual ~OutputFiles() = default;
  virtual bool exists(const std::string& path) = 0;
  /// Size in bytes of an existing file.
  virtual bool size(const std::string& path, uint64_t* size) = 0;
  /// The whole file (for files the writers merge with; they are small).
  virtual bool readAll(const std::string& path, std::string* content) = 0;
  /// `n` bytes from `offset` (fewer at the end of the file).
  virtual bool readAt(const std::string& path, uint64_t offset, std::size_t n, std::string* out) = 0;
  /// Creates the file empty (replacing one that exists).
  virtual bool create(const std::string& path) = 0;
  /// Appends to the end of the file, creating it when it is missing.
  virtual bool append(const std::string& path, std::string_view bytes) = 0;
  /// Writes at `offset` (the file grows when needed).
  virtual bool writeAt(const std::string& path, uint64_t offset, std::string_view bytes) = 0;
  /// Cuts the file to `size` bytes.
  virtual bool truncate(const std::string& path, uint64_t size) = 0;
  /// Makes a directory (and its parents); true when it exists afterwards.
  virtual bool makeDirectory(const std::string& path) = 0;
  /// Forces what was written to disk.
  virtual bool sync(const std::string&) { return true; }
  const std::string& error() const { return error_; }

 protected:
  std::string error_;
};

class DiskFiles : public OutputFiles {
 public:
  bool exists(const std::string& path) override;
  bool size(const std::string& path, uint64_t* size) override;
  bool readAll(const std::string& path, std::string* content) override;
  bool readAt(const std::string& path, uint64_t offset, std::size_t n, std::string* out) override;
  bool create(const std::string& path) override;
  bool append(const std::string& path, std::string_view bytes) override;
  bool writeAt(const std::string& path, uint64_t offset, std::string_view bytes) override;
  bool truncate(const std::string& path, uint64_t size) override;
  bool makeDirectory(const std::string& path) override;
  bool sync(const std::string& path) override;

 private:
  bool fail(const std::string& path, const char* what);
};

class MemoryFiles : public OutputFiles {
 public:
  bool exists(const std::string& path) override;
  bool size(const std::string& path, uint64_t* size) override;
  bool readAll(const std::string& path, std::string* content) override;
  bool readAt(const std::string& path, uint64_t offset, std::size_t n, std::string* out) override;
  bool create(const std::string& path) override;
  bool append(const std::string& path, std::string_view bytes) override;
  bool writeAt(const std::string& path, uint64_t offset, std::string_view bytes) override;
  bool truncate(const std::string& path, uint64_t size) override;
  bool makeDirectory(const std::string& path) override;

  std::map<std::string, std::string> files;  // path -> content
  int failAppendsAfter = -1;                 // tests: appends fail once this many have succeeded
};

}  // namespace vn::exporting
