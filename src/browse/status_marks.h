#pragma once
// The status marks the browse windows set: Normal, Keep or Delete (the
// mark:: codes of store/records.h) in the DUMMY field of one message, mail,
// thread, section, person or of the current database's catalogue entry.
// The purge run acts on them.
//
// Each function changes exactly one field of one record: it reads the
// record by its identifier, holds it (holdRec), sets the field and writes
// it with uppDat in mode 7, so that a failure (record gone, held by another
// user, write refused) is shown by the record-access layer. A failed change
// writes nothing. The files must be open (opClose) in the current database.

#include <cstdint>

#include "store/access/archive.h"

namespace vn::browse {

/// What a status choice marks.
enum class StatusTarget : uint8_t { Message, Mail, Thread, Section, Person, Database };

/// Sets the status of the record of `target` with identifier `id`
/// (message number, mail identifier, thread number, section identifier,
/// person identifier; for Database the current database, `id` ignored) to
/// `mark`. A Database change is mirrored in Archive::forumCheck. True when
/// the record was written.
bool setStatus(store::Archive& a, StatusTarget target, uint32_t id, uint8_t mark);

/// Reads the status of the current database from its catalogue entry into
/// Archive::forumCheck (the catalogue is opened and released here) and
/// returns it; 0 when the entry cannot be read.
uint8_t loadDatabaseStatus(store::Archive& a);

}  // namespace vn::browse
