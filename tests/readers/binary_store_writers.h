#pragma once
// Writers of the binary mail-store layouts, byte by byte, for the tests, the
// fuzz seeds and the benchmark: DBX data blocks, TheBat file and message
// headers, and AOL filing-cabinet records and body blocks.

#include <zlib.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vn::test::binstore {

inline void PutLe(std::string& s, std::size_t at, uint64_t v, int bytes) {
  if (s.size() < at + bytes) s.resize(at + bytes, '\0');
  for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
inline void AddLe(std::string& s, uint64_t v, int bytes) {
  PutLe(s, s.size(), v, bytes);
}

// ---- DBX ---------------------------------------------------------------

/// Writes one block at `at`: the 16-byte header and `data` (padded to the
/// body size with zeros). `self` is the offset the header names.
inline void DbxBlock(std::string& file, uint64_t at, std::string_view data, uint32_t next,
                     uint32_t bodySize = 512, int64_t self = -1) {
  PutLe(file, at, self < 0 ? at : static_cast<uint64_t>(self), 4);
  PutLe(file, at + 4, bodySize, 4);
  PutLe(file, at + 8, data.size(), 4);
  PutLe(file, at + 12, next, 4);
  if (file.size() < at + 16 + bodySize) file.resize(at + 16 + bodySize, '\0');
  file.replace(at + 16, data.size(), data);
}

/// A DBX file under construction: a zero-filled file header, then messages
/// stored as chains of blocks appended at the end.
struct DbxFile {
  std::string bytes = std::string(0x200, '\0');

  /// Appends `text` as a chain of blocks of `per` data bytes each, with
  /// `gap` zero bytes between the blocks; returns the block offsets.
  std::vector<uint64_t> add(std::string_view text, std::size_t per = 512, std::size_t gap = 0) {
    std::vector<uint64_t> at;
    uint64_t pos = bytes.size();
    for (std::size_t i = 0; i < text.size() || i == 0; i += per) {
      at.push_back(pos);
      pos += 528 + gap;
    }
    for (std::size_t k = 0; k < at.size(); ++k) {
      const std::string_view data = text.substr(k * per, per);
      DbxBlock(bytes, at[k], data, k + 1 < at.size() ? static_cast<uint32_t>(at[k + 1]) : 0);
    }
    bytes.resize(pos, '\0');
    return at;
  }
};

// ---- TheBat ------------------------------------------------------------

inline std::string TheBatFileHeader(uint32_t magic = 0x19790620) {
  std::string s;
  AddLe(s, magic, 4);
  AddLe(s, 0x0C, 2);
  s.resize(0x0C, '\0');
  return s;
}

/// One message: the 48-byte header and the data. `dataLength` overrides the
/// length written at offset 36.
inline std::string TheBatMessage(std::string_view data, int64_t dataLength = -1,
                                 uint32_t magic = 0x19700921) {
  std::string s;
  AddLe(s, magic, 4);
  AddLe(s, 48, 2);
  s.resize(36, '\0');
  AddLe(s, dataLength < 0 ? data.size() : static_cast<uint64_t>(dataLength), 4);
  s.resize(48, '\0');
  s.append(data);
  return s;
}

// ---- AOL ---------------------------------------------------------------

/// Fields of a record: 16-bit tag, 8-bit type, value; string fields give the
/// length as the value and the text after it.
struct AolFields {
  std::string bytes;
  AolFields& num(uint16_t tag, uint8_t type, uint32_t v) {
    AddLe(bytes, tag, 2);
    AddLe(bytes, type, 1);
    AddLe(bytes, v, type == 1 ? 1 : (type == 2 || type == 3) ? 2 : 4);
    return *this;
  }
  AolFields& str(uint16_t tag, std::string_view text) {
    num(tag, 2, static_cast<uint32_t>(text.size()));
    bytes.append(text);
    return *this;
  }
};

/// A body block: "AOLFAOLH", a 32-bit value, the kind and the data length as
/// fields 12 and 13, and the data.
inline std::string AolBlock(uint16_t kind, std::string_view data) {
  std::string s = "AOLFAOLH";
  AddLe(s, 0, 4);
  AolFields f;
  f.num(12, 2, kind).num(13, 7, static_cast<uint32_t>(data.size()));
  s += f.bytes;
  s.append(data);
  return s;
}

/// A message record: "RS", two zero bytes, A, "AOLH", B, field 1 and the
/// fields given, then the blocks (field 2 announces their number).
inline std::string AolRecord(const AolFields& fields, const std::vector<std::string>& blocks,
                             uint32_t a = 200, uint32_t b = 100) {
  std::string s = std::string("RS\0\0", 4);
  AddLe(s, a, 4);
  s += "AOLH";
  AddLe(s, b, 4);
  AolFields head;
  head.num(1, 2, 0).num(2, 2, static_cast<uint32_t>(blocks.size()));
  s += head.bytes + fields.bytes;
  for (const std::string& blk : blocks) s += blk;
  return s;
}

/// `text` as one zlib stream, as the compressed body blocks hold it.
inline std::string Deflate(std::string_view text) {
  uLongf size = compressBound(text.size());
  std::string out(size, '\0');
  if (compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(text.data()),
               text.size()) != Z_OK)
    return {};
  out.resize(size);
  return out;
}

/// The file signature and a first record area of 32 bytes.
inline std::string AolFileHeader(uint32_t valueAt16 = 32) {
  std::string s = "AOLVM100";
  s.resize(16, '\0');
  AddLe(s, valueAt16, 4);
  s.resize(32, '\0');
  return s;
}

}  // namespace vn::test::binstore
