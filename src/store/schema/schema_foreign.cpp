// Numbers of the files whose whole path the caller gives: files of other
// programs that the readers open with their own drivers, and files the
// exports write. Their layouts belong to those readers and writers; here they
// are only declared, so that a file number is known and its name is the
// caller's path. The record-store engine never opens them (FileDesc::foreign).

#include "store/schema/records.h"
#include "store/schema/schema_fields.h"

namespace vn::store::schema_detail {
namespace {

constexpr FileDesc foreignFile(int number, std::string_view label) {
  return FileDesc{.number = number,
                  .label = label,
                  .prefix = {},
                  .dir = DirClass::CallerPath,
                  .datContainer = false,
                  .fields = {},
                  .memo = nullptr,
                  .keys = {},
                  .password = {},
                  .recordSize = 0,
                  .foreign = true};
}

constexpr FileDesc kFiles[] = {
    foreignFile(file::kClientFile11, "ClientFile11"),  // client store files (cabinets, their indexes)
    foreignFile(file::kByteFile, "ByteFile"),          // any file read as 10,000-byte records
    foreignFile(file::kClientFile20, "ClientFile20"),
    foreignFile(file::kClientFile21, "ClientFile21"),
    foreignFile(file::kTocFile, "TocFile"),  // mailbox table of contents (message export)
    foreignFile(file::kClientFile40, "ClientFile40"),
    foreignFile(file::kExportDbf44, "ExportDbf44"),  // dBase III tables of the exports
    foreignFile(file::kExportDbf45, "ExportDbf45"),
    foreignFile(file::kExportDbf46, "ExportDbf46"),
    foreignFile(file::kExportDbf47, "ExportDbf47"),
    foreignFile(file::kLineFile, "LineFile"),  // any file read or written as text lines
};

}  // namespace

std::span<const FileDesc> foreignFiles() {
  return kFiles;
}

}  // namespace vn::store::schema_detail
