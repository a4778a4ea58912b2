#pragma once
// The names the browse lists show beside a message header: persons, thread
// headings and section names, read by identifier and kept in a small cache
// so that scrolling reads each of them once.

#include <QString>
#include <cstdint>
#include <unordered_map>

#include "store/engine/engine.h"

namespace vn::app {

/// What a person is shown as: "First Last", or the address when the name
/// is blank; with `withAddress` "First Last <address>". Cut to `width`
/// characters.
QString personText(store::RecordFile* persons, uint32_t id, bool withAddress, int width);

/// A cache of texts by identifier; forgets everything when it grows past
/// its limit, so a long scroll never holds more than that.
class NameCache {
 public:
  template <class Read>
  const QString& get(uint32_t id, Read read) {
    auto it = names_.find(id);
    if (it != names_.end()) return it->second;
    if (names_.size() >= kLimit) names_.clear();
    return names_.emplace(id, read(id)).first->second;
  }
  void clear() { names_.clear(); }

 private:
  static constexpr std::size_t kLimit = 4096;
  std::unordered_map<uint32_t, QString> names_;
};

}  // namespace vn::app
