#pragma once
// An engine that keeps its record files in memory, for tests and as a second
// backend behind the engine contract suite (tests/store/engine_contract_test.cpp).
//
// A "disk" maps full names to tables; the engines of one factory share it, so
// a second engine sees the files of the first (a second, independent cursor).
// A table holds its records by position (physical order, positions never
// reused) and one sorted index per key: entries ordered by the key's
// components (descending ones reversed, strings without trailing blanks and
// without regard to ASCII letter case), then by position, which gives
// insertion order among equal values. Deferred keys are kept up to date on
// every write like the others.
//
// Not modelled: holds and locks between processes (nothing else can reach
// the memory, so hold, release, lock and unlock succeed at once),
// encryption (the descriptor's password is ignored), buffered mode (writes
// are always immediate) and crashes. A transaction snapshots the tables of
// the files it names and puts them back on rollback.

#include <memory>

#include "store/engine/engine.h"

namespace vn::test {

/// A factory whose engines share one in-memory disk.
store::EngineFactory memoryEngineFactory();

}  // namespace vn::test
