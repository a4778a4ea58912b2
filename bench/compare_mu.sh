#!/usr/bin/env bash
# End-to-end comparison with mu (Debian maildir-utils) on the generated mixed
# corpus (bench/gen_corpus.py): three rounds, each importing the corpus into a
# fresh archive and building the word index of every database (vrnolt-cli),
# then indexing the same messages as a maildir (mu init + mu index), back to
# back. Prints the wall times, the ratios Varnolt / mu, the index sizes, and
# the median of 10 whole-process runs of each query type against
# `mu find --fields=i`.
#
#   bench/compare_mu.sh [MESSAGES] [BUILD_DIR]      (default 10000, build/)
#
# Needs python3 and mu; installs maildir-utils with apt-get when mu is missing
# (a bench dependency only: building and testing do not need it).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
n=${1:-10000}
build=${2:-$root/build}
cli="$build/src/vrnolt-cli"
rounds=${ROUNDS:-3}
corpus=/tmp/vn_corpus_$n

if ! command -v mu >/dev/null; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends maildir-utils >&2
fi
[ -f "$corpus/queries.txt" ] || python3 "$root/bench/gen_corpus.py" "$n" "$corpus"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

now() { date +%s.%N; }
elapsed() { python3 -c "import sys; print(f'{float(sys.argv[2]) - float(sys.argv[1]):.2f}')" "$1" "$2"; }

# Index every database: in one process when the program offers it, else one
# run per database.
index_all() {
  if "$cli" --data "$1" index --all >/dev/null 2>"$work/index.log"; then return 0; fi
  if ! grep -q "usage" "$work/index.log"; then cat "$work/index.log" >&2; return 1; fi
  "$cli" --data "$1" list | cut -f1 | while read -r id; do
    "$cli" --data "$1" index --full "$id" >/dev/null 2>>"$work/index.log"
  done
}

vn_round() {
  local data=$work/vn
  rm -rf "$data"
  "$cli" --data "$data" init >/dev/null
  "$cli" --data "$data" add-mail "Bench Mail" --address owner@example.com --owner "Bench Owner" >/dev/null
  local t0 t1 t2
  t0=$(now)
  /usr/bin/time -f "%M" -o "$work/rss_import" "$cli" --data "$data" --yes import --format "Unix News" --mail \
    --news --mail-db "Bench Mail" --method files "$corpus/mbox/mail.mbox" "$corpus/mbox/news.mbox" \
    >"$work/import.out" 2>"$work/import.log"
  t1=$(now)
  /usr/bin/time -f "%M" -o "$work/rss_index" bash -c "$(declare -f index_all); cli='$cli' work='$work' index_all '$data'"
  t2=$(now)
  echo "$(elapsed "$t0" "$t1") $(elapsed "$t1" "$t2") $(elapsed "$t0" "$t2")"
}

mu_round() {
  local home=$work/mu
  rm -rf "$home"
  local t0 t1
  t0=$(now)
  mu init --muhome="$home" --maildir="$corpus/maildir" --my-address=owner@example.com >/dev/null
  mu index --muhome="$home" --quiet >/dev/null 2>&1
  t1=$(now)
  elapsed "$t0" "$t1"
}

echo "corpus: $n messages, $(du -sm "$corpus/mbox" | cut -f1) MB of mailboxes, $(ls "$corpus/maildir/cur" | wc -l) maildir files"
declare -a vn_totals mu_totals
for r in $(seq 1 "$rounds"); do
  read -r imp idx tot < <(vn_round)
  mu_t=$(mu_round)
  vn_totals+=("$tot")
  mu_totals+=("$mu_t")
  python3 -c "import sys; i,x,t,m=map(float,sys.argv[1:]); print(f'round $r: varnolt import {i:.2f} s ({$n/i:.0f} msg/s) + index {x:.2f} s ({$n/x:.0f} msg/s) = {t:.2f} s; mu {m:.2f} s; ratio varnolt/mu {t/m:.2f}')" "$imp" "$idx" "$tot" "$mu_t"
