/*
 * Wraps a libpq connection for the Postgres engine. Params packs parameters into one buffer as
 * big-endian binary, run() prepares each distinct SQL text once and executes it with binary
 * results, and Result owns a result and decodes its columns. check() turns every result status
 * into an engine error code through codeForState, keeping the message and SQLSTATE for
 * errorText(). open() applies the session settings before handing out the connection.
 */
#include "store/postgres/pg_connection.h"

#include <libpq-fe.h>

#include <cstring>

#include "store/engine/engine.h"

namespace vn::store::pg {

namespace {

// How long an ordinary statement waits for another session's row or table
// lock before it fails (the file engine's busy timeout).
constexpr const char* kSessionSettings =
    "SET lock_timeout = '10s'; SET client_min_messages = warning; SET standard_conforming_strings = on";

int64_t readBigEndian(const char* p, int n) {
  uint64_t v = 0;
  for (int i = 0; i < n; ++i) v = (v << 8) | static_cast<unsigned char>(p[i]);
  // For example, n = 2 with bytes FF FE gives v = 0xFFFE; its top bit is set, so it is
  // sign-extended to -2. The n < 8 test avoids a shift by 64 bits, which is undefined.
  if (n < 8 && (v >> (n * 8 - 1)) & 1) v |= ~uint64_t{0} << (n * 8);  // sign-extend
  return static_cast<int64_t>(v);
}

}  // namespace

// The high byte goes first, the network order that PostgreSQL's binary format uses.
void putInt16(std::string& out, int16_t v) {
  const auto u = static_cast<uint16_t>(v);
  out.push_back(static_cast<char>(u >> 8));
  out.push_back(static_cast<char>(u));
}

void putInt32(std::string& out, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<char>(u >> s));
}

void putInt64(std::string& out, int64_t v) {
  const auto u = static_cast<uint64_t>(v);
  for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<char>(u >> s));
}

// --- parameters -----------------------------------------------------------------

void Params::addInt(int64_t v) {
  // Offsets are kept rather than pointers because data_ may reallocate as more parameters are
  // appended.
  offsets_.push_back(data_.size());
  lengths_.push_back(8);
  putInt64(data_, v);
}

void Params::addInt4(int32_t v) {
  offsets_.push_back(data_.size());
  lengths_.push_back(4);
  putInt32(data_, v);
}

void Params::addBytes(const char* p, std::size_t n) {
  offsets_.push_back(data_.size());
  lengths_.push_back(static_cast<int>(n));
  data_.append(p, n);
}

const char* const* Params::values() {
  // The pointers stay valid only until the next add, which may move data_.
  pointers_.resize(offsets_.size());
  for (std::size_t i = 0; i < offsets_.size(); ++i) pointers_[i] = data_.data() + offsets_[i];
  return pointers_.data();
}

const int* Params::formats() {
  // A format of 1 marks every parameter as binary.
  formats_.assign(offsets_.size(), 1);
  return formats_.data();
}

// --- results ----------------------------------------------------------------------

Result& Result::operator=(Result&& o) noexcept {
  // The object's own result is cleared first, and the source is emptied so that its destructor
  // does not clear the same result a second time.
  if (this != &o) {
    if (r_) PQclear(r_);
    r_ = o.r_;
    o.r_ = nullptr;
  }
  return *this;
}

Result::~Result() {
  if (r_) PQclear(r_);
}

int Result::rows() const {
  // A Result without a libpq result counts as zero rows.
  return r_ ? PQntuples(r_) : 0;
}
bool Result::isNull(int row, int col) const {
  return PQgetisnull(r_, row, col) != 0;
}
const char* Result::bytes(int row, int col) const {
  return PQgetvalue(r_, row, col);
}
int Result::length(int row, int col) const {
  return PQgetlength(r_, row, col);
}

int64_t Result::integer(int row, int col) const {
  if (PQgetisnull(r_, row, col)) return 0;
  const int n = PQgetlength(r_, row, col);
  const char* p = PQgetvalue(r_, row, col);
  // A null value gives 0 and a text column is parsed as decimal. In binary format, a single byte
  // is read unsigned and a longer value as signed big-endian.
  if (PQfformat(r_, col) == 0) return std::strtoll(p, nullptr, 10);
  return n == 1 ? static_cast<unsigned char>(p[0]) : readBigEndian(p, n);
}

uint64_t Result::affected() const {
  const char* n = r_ ? PQcmdTuples(r_) : "";
  // PQcmdTuples gives an empty string for a command without a row count, which yields 0.
  return *n ? std::strtoull(n, nullptr, 10) : 0;
}

