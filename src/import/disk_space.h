#pragma once
// Free-space checks before and during long processes. The free space is that
// of the file system holding a path (statvfs); messages name the path.

#include <cstdint>
#include <optional>
#include <string>

namespace vn {
class UserChannel;
}

namespace vn::import {

/// Free bytes for unprivileged users on the file system holding `path` (the
/// nearest existing directory above it when the path does not exist yet).
/// Empty when it cannot be determined.
std::optional<uint64_t> freeBytes(const std::string& path);

/// "You have only " + free bytes + " bytes free on disk  " + where + " " + tail.
/// `width13` right-aligns the number in 13 positions.
std::string lowSpaceText(uint64_t free, const std::string& where, const std::string& tail, bool width13);

/// CheckSpace: true when a process that will write about `bytesNeeded` bytes
/// below `path` must NOT start. When the need exceeds the free space the user
/// is asked (caption "Warning", OK continues, Cancel stops); unattended the
/// answer is "stop" at once. Free space equal to the need lets it start, and
/// so does a file system whose free space cannot be determined.
bool checkSpace(uint64_t bytesNeeded, const std::string& path, UserChannel& user);

/// The variant of checkSpace for a known free figure (the tested core).
bool checkSpaceWith(uint64_t bytesNeeded, std::optional<uint64_t> free, const std::string& path,
                    UserChannel& user);

}  // namespace vn::import
