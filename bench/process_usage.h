#pragma once
// CPU time and peak memory of the benchmark process, for the figures the
// benchmarks print (CPU time stays fair when the machine is busy).

#include <sys/resource.h>

namespace vn::bench {

/// CPU seconds (user and system) the process has used so far.
inline double cpuSeconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) +
         static_cast<double>(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

/// Peak resident memory of the process in kilobytes.
inline long peakKilobytes() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

}  // namespace vn::bench
