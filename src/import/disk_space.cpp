/*
 * Measures free space with statvfs and decides whether a process should start. freeBytes climbs
 * from the path to the nearest directory statvfs accepts; checkSpace hands that figure to
 * checkSpaceWith, which asks the user only when the need exceeds it.
 */
#include "import/disk_space.h"

#include <sys/statvfs.h>

#include "base/text_util.h"
#include "base/user_channel.h"

namespace vn::import {

std::optional<uint64_t> freeBytes(const std::string& path) {
  std::string p = path.empty() ? std::string(".") : path;
  for (;;) {
    struct statvfs vfs {};
    // Blocks free to unprivileged users times the fragment size.
    if (::statvfs(p.c_str(), &vfs) == 0) return uint64_t(vfs.f_bavail) * uint64_t(vfs.f_frsize);
    // Example: for a missing "/data/new/out" it tries "/data/new", then "/data", then "/"; a
    // relative name without a slash, or a failing "/", gives no figure.
    const std::size_t slash = p.find_last_of('/');
    if (slash == std::string::npos) return std::nullopt;
    if (slash == 0) {
      if (p == "/") return std::nullopt;
      p = "/";
    } else {
      p.resize(slash);
    }
  }
}

std::string lowSpaceText(uint64_t free, const std::string& where, const std::string& tail, bool width13) {
  std::string number = readers::WithThousands(free);
  // A 5-character number gets 8 leading blanks; numbers of 13 or more characters stay as they are.
  if (width13 && number.size() < 13) number.insert(0, 13 - number.size(), ' ');
  return "You have only " + number + " bytes free on disk  " + where + " " + tail;
}

bool checkSpaceWith(uint64_t bytesNeeded, std::optional<uint64_t> free, const std::string& path,
                    UserChannel& user) {
  // True means stop: unknown free space, or a need not above it, starts without asking.
  if (!free || bytesNeeded <= *free) return false;
  if (user.unattended()) return true;
  const std::string text = lowSpaceText(
      *free, path,
      "This may be too little for this process. Running out of diskspace may corrupt the currently accessed "
      "data file(s).Press OK if you want to continue and Cancel if you want to abort this process!",
      true);
  // Only an OK answer continues; any other answer stops.
  return user.ask("Warning", text, {Button::Ok, Button::Cancel}, Button::Ok) != Button::Ok;
}

bool checkSpace(uint64_t bytesNeeded, const std::string& path, UserChannel& user) {
  return checkSpaceWith(bytesNeeded, freeBytes(path), path, user);
}

}  // namespace vn::import
