#pragma once
// The persons, messages and topic links of one database on the record
// store, through its database handle, as the address export reads them.

#include <memory>

#include "export/address_export.h"
#include "store/access/database.h"

namespace vn::exporting {

/// The address source of `db` (Person, MsgNmbr or Mail, SIndex). Null for
/// an invalid handle.
std::unique_ptr<AddressSource> openAddressSource(store::Database db);

}  // namespace vn::exporting
