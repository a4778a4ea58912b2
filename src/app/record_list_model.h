#pragma once
// A list model over one key of a record file, for the browse lists of the
// windows. The model never loads the file: it reads the rows that the view
// asks for through the engine's cursor, a page at a time, and keeps a few
// pages in a small cache. It remembers the position of the first record of
// every page it has read, so a page is reached by positioning on the nearest
// known page start at or before it and skipping forward from there.
//
// A range (a lower bound record for setByKey and a test for the upper end)
// or a row filter limits the list to the records that pass; for such lists
// the model walks the range once per refresh and keeps only the positions of
// its rows (8 bytes a row).
//
// A list may instead name its rows by identifier (setIdList): the rows are
// the records an identifier reader finds, in the order given. The browse
// windows use it for the sets they hold in memory (key word, topic and
// search result views).
//
// The list's row actions (insert, change, delete, close) are signalled by
// RecordListView; the window runs its form and then asks for a refresh of the
// current row or of the whole list.

#include <QAbstractTableModel>
#include <QStringList>
#include <functional>
#include <list>
#include <vector>

#include "store/engine/engine.h"

namespace vn::app {

class RecordListModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  /// Formats column `column` of the record `rec` for `role`.
  using Formatter = std::function<QVariant(const void* rec, int column, int role)>;
  /// True for the records a list keeps.
  using Test = std::function<bool(const void* rec)>;
  /// Reads the record with identifier `id` into `rec`; returns the engine
  /// error (0 on success).
  using IdReader = std::function<int(uint32_t id, void* rec)>;

  enum class Refresh { CurrentRow = 1, WholeList = 3 };

  explicit RecordListModel(QObject* parent = nullptr);

  /// Browses `file` (not owned; must outlive the model or be replaced) in the
  /// order of key `key` (or store::kPhysicalOrder).
  void setSource(store::RecordFile* file, int key, const QStringList& headers, Formatter formatter);
  /// Limits the list to the records from the first whose key is not less
  /// than that of `low` (a record buffer of the file) while `withinHigh`
  /// holds. An empty `low` removes the range.
  void setRange(std::vector<char> low, Test withinHigh);
  /// Keeps only the records for which `keep` holds (null: all).
  void setFilter(Test keep);
  /// Browses key `key` limited as setRange does, with one refresh; leaves
  /// a list of identifiers.
  void setKeyRange(int key, std::vector<char> low, Test withinHigh);
  /// Lists the records of `ids`, in that order, each read by `read`
  /// (removes key range and filter). A record that cannot be read leaves
  /// its row empty.
  void setIdList(std::vector<uint32_t> ids, IdReader read);
  bool isIdList() const { return reader_ != nullptr; }
  /// True when the list holds the positions of its rows (key range or filter).
  bool isRanged() const { return ranged(); }
  /// Ranged lists: the row of the record at `pos`, or -1.
  int rowOfPosition(store::Position pos) const;
  /// Rows per page read from the store.
  void setPageSize(int rows);

  /// Re-reads the row `row` (CurrentRow) or everything (WholeList).
  void refresh(Refresh what, int row = -1);

  /// Copies the record of `row` into `rec` (recordSize bytes). False when
  /// the row does not exist or cannot be read.
  bool recordAt(int row, void* rec);
  /// The store position of the record of `row`, or -1.
  store::Position positionOf(int row);
  /// The error of the last failed read (0 when none).
  int lastError() const { return lastError_; }

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

 signals:
  /// The list's contents changed; `hasRows` tells whether change and delete
  /// make sense.
  void contentsChanged(bool hasRows);

 private:
  struct Page {
    int number = -1;
    int rows = 0;
    std::vector<char> records;  // rows * recordSize bytes
    std::vector<store::Position> positions;
  };
  bool ranged() const { return !reader_ && (!low_.empty() || keep_ != nullptr); }
  const Page* page(int number);
  bool readPage(Page& p);
  bool positionAtStart();
  void recount();
  void clearCache() { cache_.clear(); }

  store::RecordFile* file_ = nullptr;
  int key_ = store::kPhysicalOrder;
  QStringList headers_;
  Formatter formatter_;
  std::vector<char> low_;
  Test withinHigh_;
  Test keep_;
  std::vector<uint32_t> ids_;  // identifier lists: the rows
  IdReader reader_;
  int pageSize_ = 64;
  int rows_ = 0;
  std::vector<store::Position> rangeRows_;  // ranged lists: the rows' positions
  std::vector<store::Position> anchors_;    // first record of each page read, -1 unknown
  std::list<Page> cache_;                   // most recently used first
  static constexpr std::size_t kCachedPages = 16;
  std::vector<char> scratch_;
  int lastError_ = 0;
};

}  // namespace vn::app
