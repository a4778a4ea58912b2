#!/usr/bin/env bash
# Fault run on a real small file system (not part of CI: it mounts a tmpfs,
# which needs root). An archive on an 8 MB tmpfs takes a mailbox of N
# messages until the disk is full; the import must fail with exit code 1 and
# leave the archive consistent. The tmpfs is then enlarged, the import run
# again (exit 0), the counts mended with recount, and 'check' must find the
# archive sound with every message stored exactly once. A second part kills
# a full re-index part way (kill -9) and checks that the index is not then
# taken for complete. Prints what happened at each step; exit 0 when all held.
#
#   bench/fault_small_disk.sh [MESSAGES] [BUILD_DIR]     (default 2000, build/)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-2000}
build=${2:-$root/build}
cli="$build/src/vrnolt-cli"
work=$(mktemp -d)
disk="$work/disk"
mkdir -p "$disk"
cleanup() {
  mountpoint -q "$disk" && umount "$disk"
  rm -rf "$work"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=8m tmpfs "$disk" 2>/dev/null; then
  echo "fault_small_disk: cannot mount a tmpfs here (needs root); nothing run" >&2
  exit 0
fi
failures=0
expect() {  # expect CODE WHAT COMMAND...
  local want=$1 what=$2
  shift 2
  "$@" >"$work/out" 2>"$work/err"
  local got=$?
  if [ "$got" -eq "$want" ]; then
    echo "ok   $what (exit $got)"
  else
    echo "FAIL $what: exit $got, expected $want"
    sed 's/^/     /' "$work/err" | tail -5
    failures=$((failures + 1))
  fi
}

data="$disk/archive"
"$build/bench/bench_mbox" gen "$work/inbox.mbox" "$n" >/dev/null
"$cli" --data "$data" init >/dev/null
# The temporary files lie elsewhere, so that the disk fills while messages
# are moved into the databases rather than while the files are read.
mkdir -p "$work/temp"
"$cli" --data "$data" setting set 17 "$work/temp" >/dev/null
"$cli" --data "$data" add-mail "Fault Mail" --address owner@example.com --owner "Fault Owner" >/dev/null
import=("$cli" --data "$data" --yes import --format "Unix News" --mail --news --mail-db "Fault Mail" \
  --method files "$work/inbox.mbox")

# The low-space question is answered Yes (--yes) so that the disk really fills.
expect 1 "import onto a full 8 MB disk fails" "${import[@]}"
grep -m1 -i "full" "$work/err" | sed 's/^/     says: /'
"$cli" --data "$data" check >"$work/out" 2>"$work/err"
echo "     check after the fault: $(tail -1 "$work/err")"
grep -v "out of date" "$work/out" | sed 's/^/     /' | head -5
if grep -qv "out of date" "$work/out"; then
  echo "FAIL the archive is inconsistent after the fault"
  failures=$((failures + 1))
fi

mount -o remount,size=256m "$disk"
expect 0 "import after space was freed" "${import[@]}"
while read -r id kind dir count import name; do
  [ "$dir" = "-" ] && continue
  expect 0 "recount $name" "$cli" --data "$data" recount "$name"
done < <("$cli" --data "$data" list)
expect 0 "check after recount" "$cli" --data "$data" check
# The same mailbox imported without a fault gives the expected counts
# (cross-posted articles are stored once per group).
sum() { "$cli" --data "$1" list | awk -F'\t' '{gsub(/\?/, "", $4); s += $4} END {print s}'; }
reference="$work/reference"
"$cli" --data "$reference" init >/dev/null
"$cli" --data "$reference" add-mail "Fault Mail" --address owner@example.com --owner "Fault Owner" >/dev/null
"$cli" --data "$reference" --yes import --format "Unix News" --mail --news --mail-db "Fault Mail" \
  --method files "$work/inbox.mbox" >/dev/null 2>&1
total=$(sum "$data")
expected=$(sum "$reference")
echo "     messages stored: $total, without the fault: $expected"
[ "$total" -eq "$expected" ] || { echo "FAIL messages lost or stored twice"; failures=$((failures + 1)); }

# A full re-index killed part way must not leave "No indexing needed!" over
# an index that lost entries, and a search meanwhile fails rather than give
# part of the results; the next run mends it, and a search then finds what
# it found before.
db="Fault Mail"
search() { "$cli" --data "$data" search "$db" --and about 2>/dev/null | wc -l; }
start=$(date +%s.%N)
expect 0 "index --full" "$cli" --data "$data" --yes index --full "$db"
took=$(awk -v a="$start" -v b="$(date +%s.%N)" 'BEGIN {print b - a}')
before=$(search)
for part in 0.2 0.4 0.6 0.75 0.85 0.95; do
  "$cli" --data "$data" --yes index --full "$db" >/dev/null 2>&1 &
  pid=$!
  sleep "$(awk -v t="$took" -v p="$part" 'BEGIN {print t * p}')"
  state="killed"
  kill -9 "$pid" 2>/dev/null || state="finished before the kill"
  wait "$pid" 2>/dev/null
  killed=$(search)
  advice=$("$cli" --data "$data" --yes index "$db" 2>/dev/null | head -1)
  after=$(search)
  echo "     $state at $part of a run: search finds $killed, then '$advice', then $after of $before"
  if [ "$after" -ne "$before" ] || { [ "$killed" -ne "$before" ] && [[ "$advice" == *"No indexing needed"* ]]; }; then
    echo "FAIL the index was taken for complete after the kill"
    failures=$((failures + 1))
  fi
  if [ "$killed" -ne "$before" ] && [ "$killed" -ne 0 ]; then
    echo "FAIL a search over the half-built index gave partial results instead of failing"
    failures=$((failures + 1))
  fi
done

echo
if [ "$failures" -eq 0 ]; then echo "fault_small_disk: all held"; else echo "fault_small_disk: $failures failed"; fi
[ "$failures" -eq 0 ]
