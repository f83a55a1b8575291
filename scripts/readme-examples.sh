#!/bin/sh
# Runs every curl example of README.md and docs/*.md against the demo, as a
# reader would after scripts/run-demo.sh, and fails on an answer that is not
# 2xx or has an empty body.
#
#   scripts/readme-examples.sh DAEMON [EMULATOR]
#
# DAEMON is the built daemon (build/telvaro); a cross-built one runs under
# EMULATOR (scripts/qemu-arm-run for the ARM build). The demo runs on a fresh copy
# of demo/ in a scratch folder (under $TMPDIR, /tmp when unset), on a free
# port of 127.0.0.1, with the simulated meter (tests/peers/demo_meter.py) on
# another; the examples'
# "127.0.0.1:8080" is replaced by that port. An example is a line of a
# fenced code block that begins with "curl " (a line ending in "\" goes on
# on the next). Before the examples run, the meter has stored a record. The
# root also holds the example configuration of docs/calculated-variables.md
# (docs/examples/site/), so that the guide's requests are answered too, and
# the check fails unless the example's peak and off-peak energies add up to
# its total in every record it answers.
#
# The central server of the chain example (docs/examples/chain/, README
# "Chains of servers") runs beside the demo on a copy of demo/ with the
# example's files, its device on the demo's port; the examples'
# "127.0.0.1:8081" is replaced by its port, and they run once it has
# mirrored the demo's meter.
#
# It also checks what the demo's answers need: the demo's language tables
# (lng/telvaro.en.stc, telvaro.es.stc) are the ones their sources
# (telvaro.<code>.json) give, every
# text id in the answers of the view, selection, table and graph examples
# has an English text there, and the demo's driver descriptions are those of
# share/driverJson.
#
# Run by ctest (entry "readme_examples"); prints each example with its status.
set -u
cd "$(dirname "$0")/.."
DAEMON=${1:?usage: scripts/readme-examples.sh DAEMON}
case "$DAEMON" in /*) ;; *) DAEMON="$PWD/$DAEMON" ;; esac
EMULATOR=${2:-}
PY=/usr/bin/python3
. scripts/demo-meter.sh
LNG=demo/usr/share/telvaro/lng

ROOT=$(mktemp -d "${TMPDIR:-/tmp}/telvaro-readme.XXXXXX")
METER_PID=
DAEMON_PID=
CENTRAL_PID=
cleanup() {
    [ -n "$CENTRAL_PID" ] && kill -TERM "$CENTRAL_PID" 2>/dev/null && wait "$CENTRAL_PID" 2>/dev/null
    [ -n "$DAEMON_PID" ] && kill -TERM "$DAEMON_PID" 2>/dev/null && wait "$DAEMON_PID" 2>/dev/null
    [ -n "$METER_PID" ] && kill -TERM "$METER_PID" 2>/dev/null && wait "$METER_PID" 2>/dev/null
    rm -rf "$ROOT"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
FAILS=0
fail() {
    echo "FAIL: $*"
    FAILS=$((FAILS + 1))
}
give_up() {
    echo "FAIL: $*"
    [ -s "$ROOT/daemon.err" ] && sed 's/^/  daemon: /' "$ROOT/daemon.err" | tail -n 20
    exit 1
}

# What the demo ships.
for source in $LNG/telvaro.*.json; do
    table=${source%.json}.stc
    $PY tests/peers/make_stc.py "$ROOT/made.stc" "$(cat "$source")" || give_up "make_stc.py failed on $source"
    cmp -s "$ROOT/made.stc" "$table" ||
        fail "$table is not the table of $(basename "$source") (tests/peers/make_stc.py makes it)"
done
for f in share/driverJson/*.json; do
    cmp -s "$f" "demo/usr/share/telvaro/driverJson/$(basename "$f")" ||
        fail "demo/usr/share/telvaro/driverJson/$(basename "$f") differs from $f"
done

# The examples.
awk '
    /^[ \t]*```/ { fenced = !fenced; next }
    fenced && joined != "" { sub(/^[ \t]+/, ""); joined = joined " " $0 }
    fenced && joined == "" && /^[ \t]*curl / { sub(/^[ \t]+/, ""); joined = $0 }
    joined != "" {
        if (joined ~ /\\$/) { sub(/[ \t]*\\$/, "", joined); next }
        print FILENAME "\t" joined; joined = ""
    }
' README.md docs/*.md >"$ROOT/examples.txt"
COUNT=$(wc -l <"$ROOT/examples.txt")
[ "$COUNT" -gt 0 ] || give_up "no curl example in README.md or docs/*.md"

# The demo, as scripts/run-demo.sh starts it, on free ports, with the example
# configuration of docs/calculated-variables.md (docs/examples/site/: three
# groups of calculated variables, a zone, a discriminator, and the demo's
# security.xcfg with their rights added, and nothing else changed) installed
# as that guide says.
SITE=docs/examples/site
diff demo/mnt/f1/Cfg/security.xcfg "$SITE/security.xcfg" | grep '^[<>]' |
    grep -qv '^> *<resource><id>[^<]*</id><type>[A-Za-z]*</type></resource>$' &&
    fail "$SITE/security.xcfg is not demo/mnt/f1/Cfg/security.xcfg with resources added"
mkdir -p "$ROOT/root" && cp -R demo/. "$ROOT/root/" || give_up "cannot copy demo/"
cp "$SITE"/* "$ROOT/root/mnt/f1/Cfg/" || give_up "cannot copy $SITE"
start_demo_meter "$ROOT/root" --period 1 ||
    give_up "the simulated meter did not start: $(tail -n 1 "$ROOT/root/meter.err")"
PORT=$($PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s|<port>8080</port>|<port>$PORT</port>|" "$ROOT/root/mnt/f1/engine.xml"
TELVARO_ROOT="$ROOT/root" $EMULATOR "$DAEMON" -p"$ROOT/root/telvaro.pid" >"$ROOT/daemon.out" 2>"$ROOT/daemon.err" &
DAEMON_PID=$!

# Generous ceilings: a sanitized daemon on a loaded machine starts slowly.
deadline=$(($(date +%s) + 120))
until grep -q "^Listening on 127.0.0.1:$PORT\$" "$ROOT/daemon.err"; do
    kill -0 "$DAEMON_PID" 2>/dev/null || give_up "the daemon ended"
    [ "$(date +%s)" -lt "$deadline" ] || give_up "no 'Listening on 127.0.0.1:$PORT' line within 120 s"
    sleep 0.2
done
deadline=$(($(date +%s) + 180))
until [ -n "$(find "$ROOT/root/mnt/f1/Data" -name 'Meter *.std' -size +0 2>/dev/null)" ]; do
    kill -0 "$DAEMON_PID" 2>/dev/null || give_up "the daemon ended"
    [ "$(date +%s)" -lt "$deadline" ] || give_up "the meter stored no record within 180 s"
    sleep 0.5
done

# The chain's central server, as the guide sets it up: a copy of demo/
# with the example's files, on its own port, its device on the demo's.
CHAIN=docs/examples/chain
mkdir -p "$ROOT/central" && cp -R demo/. "$ROOT/central/" || give_up "cannot copy demo/ for the central server"
cp "$CHAIN"/* "$ROOT/central/mnt/f1/Cfg/" || give_up "cannot copy $CHAIN"
CENTRAL_PORT=$($PY -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
sed -i "s|<port>8080</port>|<port>$CENTRAL_PORT</port>|" "$ROOT/central/mnt/f1/engine.xml"
sed -i "s|<socket>8080</socket>|<socket>$PORT</socket>|" "$ROOT/central/mnt/f1/Cfg/default.xcfg"
# Its own address, where the demo delivers its events.
sed -i "s|<socket>8081</socket>|<socket>$CENTRAL_PORT</socket>|" "$ROOT/central/mnt/f1/Cfg/default.xcfg"
TELVARO_ROOT="$ROOT/central" $EMULATOR "$DAEMON" -p"$ROOT/central/telvaro.pid" >"$ROOT/central.out" 2>"$ROOT/central.err" &
CENTRAL_PID=$!
deadline=$(($(date +%s) + 120))
until grep -q "^Listening on 127.0.0.1:$CENTRAL_PORT\$" "$ROOT/central.err"; do
    kill -0 "$CENTRAL_PID" 2>/dev/null || give_up "the central server ended: $(tail -n 5 "$ROOT/central.err")"
    [ "$(date +%s)" -lt "$deadline" ] || give_up "no 'Listening on 127.0.0.1:$CENTRAL_PORT' line within 120 s"
    sleep 0.2
done
# The mirror is built at the first contact: the meter's voltage has a value.
deadline=$(($(date +%s) + 180))
until curl --digest -u demo:demo -sS --max-time 60 \
    "http://127.0.0.1:$CENTRAL_PORT/services/user/values.xml?var=SiteA.Meter.VL1" 2>/dev/null |
    grep -q '<value>[0-9]'; do
    kill -0 "$CENTRAL_PID" 2>/dev/null || give_up "the central server ended: $(tail -n 5 "$ROOT/central.err")"
    [ "$(date +%s)" -lt "$deadline" ] || give_up "the central server did not mirror the demo's meter within 180 s"
    sleep 0.5
done

# Each example as written, on the demo's port (the central server's for
# 8081); curl's own options only say where the body goes and print the
# status.
n=0
while IFS="$(printf '\t')" read -r file example; do
    n=$((n + 1))
    command=$(printf '%s' "$example" |
        sed -e "s|127\.0\.0\.1:8080|127.0.0.1:$PORT|g" -e "s|127\.0\.0\.1:8081|127.0.0.1:$CENTRAL_PORT|g")
    rm -f "$ROOT/body"
    status=$(sh -c "$command -sS --max-time 120 -o '$ROOT/body' -w '%{http_code}'" 2>"$ROOT/curl.err")
    size=$(stat -c %s "$ROOT/body" 2>/dev/null || echo 0)
    case "$status" in
    2??)
        if [ "$size" -eq 0 ]; then
            fail "$file: $example: $status with an empty body"
        else
            echo "ok $status ($size bytes) $file: $example"
        fi
        ;;
    *) fail "$file: $example: status '$status' $(cat "$ROOT/curl.err")" ;;
    esac
    # The texts of what a person reads: views, selections, tables, graphs.
    case "$example" in
    *varsViewer* | *varsSelection* | *logger/*)
        for id in $(grep -o 'IDS_[0-9]*' "$ROOT/body" 2>/dev/null | sort -u); do
            number=$(echo "$id" | sed 's/^IDS_0*//')
            grep -q "\"id\": $number," "$LNG/telvaro.en.json" ||
                fail "$file: $example: $id has no English text in $LNG/telvaro.en.json"
        done
        ;;
    esac
