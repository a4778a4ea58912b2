#include "store/access/lock_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace vn::store {

namespace {

std::mutex registryMutex;
std::map<std::string, std::weak_ptr<LockFile>>& registry() {
  static std::map<std::string, std::weak_ptr<LockFile>> files;
  return files;
}

}  // namespace

// The lock file's name with the directory made canonical, so that two
// spellings of one path share one descriptor (a second descriptor, once
// closed, would drop every lock of the process on the file).
static std::string lockFileName(const std::string& recordPath) {
  const auto slash = recordPath.rfind('/');
  const std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : recordPath.substr(0, slash);
  const std::string base = slash == std::string::npos ? recordPath : recordPath.substr(slash + 1);
  char* real = ::realpath(dir.c_str(), nullptr);
  if (!real) return recordPath + ".lck";
  std::string name = std::string(real) + "/" + base + ".lck";
  std::free(real);
  return name;
}

std::shared_ptr<LockFile> LockFile::forRecordFile(const std::string& recordPath) {
  const std::string path = lockFileName(recordPath);
  std::lock_guard guard(registryMutex);
  auto& files = registry();
  if (auto it = files.find(path); it != files.end())
    if (auto existing = it->second.lock()) return existing;
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  std::shared_ptr<LockFile> file(new LockFile(fd));
  files[path] = file;
  return file;
}

LockFile::~LockFile() {
  if (fd_ >= 0) ::close(fd_);  // drops every lock this process had on it
}

bool LockFile::setProcessLock(off_t byte, short type) {
  if (fd_ < 0) return true;
  struct flock fl {};
  fl.l_type = type;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(fd_, F_SETLK, &fl) == 0) return true;
  // A read-only lock file cannot carry write locks; treat that as no conflict
  // rather than refusing every exclusive use of a read-only archive.
  return errno == EBADF;
}

bool LockFile::tryLock(off_t byte, bool exclusive, const void* owner) {
  std::lock_guard guard(mutex_);
  Byte& b = bytes_[byte];
  const bool ownsWrite = b.writer == owner;
  const bool othersRead = b.readers.size() > (b.readers.count(owner) ? 1u : 0u);
  if (b.writer && !ownsWrite) return false;
  if (exclusive) {
    if (ownsWrite) return true;
    if (othersRead) return false;
    if (!setProcessLock(byte, F_WRLCK)) {
      if (b.readers.empty()) bytes_.erase(byte);
      return false;
    }
    b.readers.erase(owner);
    b.writer = owner;
    return true;
  }
  if (ownsWrite || b.readers.count(owner)) return true;
  if (b.readers.empty() && !setProcessLock(byte, F_RDLCK)) {
    bytes_.erase(byte);
    return false;
  }
  b.readers[owner] = 1;
  return true;
}

void LockFile::unlock(off_t byte, const void* owner) {
  std::lock_guard guard(mutex_);
  auto it = bytes_.find(byte);
  if (it == bytes_.end()) return;
  Byte& b = it->second;
  if (b.writer == owner) b.writer = nullptr;
  b.readers.erase(owner);
  if (!b.writer && b.readers.empty()) {
    setProcessLock(byte, F_UNLCK);
    bytes_.erase(it);
  } else if (!b.writer) {
    setProcessLock(byte, F_RDLCK);  // a write lock given up while readers remain here
  }
}

bool LockFile::lockedByOther(off_t byte, const void* owner) {
  std::lock_guard guard(mutex_);
  if (auto it = bytes_.find(byte); it != bytes_.end()) {
    const Byte& b = it->second;
    if (b.writer && b.writer != owner) return true;
    if (b.readers.size() > (b.readers.count(owner) ? 1u : 0u)) return true;
  }
  if (fd_ < 0) return false;
  struct flock fl {};
  fl.l_type = F_WRLCK;
  fl.l_whence = SEEK_SET;
  fl.l_start = byte;
  fl.l_len = 1;
  if (::fcntl(fd_, F_GETLK, &fl) != 0) return false;
  return fl.l_type != F_UNLCK;
}

}  // namespace vn::store
