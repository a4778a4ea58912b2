/*
 * Turns a FileDesc, through the TableLayout shared with the file engine, into PostgreSQL DDL,
 * select lists, placeholder lists and bound parameters. The text builders and the binders must
 * agree on order: insertColumns, insertValues, assignments, recordParams, bindRecord and copyRow
 * all walk the columns, then the negated numbers, then the folded strings, then the memo. The
 * cursor helpers orderColumns, orderTuple, orderPlaceholders and bindOrder also agree, yielding
 * the key components followed by pos when the order is not a unique key. readRecord relies on the
 * column order of selectList, with pos at posColumn().
 */
#include "store/postgres/pg_layout.h"

#include <algorithm>
#include <cstring>

namespace vn::store::pg {

namespace {

bool isNumber(FieldType t) {
  // Every field type except String is kept as an int8 column.
  return t != FieldType::String;
}

std::size_t trimmedLength(const char* p, std::size_t width) {
  while (width > 0 && p[width - 1] == ' ') --width;
  return width;
}

std::string ph(int n, bool number) {
  // ph(3, true) gives "$3::int8" and ph(3, false) gives "$3::bytea"; the casts fix the parameter
  // types for the binary values.
  return "$" + std::to_string(n) + (number ? "::int8" : "::bytea");
}

// The key form of a string: trailing blanks cut, ASCII letters upper case.
void addFolded(Params& p, const char* s, std::size_t width) {
  const std::size_t n = trimmedLength(s, width);
  // Up to 512 bytes are folded on the stack and longer keys in a heap buffer.
  char local[512];
  std::string heap;
  char* out = local;
  if (n > sizeof local) {
    heap.resize(n);
    out = heap.data();
  }
  // Only ASCII a to z change case, so bytes of any other charset stay as they are and compare byte
  // by byte.
  for (std::size_t i = 0; i < n; ++i) out[i] = (s[i] >= 'a' && s[i] <= 'z') ? static_cast<char>(s[i] - 32) : s[i];
  p.addBytes(out, n);
}

void copyField(std::string& out, const char* p, std::size_t n) {
  // A binary COPY field is an int32 length followed by the bytes.
  putInt32(out, static_cast<int32_t>(n));
  out.append(p, n);
}

void copyInt(std::string& out, int64_t v) {
  putInt32(out, 8);
  putInt64(out, v);
}

}  // namespace

PgLayout::PgLayout(const FileDesc& desc, std::string schema, std::string table)
    : base_(desc), schema_(std::move(schema)), table_(std::move(table)), qualified_(schema_ + "." + table_) {}

std::string PgLayout::createTableSql(bool unlogged) const {
  std::string sql = std::string("CREATE ") + (unlogged ? "UNLOGGED " : "") + "TABLE " + qualified_ + "(";
  for (const auto& c : base_.columns())
    sql += c.name + (isNumber(c.type) ? " int8 NOT NULL DEFAULT 0, " : " bytea NOT NULL DEFAULT '', ");
  for (uint16_t f : base_.negatedFields()) sql += "n" + std::to_string(f) + " int8 NOT NULL DEFAULT 0, ";
  for (uint16_t f : base_.foldedFields()) sql += "u" + std::to_string(f) + " bytea NOT NULL DEFAULT '', ";
  if (hasMemo()) sql += "m bytea NOT NULL DEFAULT '', ";
  // pos comes last and its bigserial default gives each inserted row the next position.
  return sql + "pos bigserial PRIMARY KEY)";
}

std::string PgLayout::createIndexSql(int key) const {
  const bool unique = desc().keys[key].unique;
  std::string cols;
  for (const KeyComponent& c : desc().keys[key].components) cols += (cols.empty() ? "" : ", ") + componentColumn(c);
  // A dup key gets pos as its last column, so equal key values sort in insertion order and every
  // index entry is distinct.
  if (!unique) cols += ", pos";
  // The index name is not qualified; the server places it in its table's schema, which is why
  // dropIndexSql qualifies it with schema_.
  return std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + table_ + "_k" + std::to_string(key) +
         " ON " + qualified_ + "(" + cols + ")";
}

std::string PgLayout::dropIndexSql(int key) const {
  return "DROP INDEX IF EXISTS " + schema_ + "." + table_ + "_k" + std::to_string(key);
}

std::string PgLayout::selectList(bool withMemo) const {
  std::string s;
  for (const auto& c : base_.columns()) s += c.name + ", ";
  // pos follows the record columns at index posColumn(), and the memo, when asked for, follows at
  // memoColumn().
  s += "pos";
  if (withMemo) s += ", m";
  return s;
}

std::string PgLayout::insertColumns(bool withMemo) const {
  std::string s;
  for (const auto& c : base_.columns()) s += c.name + ", ";
  for (uint16_t f : base_.negatedFields()) s += "n" + std::to_string(f) + ", ";
  for (uint16_t f : base_.foldedFields()) s += "u" + std::to_string(f) + ", ";
  if (withMemo) s += "m, ";
  // Removes the trailing ", " left after the last column.
  s.resize(s.size() - 2);
  return s;
}

int PgLayout::recordParams(bool withMemo) const {
  return static_cast<int>(base_.columns().size() + base_.negatedFields().size() + base_.foldedFields().size()) +
         (withMemo ? 1 : 0);
}

// With one number column, one string column, one negated field and a memo, first = 1 gives
// "$1::int8, $2::bytea, $3::int8, $4::bytea".
std::string PgLayout::insertValues(int first, bool withMemo) const {
  std::string s;
  int n = first;
  for (const auto& c : base_.columns()) s += ph(n++, isNumber(c.type)) + ", ";
  for (std::size_t i = 0; i < base_.negatedFields().size(); ++i) s += ph(n++, true) + ", ";
  for (std::size_t i = 0; i < base_.foldedFields().size(); ++i) s += ph(n++, false) + ", ";
  if (withMemo) s += ph(n++, false) + ", ";
  s.resize(s.size() - 2);
  return s;
}

std::string PgLayout::assignments(int first, bool withMemo) const {
  std::string s;
  int n = first;
  for (const auto& c : base_.columns()) s += c.name + " = " + ph(n++, isNumber(c.type)) + ", ";
  for (uint16_t f : base_.negatedFields()) s += "n" + std::to_string(f) + " = " + ph(n++, true) + ", ";
  for (uint16_t f : base_.foldedFields()) s += "u" + std::to_string(f) + " = " + ph(n++, false) + ", ";
  if (withMemo) s += "m = " + ph(n++, false) + ", ";
  s.resize(s.size() - 2);
  return s;
}

bool PgLayout::orderHasPos(int order) const {
  // Physical order (order < 0) and dup keys need pos to break ties, while a unique key orders rows
  // by itself.
  return order < 0 || !desc().keys[order].unique;
}

std::string PgLayout::orderColumns(int order, bool descending) const {
  const char* dir = descending ? " DESC" : "";
  std::string s;
  if (order >= 0)
    for (const KeyComponent& c : desc().keys[order].components) s += (s.empty() ? "" : ", ") + componentColumn(c) + dir;
  // The direction applies to pos too, so a dup key (u4, n0) in descending order gives "u4 DESC, n0
  // DESC, pos DESC".
  if (orderHasPos(order)) s += (s.empty() ? "pos" : ", pos") + std::string(dir);
  return s;
}

std::string PgLayout::orderTuple(int order) const {
  return "(" + orderColumns(order, false) + ")";
}

std::string PgLayout::castOf(const KeyComponent& c) const {
  return isNumber(desc().fields[c.field].type) ? "::int8" : "::bytea";
}

std::string PgLayout::orderPlaceholders(int order, int first) const {
  std::string s;
  int n = first;
  if (order >= 0)
    for (const KeyComponent& c : desc().keys[order].components)
      s += (s.empty() ? "$" : ", $") + std::to_string(n++) + castOf(c);
  // One placeholder per order column, in the same order as orderColumns, so bindOrder must add
  // exactly as many values.
  if (orderHasPos(order)) s += (s.empty() ? "$" : ", $") + std::to_string(n++) + "::int8";
  return "(" + s + ")";
}

std::string PgLayout::keyEquality(int key, int first) const {
  std::string s;
  int n = first;
  for (const KeyComponent& c : desc().keys[key].components)
    s += (s.empty() ? "" : " AND ") + componentColumn(c) + " = $" + std::to_string(n++) + castOf(c);
  return s;
}

int PgLayout::keyParams(int key) const {
  return static_cast<int>(desc().keys[key].components.size());
}

void PgLayout::bindRecord(Params& p, const void* rec, const std::string* memo) const {
  const char* base = static_cast<const char*>(rec);
  for (const auto& c : base_.columns()) {
    if (isNumber(c.type))
      p.addInt(base_.numberAt(rec, c.type, c.offset));
    else
      p.addBytes(base + c.offset, trimmedLength(base + c.offset, c.width));
  }
  for (uint16_t f : base_.negatedFields()) {
    const FieldDesc& fd = desc().fields[f];
    // The negated copy stores -value, so an ascending index on it sorts the field descending.
    p.addInt(-base_.numberAt(rec, fd.type, fd.offset));
  }
  for (uint16_t f : base_.foldedFields()) {
    const FieldDesc& fd = desc().fields[f];
    addFolded(p, base + fd.offset, fd.width);
  }
  // The memo is bound only when the caller passes one, and it is cut to the layout's maximum size;
  // insertValues must be built with the same withMemo.
  if (memo && hasMemo()) {
    const std::size_t n = std::min<std::size_t>(memo->size(), desc().memo->maxBytes);
    p.addBytes(memo->data(), n);
  }
}

void PgLayout::addKeyValue(Params& p, const KeyComponent& c, const void* rec) const {
  const FieldDesc& fd = desc().fields[c.field];
  const char* base = static_cast<const char*>(rec);
  // String components are always matched in folded form, whereas number components are negated
  // when descending, which is the value bindRecord stores in the negated copy.
  if (!isNumber(fd.type))
    addFolded(p, base + fd.offset, fd.width);
  else
    p.addInt((c.descending ? -1 : 1) * base_.numberAt(rec, fd.type, fd.offset));
}

void PgLayout::bindKey(Params& p, int key, const void* rec) const {
  for (const KeyComponent& c : desc().keys[key].components) addKeyValue(p, c, rec);
}

void PgLayout::bindOrder(Params& p, int order, const void* rec, int64_t pos) const {
  if (order >= 0) bindKey(p, order, rec);
  if (orderHasPos(order)) p.addInt(pos);
}

void PgLayout::readRecord(const Result& r, int row, void* rec) const {
  char* base = static_cast<char*>(rec);
  const auto& cols = base_.columns();
  for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
    const auto& c = cols[i];
    char* p = base + c.offset;
    switch (c.type) {
      case FieldType::Byte:
        *p = static_cast<char>(r.integer(row, i));
        break;
      case FieldType::String: {
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(r.length(row, i)), c.width);
        if (n) std::memcpy(p, r.bytes(row, i), n);
        // The rest of the field is padded with blanks, which restores the trailing blanks removed
        // on write; a longer value is cut to the width.
        std::memset(p + n, ' ', c.width - n);
        break;
      }
      case FieldType::ULong: {
        // ULong and the other number types are written as 4 bytes in native byte order, keeping
        // the low 32 bits of the stored value.
        const auto v = static_cast<uint32_t>(r.integer(row, i));
        std::memcpy(p, &v, 4);
        break;
      }
      default: {
        const auto v = static_cast<int32_t>(r.integer(row, i));
        std::memcpy(p, &v, 4);
        break;
      }
    }
  }
}

