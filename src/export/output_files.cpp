/*
 * Provides the OutputFiles operations twice: DiskFiles on POSIX file descriptors and MemoryFiles
 * on a map from path to contents. Each DiskFiles call that needs a descriptor opens it, acts and
 * closes it through the Fd guard, so no descriptor is held between calls. A failure leaves a
 * message naming the action, the path and the errno text in error_. MemoryFiles gives the same
 * results in memory, can be made to fail appends after a count, and treats directory prefixes of
 * stored paths as existing.
 */
#include "export/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace vn::exporting {
namespace {

class Fd {
 public:
  // O_CLOEXEC keeps the descriptor from child processes; 0644 is the mode of a new file before the
  // umask. A failed open stores -1, which ok() reports.
  Fd(const std::string& path, int flags) : fd_(::open(path.c_str(), flags | O_CLOEXEC, 0644)) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Copying is deleted so a descriptor is never closed twice.
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

bool writeAll(int fd, std::string_view bytes, off_t offset, bool positioned) {
  while (!bytes.empty()) {
    // A write may be partial, so the loop goes on from where it stopped. pwrite leaves the file
    // position alone and the loop advances offset itself, while write uses the descriptor's
    // position (the end, under append()'s O_APPEND).
    const ssize_t n = positioned ? ::pwrite(fd, bytes.data(), bytes.size(), offset)
                                 : ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      // A write interrupted by a signal is retried.
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += n;
  }
  return true;
}

}  // namespace

bool DiskFiles::fail(const std::string& path, const char* what) {
  // strerror(errno) must see the errno of the failed call, so fail() is called right after that
  // call.
  error_ = std::string(what) + " " + path + ": " + std::strerror(errno);
  return false;
}

bool DiskFiles::exists(const std::string& path) {
  struct stat st {};
  // Anything stat() reaches counts, a directory as well as a file.
  return ::stat(path.c_str(), &st) == 0;
}

bool DiskFiles::size(const std::string& path, uint64_t* size) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return fail(path, "Cannot read");
  *size = static_cast<uint64_t>(st.st_size);
  return true;
}

bool DiskFiles::readAll(const std::string& path, std::string* content) {
  uint64_t n = 0;
  if (!size(path, &n)) return false;
  return readAt(path, 0, static_cast<std::size_t>(n), content);
}

bool DiskFiles::readAt(const std::string& path, uint64_t offset, std::size_t n, std::string* out) {
  Fd fd(path, O_RDONLY);
  if (!fd.ok()) return fail(path, "Cannot open");
  out->assign(n, '\0');
  std::size_t got = 0;
  // pread may return fewer bytes than asked, and reading stops at end of file. The string is cut
  // to what was read: 5 bytes at offset 8 of a 10-byte file give 2.
  while (got < n) {
    const ssize_t r = ::pread(fd.get(), out->data() + got, n - got, static_cast<off_t>(offset + got));
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) return fail(path, "Cannot read");
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  out->resize(got);
  return true;
}

bool DiskFiles::create(const std::string& path) {
  // O_TRUNC empties a file that already exists.
  Fd fd(path, O_WRONLY | O_CREAT | O_TRUNC);
  return fd.ok() || fail(path, "Cannot create");
}

bool DiskFiles::append(const std::string& path, std::string_view bytes) {
  Fd fd(path, O_WRONLY | O_CREAT | O_APPEND);
  if (!fd.ok()) return fail(path, "Cannot open");
  return writeAll(fd.get(), bytes, 0, false) || fail(path, "Cannot write to");
}

bool DiskFiles::writeAt(const std::string& path, uint64_t offset, std::string_view bytes) {
  // Without O_TRUNC the rest of the file stays; writing past its end extends it.
  Fd fd(path, O_WRONLY | O_CREAT);
  if (!fd.ok()) return fail(path, "Cannot open");
  return writeAll(fd.get(), bytes, static_cast<off_t>(offset), true) || fail(path, "Cannot write to");
}

bool DiskFiles::truncate(const std::string& path, uint64_t size) {
  return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0 || fail(path, "Cannot shorten");
}

bool DiskFiles::makeDirectory(const std::string& path) {
  std::error_code ec;
  std::filesystem::create_directories(path, ec);
  // Success is judged by whether the path is a directory afterwards, so a directory that already
  // existed counts as made.
  if (std::filesystem::is_directory(path, ec)) return true;
  error_ = "Cannot create the directory " + path + ": " + ec.message();
  return false;
}

bool DiskFiles::sync(const std::string& path) {
  Fd fd(path, O_RDONLY);
  if (!fd.ok()) return fail(path, "Cannot open");
  // fsync flushes the file's data to the device through a read-only descriptor.
  return ::fsync(fd.get()) == 0 || fail(path, "Cannot write to");
}

bool MemoryFiles::exists(const std::string& path) {
  // A path also exists when it is a directory of some stored file: with "out/12.eml" stored,
  // exists("out") is true.
  if (files.count(path)) return true;
  for (const auto& [p, c] : files)
    if (p.size() > path.size() && p.compare(0, path.size(), path) == 0 && p[path.size()] == '/') return true;
  return false;
}

bool MemoryFiles::size(const std::string& path, uint64_t* size) {
  const auto it = files.find(path);
  if (it == files.end()) return error_ = "Cannot read " + path, false;
  *size = it->second.size();
  return true;
}

bool MemoryFiles::readAll(const std::string& path, std::string* content) {
  const auto it = files.find(path);
  if (it == files.end()) return error_ = "Cannot open " + path, false;
  *content = it->second;
  return true;
}

bool MemoryFiles::readAt(const std::string& path, uint64_t offset, std::size_t n, std::string* out) {
  const auto it = files.find(path);
  if (it == files.end()) return error_ = "Cannot open " + path, false;
  *out = offset < it->second.size() ? it->second.substr(offset, n) : std::string();
  return true;
}

bool MemoryFiles::create(const std::string& path) {
  files[path].clear();
  return true;
}

bool MemoryFiles::append(const std::string& path, std::string_view bytes) {
  // failAppendsAfter counts the appends still allowed. With 2, two appends succeed and the third
  // fails; a negative value never fails.
  if (failAppendsAfter == 0) return error_ = "Cannot write to " + path + ": No space left on device", false;
  if (failAppendsAfter > 0) --failAppendsAfter;
  // A missing path is created by the append, as O_CREAT does on disk.
  files[path].append(bytes);
  return true;
}

bool MemoryFiles::writeAt(const std::string& path, uint64_t offset, std::string_view bytes) {
  std::string& f = files[path];
  // A gap before offset is filled with zero bytes.
  if (f.size() < offset + bytes.size()) f.resize(offset + bytes.size(), '\0');
  f.replace(offset, bytes.size(), bytes);
  return true;
}

bool MemoryFiles::truncate(const std::string& path, uint64_t size) {
  const auto it = files.find(path);
  if (it == files.end()) return error_ = "Cannot shorten " + path, false;
  // resize also lengthens the contents with zero bytes.
  it->second.resize(size);
  return true;
}

// Directories are not stored; exists() derives them from file paths.
bool MemoryFiles::makeDirectory(const std::string&) { return true; }

}  // namespace vn::exporting
