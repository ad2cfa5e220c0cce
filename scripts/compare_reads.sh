#!/bin/sh
# compare_reads.sh BASE_TOOL NEW_TOOL FILE...
# Opens and saves each project file with two builds of resave_project (bench/) and fails unless
# both save the same bytes and report the same read problems. With -damaged first, each file is
# also read in damaged forms: cut short, an element not closed, a stray closing tag, markup in a
# value, an id out of range.
set -eu
damaged=0
if [ "${1:-}" = "-damaged" ]; then
    damaged=1
    shift
fi
[ $# -ge 3 ] || { echo "usage: $0 [-damaged] BASE_TOOL NEW_TOOL FILE..." >&2; exit 1; }
base=$1
new=$2
shift 2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/in"
n=0
for file in "$@"; do
    n=$((n + 1))
    cp "$file" "$work/in/$n.tvk"
    if [ $damaged = 1 ]; then
        python3 - "$work/in/$n.tvk" <<'EOF'
import sys
path = sys.argv[1]
data = open(path, 'rb').read()
def put(name, text):
    if text != data:
        open(path[:-4] + '-' + name + '.tvk', 'wb').write(text)
def nth(text, what, k):
    at = -1
    for _ in range(k + 1):
        at = text.find(what, at + 1)
        if at < 0:
            return -1
    return at
put('cut', data[:len(data) * 3 // 5])
at = nth(data, b'</ATTR>', 3)
if at >= 0:
    put('unclosed', data[:at] + data[at + 7:])
at = nth(data, b'</NAME>', 5)
if at >= 0:
    put('stray', data[:at] + b'</X>' + data[at:])
at = nth(data, b'</DESC>', 2)
if at >= 0:
    put('markup', data[:at] + b'<B>x</B>' + data[at:])
at = nth(data, b'<ID>', 4)
if at >= 0:
    end = data.find(b'<', at + 4)
    put('range', data[:at + 4] + b'1999999999' + data[end:])
EOF
    fi
done
failed=0
for file in "$work"/in/*.tvk; do
    name=$(basename "$file" .tvk)
    for side in base new; do
        # Both read and write at the same paths: the saved file and the messages name them.
        rm -rf "$work/run"
        mkdir -p "$work/run" "$work/$side"
        cp "$file" "$work/run/$name.tvk"
        tool=$base
        [ $side = new ] && tool=$new
        # The older-format conversion keeps scratch files in the temporary folder.
        mkdir -p "$work/tmp"
        if TMPDIR="$work/tmp" "$tool" "$work/run/$name.tvk" "$work/run/$name.out.tvk" >"$work/$side/$name.problems" 2>"$work/$side/$name.err"; then
            echo "0" >"$work/$side/$name.rc"
        else
            echo "$?" >"$work/$side/$name.rc"
        fi
        grep -v '^QStandardPaths' "$work/$side/$name.err" >>"$work/$side/$name.problems" || true
        [ -e "$work/run/$name.out.tvk" ] && mv "$work/run/$name.out.tvk" "$work/$side/"
    done
    same=yes
    cmp -s "$work/base/$name.rc" "$work/new/$name.rc" || same=no
    cmp -s "$work/base/$name.problems" "$work/new/$name.problems" || same=no
    if [ -e "$work/base/$name.out.tvk" ] || [ -e "$work/new/$name.out.tvk" ]; then
        cmp -s "$work/base/$name.out.tvk" "$work/new/$name.out.tvk" || same=no
    fi
    problems=$(wc -l <"$work/new/$name.problems")
    echo "$name: $same (exit $(cat "$work/new/$name.rc"), $problems problem lines)"
    [ $same = yes ] || failed=1
done
exit $failed
