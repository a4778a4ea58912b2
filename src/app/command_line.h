#pragma once
// The options the desktop program answers without starting its windows:
// --help and --version print and end the program, with no display needed.

#include <optional>
#include <string>
#include <vector>

namespace vn::app {

/// What the program prints for `--help`.
std::string usageText();

/// When the arguments ask for help or the version, the text to print (on
/// standard output; the program then ends with status 0). Nothing otherwise:
/// the program starts as usual.
std::optional<std::string> informationRequest(const std::vector<std::string>& arguments);

}  // namespace vn::app
