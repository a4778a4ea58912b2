#include "import/move_rules.h"

#include <array>

#include "base/text_util.h"

namespace vn::import {

bool textMatch(std::string_view a, std::string_view b) {
  a = readers::TrimRight(a);
  b = readers::TrimRight(b);
  if (a.size() > b.size()) std::swap(a, b);
  return b.size() - a.size() < 20 && b.substr(0, a.size()) == a;
}

int32_t cutToMinute(int32_t time) {
  if (time % 6000 == 0) return time;
  return 6000 * (time / 6000) + 1;
}

std::string personString(std::string_view name, std::string_view address) {
  std::string s = readers::UpperAscii(std::string(readers::TrimRight(name)) + " " + std::string(address));
  if (s.size() > kPersonStringWidth) s.resize(kPersonStringWidth);
  return s;
}

uint32_t quantumForLevel(int level) {
  static constexpr std::array<uint32_t, 7> kQuantum{8, 16, 30, 50, 70, 85, 100};
  if (level < 1 || level > 7) level = 4;
  return kQuantum[std::size_t(level - 1)];
}

}  // namespace vn::import
