// StartStop: a stopwatch over date and time serials.

#include "store/access/access.h"
#include "base/date_serial.h"

namespace vn::store {

void StopWatch::start(int slot, int32_t date, int32_t time) {
  // Slots run from 1 to kSlots and index marks_ directly; other numbers are ignored.
  if (slot < 1 || slot > kSlots) return;
  marks_[slot] = {date, time};
}

int64_t StopWatch::elapsed(int slot, int32_t date, int32_t time) const {
  // A zero date marks a slot never started or cleared since.
  if (slot < 1 || slot > kSlots || marks_[slot].date == 0) return 0;
  // Both time serials carry the same +1, which cancels out.
  const int64_t hundredths = (static_cast<int64_t>(date) - marks_[slot].date) * kHundredthsPerDay +
                             (static_cast<int64_t>(time) - marks_[slot].time);
  // The result is truncated to whole seconds. Past midnight, a start at kHundredthsPerDay-100 and
  // a stop at 100 the next day give kHundredthsPerDay + 200 - kHundredthsPerDay = 200 hundredths,
  // which is 2 seconds.
  return hundredths / 100;
}

void StopWatch::clear() {
  for (Mark& m : marks_) m = {};
}

// Operation 0 clears every slot, 1 starts `slot` now and 2 returns its elapsed seconds. Any other
// operation returns 0.
int64_t startStop(StopWatch& watch, int operation, int slot) {
  switch (operation) {
    case 0:
      watch.clear();
      return 0;
    case 1:
      watch.start(slot, todaySerial(), nowTimeSerial());
      return 0;
    case 2:
      return watch.elapsed(slot, todaySerial(), nowTimeSerial());
    default:
      return 0;
  }
}

}  // namespace vn::store
