#!/usr/bin/env bash
# Starts and stops the database servers the tests run scripts against: PostgreSQL and MariaDB,
# each listening on 127.0.0.1 only with its data in a temporary folder, and Firebird's embedded
# engine (no server; its databases and lock files live in the same folder). SQLite needs nothing.
#
#   servers.sh start [FOLDER]   start everything; prints the folder, whose servers.env
#                               holds the connection settings as shell exports
#   servers.sh stop FOLDER      stop what start started there and remove the folder
#
# The packages come from scripts/deps.sh. Run as root, the servers run as an unprivileged
# user, since PostgreSQL refuses to run as root. Freshly initialised data folders are kept in
# TARVIK_SERVERS_CACHE (default: ~/.cache/tarvik-servers) and copied, so later starts are quick.
set -euo pipefail

die() { echo "servers.sh: $*" >&2; exit 1; }

pg_bin() {
  local dir
  for dir in /usr/lib/postgresql/15/bin $(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -rV); do
    if [ -x "$dir/initdb" ]; then echo "$dir"; return; fi
  done
  die "PostgreSQL server binaries not found (package postgresql-15)"
}

# The user the servers run as, and a prefix that runs a command as that user.
if [ "$(id -u)" -eq 0 ]; then
  if id postgres >/dev/null 2>&1; then server_user=postgres; else server_user=nobody; fi
  as_server() { runuser -u "$server_user" -- "$@"; }
else
  server_user=$(id -un)
  as_server() { "$@"; }
fi

free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((20000 + RANDOM % 20000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  die "no free port found"
}

# Waits until COMMAND succeeds, at most about 30 seconds, or until process PID has ended.
wait_for() {
  local pid=$1
  shift
  for _ in $(seq 1 300); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

cache_root() {
  local cache="${TARVIK_SERVERS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tarvik-servers}"
  mkdir -p "$cache"
  echo "$cache"
}

# Puts a freshly initialised data folder NAME at TARGET: a copy of the cached one, or, when the
# cache does not hold it yet, one made by INIT_FUNCTION in place and then copied into the cache.
prepare_data() {
  local name=$1 target=$2 init=$3 cache
  cache="$(cache_root)/$name"
  if [ -f "$cache/.complete" ]; then
    cp -a "$cache" "$target"
    rm -f "$target/.complete"
  else
    mkdir -p "$target"
    "$init" "$target"
    rm -rf "$cache.new"
    cp -a "$target" "$cache.new"
    touch "$cache.new/.complete"
    rm -rf "$cache"
    mv "$cache.new" "$cache"
  fi
  chown -R "$server_user" "$target" 2>/dev/null || true
  chmod 700 "$target"
}

init_postgresql() {
  local dir=$1
  chown "$server_user" "$dir" 2>/dev/null || true
  as_server "$(pg_bin)/initdb" -D "$dir" -U tarvik -A trust -E UTF8 --no-locale >/dev/null
}

init_mariadb() {
  local dir=$1
  chown "$server_user" "$dir" 2>/dev/null || true
  mariadb-install-db --no-defaults --datadir="$dir" --user="$server_user" \
    --auth-root-authentication-method=normal --skip-test-db >/dev/null
}

start_postgresql() {
  local folder=$1 port
  port=$(free_port)
  prepare_data postgresql "$folder/postgresql" init_postgresql
  as_server "$(pg_bin)/pg_ctl" -D "$folder/postgresql" -l "$folder/run/postgresql.log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $folder/run -c fsync=off -c full_page_writes=off -c synchronous_commit=off" \
    start >/dev/null || { cat "$folder/run/postgresql.log" >&2; die "PostgreSQL did not start"; }
  cat >>"$folder/servers.env" <<EOF
export TARVIK_PG_HOST=127.0.0.1
export TARVIK_PG_PORT=$port
export TARVIK_PG_USER=tarvik
EOF
}

start_mariadb() {
  local folder=$1 port
  port=$(free_port)
  prepare_data mariadb "$folder/mariadb" init_mariadb
  as_server mariadbd --no-defaults --datadir="$folder/mariadb" --socket="$folder/run/mariadb.sock" \
    --pid-file="$folder/run/mariadb.pid" --tmpdir="$folder/run" --port="$port" --bind-address=127.0.0.1 --skip-name-resolve \
    --innodb-flush-log-at-trx-commit=0 --innodb-doublewrite=0 --log-error="$folder/run/mariadb.log" \
    >/dev/null 2>&1 &
  if ! wait_for $! mariadb --no-defaults -S "$folder/run/mariadb.sock" -u root -e "SELECT 1"; then
    cat "$folder/run/mariadb.log" >&2
    die "MariaDB did not start"
  fi
  mariadb --no-defaults -S "$folder/run/mariadb.sock" -u root \
    -e "CREATE USER IF NOT EXISTS 'tarvik'@'127.0.0.1'; GRANT ALL ON *.* TO 'tarvik'@'127.0.0.1' WITH GRANT OPTION;"
  cat >>"$folder/servers.env" <<EOF
export TARVIK_MARIADB_HOST=127.0.0.1
export TARVIK_MARIADB_PORT=$port
export TARVIK_MARIADB_USER=tarvik
EOF
}

prepare_firebird() {
  local folder=$1
  command -v isql-fb >/dev/null || die "isql-fb not found (package firebird3.0-utils)"
  mkdir -p "$folder/firebird/lock"
  cat >>"$folder/servers.env" <<EOF
export TARVIK_FIREBIRD_DIR=$folder/firebird
export FIREBIRD_LOCK=$folder/firebird/lock
export ISC_USER=SYSDBA
EOF
}

stop() {
  local folder=$1
  [ -f "$folder/servers.env" ] || die "$folder was not prepared by servers.sh start"
  if [ -f "$folder/postgresql/postmaster.pid" ]; then
    as_server "$(pg_bin)/pg_ctl" -D "$folder/postgresql" -m fast -w stop >/dev/null || true
  fi
  if [ -f "$folder/run/mariadb.pid" ]; then
    local pid
    pid=$(cat "$folder/run/mariadb.pid")
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 1 300); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -rf "$folder"
}

start() {
  local folder=${1:-}
  if [ -z "$folder" ]; then folder=$(mktemp -d "${TMPDIR:-/tmp}/tarvik-servers.XXXXXX"); fi
  mkdir -p "$folder"
  folder=$(cd "$folder" && pwd)
  # The servers' own user must reach the folder.
  chmod 755 "$folder"
  echo "export TARVIK_SERVERS_DIR=$folder" >"$folder/servers.env"
  # Sockets, process ids and logs of the servers.
  mkdir -p "$folder/run"
  chown "$server_user" "$folder/run" 2>/dev/null || true
  # The servers' temporary files go there too: the caller's TMPDIR may be closed to their user.
  export TMPDIR="$folder/run"
  # A start that fails half-way stops what it started.
  trap "stop '$folder' >/dev/null 2>&1 || true" EXIT
  start_postgresql "$folder"
  start_mariadb "$folder"
  prepare_firebird "$folder"
  trap - EXIT
  echo "$folder"
}

case "${1:-}" in
  start) start "${2:-}" ;;
  stop) [ -n "${2:-}" ] || die "usage: servers.sh stop FOLDER"; stop "$2" ;;
  *) die "usage: servers.sh start [FOLDER] | stop FOLDER" ;;
esac
