#pragma once
// Bounds-checked reading of the binary mail stores.
//
// The folder files of the binary readers are untrusted: every offset and
// length in them may point anywhere. ByteFile never hands out a byte past the
// end of the file: a read that runs past it comes back short, and the readers
// test what they got. The file is never read whole. A buffer of 64 KiB serves
// the readers' byte-wise forward scans (view()); read() copies from anywhere
// in the file without disturbing that buffer, for the chains and lengths the
// readers follow. So memory stays the same whatever the file size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vn::readers::binary {

class ByteFile {
 public:
  static constexpr std::size_t kBuffer = 64 * 1024;

  ByteFile() = default;
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  /// Opens the file for reading; false (with errno set) when it cannot be.
  bool open(const std::string& path);
  void close();
  bool isOpen() const { return fd_ >= 0; }

  uint64_t size() const { return size_; }
  /// Bytes from `offset` to the end of the file (0 past it).
  uint64_t remaining(uint64_t offset) const { return offset < size_ ? size_ - offset : 0; }

  /// Up to `n` bytes (n at most kBuffer) at `offset`, from the scan buffer;
  /// shorter at the end of the file or after a read error. The view is valid
  /// until the next call of view().
  std::string_view view(uint64_t offset, std::size_t n);
  /// Everything the scan buffer holds from `offset` on, refilled only when
  /// it holds fewer than `atLeast` bytes there (atLeast at most kBuffer); for
  /// searches that move through the file a buffer at a time.
  std::string_view window(uint64_t offset, std::size_t atLeast);

  /// Copies up to `n` bytes at `offset` into `out`; returns the number copied
  /// (short at the end of the file or after a read error).
  std::size_t read(uint64_t offset, void* out, std::size_t n) const;
  /// Appends up to `n` bytes at `offset` to `out`; returns the number added.
  std::size_t append(uint64_t offset, std::size_t n, std::string& out) const;

  /// False when a read failed on a file that was open.
  bool readOk() const { return ok_; }

 private:
  int fd_ = -1;
  uint64_t size_ = 0;
  std::vector<char> buf_;
  uint64_t bufStart_ = 0;
  std::size_t bufLen_ = 0;
  mutable bool ok_ = true;
};

/// Little-endian numbers from a byte view; the caller has checked its length.
inline uint32_t Le16(std::string_view s, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8;
}
inline uint32_t Le32(std::string_view s, std::size_t at) {
  return Le16(s, at) | Le16(s, at + 2) << 16;
}

}  // namespace vn::readers::binary
