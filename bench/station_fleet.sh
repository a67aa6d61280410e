#!/usr/bin/env bash
# A fleet of unattended stations against one PostgreSQL server, measured: N `bmsctl poll` processes
# on the built-in simulated bus, each with a data folder and a station name of its own, poll for
# SECONDS and are then stopped with SIGTERM. Prints the rows per second the server took, the lag of
# the rows (the time the server took a row minus its record time, which is whole seconds), the CPU
# time of the station processes, and checks that every local row is on the server once.
# As a fleet runs: the server set up by `bmsctl server-init`, every station logging in as a role of
# its own in bms_station (made here, with a random password in a password file of the run, dropped
# at the end), over TLS with the server's certificate and host name verified (verify-full against
# BMS_TEST_PG_SSLROOTCERT, at BMS_TEST_PG_TLSHOST) when the server exports its CA; SSLMODE=... in the
# environment sets another mode.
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
dropLogins() { for i in $(seq 1 "$stations"); do psqlq "DROP ROLE IF EXISTS \"$(printf '%s-%02d' "$run" "$i")\"" >/dev/null 2>&1 || true; done; }
trap 'for p in "${pids[@]}"; do kill -TERM "$p" 2>/dev/null || true; done; dropLogins; rm -rf "$work"' EXIT

host=$BMS_TEST_PGHOST
tls=""
if [ -n "${BMS_TEST_PG_SSLROOTCERT:-}" ]; then
  host=${BMS_TEST_PG_TLSHOST:-$host}
  tls=$(printf 'SslMode=%s\r\nSslRootCert=%s\r\n' "${SSLMODE:-verify-full}" "$BMS_TEST_PG_SSLROOTCERT")
elif [ -n "${SSLMODE:-}" ]; then
  tls=$(printf 'SslMode=%s\r\n' "$SSLMODE")
fi
# The administrator sets the server up (and the tables exist before the clock starts).
mkdir -p "$work/admin"
printf '[Database]\r\nHost=%s\r\nPort=%s\r\nDatabase=%s\r\nUser=%s\r\n%s' "$host" "$BMS_TEST_PGPORT" \
  "$BMS_TEST_PGDATABASE" "$BMS_TEST_PGUSER" "$tls" >"$work/admin/ParaSeting.ini"
"$bmsctl" server-init --data-dir "$work/admin" >/dev/null
# A login per station, its password only in the run's password file.
(umask 077 && cat "$PGPASSFILE" >"$work/pgpass")
for i in $(seq 1 "$stations"); do
  name=$(printf '%s-%02d' "$run" "$i")
  password=$(head -c 18 /dev/urandom | base64 | tr -dc 'A-Za-z0-9')
  psqlq "CREATE ROLE \"$name\" LOGIN PASSWORD '$password' IN ROLE bms_station" >/dev/null
  printf '*:*:*:%s:%s\n' "$name" "$password" >>"$work/pgpass"
  mkdir -p "$work/$i"
  printf '[Database]\r\nHost=%s\r\nPort=%s\r\nDatabase=%s\r\nUser=%s\r\nStation=%s\r\nConnectTimeout=3\r\n%s' \
    "$host" "$BMS_TEST_PGPORT" "$BMS_TEST_PGDATABASE" "$name" "$name" "$tls" >"$work/$i/ParaSeting.ini"
done
export PGPASSFILE=$work/pgpass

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
failures=$(cat "$work"/*.err | grep -c "Rows not forwarded" || true)
firstFailure=$(cat "$work"/*.err | grep -m 1 "Rows not forwarded" | sed 's/.*(kept and sent later): //' || true)

printf '%d stations, modules %s, period %s, %.1f s of polling, stopped by SIGTERM in %.1f s (exit codes %s)\n' \
  "$stations" "$modules" "$period" "$elapsed" "$stopS" "$(printf '%s ' "${codes[@]}" | tr -s ' ')"
printf 'link of station 1: %s\n' "$("$bmsctl" forward-status --data-dir "$work/1" | sed -n 's/.*"link":\("[^"]*"\|null\).*/\1/p')"
printf 'forwarding failures told by the stations: %d%s\n' "$failures" "${firstFailure:+ (first: $firstFailure)}"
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
