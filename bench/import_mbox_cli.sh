#!/usr/bin/env bash
# End-to-end import benchmark: generates a deterministic Unix mailbox of N
# messages (bench_mbox gen), imports it through vrnolt-cli into a fresh archive
# with one Mail database, and prints messages/s, MB/s and peak memory.
#
#   bench/import_mbox_cli.sh [MESSAGES] [BUILD_DIR]     (default 10000, build/)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000}
build=${2:-$root/build}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cli="$build/src/vrnolt-cli"
"$build/bench/bench_mbox" gen "$work/inbox.mbox" "$n" >/dev/null
bytes=$(stat -c %s "$work/inbox.mbox")
"$cli" --data "$work/archive" init >/dev/null
"$cli" --data "$work/archive" add-mail "Bench Mail" --address owner@example.com --owner "Bench Owner" >/dev/null
start=$(date +%s.%N)
/usr/bin/time -f "%M" -o "$work/rss" "$cli" --data "$work/archive" --yes import --format "Unix News" \
  --mail --news --mail-db "Bench Mail" --method files "$work/inbox.mbox" >"$work/counts" 2>"$work/log"
end=$(date +%s.%N)
python3 - "$n" "$bytes" "$start" "$end" "$(cat "$work/rss")" "$work/counts" <<'PY'
import sys
n, size, start, end, rss, counts = int(sys.argv[1]), int(sys.argv[2]), float(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5]), sys.argv[6]
secs = end - start
print(open(counts).read().strip().replace("\n", ", "))
print(f"messages: {n}, file: {size / 1e6:.1f} MB, wall: {secs:.1f} s")
print(f"messages/s: {n / secs:.0f}, MB/s: {size / 1e6 / secs:.2f}, peak memory: {rss / 1024:.0f} MB")
PY
