#include "readers/scan/scan_window.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace vn::readers::scan {

ScanWindow::ScanWindow() : buf_(kWindow) {}

ScanWindow::~ScanWindow() {
  close();
}

bool ScanWindow::open(const std::string& path) {
  close();
  file_ = std::fopen(path.c_str(), "rb");
  if (file_ == nullptr) return false;
  struct stat st {};
  const bool statOk = ::fstat(::fileno(file_), &st) == 0;
  if (!statOk || !S_ISREG(st.st_mode)) {
    const int error = !statOk ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    close();
    errno = error;  // the caller reports why
    return false;
  }
  size_ = static_cast<uint64_t>(st.st_size);
  unread_ = recordCount();
  len_ = readRecord(buf_.data());
  if (len_ == kRecord) len_ += readRecord(buf_.data() + kRecord);
  return true;
}

void ScanWindow::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
  len_ = pos_ = 0;
  base_ = size_ = unread_ = 0;
  prev_ = -1;
  ok_ = true;
}

std::size_t ScanWindow::readRecord(char* into) {
  if (unread_ == 0 || file_ == nullptr) return 0;
  --unread_;
  const std::size_t got = std::fread(into, 1, kRecord, file_);
  // A short record before the last one means the file shrank or a read
  // failed: what was read is kept and the rest of the file counts as gone.
  if (got < kRecord && unread_ != 0) {
    ok_ = false;
    unread_ = 0;
  }
  return got;
}

void ScanWindow::advance(std::size_t n) {
  if (n == 0) return;
  if (pos_ + n > len_) n = len_ - pos_;
  if (n == 0) return;
  pos_ += n;
  prev_ = static_cast<unsigned char>(buf_[pos_ - 1]);
  while (pos_ >= kRecord && unread_ != 0 && len_ == kWindow) slide();
}

void ScanWindow::slide() {
  std::memmove(buf_.data(), buf_.data() + kRecord, kRecord);
  base_ += kRecord;
  pos_ -= kRecord;
  len_ = kRecord + readRecord(buf_.data() + kRecord);
}

}  // namespace vn::readers::scan