done <"$ROOT/examples.txt"

# The worked site's split (docs/examples/site/: the group "Split", worked out
# from the meter's records, its PEAK and OFFPEAK gated by the hour types of
# TF.Hours.xdct): in every record the meter's records give, PEAK and OFFPEAK
# add up to E, and so over all of them. The records are asked (at most
# 180 s) until E has grown in one, which takes two of the meter's records.
SPLIT="http://127.0.0.1:$PORT/services/user/records.xml?var=R%24CAL_Split.E&var=R%24CAL_Split.PEAK&var=R%24CAL_Split.OFFPEAK&begin=$(date -u -d yesterday +%d%m%Y)&end=$(date -u -d tomorrow +%d%m%Y)&period=FILE"
deadline=$(($(date +%s) + 180))
while :; do
    status=$(curl --digest -u demo:demo -sS --max-time 120 -o "$ROOT/split.xml" -w '%{http_code}' "$SPLIT" 2>"$ROOT/curl.err")
    split=$($PY - "$ROOT/split.xml" <<'PY'
import re
import sys

text = open(sys.argv[1], encoding="utf-8", errors="replace").read()
names = ("E", "PEAK", "OFFPEAK")


def number(value):
    try:
        return float(value)
    except ValueError:
        return 0.0  # no value: nothing counted


records = re.findall(r"<record>(.*?)</record>", text, re.S)
totals = [0.0, 0.0, 0.0]
wrong = []
for record in records:
    fields = dict((name, number(value)) for name, value in
                  re.findall(r"<field><id>R\$CAL_Split\.([A-Z]+)</id><value>([^<]*)</value></field>", record))
    parts = [fields.get(name, 0.0) for name in names]
    totals = [total + part for total, part in zip(totals, parts)]
    if abs(parts[0] - parts[1] - parts[2]) > 0.0005:
        date = re.search(r"<dateTime>([^<]*)</dateTime>", record)
        wrong.append("%s: E %g, PEAK %g, OFFPEAK %g" % ((date.group(1) if date else "?",) + tuple(parts)))
sums = "%d record(s), E %g, PEAK %g, OFFPEAK %g" % ((len(records),) + tuple(totals))
if wrong or abs(totals[0] - totals[1] - totals[2]) > 0.0005 * max(1, len(records)):
    print("differ " + sums + ": " + "; ".join(wrong[:5]))
elif totals[0] > 0:
    print("ok " + sums)
else:
    print("empty " + sums)
PY
)
    case "$status $split" in
    "200 ok "* | "200 differ "*) break ;;
    esac
    if [ "$(date +%s)" -ge "$deadline" ] || ! kill -0 "$DAEMON_PID" 2>/dev/null; then
        split="no record where E grew within 180 s: status '$status', $split $(cat "$ROOT/curl.err")"
        break
    fi
    sleep 1
done
case "$split" in
ok*) echo "ok the worked site's PEAK + OFFPEAK = E: $split" ;;
*) fail "the worked site's PEAK + OFFPEAK is not E over the meter's records: $split" ;;
esac

echo "$n example(s), $FAILS failure(s)"
[ "$FAILS" -eq 0 ]
