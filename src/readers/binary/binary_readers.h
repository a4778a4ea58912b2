#pragma once
// The readers of binary mail stores by import format name.

#include <array>
#include <memory>
#include <string_view>

#include "readers/reader_step.h"

namespace vn::readers::binary {

/// The formats these readers read.
inline constexpr std::array<std::string_view, 6> kBinaryFormats{
    "Outlook Express 5 Mail", "Outlook Express 5 News", "Pegasus", "TheBat", "AOL", "CompuServe 2000"};

/// A new reader for the format (its name without trailing blanks), or null
/// when the format is not one of kBinaryFormats.
std::unique_ptr<ReaderStep> MakeBinaryReader(std::string_view formatName);

}  // namespace vn::readers::binary
