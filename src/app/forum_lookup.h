#pragma once
// ForumLup: finds the first catalogue entry, in name order, whose name
// starts with a typed text (letter case ignored).

#include <string>

#include "store/catalogue/catalogue.h"

namespace vn::app {

/// The first Forum database (FOR:AlphaKey order) whose name starts with
/// `typed`, letter case ignored. False when there is none or `typed` is blank.
bool forumLookup(store::Archive& a, const std::string& typed, store::DatabaseInfo* out);

}  // namespace vn::app
