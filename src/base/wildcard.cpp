#include "base/wildcard.h"

namespace vn::store {

namespace {

char lowerAscii(char c) {
  return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

std::string_view trimBlanks(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "*" and "?" against the whole name, iteratively with backtracking to the
// last "*": linear memory, and no recursion a long mask could exhaust.
bool globMatch(std::string_view m, std::string_view n) {
  std::size_t mi = 0, ni = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (ni < n.size()) {
    if (mi < m.size() && m[mi] == '*') {
      star = mi++;
      resume = ni;
    } else if (mi < m.size() && (m[mi] == '?' || lowerAscii(m[mi]) == lowerAscii(n[ni]))) {
      ++mi;
      ++ni;
    } else if (star != std::string_view::npos) {
      mi = star + 1;
      ni = ++resume;
    } else {
      return false;
    }
  }
  while (mi < m.size() && m[mi] == '*') ++mi;
  return mi == m.size();
}

bool matchOne(std::string_view mask, std::string_view name) {
  if (mask.empty()) return false;
  if (mask == "*.*") return true;
  if (mask.size() >= 2 && mask.substr(mask.size() - 2) == "*.") {
    // Names without an extension only: a "." before the last character excludes.
    const std::size_t dot = name.find('.');
    if (dot != std::string_view::npos && dot + 1 < name.size()) return false;
    if (!name.empty() && name.back() == '.') name.remove_suffix(1);
    mask.remove_suffix(1);
  }
  return globMatch(mask, name);
}

}  // namespace

bool wildcardMatch(std::string_view masks, std::string_view name) {
  for (;;) {
    const std::size_t end = masks.find(';');
    if (matchOne(trimBlanks(masks.substr(0, end)), name)) return true;
    if (end == std::string_view::npos) return false;
    masks.remove_prefix(end + 1);
  }
}

}  // namespace vn::store
