#!/usr/bin/env bash
# A fleet of unattended stations against one PostgreSQL server, measured: N `bmsctl poll` processes
# on the built-in simulated bus, each with a data folder and a station name of its own, poll for
# SECONDS and are then stopped with SIGTERM. Prints the rows per second the server took, the lag of
# the rows (the time the server took a row minus its record time, which is whole seconds), the CPU
# time of the station processes, and checks that every local row is on the server once.
#
#   d=$(mktemp -d); eval "$(scripts/pg-test-server "$d")"
#   bench/station_fleet.sh [STATIONS=16] [SECONDS=60] [MODULES=1-8] [PERIOD=0]
#   scripts/pg-test-server --stop "$d"; rm -rf "$d"
#
# Needs the BMS_TEST_PG* variables and PGPASSFILE of scripts/pg-test-server, psql and sqlite3.
set -euo pipefail

stations=${1:-16}
seconds=${2:-60}
modules=${3:-1-8}
period=${4:-0}
bmsctl=${BMSCTL:-build/src/cli/bmsctl}
: "${BMS_TEST_PGHOST:?run eval \"\$(scripts/pg-test-server DIR)\" first}"

psqlq() { psql -X -q -At -h "$BMS_TEST_PGHOST" -p "$BMS_TEST_PGPORT" -U "$BMS_TEST_PGUSER" -d "$BMS_TEST_PGDATABASE" -c "$1"; }
ticks=$(getconf CLK_TCK)
work=$(mktemp -d)
run="fleet-$(date +%s)"
pids=()
trap 'for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done; rm -rf "$work"' EXIT

for i in $(seq 1 "$stations"); do
  mkdir -p "$work/$i"
  printf '[Database]\r\nHost=%s\r\nPort=%s\r\nDatabase=%s\r\nUser=%s\r\nStation=%s-%02d\r\nConnectTimeout=3\r\n' \
    "$BMS_TEST_PGHOST" "$BMS_TEST_PGPORT" "$BMS_TEST_PGDATABASE" "$BMS_TEST_PGUSER" "$run" "$i" >"$work/$i/ParaSeting.ini"
done
# The server's tables exist before the clock starts (the first station creates them otherwise).
psqlq "SELECT 1 FROM MoreModule LIMIT 0" >/dev/null 2>&1 || true

names=$(for i in $(seq 1 "$stations"); do printf "'%s-%02d'," "$run" "$i"; done)
ours="Station = ANY(ARRAY[${names%,}])" # the index on (Station, ...) finds them
serverRows() { psqlq "SELECT count(*) FROM MoreModule WHERE $ours"; }
start=$(date +%s.%N)
for i in $(seq 1 "$stations"); do
  "$bmsctl" --port SIM --data-dir "$work/$i" poll --modules "$modules" --period "$period" >/dev/null 2>"$work/$i.err" &
  pids+=($!)
done

sleep "$seconds"

# CPU of every station over its life so far (all its threads), just before the stop.
cpuTicks=()
for p in "${pids[@]}"; do
  read -r -a f <"/proc/$p/stat"
  cpuTicks+=($((f[13] + f[14])))
done
stopAt=$(date +%s.%N)
elapsed=$(echo "$stopAt - $start" | bc -l)
for p in "${pids[@]}"; do kill -TERM "$p"; done
codes=()
for p in "${pids[@]}"; do
  code=0
  wait "$p" || code=$?
  codes+=("$code")
done
pids=()
stopS=$(echo "$(date +%s.%N) - $stopAt" | bc -l)

localRows=0
for i in $(seq 1 "$stations"); do
  localRows=$((localRows + $(sqlite3 "$work/$i/DataAccess/Data.db" "SELECT count(*) FROM MoreModule")))
done
server=$(serverRows)
distinct=$(psqlq "SELECT count(DISTINCT (Source, LocalId)) FROM MoreModule WHERE $ours")
# From the times the server took the rows: the average from the start to the last row, and the
# busiest 5 s.
read -r average busiest <<<"$(psqlq "SELECT round(count(*) / (extract(epoch FROM max(ReceivedTime)) - $start)),
  (SELECT max(n) / 5 FROM (SELECT count(*) AS n FROM MoreModule WHERE $ours
                           GROUP BY floor(extract(epoch FROM ReceivedTime) / 5)) w)
  FROM MoreModule WHERE $ours" | tr '|' ' ')"
read -r lagMax lagP99 lagP50 <<<"$(psqlq "SELECT round(max(l)::numeric, 2), round(percentile_cont(0.99) WITHIN GROUP (ORDER BY l)::numeric, 2),
  round(percentile_cont(0.5) WITHIN GROUP (ORDER BY l)::numeric, 2)
  FROM (SELECT extract(epoch FROM ReceivedTime - RecordTime::timestamptz) AS l FROM MoreModule WHERE $ours) x" | tr '|' ' ')"
left=$(cat "$work"/*.err | grep -c "still wait" || true)

printf '%d stations, modules %s, period %s, %.1f s of polling, stopped by SIGTERM in %.1f s (exit codes %s)\n' \
  "$stations" "$modules" "$period" "$elapsed" "$stopS" "$(printf '%s ' "${codes[@]}" | tr -s ' ')"
printf 'rows: %d logged locally, %d on the server (%d distinct), %d stations said rows were left\n' "$localRows" "$server" "$distinct" "$left"
printf 'server took %s rows/s on average (from the start to the last row), %s rows/s in its busiest 5 s\n' \
  "$average" "$busiest"
printf 'lag (ReceivedTime - RecordTime, record time in whole seconds): median %s s, 99th percentile %s s, largest %s s\n' \
  "$lagP50" "$lagP99" "$lagMax"
first=$(sqlite3 "$work/1/DataAccess/Data.db" "SELECT count(*) FROM MoreModule")
allTicks=$(IFS=+; echo "$((${cpuTicks[*]}))")
printf 'CPU of station 1: %.2f s in %.1f s (%.1f %% of one core), %.0f us per row of its %d; all stations %.0f %% of one core\n' \
  "$(echo "${cpuTicks[0]} / $ticks" | bc -l)" "$elapsed" "$(echo "100 * ${cpuTicks[0]} / $ticks / $elapsed" | bc -l)" \
  "$(echo "1000000 * ${cpuTicks[0]} / $ticks / $first" | bc -l)" "$first" "$(echo "100 * $allTicks / $ticks / $elapsed" | bc -l)"
if [ "$localRows" -ne "$server" ] || [ "$server" -ne "$distinct" ]; then echo "MISMATCH: rows lost or doubled" >&2; exit 1; fi
