#pragma once
// Building blocks of the descriptor tables (schema_*.cpp), private to them.
//
// VN_FIELD derives a field descriptor from a member of a record struct: its
// offset, width and element count come from the member itself, and the field
// type written in the table is checked against the member's C++ type at
// compile time. Key components name their field by its full name and are
// resolved at compile time too, so a misspelt component does not compile.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <type_traits>

#include "base/fixed_string.h"
#include "store/schema/schema.h"

namespace vn::store::schema_detail {

/// Width, element count and accepted field types of a member type.
template <class T>
struct Shape;

template <>
struct Shape<uint8_t> {
  static constexpr uint16_t width = 1, count = 1;
  static constexpr bool accepts(FieldType t) { return t == FieldType::Byte; }
};
template <>
struct Shape<int32_t> {
  static constexpr uint16_t width = 4, count = 1;
  static constexpr bool accepts(FieldType t) {
    return t == FieldType::Long || t == FieldType::Date || t == FieldType::Time;
  }
};
template <>
struct Shape<uint32_t> {
  static constexpr uint16_t width = 4, count = 1;
  static constexpr bool accepts(FieldType t) { return t == FieldType::ULong; }
};
template <std::size_t N>
struct Shape<FixedString<N>> {
  static_assert(sizeof(FixedString<N>) == N);
  static constexpr uint16_t width = N, count = 1;
  static constexpr bool accepts(FieldType t) { return t == FieldType::String; }
};
template <class E, std::size_t N>
struct Shape<std::array<E, N>> {
  static_assert(Shape<E>::count == 1, "arrays of arrays are not record fields");
  static constexpr uint16_t width = Shape<E>::width, count = N;
  static constexpr bool accepts(FieldType t) { return Shape<E>::accepts(t); }
};

template <class Member>
consteval FieldDesc field(std::string_view name, FieldType type, std::size_t offset) {
  if (!Shape<Member>::accepts(type)) throw "field type does not match the member's type";
  return FieldDesc{name, type, Shape<Member>::width, Shape<Member>::count, static_cast<uint32_t>(offset)};
}

/// Index of the field called `name`; no such field, or an array, does not compile.
consteval KeyComponent component(std::span<const FieldDesc> fields, std::string_view name, bool descending) {
  for (std::size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name != name) continue;
    if (fields[i].count != 1) throw "an array cannot be a key component";
    return KeyComponent{static_cast<uint16_t>(i), descending};
  }
  throw "key component names no field of the file";
}
consteval KeyComponent asc(std::span<const FieldDesc> fields, std::string_view name) {
  return component(fields, name, false);
}
consteval KeyComponent desc(std::span<const FieldDesc> fields, std::string_view name) {
  return component(fields, name, true);
}

/// True when `Record` is a plain buffer the engine may copy byte-wise and the
/// fields lie in declaration order, do not overlap, cover the struct up to
/// alignment padding (so no member was left out of the table) and end inside
/// it.
template <class Record>
consteval bool coversRecord(std::span<const FieldDesc> fields) {
  static_assert(std::is_standard_layout_v<Record> && std::is_trivially_copyable_v<Record>);
  const std::size_t recordSize = sizeof(Record);
  std::size_t end = 0;
  for (const FieldDesc& f : fields) {
    if (f.offset < end || f.offset - end >= alignof(uint32_t)) return false;
    end = f.offset + std::size_t{f.width} * f.count;
  }
  return end <= recordSize && recordSize - end < alignof(uint32_t);
}

// Owner passwords of the encrypted files: one fixed 7-character word (files
// 2 and 13) and one fixed 12-character pair of words (files 8, 10 and 43).
inline constexpr std::string_view kPassword7 = "Kestrel";
inline constexpr std::string_view kPassword12 = "Amber Ledger";
static_assert(kPassword7.size() == 7 && kPassword12.size() == 12 && kPassword12[5] == ' ');

// The descriptor groups, one per source file, merged by allFiles().
std::span<const FileDesc> databaseFiles();   // schema_database.cpp
std::span<const FileDesc> configFiles();     // schema_config.cpp
std::span<const FileDesc> taskFiles();       // schema_tasks.cpp
std::span<const FileDesc> tempFiles();       // schema_temp.cpp
std::span<const FileDesc> wordIndexFiles();  // schema_wordindex.cpp
std::span<const FileDesc> foreignFiles();    // schema_foreign.cpp

}  // namespace vn::store::schema_detail

/// A field descriptor for `member` of `Record`, typed `type` (a FieldType
/// enumerator).
#define VN_FIELD(Record, member, name, type)                                                      \
  ::vn::store::schema_detail::field<decltype(Record::member)>(name, ::vn::store::FieldType::type, \
                                                              offsetof(Record, member))
