/*
 * Maps a FileDesc's fixed-layout binary records onto one SQLite table rec. Each field, or each
 * element of an array field, becomes a column c<f> or c<f>_<e>. Hidden columns n<f> hold negated
 * numbers for descending key parts, and u<f> hold trimmed upper-cased strings for string key
 * parts. The constructor checks the description into fault_ and builds a signature of every field,
 * memo and key. The SQL builders and the bind and read methods all walk columns_, then negated_,
 * then folded_ in the same order. So a statement from insertSql or updateSql must be filled by
 * bindRecord, and a selectList row read by readRecord.
 */
#include "store/sqlite/sqlite_layout.h"

#include <sqlcipher/sqlite3.h>

#include <algorithm>
#include <cstring>

namespace vn::store {

namespace {

bool isNumber(FieldType t) {
  return t != FieldType::String;
}

// These names go into the layout signature, so changing one changes the signature of every file
// that uses that type.
const char* typeName(FieldType t) {
  switch (t) {
    case FieldType::Byte:
      return "byte";
    case FieldType::Long:
      return "long";
    case FieldType::ULong:
      return "ulong";
    case FieldType::String:
      return "string";
    case FieldType::Date:
      return "date";
    case FieldType::Time:
      return "time";
  }
  return "?";
}

// Every non-string type (Long, ULong, Date, Time) occupies 4 bytes in the record, and Byte
// occupies 1.
std::size_t numberSize(FieldType t) {
  return t == FieldType::Byte ? 1 : 4;
}

// The text of a blank-padded string without its trailing blanks.
std::size_t trimmedLength(const char* p, std::size_t width) {
  while (width > 0 && p[width - 1] == ' ') --width;
  return width;
}

// Binds the key form of a string: trailing blanks cut, ASCII letters upper
// case. SQLite copies the value into the parameter's reused buffer.
void bindFolded(sqlite3_stmt* st, int param, const char* p, std::size_t width) {
  // An all-blank string trims to length 0 and binds as the empty string.
  const std::size_t n = trimmedLength(p, width);
  char local[256];
  std::string heap;
  char* out = local;
  // Keys up to 256 bytes are folded on the stack, and longer ones in a heap buffer;
  // SQLITE_TRANSIENT lets either buffer die on return.
  if (n > sizeof local) {
    heap.resize(n);
    out = heap.data();
  }
  for (std::size_t i = 0; i < n; ++i)
    out[i] = (p[i] >= 'a' && p[i] <= 'z') ? static_cast<char>(p[i] - 32) : p[i];
  sqlite3_bind_text(st, param, out, static_cast<int>(n), SQLITE_TRANSIENT);
}

}  // namespace

// Each check assigns fault_, so when several problems exist only the last one found is kept.
TableLayout::TableLayout(const FileDesc& desc) : desc_(&desc) {
  signature_ = "vn2;";
  if (desc.foreign) fault_ = std::string(desc.label) + " is not a record file of the archive";
  if (desc.fields.empty()) fault_ = std::string(desc.label) + " declares no fields";
  for (std::size_t f = 0; f < desc.fields.size(); ++f) {
    const FieldDesc& fd = desc.fields[f];
    signature_ += std::string(fd.name) + ":" + typeName(fd.type) + ":" + std::to_string(fd.width) + ":" +
                  std::to_string(fd.count) + ";";
    // A count of 0 is treated as 1, so a scalar field still gets exactly one column.
    const uint16_t count = std::max<uint16_t>(fd.count, 1);
    const uint16_t elementSize = isNumber(fd.type) ? numberSize(fd.type) : fd.width;
    if (isNumber(fd.type) == false && fd.width == 0)
      fault_ = "string field " + std::string(fd.name) + " has no width";
    // Worked example: a Long array at offset 20 with count 3 spans 20 + 4 * 3 = 32 bytes, so
    // recordSize must be at least 32.
    if (fd.offset + std::size_t(elementSize) * count > desc.recordSize)
      fault_ = "field " + std::string(fd.name) + " lies outside the record";
    for (uint16_t e = 0; e < count; ++e) {
      // Field 3 with count 2 yields columns c3_0 and c3_1; a scalar field 3 yields just c3.
      std::string name = "c" + std::to_string(f);
      if (fd.count > 1) name += "_" + std::to_string(e);
      columns_.push_back({static_cast<uint16_t>(f), fd.type, fd.width,
                          static_cast<uint32_t>(fd.offset + e * elementSize), std::move(name)});
    }
  }
  if (desc.memo)
    signature_ += "memo:" + std::string(desc.memo->name) + ":" + std::to_string(desc.memo->maxBytes) + ";";
  for (const KeyDesc& k : desc.keys) {
    signature_ += "key:" + std::string(k.name) + (k.unique ? ":u" : ":d");
    if (k.components.empty()) fault_ = "key " + std::string(k.name) + " has no components";
    for (const KeyComponent& c : k.components) {
      signature_ += ":" + std::to_string(c.field) + (c.descending ? "-" : "");
      if (c.field >= desc.fields.size()) {
        fault_ = "key " + std::string(k.name) + " names no field";
        continue;
      }
      const FieldDesc& fd = desc.fields[c.field];
      if (fd.count > 1) fault_ = "key " + std::string(k.name) + " names an array";
      // Descending numeric components need a negated copy (n<f>) and every string component needs
      // a folded copy (u<f>). A field shared by several keys is listed once.
      auto& hidden = isNumber(fd.type) ? negated_ : folded_;
      if (c.descending && !isNumber(fd.type))
        fault_ = "key " + std::string(k.name) + " has a descending string component";
      if ((c.descending || !isNumber(fd.type)) &&
          std::find(hidden.begin(), hidden.end(), c.field) == hidden.end())
        hidden.push_back(c.field);
    }
    signature_ += ";";
  }
}

std::string TableLayout::componentColumn(const KeyComponent& c) const {
  // The prefix picks the column an index or ORDER BY uses: n for a negated copy, c for an
  // ascending number, u for a folded string.
  const char* prefix = c.descending ? "n" : isNumber(desc_->fields[c.field].type) ? "c" : "u";
  return prefix + std::to_string(c.field);
}

std::string TableLayout::createTablesSql(const std::string& schema) const {
  std::string sql = "CREATE TABLE " + schema + ".rec(";
  for (std::size_t i = 0; i < columns_.size(); ++i) {
    const Column& c = columns_[i];
    sql += c.name + (isNumber(c.type) ? " INTEGER NOT NULL DEFAULT 0, " : " TEXT NOT NULL DEFAULT '', ");
  }
  for (uint16_t f : negated_) sql += "n" + std::to_string(f) + " INTEGER NOT NULL DEFAULT 0, ";
  for (uint16_t f : folded_) sql += "u" + std::to_string(f) + " TEXT NOT NULL DEFAULT '', ";
  if (hasMemo()) sql += "m BLOB NOT NULL DEFAULT x'', ";
  // pos is an alias of rowid. AUTOINCREMENT keeps a deleted record's rowid from being reused.
  sql += "pos INTEGER PRIMARY KEY AUTOINCREMENT);";
  sql += "CREATE TABLE " + schema + ".vn_meta(name TEXT PRIMARY KEY, value TEXT NOT NULL);";
  return sql;
}

std::string TableLayout::createIndexSql(const std::string& schema, int key) const {
  return std::string("CREATE ") + (desc_->keys[key].unique ? "UNIQUE " : "") + "INDEX " + schema + ".k" +
         std::to_string(key) + " ON rec(" + keyColumns(key) + ")";
}

std::string TableLayout::dropIndexSql(const std::string& schema, int key) const {
  return "DROP INDEX IF EXISTS " + schema + ".k" + std::to_string(key);
}

std::string TableLayout::selectList(bool withMemo) const {
  std::string s;
  for (const Column& c : columns_) s += c.name + ", ";
  // rowid follows the field columns, so it is column columns_.size() in a result row, and memo,
  // when wanted, comes after it.
  s += "rowid";
  if (withMemo) s += ", m";
  return s;
}

std::string TableLayout::orderColumns(int key, bool descending) const {
  const char* dir = descending ? " DESC" : "";
  std::string s;
  if (key >= 0)
    for (const KeyComponent& c : desc_->keys[key].components) s += componentColumn(c) + dir + ", ";
  // rowid ends every ordering as a tie-break, so records with equal keys keep a stable order; key
  // -1 orders by rowid alone.
  return s + "rowid" + dir;
}

std::string TableLayout::keyEquality(int key) const {
  std::string s;
  for (const KeyComponent& c : desc_->keys[key].components)
    s += (s.empty() ? "" : " AND ") + componentColumn(c) + " = ?";
  return s;
}

std::string TableLayout::keyColumns(int key) const {
  std::string s;
  for (const KeyComponent& c : desc_->keys[key].components) s += (s.empty() ? "" : ", ") + componentColumn(c);
  return s;
}

std::string TableLayout::keyPlaceholders(int key) const {
  std::string s = "(?";
  // A key of k components gives k placeholders, e.g. "(?, ?, ?)" for three.
  for (std::size_t i = 1; i < desc_->keys[key].components.size(); ++i) s += ", ?";
  return s + ")";
}

std::string TableLayout::insertSql(const std::string& schema, bool withMemo) const {
  std::string cols, vals;
  for (const Column& c : columns_) cols += c.name + ", ", vals += "?, ";
  for (uint16_t f : negated_) cols += "n" + std::to_string(f) + ", ", vals += "?, ";
  for (uint16_t f : folded_) cols += "u" + std::to_string(f) + ", ", vals += "?, ";
  if (withMemo) cols += "m, ", vals += "?, ";
  // Drops the trailing ", " left by the last column.
  cols.resize(cols.size() - 2);
  vals.resize(vals.size() - 2);
  return "INSERT INTO " + schema + ".rec(" + cols + ") VALUES(" + vals + ")";
}

std::string TableLayout::updateSql(const std::string& schema, bool withMemo) const {
  std::string sets;
  for (const Column& c : columns_) sets += c.name + " = ?, ";
  for (uint16_t f : negated_) sets += "n" + std::to_string(f) + " = ?, ";
  for (uint16_t f : folded_) sets += "u" + std::to_string(f) + " = ?, ";
  if (withMemo) sets += "m = ?, ";
  sets.resize(sets.size() - 2);
  // The rowid of the record is the last parameter, after everything bindRecord and the memo bind.
  return "UPDATE " + schema + ".rec SET " + sets + " WHERE rowid = ?";
}

int64_t TableLayout::numberAt(const void* rec, FieldType type, uint32_t offset) const {
  const char* p = static_cast<const char*>(rec) + offset;
  switch (type) {
    case FieldType::Byte:
      // Byte is read unsigned (0..255) and ULong zero-extended. Long, Date and Time are read as
      // signed 32-bit values.
      return static_cast<uint8_t>(*p);
    case FieldType::ULong: {
      uint32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
    default: {
      int32_t v;
      std::memcpy(&v, p, 4);
      return v;
    }
  }
}

// Returns the next free parameter index, so the caller can bind the memo and rowid after the
// record.
int TableLayout::bindRecord(sqlite3_stmt* st, int first, const void* rec) const {
  const char* base = static_cast<const char*>(rec);
  for (const Column& c : columns_) {
    if (isNumber(c.type))
      sqlite3_bind_int64(st, first++, numberAt(rec, c.type, c.offset));
    else
      sqlite3_bind_text(st, first++, base + c.offset,
                        static_cast<int>(trimmedLength(base + c.offset, c.width)), SQLITE_STATIC);
  }
  for (uint16_t f : negated_) {
    const FieldDesc& fd = desc_->fields[f];
    // Negated values sort in reverse: 5 and 9 are stored as -5 and -9, so an ascending index over
    // n<f> orders 9 before 5. Even a ULong of 4294967295 fits negated in int64.
    sqlite3_bind_int64(st, first++, -numberAt(rec, fd.type, fd.offset));
  }
  for (uint16_t f : folded_) {
    const FieldDesc& fd = desc_->fields[f];
    bindFolded(st, first++, base + fd.offset, fd.width);
  }
  return first;
}

// Applies the same transforms as the hidden columns, folding strings and negating descending
// numbers, so each bound value compares equal to the column that componentColumn names.
int TableLayout::bindKey(sqlite3_stmt* st, int first, int key, const void* rec) const {
  const char* base = static_cast<const char*>(rec);
  for (const KeyComponent& c : desc_->keys[key].components) {
    const FieldDesc& fd = desc_->fields[c.field];
    if (!isNumber(fd.type))
      bindFolded(st, first++, base + fd.offset, fd.width);
    else
      sqlite3_bind_int64(st, first++, (c.descending ? -1 : 1) * numberAt(rec, fd.type, fd.offset));
  }
  return first;
}

void TableLayout::readRecord(sqlite3_stmt* st, void* rec) const {
  char* base = static_cast<char*>(rec);
  for (int i = 0; i < static_cast<int>(columns_.size()); ++i) {
    const Column& c = columns_[i];
    char* p = base + c.offset;
    switch (c.type) {
      case FieldType::Byte:
        *p = static_cast<char>(sqlite3_column_int64(st, i));
        break;
      case FieldType::String: {
        const auto* text = static_cast<const char*>(sqlite3_column_blob(st, i));
        // A stored string longer than the field is cut to its width, and a shorter one is padded
        // back to the width with blanks, undoing the trimming done on bind.
        const std::size_t n = std::min<std::size_t>(sqlite3_column_bytes(st, i), c.width);
        if (n) std::memcpy(p, text, n);
        std::memset(p + n, ' ', c.width - n);
        break;
      }
      case FieldType::ULong: {
        const auto v = static_cast<uint32_t>(sqlite3_column_int64(st, i));
        std::memcpy(p, &v, 4);
        break;
      }
      default: {
        const auto v = static_cast<int32_t>(sqlite3_column_int64(st, i));
        std::memcpy(p, &v, 4);
        break;
      }
    }
  }
}

}  // namespace vn::store
