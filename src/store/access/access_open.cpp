// opClose: opening, closing, emptying, packing and removing record files by
// number, with the repairs of the open algorithm and its halts.

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <system_error>

#include "store/access/access.h"
#include "store/access/database.h"

namespace vn::store {

namespace fs = std::filesystem;

namespace {

constexpr const char* kTerminate = "Varnolt will terminate.";

// The directory part of a full file name (up to its last slash).
std::string directoryOf(const std::string& name) {
  const auto slash = name.find_last_of('/');
  return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

// The size of record file `name` as the engine reports it (0 when missing).
uint64_t sizeOnDisk(Archive& a, const std::string& name) {
  uint64_t bytes = 0;
  a.engine().size(name, &bytes);
  return bytes;
}

// Word-index files of a database whose index lies apart from its data: the
// index directory is created before the first open.
void makeWordIndexDirectory(Archive& a, int number, const std::string& dirName) {
  if (number != 28 && number != 29 && number != 33) return;
  if (a.masIdxPath.empty() || a.masIdxPath == a.fileDir || dirName.empty()) return;
  std::error_code ec;
  fs::create_directories(a.masIdxPath + "/" + dirName, ec);
}

/// What an open is for; decides the halt of a refused exclusive access and
/// whether an outdated layout is only remembered.
enum class Purpose { Use, Empty, Pack, Test };

// Opens the file of `desc` called `name` (in database directory `dirName`)
// with the repairs of the open algorithm. Returns the open file, or nullptr
// when a test open met an outdated layout. Every failure that cannot be
// repaired halts.
std::unique_ptr<RecordFile> openWithRepairs(Archive& a, const FileDesc& desc, const std::string& name,
                                            const std::string& dirName, Access access, Sharing sharing,
                                            Purpose purpose) {
  const int number = desc.number;
  a.fileName = name;
  UserChannel& ch = a.channel();
  if (name.empty()) {
    ch.halt("Invalid File Name Error",
            "The file " + name +
                " cannot be opened.\r\nThe filename is not a valid DOS file name or "
                "the path does not exist \r\n" +
                kTerminate);
  }
  makeWordIndexDirectory(a, number, dirName);

  // Every repair changes the file on disk; a repair that does not help is
  // not tried again, so the loop ends.
  bool created = false, rebuilt = false, replaced = false;
  for (;;) {
    int code = 0;
    std::string text;
    std::unique_ptr<RecordFile> f = a.engine().open(desc, name, access, sharing, &code, &text);
    if (code == err::kNone || (code == err::kAlreadyOpen && f)) return f;

    if ((purpose == Purpose::Empty || purpose == Purpose::Pack) &&
        (code == err::kAccessDenied || code == err::kRecordHeld || code == err::kAlreadyOpen)) {
      const bool empty = purpose == Purpose::Empty;
      ch.halt(empty ? "File Empty Error" : "File Pack Error",
              "The file " + name + (empty ? " cannot be emptied.\r\n" : " cannot be packed.\r\n") +
                  "Exclusive access not granted - error no " + std::to_string(code) + "\r\n" +
                  "Varnolt will terminate.");
    }

    switch (code) {
      case err::kFileNotFound: {
        std::string createText;
        const int createRc = created ? err::kNone : a.engine().create(desc, name, &createText);
        if (createRc == err::kDiskFull)
          ch.halt("File Create Error",
                  "The file " + name + " cannot be created: the disk holding " + directoryOf(name) +
                      " is full.\r\nNothing saved before is lost. Varnolt will terminate.",
                  "Free some space on the disk, then start the job again.");
        if (created || createRc != err::kNone) {
          ch.halt("File Open Error", "The file " + name + " is missing!\r\n" +
                                         "This file cannot be created by the program\r\n" +
                                         "and Varnolt will terminate.");
        }
        created = true;
        continue;
      }
      case err::kPathNotFound:
        ch.halt("Path Not Found",
                "The path " + directoryOf(name) + " does not exist.\r\nVarnolt will terminate.",
                "Check your directory setup in Preferences and run File/Rebuild.");
      case err::kAccessDenied:
        // A file this user may read but not write (a read-only archive, a
        // copy on read-only media) is opened for reading; writes to it fail
        // and are reported where they happen.
        if (access == Access::ReadWrite && purpose == Purpose::Use && ::access(name.c_str(), R_OK) == 0 &&
            ::access(name.c_str(), W_OK) != 0) {
          access = Access::ReadOnly;
          continue;
        }
        ch.halt(" File Open Error - Access denied",
                "The file " + name + " cannot be opened!\r\nVarnolt will terminate.",
                "Check that you may read and write this file and its folder, and that no other program "
                "holds it.");
      case err::kInvalidFileName:
        ch.halt("Invalid File Name Error",
                "The file " + name +
                    " cannot be opened.\r\nThe filename is not a valid DOS file name "
                    "\r\nVarnolt will terminate.");
      case err::kKeysNeedRebuild: {
        ch.message("File Open Error - Bad keys", "The file " + name +
                                                     " cannot be opened\r\ndue to corrupted indices.\r\n"
                                                     "Automatic rebuild will take place.");
        // The engine hands the file out with code 46 so that its keys can be
        // rebuilt; without it there is nothing to rebuild.
        const int rc = (!rebuilt && f) ? f->buildKeys() : err::kKeysNeedRebuild;
        if (rc != err::kNone && rc != err::kDuplicateKey) {
          ch.halt("File Rebuild Error",
                  "The file " + name + " cannot be rebuilt.\r\n" + "Varnolt will terminate.");
        }
        rebuilt = true;
        f.reset();
        continue;
      }
      case err::kLayoutDiffers: {
        if (purpose == Purpose::Test) {
          a.outdatedLayout = true;
          return nullptr;
        }
        // An empty file (a creation cut short by a crash or a full disk, or
        // another tool touching the name) holds no record: replace it always.
        const uint64_t size = sizeOnDisk(a, name);
        if (!replaced && (size == 0 || size < outdatedFileLimit(number)) &&
            a.engine().remove(name) == err::kNone) {
          replaced = true;
          continue;
        }
        ch.halt(" File Open Error - Invalid record declaration",
                "The file " + name + " cannot be opened\r\nas the file definition is incorrect.\r\n" +
                    "Varnolt will terminate.");
      }
      default:
        ch.halt("File Open Error", "The file " + name + " cannot be opened.\r\nError no " +
                                       std::to_string(code) + "\r\n" + text + "\r\n" +
                                       "Varnolt will terminate.");
    }
  }
}

void closeSlot(Archive::Slot& s) {
  s.shared.reset();
  s.openCount = 0;
}

void openCounted(Archive& a, int number, Sharing sharing) {
  Archive::Slot& s = a.slot(number);
  if (!s.shared || s.openCount <= 0) {
    s.shared = shareFile(a, *s.desc, a.fullName(number), a.dirName, sharing);
    s.openCount = 0;
  }
  ++s.openCount;
}

void emptyOrPack(Archive& a, int number, bool empty) {
  Archive::Slot& s = a.slot(number);
  closeSlot(s);
  const std::string name = a.fullName(number);
  // A table of this process still on the file: empty or pack it there (the
  // engine refuses when another process shares it).
  std::shared_ptr<SharedFile> held = a.openFileNamed(name);
  std::unique_ptr<RecordFile> own;
  RecordFile* f = held ? held->file.get() : nullptr;
  if (!f) {
    own = openWithRepairs(a, *s.desc, name, a.dirName, Access::ReadWrite, Sharing::Exclusive,
                          empty ? Purpose::Empty : Purpose::Pack);
    f = own.get();
  } else {
    held->placeOwner = held->readOwner = 0;
  }
  const int rc = empty ? f->empty() : f->pack();
  if (rc != err::kNone) {
    a.channel().halt(empty ? "File Empty Error" : "File Pack Error",
                     "The file " + name + (empty ? " cannot be emptied.\r\n" : " cannot be packed.\r\n") +
                         "Exclusive access not granted - error no " + std::to_string(rc) + "\r\n" +
                         "Varnolt will terminate.");
  }
}

void removeFile(Archive& a, int number) {
  Archive::Slot& s = a.slot(number);
  closeSlot(s);
  const std::string name = a.fullName(number);
  a.fileName = name;
  if (name.empty()) return;
  a.engine().remove(name);
}

}  // namespace

std::shared_ptr<SharedFile> shareFile(Archive& a, const FileDesc& desc, const std::string& name,
                                      const std::string& dirName, Sharing sharing) {
  if (!name.empty())
    if (std::shared_ptr<SharedFile> s = a.openFileNamed(name)) return s;
  // Files 11 and 12 are other programs' files: read, never written.
  const Access access = (desc.number == 11 || desc.number == 12) ? Access::ReadOnly : Access::ReadWrite;
  auto s = std::make_shared<SharedFile>();
  s->file = openWithRepairs(a, desc, name, dirName, access, sharing, Purpose::Use);
  s->name = name;
  s->archive = &a;
  a.openFiles_[name] = s;
  return s;
}

uint64_t outdatedFileLimit(int number) {
  switch (number) {
    case 1:
    case 34:
      return 1030;
    case 32:
      return std::numeric_limits<uint64_t>::max();
    case 9:
    case 18:
    case 27:
    case 35:
      return 770;
    case 22:
    case 26:
      return 1290;
    case 33:
      return 140;
    default:
      return 0;
  }
}

void opClose(Archive& a, int mode, std::initializer_list<int> files) {
  if (mode >= 8 || mode < 0) return;
  for (int number : files) {
    Archive::Slot& s = a.slot(number);  // halts when the number names no file
    switch (mode) {
      case open_mode::kRelease:
        if (--s.openCount <= 0) closeSlot(s);
        break;
      case open_mode::kForceClose:
        closeSlot(s);
        break;
      case open_mode::kShared:
        openCounted(a, number, Sharing::Shared);
        break;
      case open_mode::kExclusive:
        openCounted(a, number, Sharing::Exclusive);
        break;
      case open_mode::kEmpty:
        emptyOrPack(a, number, true);
        break;
      case open_mode::kPack:
        emptyOrPack(a, number, false);
        break;
      case open_mode::kRemove:
        removeFile(a, number);
        break;
      case open_mode::kTestOpen:
        closeSlot(s);
        openWithRepairs(a, *s.desc, a.fullName(number), a.dirName, Access::ReadWrite, Sharing::Exclusive,
                        Purpose::Test);
        break;
    }
  }
}

}  // namespace vn::store
