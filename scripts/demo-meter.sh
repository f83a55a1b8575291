# Sourced by the scripts that run the demo (run-demo.sh, readme-examples.sh)
# from the repository's top folder.
#
# start_demo_meter ROOT [ARGS...]: starts the simulated meter
# (tests/peers/demo_meter.py ARGS, a pymodbus Modbus/TCP slave on a free port
# of 127.0.0.1) with its output in ROOT/meter.out and ROOT/meter.err, waits
# at most 60 s for the port it prints and writes that port into the demo's
# Modbus/TCP line in the host root ROOT. Sets METER_PID (the meter's pid,
# empty when it could not be started) and METER_PORT (empty when the meter
# printed no port); returns 1 without a port.
start_demo_meter() {
    meter_root=$1
    shift
    METER_PORT=
    /usr/bin/python3 tests/peers/demo_meter.py "$@" >"$meter_root/meter.out" 2>"$meter_root/meter.err" &
    METER_PID=$!
    meter_tries=0
    while [ -z "$METER_PORT" ] && [ $meter_tries -lt 600 ] && kill -0 "$METER_PID" 2>/dev/null; do
        METER_PORT=$(sed -n 's/^PORT \([0-9]*\)$/\1/p' "$meter_root/meter.out")
        [ -n "$METER_PORT" ] || {
            meter_tries=$((meter_tries + 1))
            sleep 0.1
        }
    done
    [ -n "$METER_PORT" ] || return 1
    sed -i "s|<socket>15020</socket>|<socket>$METER_PORT</socket>|" "$meter_root/mnt/f1/Cfg/default.xcfg"
}
