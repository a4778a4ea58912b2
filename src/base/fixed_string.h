#pragma once
// Fixed-width record strings: exactly N bytes, padded on the right with blanks,
// no terminator. Comparisons and displays ignore trailing blanks. The bytes
// are Windows-1252 text as the decoders produce it.

#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstring>
#include <string>
#include <string_view>

namespace vn {

template <std::size_t N>
struct FixedString {
  std::array<char, N> bytes;

  FixedString() { bytes.fill(' '); }
  FixedString(std::string_view s) { assign(s); }  // NOLINT: implicit by design

  /// Stores s, cut to N bytes and padded with blanks.
  void assign(std::string_view s) {
    const std::size_t n = std::min(s.size(), N);
    if (n) std::memcpy(bytes.data(), s.data(), n);
    std::fill(bytes.begin() + n, bytes.end(), ' ');
  }
  FixedString& operator=(std::string_view s) {
    assign(s);
    return *this;
  }
  void clear() { bytes.fill(' '); }

  /// The text without its trailing blanks.
  std::string_view view() const {
    std::size_t n = N;
    while (n > 0 && bytes[n - 1] == ' ') --n;
    return std::string_view(bytes.data(), n);
  }
  std::string str() const { return std::string(view()); }
  bool blank() const { return view().empty(); }
  static constexpr std::size_t width() { return N; }

  friend bool operator==(const FixedString& a, const FixedString& b) { return a.view() == b.view(); }
  friend bool operator==(const FixedString& a, std::string_view b) {
    while (!b.empty() && b.back() == ' ') b.remove_suffix(1);
    return a.view() == b;
  }
};

/// Orders two texts as string keys do: without regard to ASCII letter case.
inline int compareNoCase(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const int x = std::toupper(static_cast<unsigned char>(a[i]));
    const int y = std::toupper(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace vn
