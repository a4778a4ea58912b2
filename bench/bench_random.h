#pragma once
// The fixed pseudo-random sequence the benchmarks build their inputs from,
// so that every run reads the same data.

#include <cstdint>

namespace vn::bench {

// splitmix64: a fixed sequence for a fixed start value.
class Random {
 public:
  explicit Random(uint64_t state) : s_(state) {}
  uint64_t next() {
    uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  uint32_t below(uint32_t n) { return static_cast<uint32_t>(next() % n); }
  bool chance(uint32_t percent) { return below(100) < percent; }

 private:
  uint64_t s_;
};

}  // namespace vn::bench
