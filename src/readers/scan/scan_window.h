#pragma once
// The byte window every mbox-family reader scans.
//
// The file is read as consecutive records of 10,000 bytes (the last one
// short) into a window of two records. When the scan position moves into the
// second record while unread records remain, the window slides: the second
// record becomes the first and the next record is read behind it. So at any
// scan position at least 10,000 bytes ahead are in the window (or the rest of
// the file), and each byte of the file is read exactly once: the scan is
// linear in the file size whatever its length.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace vn::readers::scan {

class ScanWindow {
 public:
  static constexpr std::size_t kRecord = 10'000;
  static constexpr std::size_t kWindow = 2 * kRecord;

  ScanWindow();
  ~ScanWindow();
  ScanWindow(const ScanWindow&) = delete;
  ScanWindow& operator=(const ScanWindow&) = delete;

  /// Opens the file and reads its first two records. False when the file
  /// cannot be opened.
  bool open(const std::string& path);
  void close();

  /// Size of the file in bytes (known before reading).
  uint64_t fileSize() const { return size_; }
  /// Number of records: the smallest n with n * 10,000 >= the file size.
  uint64_t recordCount() const { return (size_ + kRecord - 1) / kRecord; }

  /// True when the scan position is past the last byte.
  bool atEnd() const { return pos_ >= len_; }
  /// The byte `k` places after the scan position, or -1 past the data.
  int peek(std::size_t k = 0) const {
    return pos_ + k < len_ ? static_cast<unsigned char>(buf_[pos_ + k]) : -1;
  }
  /// The bytes from the scan position to the end of the window (at least
  /// 10,000 of them unless the file ends sooner).
  std::string_view ahead() const { return std::string_view(buf_.data() + pos_, len_ - pos_); }
  /// At most `n` bytes from the scan position.
  std::string_view ahead(std::size_t n) const { return ahead().substr(0, n); }
  /// The byte before the scan position; -1 at the start of the file.
  int previous() const { return prev_; }

  /// Moves the scan position `n` bytes on (at most to the end of the window)
  /// and slides the window when it has passed the first record.
  void advance(std::size_t n = 1);

  /// Bytes consumed since the start of the file; the 1-based file position
  /// of the scan position is consumed() + 1.
  uint64_t consumed() const { return base_ + pos_; }
  /// False when a read failed after the file was opened.
  bool readOk() const { return ok_; }

 private:
  std::size_t readRecord(char* into);
  void slide();

  std::FILE* file_ = nullptr;
  std::vector<char> buf_;
  std::size_t len_ = 0;  // bytes of the window in use
  std::size_t pos_ = 0;  // scan position, 0-based within the window
  uint64_t base_ = 0;    // file offset of the window's first byte
  uint64_t size_ = 0;
  uint64_t unread_ = 0;  // records not yet read
  int prev_ = -1;
  bool ok_ = true;
};

}  // namespace vn::readers::scan
