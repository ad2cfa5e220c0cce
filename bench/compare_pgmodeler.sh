#!/usr/bin/env bash
# Runs "tarvik FILE -generate" and "pgmodeler-cli --export-to-file" on the same model, in turn,
# and prints the times of each pair and the median ratio. The model is the project shaped like a
# real schema that bench_largeproject uses; pgModeler's copy of it is imported, once, from a
# PostgreSQL database made by the create script this program writes for the project.
#
#   bench/compare_pgmodeler.sh [BUILD_DIR] [TABLES] [PAIRS]
#
# BUILD_DIR defaults to build (it must hold bin/tarvik and bin/synthetic_project), TABLES to 500,
# PAIRS to 3. At 500 tables pgModeler takes minutes for the import and for each export. pgmodeler-cli comes from Debian's pgmodeler package, which is a benchmark tool here
# and no dependency of the program. The PostgreSQL server is the one named by TARVIK_PG_HOST,
# TARVIK_PG_PORT and TARVIK_PG_USER when they are set; otherwise scripts/servers.sh starts one
# for the run and stops it at the end.
set -euo pipefail

die() { echo "compare_pgmodeler.sh: $*" >&2; exit 1; }

root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
tables=${2:-500}
pairs=${3:-3}
tarvik=$build/bin/tarvik
writer=$build/bin/synthetic_project
[ -x "$tarvik" ] || die "$tarvik not found (build the tarvik target)"
[ -x "$writer" ] || die "$writer not found (build the synthetic_project target)"
command -v pgmodeler-cli >/dev/null || die "pgmodeler-cli not found (apt-get install pgmodeler)"
command -v psql >/dev/null || die "psql not found"

work=$(mktemp -d "${TMPDIR:-/tmp}/compare-pgmodeler.XXXXXX")
servers=
cleanup() {
  if [ -n "$servers" ]; then "$root/scripts/servers.sh" stop "$servers" >/dev/null 2>&1 || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

if [ -z "${TARVIK_PG_PORT:-}" ]; then
  servers=$("$root/scripts/servers.sh" start)
  set -a
  # shellcheck disable=SC1091
  . "$servers/servers.env"
  set +a
fi

# Both programs run without a display and with their settings in the run's folder.
export QT_QPA_PLATFORM=offscreen
export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_DATA_HOME=$work/home/data
export XDG_RUNTIME_DIR=$work/home/run
mkdir -p "$HOME/Documents" "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"

project=$work/real$tables.tvk
"$writer" -real "$tables" "$project" "$work/create.sql" "$work/drop.sql" 2>/dev/null
"$tarvik" "$project" -generate >/dev/null 2>&1 || die "tarvik could not generate the scripts"

# The database of the model, made by the create script, and pgModeler's import of it.
database=compare_pgmodeler_$$
pg=(-h "$TARVIK_PG_HOST" -p "$TARVIK_PG_PORT" -U "$TARVIK_PG_USER")
psql "${pg[@]}" -d postgres -qX -v ON_ERROR_STOP=1 -c "CREATE DATABASE $database" >/dev/null
dropdb() { psql "${pg[@]}" -d postgres -qX -c "DROP DATABASE IF EXISTS $database" >/dev/null 2>&1 || true; }
trap 'dropdb; cleanup' EXIT
psql "${pg[@]}" -d "$database" -qX -v ON_ERROR_STOP=1 -f "$work/create.sql" >/dev/null ||
  die "the create script did not run on PostgreSQL"
pgmodeler-cli --create-configs --silent >/dev/null 2>&1 || true
start=$(date +%s.%N)
pgmodeler-cli --import-db --input-db "$database" --host "$TARVIK_PG_HOST" --port "$TARVIK_PG_PORT" \
  --user "$TARVIK_PG_USER" --initial-db "$database" --output "$work/model.dbm" --silent \
  >"$work/import.log" 2>&1 || { cat "$work/import.log" >&2; die "pgModeler could not import the database"; }
[ -s "$work/model.dbm" ] || { cat "$work/import.log" >&2; die "pgModeler wrote no model"; }
import_seconds=$(echo "$(date +%s.%N) - $start" | bc)
printf 'model: %s tables, project %s bytes, pgModeler model %s bytes (import %.1f s, once)\n' \
  "$tables" "$(stat -c %s "$project")" "$(stat -c %s "$work/model.dbm")" "$import_seconds"

# Wall seconds of one run of a command.
seconds() {
  local from
  from=$(date +%s.%N)
  "$@" >/dev/null 2>&1 || return 1
  echo "$(date +%s.%N) - $from" | bc
}

ratios=()
printf '%-5s %12s %16s %10s\n' pair 'tarvik s' 'pgmodeler-cli s' ratio
for pair in $(seq 1 "$pairs"); do
  ours=$(seconds "$tarvik" "$project" -generate) || die "tarvik failed"
  theirs=$(seconds pgmodeler-cli --export-to-file --input "$work/model.dbm" --output "$work/pgmodeler.sql" \
    --silent) || die "pgmodeler-cli failed"
  ratio=$(echo "scale=1; $theirs / $ours" | bc)
  ratios+=("$ratio")
  printf '%-5s %12.3f %16.3f %9sx\n' "$pair" "$ours" "$theirs" "$ratio"
done
median=$(printf '%s\n' "${ratios[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}')
echo "median ratio pgmodeler-cli / tarvik: ${median}x"
