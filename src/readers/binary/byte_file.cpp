#include "readers/binary/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace vn::readers::binary {

ByteFile::~ByteFile() {
  close();
}

bool ByteFile::open(const std::string& path) {
  close();
  fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd_ < 0) return false;
  struct stat st {};
  if (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode)) {
    const int error = S_ISREG(st.st_mode) ? errno : EISDIR;
    close();
    errno = error;
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  buf_.resize(kBuffer);
  bufStart_ = 0;
  bufLen_ = 0;
  ok_ = true;
  return true;
}

void ByteFile::close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  size_ = 0;
  bufLen_ = 0;
}

std::size_t ByteFile::read(uint64_t offset, void* out, std::size_t n) const {
  if (fd_ < 0 || offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - offset));
  std::size_t done = 0;
  while (done < n) {
    const ssize_t got =
        ::pread(fd_, static_cast<char*>(out) + done, n - done, static_cast<off_t>(offset + done));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      ok_ = false;  // the file shrank under us or the device failed
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  return done;
}

std::size_t ByteFile::append(uint64_t offset, std::size_t n, std::string& out) const {
  if (offset >= size_) return 0;
  n = static_cast<std::size_t>(std::min<uint64_t>(n, size_ - offset));
  const std::size_t at = out.size();
  out.resize(at + n);
  const std::size_t got = read(offset, out.data() + at, n);
  out.resize(at + got);
  return got;
}

std::string_view ByteFile::window(uint64_t offset, std::size_t atLeast) {
  atLeast = std::min(atLeast, kBuffer);
  if (offset < bufStart_ || offset + atLeast > bufStart_ + bufLen_) {
    bufStart_ = offset;
    bufLen_ = read(offset, buf_.data(), kBuffer);
  }
  const std::size_t at = static_cast<std::size_t>(offset - bufStart_);
  if (at >= bufLen_) return {};
  return std::string_view(buf_.data() + at, bufLen_ - at);
}

std::string_view ByteFile::view(uint64_t offset, std::size_t n) {
  return window(offset, n).substr(0, n);
}

}  // namespace vn::readers::binary
