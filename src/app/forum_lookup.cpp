/*
 * Finds, among the archive's Forum databases, the one whose name starts with a typed prefix and
 * comes first in case-insensitive name order.
 */
#include "app/forum_lookup.h"

#include <QString>
#include <vector>

#include "app/session.h"
#include "store/schema/records.h"

namespace vn::app {

bool forumLookup(store::Archive& a, const std::string& typed, store::DatabaseInfo* out) {
  const QString prefix = fromRecordText(typed).trimmed();
  // A prefix that is empty after trimming matches nothing, so the lookup fails instead of taking
  // any Forum.
  if (prefix.isEmpty()) return false;
  std::vector<store::DatabaseInfo> rows;
  if (!store::listDatabases(a, &rows)) return false;
  const store::DatabaseInfo* best = nullptr;
  for (const store::DatabaseInfo& db : rows) {
    if (db.type != DatabaseKind::Forum) continue;
    const QString name = fromRecordText(db.description);
    if (!name.startsWith(prefix, Qt::CaseInsensitive)) continue;
    // Keeps the case-insensitively smallest name. The strict "<" keeps the earlier row on a tie.
    // Example: "ne" matches "News" and "Network", and "Network" wins because 't' sorts before 'w'.
    if (!best || QString::compare(name, fromRecordText(best->description), Qt::CaseInsensitive) < 0)
      best = &db;
  }
  // The pointer refers into the local rows vector, so the entry is copied out before the vector
  // goes away.
  if (!best) return false;
  *out = *best;
  return true;
}

}  // namespace vn::app
