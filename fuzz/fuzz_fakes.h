#pragma once
// Fakes of the reader context for the fuzz targets of the decoders.

#include <cstdint>
#include <string_view>

#include "readers/reader_context.h"

namespace vn::readers::fuzzing {

class Targets : public TargetLookup {
 public:
  bool hasTarget(std::string_view upperName) const override { return upperName == "COMP.LANG.C"; }
};

class Counter : public IdentifierCounter {
 public:
  uint32_t takeNext() override { return next++; }
  uint32_t next = 250'000;
};

class TempIds : public TempIdWriter {
 public:
  bool writeTempId(std::string_view idString, uint32_t) override {
    if (idString.size() > 60) __builtin_trap();
    return true;
  }
};

inline OwnerIdentity Owner() {
  OwnerIdentity o;
  o.mainAddress = "owner@example.com";
  o.altAddresses[0] = "76543,210";
  o.name = "Olga Owner";
  return o;
}

/// Stops the run when an invariant does not hold.
inline void Check(bool ok) {
  if (!ok) __builtin_trap();
}

}  // namespace vn::readers::fuzzing
