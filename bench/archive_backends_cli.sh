#!/usr/bin/env bash
# The same import, full word index and searches through vrnolt-cli on both
# backends: an archive of SQLCipher files and one on a PostgreSQL server (a
# throw-away local cluster started by scripts/with-pg-cluster, or the server
# named in VARNOLT_BENCH_PG). Prints seconds and messages/s per step.
#
#   bench/archive_backends_cli.sh [MESSAGES] [BUILD_DIR]     (default 10000, build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000}
build=${2:-$root/build}
if [ -z "${VARNOLT_BENCH_PG:-}" ] && [ -z "${VARNOLT_TEST_PG:-}" ]; then
  exec "$root/scripts/with-pg-cluster" "$0" "$n" "$build"
fi
server=${VARNOLT_BENCH_PG:-$VARNOLT_TEST_PG}
work=$(mktemp -d)
export XDG_STATE_HOME="$work/state"
trap 'rm -rf "$work"' EXIT
cli="$build/src/vrnolt-cli"
"$build/bench/bench_mbox" gen "$work/inbox.mbox" "$n" >/dev/null
bytes=$(stat -c %s "$work/inbox.mbox")
# A fresh database on the server for the run.
db="vn_bench_$$"
psql -q "$server" -c "CREATE DATABASE $db" >/dev/null
pg_root="${server%/*}/$db"
cleanup() { psql -q "$server" -c "DROP DATABASE IF EXISTS $db WITH (FORCE)" >/dev/null 2>&1 || true; rm -rf "$work"; }
trap cleanup EXIT

timed() {  # prints seconds taken by the command (exit 1 of a search: no match, which is no failure)
  local start end rc=0
  start=$(date +%s.%N)
  "$@" >"$work/out" 2>"$work/err" || rc=$?
  if [ "$rc" -ne 0 ] && { [ "$rc" -ne 1 ] || [ "$3" != search ] && [ "$4" != search ]; }; then
    echo "failed: $*" >&2; cat "$work/err" >&2; exit 1
  fi
  end=$(date +%s.%N)
  python3 -c "print(f'{$end - $start:.2f}')"
}

printf "messages: %d, mailbox: %.1f MB\n" "$n" "$(python3 -c "print($bytes/1e6)")"
printf "%-10s %10s %10s %10s %12s %12s\n" backend import_s msgs/s index_s search_ms copy_s
for backend in files postgres; do
  if [ "$backend" = files ]; then data="$work/files"; else data="$pg_root"; fi
  "$cli" --data "$data" init >/dev/null
  "$cli" --data "$data" add-mail "Bench Mail" --address owner@example.com --owner "Bench Owner" >/dev/null
  imp=$(timed "$cli" --data "$data" --yes import --format "Unix News" --mail --news --mail-db "Bench Mail" \
        --method files "$work/inbox.mbox")
  idx=$(timed "$cli" --data "$data" index --full "Bench Mail")
  total=0
  for word in the message archive lorem data; do
    s=$(timed "$cli" --data "$data" search "Bench Mail" --or "$word")
    total=$(python3 -c "print($total + $s)")
  done
  search_ms=$(python3 -c "print(f'{$total / 5 * 1000:.0f}')")
  if [ "$backend" = files ]; then
    copy=$(timed "$cli" --data "$data" copy --to "$work/files-copy")
  else
    copy=$(timed "$cli" --data "$data" copy --to "$work/pg-copy")
  fi
  printf "%-10s %10s %10.0f %10s %12s %12s\n" "$backend" "$imp" "$(python3 -c "print($n / $imp)")" "$idx" \
    "$search_ms" "$copy"
done
echo "(search_ms: mean wall time of one vrnolt-cli search process, start-up included; copy_s: the archive to local files)"