void PgLayout::copyRow(std::string& out, const void* rec, const std::string* memo) const {
  const char* base = static_cast<const char*>(rec);
  // Each tuple starts with its int16 field count, which must match the COPY column list.
  putInt16(out, static_cast<int16_t>(recordParams(hasMemo())));
  for (const auto& c : base_.columns()) {
    if (isNumber(c.type))
      copyInt(out, base_.numberAt(rec, c.type, c.offset));
    else
      copyField(out, base + c.offset, trimmedLength(base + c.offset, c.width));
  }
  for (uint16_t f : base_.negatedFields()) {
    const FieldDesc& fd = desc().fields[f];
    copyInt(out, -base_.numberAt(rec, fd.type, fd.offset));
  }
  for (uint16_t f : base_.foldedFields()) {
    const FieldDesc& fd = desc().fields[f];
    const char* s = base + fd.offset;
    const std::size_t n = trimmedLength(s, fd.width);
    putInt32(out, static_cast<int32_t>(n));
    // The folding here matches addFolded, so rows copied in carry the same key bytes as rows
    // inserted one by one.
    for (std::size_t i = 0; i < n; ++i) out.push_back((s[i] >= 'a' && s[i] <= 'z') ? static_cast<char>(s[i] - 32) : s[i]);
  }
  if (hasMemo()) {
    // Unlike bindRecord, the memo field is always present when the layout has a memo, sent as an
    // empty bytea when memo is null, so the tuple's count always matches insertColumns(true).
    const std::size_t n = memo ? std::min<std::size_t>(memo->size(), desc().memo->maxBytes) : 0;
    copyField(out, memo ? memo->data() : "", n);
  }
}

}  // namespace vn::store::pg