done
echo "peak memory: import $(($(cat "$work/rss_import") / 1024)) MiB, index $(($(cat "$work/rss_index") / 1024)) MiB"
echo "import result: $(tr '\n' ' ' <"$work/import.out" | cut -c1-300)"
echo "databases: $("$cli" --data "$work/vn" list | wc -l)"
# Word list (record file 28) and master index (29) of every database.
vn_index_bytes=$(find "$work/vn" -regex '.*/IDX02[89]\.[A-Z]*' -printf '%s\n' | awk '{s+=$1} END {print s+0}')
echo "index size: varnolt $((vn_index_bytes / 1048576)) MiB (word lists + master indexes), mu $(du -sm "$work/mu" | cut -f1) MiB; text of the corpus $(du -sm "$corpus/maildir" | cut -f1) MiB"
python3 -c "import statistics,sys; v=[float(x) for x in sys.argv[1].split()]; m=[float(x) for x in sys.argv[2].split()]; print(f'median end to end: varnolt {statistics.median(v):.2f} s, mu {statistics.median(m):.2f} s, ratio {statistics.median(v)/statistics.median(m):.2f} (target at most 0.33)')" "${vn_totals[*]}" "${mu_totals[*]}"

# --- queries ------------------------------------------------------------------
common=$(awk '$1=="common"{print $2}' "$corpus/queries.txt")
rare=$(awk '$1=="rare"{print $2}' "$corpus/queries.txt")
second=$(awk '$1=="second"{print $2}' "$corpus/queries.txt")
third=$(awk '$1=="third"{print $2}' "$corpus/queries.txt")
phrase=$(awk '$1=="phrase"{$1=""; sub(/^ /,""); print}' "$corpus/queries.txt")
# Searches every database when the program offers it, else the mail database.
where=(--all)
"$cli" --data "$work/vn" search --all --whole-word --and "$rare" >/dev/null 2>&1 || where=("Bench Mail")

median_ms() {  # median wall time in ms of 10 runs of the command
  local times=()
  for _ in $(seq 1 10); do
    local t0 t1
    t0=$(now)
    "$@" >"$work/q.out" 2>/dev/null || true
    t1=$(now)
    times+=("$(elapsed "$t0" "$t1")")
  done
  python3 -c "import statistics,sys; print(f'{statistics.median(float(x) for x in sys.argv[1:])*1000:.0f}')" "${times[@]}"
}

echo "queries (median of 10 whole-process runs, ms; varnolt searches ${where[*]}):"
printf "  %-8s %8s %8s %6s %10s %10s\n" query varnolt mu ratio "hits vn" "hits mu"
query() {
  local name=$1 vn_args=$2 mu_q=$3
  local v m hv hm
  # shellcheck disable=SC2086
  v=$(median_ms "$cli" --data "$work/vn" search "${where[@]}" $vn_args)
  hv=$(grep -c . "$work/q.out" || true)
  m=$(median_ms mu find --muhome="$work/mu" --fields=i "$mu_q")
  hm=$(grep -c . "$work/q.out" || true)
  printf "  %-8s %8s %8s %6s %10s %10s\n" "$name" "$v" "$m" "$(python3 -c "print(f'{$v/max($m,1):.2f}')")" "$hv" "$hm"
}
# Whole words, as mu matches terms.
query rare "--whole-word --and $rare" "$rare"
query common "--whole-word --and $common" "$common"
query and "--whole-word --and $common $second" "$common AND $second"
query and-not "--whole-word --and $common --not $second" "$common AND NOT $second"
query or "--whole-word --or $rare $third" "$rare OR $third"
"$cli" --data "$work/vn" search "${where[@]}" --phrase "$phrase" >"$work/q.out" 2>/dev/null || true
v=$(median_ms "$cli" --data "$work/vn" search "${where[@]}" --phrase "$phrase")
hv=$(grep -c . "$work/q.out" || true)
m=$(median_ms mu find --muhome="$work/mu" --fields=i "\"$phrase\"")
hm=$(grep -c . "$work/q.out" || true)
printf "  %-8s %8s %8s %6s %10s %10s\n" phrase "$v" "$m" "$(python3 -c "print(f'{$v/max($m,1):.2f}')")" "$hv" "$hm"
echo "(target: every ratio at most 0.50; hit counts: varnolt prints header lines, mu one id per message)"
