#include "app/record_list_model.h"

#include <algorithm>

namespace vn::app {

using store::err::kNone;
using store::err::kNotAvailable;

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordListModel::setSource(store::RecordFile* file, int key, const QStringList& headers,
                                Formatter formatter) {
  file_ = file;
  key_ = key;
  ids_.clear();
  reader_ = nullptr;
  headers_ = headers;
  formatter_ = std::move(formatter);
  scratch_.assign(file ? file->desc().recordSize : 0, 0);
  refresh(Refresh::WholeList);
}

void RecordListModel::setRange(std::vector<char> low, Test withinHigh) {
  ids_.clear();
  reader_ = nullptr;
  low_ = std::move(low);
  withinHigh_ = low_.empty() ? Test{} : std::move(withinHigh);
  refresh(Refresh::WholeList);
}

void RecordListModel::setFilter(Test keep) {
  ids_.clear();
  reader_ = nullptr;
  keep_ = std::move(keep);
  refresh(Refresh::WholeList);
}

void RecordListModel::setKeyRange(int key, std::vector<char> low, Test withinHigh) {
  key_ = key;
  ids_.clear();
  reader_ = nullptr;
  low_ = std::move(low);
  withinHigh_ = low_.empty() ? Test{} : std::move(withinHigh);
  refresh(Refresh::WholeList);
}

void RecordListModel::setIdList(std::vector<uint32_t> ids, IdReader read) {
  low_.clear();
  withinHigh_ = nullptr;
  keep_ = nullptr;
  ids_ = std::move(ids);
  reader_ = std::move(read);
  refresh(Refresh::WholeList);
}

int RecordListModel::rowOfPosition(store::Position pos) const {
  if (!ranged()) return -1;
  auto it = std::find(rangeRows_.begin(), rangeRows_.end(), pos);
  return it == rangeRows_.end() ? -1 : static_cast<int>(it - rangeRows_.begin());
}

void RecordListModel::setPageSize(int rows) {
  pageSize_ = std::max(1, rows);
  refresh(Refresh::WholeList);
}

bool RecordListModel::positionAtStart() {
  const int rc = low_.empty() ? file_->setStart(key_) : file_->setByKey(key_, low_.data());
  lastError_ = rc;
  return rc == kNone;
}

void RecordListModel::recount() {
  rows_ = 0;
  rangeRows_.clear();
  anchors_.clear();
  cache_.clear();
  lastError_ = 0;
  if (!file_) return;
  if (reader_) {
    rows_ = static_cast<int>(std::min<std::size_t>(ids_.size(), INT32_MAX));
  } else if (!ranged()) {
    rows_ = static_cast<int>(std::min<uint64_t>(file_->records(), INT32_MAX));
  } else if (positionAtStart()) {
    while (file_->next(scratch_.data()) == kNone) {
      if (withinHigh_ && !withinHigh_(scratch_.data())) break;
      if (!keep_ || keep_(scratch_.data())) rangeRows_.push_back(file_->position());
    }
    rows_ = static_cast<int>(rangeRows_.size());
  }
  anchors_.assign(static_cast<std::size_t>((rows_ + pageSize_ - 1) / pageSize_), -1);
}

void RecordListModel::refresh(Refresh what, int row) {
  if (what == Refresh::CurrentRow && row >= 0 && row < rows_) {
    const int number = row / pageSize_;
    cache_.remove_if([number](const Page& p) { return p.number == number; });
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    return;
  }
  beginResetModel();
  recount();
  endResetModel();
  emit contentsChanged(rows_ > 0);
}

bool RecordListModel::readPage(Page& p) {
  const std::size_t size = file_->desc().recordSize;
  const int first = p.number * pageSize_;
  const int want = std::min(pageSize_, rows_ - first);
  p.records.resize(static_cast<std::size_t>(want) * size);
  p.positions.resize(static_cast<std::size_t>(want));
  p.rows = 0;
  if (reader_) {
    for (int i = 0; i < want; ++i) {
      char* rec = p.records.data() + i * size;
      if (reader_(ids_[static_cast<std::size_t>(first + i)], rec) == kNone) {
        p.positions[static_cast<std::size_t>(i)] = file_->position();
      } else {
        std::fill_n(rec, size, 0);  // removed since the list was made: an empty row
        p.positions[static_cast<std::size_t>(i)] = -1;
      }
      p.rows = i + 1;
    }
    return true;
  }
  if (ranged()) {
    for (int i = 0; i < want; ++i) {
      const store::Position pos = rangeRows_[static_cast<std::size_t>(first + i)];
      if ((lastError_ = file_->getByPosition(pos, p.records.data() + i * size)) != kNone) return false;
      p.positions[static_cast<std::size_t>(i)] = pos;
      p.rows = i + 1;
    }
    return true;
  }
  // Nearest page start known at or before this page.
  int from = p.number;
  while (from >= 0 && anchors_[static_cast<std::size_t>(from)] < 0) --from;
  int rc = from >= 0 ? file_->setByPosition(key_, anchors_[static_cast<std::size_t>(from)])
                     : (positionAtStart() ? kNone : lastError_);
  const int skip = (p.number - std::max(from, 0)) * pageSize_;
  if (rc == kNone && skip > 0) rc = file_->skip(skip);
  if ((lastError_ = rc) != kNone) return false;
  for (int i = 0; i < want; ++i) {
    rc = file_->next(p.records.data() + i * size);
    if (rc != kNone) {
      // Fewer records than counted: the file shrank meanwhile.
      lastError_ = rc == kNotAvailable ? 0 : rc;
      break;
    }
    p.positions[static_cast<std::size_t>(i)] = file_->position();
    p.rows = i + 1;
  }
  if (p.rows > 0) anchors_[static_cast<std::size_t>(p.number)] = p.positions[0];
  return p.rows > 0;
}

const RecordListModel::Page* RecordListModel::page(int number) {
  for (auto it = cache_.begin(); it != cache_.end(); ++it) {
    if (it->number == number) {
      cache_.splice(cache_.begin(), cache_, it);
      return &cache_.front();
    }
  }
  Page p;
  p.number = number;
  if (!file_ || !readPage(p)) return nullptr;
  cache_.push_front(std::move(p));
  if (cache_.size() > kCachedPages) cache_.pop_back();
  return &cache_.front();
}

bool RecordListModel::recordAt(int row, void* rec) {
  if (row < 0 || row >= rows_) return false;
  const Page* p = page(row / pageSize_);
  const int i = row % pageSize_;
  if (!p || i >= p->rows || (reader_ && p->positions[static_cast<std::size_t>(i)] < 0)) return false;
  const std::size_t size = file_->desc().recordSize;
  std::copy_n(p->records.data() + i * size, size, static_cast<char*>(rec));
  return true;
}

store::Position RecordListModel::positionOf(int row) {
  if (row < 0 || row >= rows_) return -1;
  const Page* p = page(row / pageSize_);
  const int i = row % pageSize_;
  return p && i < p->rows ? p->positions[static_cast<std::size_t>(i)] : -1;
}

int RecordListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : static_cast<int>(headers_.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || !formatter_ || index.row() >= rows_) return {};
  // Reading pages changes only the cache, not what the model shows.
  auto* self = const_cast<RecordListModel*>(this);
  const Page* p = self->page(index.row() / pageSize_);
  const int i = index.row() % pageSize_;
  if (!p || i >= p->rows || (reader_ && p->positions[static_cast<std::size_t>(i)] < 0)) return {};
  return formatter_(p->records.data() + i * file_->desc().recordSize, index.column(), role);
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < headers_.size())
    return headers_[section];
  return QAbstractTableModel::headerData(section, orientation, role);
}

}  // namespace vn::app
