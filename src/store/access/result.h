#pragma once
// The one result type of the store and the layers above it.
//
// A Result is the engine's error code (store/engine.h, namespace err) of an
// operation, 0 for success, with named questions for the codes callers act
// on. It converts to true on success, so `if (!t.add(r)) ...` reads as it
// should; the texts shown to the user are made from the code by the record
// access layer, never by the caller. Functions that return only success or
// failure return a Result as well, so that a caller can pass the cause on.

#include <cstdint>

namespace vn::store {

namespace err {
/// Not an engine code: an interactive save found the record changed by
/// another user since it was read, and refused.
constexpr int kChangedMeanwhile = 100;
}  // namespace err

class [[nodiscard]] Result {
 public:
  /// Success.
  constexpr Result() = default;
  /// The result of an engine call that returned `code` (0 is success).
  constexpr explicit Result(int code) : code_(code) {}

  static constexpr Result success() { return Result(); }

  constexpr bool ok() const { return code_ == 0; }
  constexpr explicit operator bool() const { return ok(); }
  /// The engine's error code (0 on success).
  constexpr int code() const { return code_; }

  /// No such record: a read found none (35), or a cursor ran off the end of
  /// its order (33).
  constexpr bool notFound() const { return code_ == 35 || code_ == 33; }
  /// A unique key already holds the value (40); nothing was written.
  constexpr bool duplicate() const { return code_ == 40; }
  /// Another process holds the record or locks the file (43).
  constexpr bool held() const { return code_ == 43; }

  friend constexpr bool operator==(Result, Result) = default;

 private:
  int code_ = 0;
};

}  // namespace vn::store
