#pragma once
// The line list of one message, as every text reader fills it.
//
// A physical line longer than 400 characters is split into entries of 400;
// every entry but the last of such a line has `Continued` set, so the body
// assembler joins them without a line break. Entries are never deleted while
// a message is decoded: a line to be dropped is overwritten with the removal
// marker, which the assembler skips. Indices here are 0-based; a range of
// lines is given as [first, end).
//
// The list keeps its storage between messages (clear() does not free it), so
// a reader that reuses one list allocates only while it meets longer messages.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace vn::readers {

/// Kind of a kept message body.
enum class BodyKind : uint8_t { Plain = 0, Html = 1, Enriched = 2 };

/// One entry of the line list.
struct MessageLine {
  static constexpr std::size_t kWidth = 400;
  std::array<char, kWidth> Text;  // the first Len bytes are in use
  uint32_t Len = 0;               // bytes of Text in use
  uint8_t Continued = 0;          // 1: the next entry continues this physical line

  std::string_view view() const { return std::string_view(Text.data(), Len); }
  void assign(std::string_view s);
};

/// The text that marks a line as dropped.
inline constexpr std::string_view kRemovalMarker = "!!!Remove this!!!";

/// The line list of the current message.
class MessageLines {
 public:
  /// Appends one physical line (without its line end; a trailing CR is
  /// dropped), split into 400-character entries.
  void addLine(std::string_view line);
  /// Appends the lines of a whole text (lines end in LF or CR LF).
  void addText(std::string_view text);
  /// Empties the list, keeping its storage.
  void clear() { used_ = 0; }

  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  MessageLine& operator[](std::size_t i) { return entries_[i]; }
  const MessageLine& operator[](std::size_t i) const { return entries_[i]; }
  std::string_view text(std::size_t i) const { return entries_[i].view(); }

  /// Overwrites entry i with the removal marker.
  void markRemoved(std::size_t i);
  bool isRemoved(std::size_t i) const { return text(i) == kRemovalMarker; }

 private:
  MessageLine& append();
  std::vector<MessageLine> entries_;
  std::size_t used_ = 0;
};

}  // namespace vn::readers
