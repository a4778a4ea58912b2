#pragma once
// The one file-name wildcard matcher: import file masks, the directory
// dialogs' file filter and the access layer's file searches, size sums and
// removals all use it, so a mask selects the same files everywhere.
//
// Masks follow the Windows conventions the import definitions store:
//   * "*" any run of characters (also none), "?" exactly one character;
//     every other character, "[" and "\" included, stands for itself;
//   * letters compare ignoring ASCII case ("*.MBX" matches "inbox.mbx"),
//     because files written on Windows keep whatever case they had;
//   * "*.*" matches every name, with or without an extension (only this mask
//     itself: "A*.*" still needs a "." in the name);
//   * a mask ending in "*." matches only names without an extension (no
//     "." before the last character); a single trailing "." of the name is
//     ignored, so "trailing." counts as having none;
//   * blanks around a mask are ignored (stored masks are blank-padded) and
//     an empty mask matches nothing.
// A mask string may hold several masks separated by ";": the name matches
// when any of them does.

#include <string_view>

namespace vn::store {

/// True when the file name `name` (without directory) matches `masks`, one
/// mask or several separated by ";".
bool wildcardMatch(std::string_view masks, std::string_view name);

}  // namespace vn::store
