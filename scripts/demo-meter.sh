# Sourced by the scripts that run the demo (run-demo.sh, readme-examples.sh)
# from the repository's top folder.
#
# start_demo_meter ROOT [ARGS...]: starts the simulated meter
# (tests/peers/demo_meter.py ARGS, a pymodbus Modbus/TCP slave on a free port
# of 127.0.0.1) with its output in ROOT/meter.out and ROOT/meter.err and its
# energy reading kept in ROOT/meter.state (it goes on from the reading of
# the root's last run, as a real meter does; a new root starts it at
# 125000 Wh), waits
# at most 60 s for the port it prints and writes that port into the demo's
# Modbus/TCP line in the host root ROOT (set_demo_meter_port). Sets
# METER_PID (the meter's pid, empty when it could not be started) and
# METER_PORT (empty when the meter printed no port); returns 1 without a
# port, or when the port could not be written.
#
# set_demo_meter_port ROOT PORT: writes PORT into the <socket> of the demo's
# Modbus/TCP line (the device "DemoLine" of ROOT/mnt/f1/Cfg/default.xcfg),
# whatever port it named before (a kept root holds the port of its last
# run), and only there; returns 1, saying why, when that line has no
# <socket>.
start_demo_meter() {
    meter_root=$1
    shift
    METER_PORT=
    # Emptied here, not only by the meter's own redirection, which runs in
    # the background: a kept root's file holds the port of its last run,
    # which the loop below could read first.
    : >"$meter_root/meter.out"
    /usr/bin/python3 tests/peers/demo_meter.py --state "$meter_root/meter.state" "$@" \
        >"$meter_root/meter.out" 2>"$meter_root/meter.err" &
    METER_PID=$!
    meter_tries=0
    while [ -z "$METER_PORT" ] && [ $meter_tries -lt 600 ] && kill -0 "$METER_PID" 2>/dev/null; do
        METER_PORT=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$meter_root/meter.out" 2>/dev/null)
        [ -n "$METER_PORT" ] || {
            meter_tries=$((meter_tries + 1))
            sleep 0.1
        }
    done
    [ -n "$METER_PORT" ] || return 1
    set_demo_meter_port "$meter_root" "$METER_PORT"
}

set_demo_meter_port() {
    /usr/bin/python3 - "$1/mnt/f1/Cfg/default.xcfg" "$2" <<'EOF'
import os
import re
import sys

path, port = sys.argv[1], sys.argv[2]
with open(path, encoding="utf-8") as f:
    text = f.read()
# The first <socket> after the line's id and before the line's children or
# another device: the demo's line, in the file as shipped (one element a
# line) or as the daemon saves it (all on one line).
line = re.compile(r"(<id>DemoLine</id>(?:(?!<childDevices>|<device>|</device>).)*?<socket>)[0-9]*(</socket>)",
                  re.S)
text, count = line.subn(lambda m: m.group(1) + port + m.group(2), text, count=1)
if count != 1:
    sys.exit("%s: the Modbus/TCP line DemoLine has no <socket>; the meter's port is not set" % path)
with open(path + ".tmp", "w", encoding="utf-8") as f:
    f.write(text)
os.replace(path + ".tmp", path)
EOF
}
