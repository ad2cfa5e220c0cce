#!/usr/bin/env bash
# Installs the Debian packages that the build, the tests and the program need.
# Packages already installed are skipped, so a second run costs seconds.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build ccache pkg-config git
  # Qt 6 and the SQL drivers
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libgl-dev
  libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-mysql libqt6sql6-ibase libqt6sql6-odbc
  # ODBC driver manager and the FreeTDS driver for SQL Server connections
  unixodbc tdsodbc
  # editor, layout, archives, images, tables
  libqscintilla2-qt6-dev libgraphviz-dev libzip-dev zlib1g-dev libgif-dev pxlib-dev libsqlite3-dev mdbtools-dev
  # password hashes of the repository (PBKDF2)
  libssl-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev sqlite3 python3 poppler-utils
  # independent readers and writers of xBase tables for the tests
  python3-dbf python3-dbfread
  # an independent reader of xBase index files (NTX, MDX, CDX) for the tests
  libdbd-xbase-perl
  # an independent reader of MS Access files for the tests
  mdbtools
  # an independent reader of enhanced metafiles for the tests
  emf2svg
  # an independent reader of RTF files for the tests
  unrtf
  # long fuzz runs with libFuzzer (scripts/fuzz.sh)
  clang
  # database servers and their clients for the tests (scripts/servers.sh)
  postgresql-15 postgresql-client-15 mariadb-server mariadb-client firebird3.0-server-core firebird3.0-utils
  # fonts and a display for screenshots
  fonts-liberation xvfb xauth
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "Installing: ${missing[*]}" >&2
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
