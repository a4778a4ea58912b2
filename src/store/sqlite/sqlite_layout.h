#pragma once
// How a record layout (FileDesc) becomes an SQLite table.
//
// On-disk schema of one record file:
//   rec      one row per record; rowid is the record's position and grows with
//            every insertion (AUTOINCREMENT, so a position never names a later
//            record). One column per field element: c<field> for plain fields,
//            c<field>_<element> for arrays. Numbers are INTEGER, strings TEXT
//            stored without their trailing blanks, the memo a BLOB column m.
//            Hidden key columns: n<field> holds the negated value of a field
//            that is a descending key component (so that every key is an
//            all-ascending index), u<field> the ASCII upper-case copy of a
//            string key component (so that keys ignore letter case while the
//            index keeps the BINARY collation: SQLite uses row-value ranges
//            such as (u4, c3) > (?, ?) as index seeks only under BINARY).
//   k<i>     the index of key i: its component columns (n<field> or u<field>
//            where they exist); UNIQUE for unique keys. SQLite appends rowid,
//            which gives insertion order among equal values of a dup key.
//   vn_meta  name/value pairs: "layout" (the signature below) and "keys"
//            ("ok", or "stale" after append() dropped the indexes).
//
// String key components compare without regard to ASCII letter case.

#include <cstdint>
#include <string>
#include <vector>

#include "store/schema/schema.h"

struct sqlite3_stmt;

namespace vn::store {

class TableLayout {
 public:
  explicit TableLayout(const FileDesc& desc);

  const FileDesc& desc() const { return *desc_; }
  /// Empty when the descriptor can be stored; otherwise why not (error 75).
  const std::string& fault() const { return fault_; }
  /// Text identifying the layout and keys; a file written with another
  /// layout has another signature.
  const std::string& signature() const { return signature_; }
  bool hasMemo() const { return desc_->memo != nullptr; }
  int keyCount() const { return static_cast<int>(desc_->keys.size()); }

  /// Statements that make the tables of an empty file in `schema`.
  std::string createTablesSql(const std::string& schema) const;
  std::string createIndexSql(const std::string& schema, int key) const;
  std::string dropIndexSql(const std::string& schema, int key) const;

  /// "c0, c1_0, ..., rowid" (+ ", m" when withMemo): the select list that
  /// readRecord() expects.
  std::string selectList(bool withMemo) const;
  /// Columns of a key's order, rowid last: "u4, n0, rowid" (just "rowid"
  /// for physical order).
  std::string orderColumns(int key, bool descending) const;
  /// "c4 = ? AND n0 = ?": equality on every component of a key.
  std::string keyEquality(int key) const;
  /// "u4, n0": the columns of a key's components.
  std::string keyColumns(int key) const;
  /// "(u4, n0)": the key's components as a row value.
  std::string keyTuple(int key) const { return "(" + keyColumns(key) + ")"; }
  /// "(?, ?)" matching keyTuple.
  std::string keyPlaceholders(int key) const;
  std::string insertSql(const std::string& schema, bool withMemo) const;
  /// UPDATE ... WHERE rowid = ? (the rowid is the last parameter).
  std::string updateSql(const std::string& schema, bool withMemo) const;

  /// Binds the record's columns (and negated columns) from parameter `first`.
  /// Returns the next free parameter index.
  int bindRecord(sqlite3_stmt* st, int first, const void* rec) const;
  /// Binds the component values of `key` taken from `rec`, from `first`.
  int bindKey(sqlite3_stmt* st, int first, int key, const void* rec) const;
  /// Fills `rec` from the columns of a row selected with selectList().
  void readRecord(sqlite3_stmt* st, void* rec) const;
  /// Column index of rowid and memo in a selectList() row.
  int rowidColumn() const { return static_cast<int>(columns_.size()); }
  int memoColumn() const { return rowidColumn() + 1; }

  /// The stored columns, for another backend that keeps the same columns.
  struct Column {
    uint16_t field;
    FieldType type;
    uint16_t width;
    uint32_t offset;  // of this element in the record
    std::string name;
  };
  const std::vector<Column>& columns() const { return columns_; }
  const std::vector<uint16_t>& negatedFields() const { return negated_; }
  const std::vector<uint16_t>& foldedFields() const { return folded_; }
  /// The column a key component is stored in ("c3", "n0" or "u4").
  std::string componentColumn(const KeyComponent& c) const;
  int64_t numberAt(const void* rec, FieldType type, uint32_t offset) const;

 private:

  const FileDesc* desc_;
  std::vector<Column> columns_;
  std::vector<uint16_t> negated_;  // fields with a hidden negated column
  std::vector<uint16_t> folded_;   // fields with a hidden upper-case column
  std::string signature_;
  std::string fault_;
};

}  // namespace vn::store
