#pragma once
// Small text helpers of the import engine (ASCII letter case, trimming).

#include <string>
#include <string_view>

namespace vn::import {

/// Upper-cases ASCII letters; other bytes (Windows-1252 letters included) pass unchanged.
std::string upperAscii(std::string_view s);
bool equalsIgnoreCase(std::string_view a, std::string_view b);
/// s without trailing blanks.
std::string_view trimRight(std::string_view s);
/// s without leading and trailing blanks.
std::string_view trim(std::string_view s);
/// A byte count with thousands separators ("5,000,000").
std::string withThousands(unsigned long long n);

}  // namespace vn::import
