#!/bin/sh
# compare_splits.sh BASE_TOOL NEW_TOOL FOLDER...
# Splits every file of the folders with every target and reads each as a target definition with
# two builds of dump_readers (bench/), and fails unless both print the same.
set -eu
[ $# -ge 3 ] || { echo "usage: $0 BASE_TOOL NEW_TOOL FOLDER..." >&2; exit 1; }
base=$1
new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
find "$@" -type f | sort >"$work/files"
status=0
for mode in split definitions; do
    xargs "$base" -$mode <"$work/files" >"$work/base-$mode.txt"
    xargs "$new" -$mode <"$work/files" >"$work/new-$mode.txt"
    if cmp -s "$work/base-$mode.txt" "$work/new-$mode.txt"; then
        echo "$mode: same ($(wc -l <"$work/files") files, $(wc -c <"$work/new-$mode.txt") bytes of output)"
    else
        echo "$mode: DIFFERENT"
        diff "$work/base-$mode.txt" "$work/new-$mode.txt" | head -40
        status=1
    fi
done
exit $status
