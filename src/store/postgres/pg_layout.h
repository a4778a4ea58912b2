#pragma once
// How a record layout (FileDesc) becomes a PostgreSQL table.
//
// A record file is the table <schema>.<table> (names in pg_names.h). It keeps
// the columns of the file engine (sqlite_layout.h): c<field>[_<element>] per
// field element, n<field> for the negated copy of a descending key number,
// u<field> for the ASCII upper-case copy of a string key component, m for the
// memo. Numbers are int8, strings and memos bytea (the record's bytes without
// trailing blanks, compared byte by byte). `pos` (bigserial, the primary key)
// is the record's position and grows with every insertion.
//
// Key i is the index <table>_k<i>: for a unique key its components (UNIQUE),
// for a dup key its components and pos, so that equal key values come back
// in insertion order and a cursor seeks with one row comparison. The schema's
// table vn_meta holds per record file its layout signature and whether its
// keys are up to date ("ok"/"stale", after append() dropped the indexes).

#include <cstdint>
#include <string>

#include "store/postgres/pg_connection.h"
#include "store/sqlite/sqlite_layout.h"

namespace vn::store::pg {

class PgLayout {
 public:
  PgLayout(const FileDesc& desc, std::string schema, std::string table);

  const FileDesc& desc() const { return base_.desc(); }
  /// The columns and signature shared with the file engine.
  const TableLayout& base() const { return base_; }
  const std::string& fault() const { return base_.fault(); }
  const std::string& signature() const { return base_.signature(); }
  bool hasMemo() const { return base_.hasMemo(); }
  int keyCount() const { return base_.keyCount(); }
  const std::string& schema() const { return schema_; }
  const std::string& table() const { return table_; }
  /// "schema.table"
  const std::string& qualified() const { return qualified_; }

  std::string createTableSql(bool unlogged) const;
  std::string createIndexSql(int key) const;
  std::string dropIndexSql(int key) const;

  /// "c0, c1_0, ..., pos" (+ ", m"): the select list readRecord() expects.
  std::string selectList(bool withMemo) const;
  /// The stored columns without pos, in bindRecord() order (+ ", m").
  std::string insertColumns(bool withMemo) const;
  /// "$first::int8, $2::bytea, ...": placeholders for bindRecord().
  std::string insertValues(int first, bool withMemo) const;
  /// "c0 = $first::int8, ...": assignments for bindRecord().
  std::string assignments(int first, bool withMemo) const;
  int recordParams(bool withMemo) const;

  /// The columns a cursor in `order` sorts by: the key's components, then pos
  /// for dup keys; just pos for physical order.
  std::string orderColumns(int order, bool descending) const;
  /// "(u4, n0, pos)" and "($first::bytea, ...)" for row comparisons.
  std::string orderTuple(int order) const;
  std::string orderPlaceholders(int order, int first) const;
  bool orderHasPos(int order) const;
  /// "u4 = $first::bytea AND n0 = ...": equality on every key component.
  std::string keyEquality(int key, int first) const;
  int keyParams(int key) const;

  void bindRecord(Params& p, const void* rec, const std::string* memo) const;
  void bindKey(Params& p, int key, const void* rec) const;
  /// The order tuple of `rec` at `pos`.
  void bindOrder(Params& p, int order, const void* rec, int64_t pos) const;
  /// Fills `rec` from a row selected with selectList().
  void readRecord(const Result& r, int row, void* rec) const;
  int posColumn() const { return static_cast<int>(base_.columns().size()); }
  int memoColumn() const { return posColumn() + 1; }
  /// One tuple of a binary COPY of insertColumns(true or false).
  void copyRow(std::string& out, const void* rec, const std::string* memo) const;

 private:
  std::string componentColumn(const KeyComponent& c) const { return base_.componentColumn(c); }
  std::string castOf(const KeyComponent& c) const;
  void addKeyValue(Params& p, const KeyComponent& c, const void* rec) const;

  TableLayout base_;
  std::string schema_, table_, qualified_;
};

}  // namespace vn::store::pg