// --- the connection -------------------------------------------------------------

std::unique_ptr<Connection> Connection::open(const std::string& uri, std::string* text) {
  pg_conn* c = PQconnectdb(uri.c_str());
  if (!c || PQstatus(c) != CONNECTION_OK) {
    *text = c ? PQerrorMessage(c) : "out of memory";
    while (!text->empty() && (text->back() == '\n' || text->back() == ' ')) text->pop_back();
    if (c) PQfinish(c);
    return nullptr;
  }
  std::unique_ptr<Connection> conn(new Connection(c));
  // If the settings fail, the unique_ptr destroys the connection and its destructor closes it.
  if (conn->exec(kSessionSettings) != 0) {
    *text = conn->errorText();
    return nullptr;
  }
  return conn;
}

Connection::~Connection() {
  if (conn_) PQfinish(conn_);
}

bool Connection::inTransactionBlock() const {
  const auto s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR;
}

bool Connection::broken() const {
  return PQstatus(conn_) != CONNECTION_OK;
}

int Connection::check(pg_result* r, Result* out) {
  // The result is owned at once, so it is freed on every path unless it is moved into out.
  Result owned(r);
  const auto status = r ? PQresultStatus(r) : PGRES_FATAL_ERROR;
  // COPY_IN counts as success so that copyIn can go on to send its data.
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK || status == PGRES_COPY_IN) {
    errorText_.clear();
    sqlState_.clear();
    if (out) *out = std::move(owned);
    return 0;
  }
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  // A result without a SQLSTATE gets a connection-failure state when the connection is broken,
  // otherwise an internal-error state. codeForState maps both to kDriverError.
  sqlState_ = state ? state : (broken() ? "08006" : "XX000");
  errorText_ = r ? PQresultErrorMessage(r) : PQerrorMessage(conn_);
  if (errorText_.empty()) errorText_ = PQerrorMessage(conn_);
  while (!errorText_.empty() && (errorText_.back() == '\n' || errorText_.back() == ' ')) errorText_.pop_back();
  return codeForState(sqlState_);
}

int Connection::run(const std::string& sql, Params& params, Result* out) {
  auto it = prepared_.find(sql);
  if (it == prepared_.end()) {
    // Statement names "vn1", "vn2" and so on follow the cache size. A failed prepare is not
    // cached, so the next call with that SQL prepares it again.
    const std::string name = "vn" + std::to_string(prepared_.size() + 1);
    if (int rc = check(PQprepare(conn_, name.c_str(), sql.c_str(), params.count(), nullptr), nullptr)) return rc;
    it = prepared_.emplace(sql, name).first;
  }
  return check(PQexecPrepared(conn_, it->second.c_str(), params.count(), params.values(), params.lengths(),
                              params.formats(), 1),
               out);
}

int Connection::exec(const std::string& sql, Result* out) {
  return check(PQexec(conn_, sql.c_str()), out);
}

int Connection::copyIn(const std::string& sql, const std::string& payload) {
  if (int rc = check(PQexec(conn_, sql.c_str()), nullptr)) return rc;
  int ok = PQputCopyData(conn_, payload.data(), static_cast<int>(payload.size()));
  // If sending the data failed, the copy is ended with an error message so that the server
  // abandons it.
  ok = PQputCopyEnd(conn_, ok == 1 ? nullptr : "client failure") == 1 && ok == 1;
  int rc = 0;
  // The last result tells whether the copy went through.
  while (pg_result* r = PQgetResult(conn_)) {
    const int code = check(r, nullptr);
    if (code && !rc) rc = code;
  }
  // When every result succeeded but sending failed, the call still reports a driver error.
  if (!rc && !ok) {
    errorText_ = PQerrorMessage(conn_);
    sqlState_ = "08006";
    rc = err::kDriverError;
  }
  return rc;
}

// Unique violation gives kDuplicateKey. Lock timeout, deadlock, serialization failure and
// cancellation give kRecordHeld. A missing table or schema gives kFileNotFound, and a missing
// privilege or a read-only transaction gives kAccessDenied. Any state not listed becomes
// kDriverError.
int codeForState(std::string_view state) {
  if (state == "23505") return err::kDuplicateKey;
  if (state == "55P03" || state == "40P01" || state == "40001" || state == "57014") return err::kRecordHeld;
  if (state == "42P01" || state == "3F000") return err::kFileNotFound;
  if (state == "53100") return err::kDiskFull;
  if (state == "53200") return err::kOutOfMemory;
  if (state == "42501" || state == "25006") return err::kAccessDenied;
  return err::kDriverError;
}

}  // namespace vn::store::pg
