#pragma once
// Which source files an import reads: splitting mask and file lists, matching
// masks against names, walking a directory tree and collecting the matching
// files with their sizes.
//
// Masks are the Windows-style wildcards the import definitions store
// ("*.MSG", "FCABINET.DAT", "*."), matched by store::wildcardMatch (see
// store/wildcard.h for the rules). Directory names keep their case on disk.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vn::import {

constexpr std::size_t kMaxMaskLength = 12;

/// Splits a mask list or chosen-file list at ";" (at "##" when `outlook`).
/// Trailing blanks of the list are removed first; a list shorter than two
/// characters is empty; blank entries are dropped. Masks (`cutMasks`) longer
/// than 12 characters are cut to 12.
std::vector<std::string> splitList(std::string_view list, bool outlook = false, bool cutMasks = false);

/// Joins entries with ";" (with "##" when `outlook`).
std::string joinList(const std::vector<std::string>& entries, bool outlook = false);

/// dir + "/" + name, without doubling the separator at a root directory.
std::string joinPath(std::string_view dir, std::string_view name);

/// A file to read, with its size for the progress bar.
struct SourceFile {
  std::string path;  // full path
  uint64_t size = 0;
};

/// The regular files of `dir` that match any of `masks`, each once, with their
/// sizes, sorted by name. A directory that cannot be read gives no files.
std::vector<SourceFile> collectDirectoryFiles(const std::string& dir, const std::vector<std::string>& masks);

/// The top directory and every directory below it, breadth first (each level
/// sorted by name). A directory reached twice through links is listed once.
std::vector<std::string> walkTree(const std::string& top);

/// Total size in bytes of the files of all `dirs` that match `masks`.
uint64_t treeSize(const std::vector<std::string>& dirs, const std::vector<std::string>& masks);

}  // namespace vn::import
