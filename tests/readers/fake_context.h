#pragma once
// Fakes of the reader context pieces the decoders use.

#include <cstdint>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "readers/reader_context.h"

namespace vn::readers::testing {

/// A target list that knows a fixed set of upper-case names.
class FakeTargets : public TargetLookup {
 public:
  std::set<std::string> names;
  bool hasTarget(std::string_view upperName) const override {
    return names.count(std::string(upperName)) > 0;
  }
};

/// Counter starting at 250,000, like the generator.
class FakeCounter : public IdentifierCounter {
 public:
  uint32_t next = 250'000;
  uint32_t takeNext() override { return next++; }
};

/// Records the TempID rows written.
class FakeTempIds : public TempIdWriter {
 public:
  std::vector<std::pair<std::string, uint32_t>> rows;
  bool writeTempId(std::string_view idString, uint32_t msgNumber) override {
    rows.emplace_back(std::string(idString), msgNumber);
    return true;
  }
  std::string idOf(uint32_t n) const {
    for (const auto& [s, m] : rows)
      if (m == n) return s;
    return {};
  }
};

/// An owner with a main address, one alternative address and a name.
inline OwnerIdentity TestOwner() {
  OwnerIdentity o;
  o.mainAddress = "owner@example.com";
  o.altAddresses[0] = "76543,210";
  o.altAddresses[1] = "old.owner@example.net";
  o.name = "Olga Owner";
  o.personId = 250'100;
  return o;
}

}  // namespace vn::readers::testing
