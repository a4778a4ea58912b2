#pragma once
// The record-file schema as data. Every record file of the archive (file
// numbers 1 to 48) is declared once by a FileDesc: its number, label, field
// prefix, directory class, fields with types and widths, optional memo, keys
// and owner password. The record store derives table layout, key order,
// fixed widths and blank padding from these descriptors; typed record structs
// (store/records.h) mirror them field by field, checked at compile time.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vn::store {

enum class FieldType : uint8_t {
  Byte,    // unsigned 8-bit
  Long,    // signed 32-bit
  ULong,   // unsigned 32-bit; every identifier
  String,  // fixed width, blank padded
  Date,    // long holding a date serial
  Time,    // long holding a time serial
};

/// One field of a record layout. `count` > 1 declares an array of that many
/// elements (e.g. ten alternative addresses). `offset` is the field's place
/// in the typed record struct.
struct FieldDesc {
  std::string_view name;  // full name with prefix, e.g. "MSG:MSGNUMBER"
  FieldType type;
  uint16_t width;   // bytes of one element (String: its length)
  uint16_t count;   // array elements, 1 for a plain field
  uint32_t offset;  // offsetof in the record struct
};

/// One component of a key: a field (index into FileDesc::fields, which must
/// not be an array) in ascending or descending order.
struct KeyComponent {
  uint16_t field;
  bool descending;
};

/// A key: an ordered list of components, unique or allowing duplicates.
/// Records with equal values of a dup key come back in insertion order.
struct KeyDesc {
  std::string_view name;  // as the system spells it, e.g. "MSG:Threadkey"
  bool unique;
  std::span<const KeyComponent> components;
  /// Not maintained on writes: brought up to date only by a key build
  /// (the word list's count key, rebuilt when the index asks for it).
  bool deferred = false;
};

/// Where a record file lies (see recordFileName()).
enum class DirClass : uint8_t {
  Config,      // <data root>/CFG
  Temp,        // the temporary directory
  Database,    // <database root>/<Dirnamn>
  WordIndex,   // <word-index root>/<Dirnamn>
  CallerPath,  // the whole path is given by the caller
};

struct MemoDesc {
  std::string_view name;  // e.g. "TXT:MsgText"
  uint32_t maxBytes;      // longer memos are cut to this length
};

struct FileDesc {
  int number;               // 1..48
  std::string_view label;   // e.g. "MsgNmbr"
  std::string_view prefix;  // e.g. "MSG"
  DirClass dir;
  bool datContainer;        // on-disk extension .DAT instead of .TPS
  std::span<const FieldDesc> fields;
  const MemoDesc* memo;     // nullptr when the file has no memo
  std::span<const KeyDesc> keys;
  std::string_view password;  // empty when the file is not encrypted
  std::size_t recordSize;     // sizeof the typed record struct

  /// A file of another program or written for one (CallerPath files: client
  /// stores, export tables, raw byte and line files). Its layout belongs to
  /// its reader or writer; the record-store engine never opens it.
  bool foreign = false;

  /// Index of the key called `keyName` (exact spelling), or -1.
  int keyIndex(std::string_view keyName) const;
  /// Index of the field called `fieldName`, or -1.
  int fieldIndex(std::string_view fieldName) const;
};

/// The descriptor of file `number`, or nullptr when that number names no
/// record file of the archive (for example 14, 15, 16, 36 to 38, above 48).
const FileDesc* findFile(int number);

/// Every declared record file, in file-number order.
std::span<const FileDesc* const> allFiles();

/// The directories a file name is built from (see DirClass).
struct Paths {
  std::string dataRoot;       // the configuration directory is dataRoot + "/CFG"
  std::string databaseRoot;   // database directories lie below it
  std::string tempDir;
  std::string wordIndexRoot;  // word-index directories lie below it
  std::string dirName;        // directory name of the current database, "F" + number
};

/// The full on-disk name of file `number` ("IDXnnn.TPS" or "IDXnnn.DAT" in
/// the directory of its class). For CallerPath files `callerPath` is returned
/// as it stands. Empty when the number names no file or a needed directory is
/// unknown.
std::string recordFileName(int number, const Paths& paths, std::string_view callerPath = {});

}  // namespace vn::store
