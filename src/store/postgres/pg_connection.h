#pragma once
// One libpq connection of the PostgreSQL engine, with the statement cache
// and the binary parameter and result encoding every statement uses.
//
// Statements are prepared once per connection (keyed by their text) and run
// with binary parameters and results: numbers travel as 8-byte big-endian
// int8, strings and memos as raw bytea, so that record bytes of any charset
// reach the server unchanged and compare byte by byte, as in the file
// engine. Every failure is turned into an engine error code by SQLSTATE.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct pg_conn;
struct pg_result;

namespace vn::store::pg {

/// Parameters of one statement, encoded for binary transfer. Reused between
/// calls: clear() keeps the storage.
class Params {
 public:
  void clear() {
    data_.clear();
    offsets_.clear();
    lengths_.clear();
  }
  void addInt(int64_t v);
  void addInt4(int32_t v);
  void addBytes(const char* p, std::size_t n);
  void addText(std::string_view s) { addBytes(s.data(), s.size()); }
  int count() const { return static_cast<int>(offsets_.size()); }

  /// Pointers into the storage, valid until the next add or clear.
  const char* const* values();
  const int* lengths() const { return lengths_.data(); }
  const int* formats();

 private:
  std::string data_;
  std::vector<std::size_t> offsets_;
  std::vector<int> lengths_;
  std::vector<const char*> pointers_;
  std::vector<int> formats_;
};

/// A result; frees itself.
class Result {
 public:
  Result() = default;
  explicit Result(pg_result* r) : r_(r) {}
  Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
  Result& operator=(Result&& o) noexcept;
  ~Result();

  int rows() const;
  bool isNull(int row, int col) const;
  const char* bytes(int row, int col) const;
  int length(int row, int col) const;
  /// An int8 (or int4, bool) column of a binary result.
  int64_t integer(int row, int col) const;
  /// Rows a command changed (UPDATE, DELETE, INSERT).
  uint64_t affected() const;

 private:
  pg_result* r_ = nullptr;
};

class Connection {
 public:
  /// Connects; on failure returns null and sets *text to libpq's message.
  static std::unique_ptr<Connection> open(const std::string& uri, std::string* text);
  ~Connection();

  /// Runs a prepared statement (prepared on first use) with binary
  /// parameters and results. Returns 0 or an engine error code; *out gets the
  /// result of a successful call.
  int run(const std::string& sql, Params& params, Result* out = nullptr);
  /// Runs one or more statements as text, without parameters.
  int exec(const std::string& sql, Result* out = nullptr);
  /// COPY ... FROM STDIN with the given binary COPY payload.
  int copyIn(const std::string& sql, const std::string& payload);

  const std::string& errorText() const { return errorText_; }
  /// The SQLSTATE of the last failure ("" after success).
  const std::string& sqlState() const { return sqlState_; }
  bool inTransactionBlock() const;
  /// True when the connection to the server is gone.
  bool broken() const;

 private:
  explicit Connection(pg_conn* c) : conn_(c) {}
  int check(pg_result* r, Result* out);

  pg_conn* conn_;
  std::unordered_map<std::string, std::string> prepared_;  // statement text -> name
  std::string errorText_;
  std::string sqlState_;
};

/// The engine error code for a SQLSTATE.
int codeForState(std::string_view state);

/// Big-endian helpers of the binary formats.
void putInt16(std::string& out, int16_t v);
void putInt32(std::string& out, int32_t v);
void putInt64(std::string& out, int64_t v);

}  // namespace vn::store::pg
